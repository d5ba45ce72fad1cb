// Formula text to a tree of operations.
#include "XlsFormulaParser.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "XlsFormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/Nesting.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"

namespace numora::xls::detail {

namespace {

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

class Parser {
 public:
  Parser(std::string_view text, const FormulaEncodeContext& ctx) : s_(text), ctx_(ctx) {
    if (!s_.empty() && s_[0] == '=') pos_ = 1;
  }

  NodePtr parse() {
    NodePtr n = comparison();
    space();
    if (pos_ < s_.size()) fail("unexpected '" + std::string(1, s_[pos_]) + "'");
    return n;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw XlsError("cannot store formula \"" + std::string(s_) + "\": " + what + " at character " +
                   std::to_string(pos_ + 1));
  }
  void space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool eat(std::string_view t) {
    space();
    if (s_.substr(pos_, t.size()) == t) {
      pos_ += t.size();
      return true;
    }
    return false;
  }
  static NodePtr binary(std::uint8_t op, NodePtr l, NodePtr r) {
    auto n = std::make_unique<Node>();
    n->kind = Node::Binary;
    n->op = op;
    n->kids.push_back(std::move(l));
    n->kids.push_back(std::move(r));
    return n;
  }
  NodePtr comparison() {
    NodePtr l = concat();
    for (;;) {
      std::uint8_t op;
      if (eat("<>"))
        op = kNe;
      else if (eat("<="))
        op = kLe;
      else if (eat(">="))
        op = kGe;
      else if (eat("<"))
        op = kLt;
      else if (eat(">"))
        op = kGt;
      else if (eat("="))
        op = kEq;
      else
        return l;
      l = binary(op, std::move(l), concat());
    }
  }
  NodePtr concat() {
    NodePtr l = additive();
    while (eat("&")) l = binary(kConcat, std::move(l), additive());
    return l;
  }
  NodePtr additive() {
    NodePtr l = term();
    for (;;) {
      if (eat("+"))
        l = binary(kAdd, std::move(l), term());
      else if (eat("-"))
        l = binary(kSub, std::move(l), term());
      else
        return l;
    }
  }
  NodePtr term() {
    NodePtr l = power();
    for (;;) {
      if (eat("*"))
        l = binary(kMul, std::move(l), power());
      else if (eat("/"))
        l = binary(kDiv, std::move(l), power());
      else
        return l;
    }
  }
  NodePtr power() {
    NodePtr l = unary();
    while (eat("^")) l = binary(kPower, std::move(l), unary());
    return l;
  }
  // Brackets and signs nest; the bound keeps the parse, the tree and its writing within a
  // small part of the stack.
  void nest() {
    if (++depth_ > sheet::kMaxFormulaNesting)
      fail("formula nests brackets and signs more than " +
           std::to_string(sheet::kMaxFormulaNesting) + " levels deep");
  }

  NodePtr unary() {
    NodePtr n;
    if (eat("-") || eat("+")) {
      n = std::make_unique<Node>();
      n->kind = Node::Unary;
      n->op = s_[pos_ - 1] == '-' ? kUminus : kUplus;
      nest();
      n->kids.push_back(unary());
      --depth_;
    } else {
      n = primary();
      // A space between two references is their intersection.
      while ((n->kind == Node::Ref || n->kind == Node::Area || n->kind == Node::Paren ||
              n->kind == Node::Name) &&
             pos_ < s_.size() && s_[pos_] == ' ') {
        std::size_t save = pos_;
        space();
        char d = pos_ < s_.size() ? s_[pos_] : '\0';
        if (!(d == '$' || d == '\'' || d == '(' || std::isalpha(static_cast<unsigned char>(d)))) {
          pos_ = save;
          break;
        }
        n = binary(kIsect, std::move(n), primary());
      }
      while (eat("%")) {
        auto p = std::make_unique<Node>();
        p->kind = Node::Percent;
        p->kids.push_back(std::move(n));
        n = std::move(p);
      }
    }
    return n;
  }

  NodePtr primary() {
    space();
    if (pos_ >= s_.size()) fail("formula ends early");
    char c = s_[pos_];
    auto n = std::make_unique<Node>();
    if (c == '(') {
      ++pos_;
      n->kind = Node::Paren;
      nest();
      NodePtr inner = comparison();
      while (eat(",")) inner = binary(kUnion, std::move(inner), comparison());  // (A1,B2)
      n->kids.push_back(std::move(inner));
      if (!eat(")")) fail("missing ')'");
      --depth_;
      return n;
    }
    if (c == '"') {
      n->kind = Node::Str;
      n->str = quoted('"');
      if (Utf8ToUtf16(n->str).size() > 255) fail("text constant longer than 255 characters");
      return n;
    }
    if (c == '#') return errorLiteral();
    if (c == '{') return arrayLiteral();
    if (c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      if (NodePtr rows = lines(-1, false)) return rows;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      n->kind = Node::Num;
      n->num = number();
      return n;
    }
    int ixti = -1;
    std::size_t start = pos_;
    if (c == '\'') {
      std::string sheet = quoted('\'');
      if (!eat("!")) fail("expected '!' after the sheet name");
      ixti = sheetRef(sheet, start);
    } else {
      std::size_t p = pos_;
      while (p < s_.size() && (IsNameChar(s_[p]) || s_[p] == '$')) ++p;
      if (p == pos_) fail("unexpected '" + std::string(1, c) + "'");
      std::string word(s_.substr(pos_, p - pos_));
      std::size_t q2 = p + 1;
      while (p < s_.size() && s_[p] == ':' && q2 < s_.size() && IsNameChar(s_[q2])) ++q2;
      if (p < s_.size() && s_[p] == '!') {
        pos_ = p + 1;
        ixti = sheetRef(word, start);
      } else if (p < s_.size() && s_[p] == ':' && q2 < s_.size() && s_[q2] == '!' && q2 > p + 1) {
        // Sheet1:Sheet3!A1, a 3-D reference.
        std::string span = word + ":" + std::string(s_.substr(p + 1, q2 - p - 1));
        pos_ = q2 + 1;
        ixti = sheetRef(span, start);
      } else {
        std::size_t q = p;
        while (q < s_.size() && s_[q] == ' ') ++q;
        if (q < s_.size() && s_[q] == '(' && word.find('$') == std::string::npos) {
          pos_ = q + 1;
          return call(word);
        }
        if (word == "TRUE" || word == "FALSE" || word == "true" || word == "false") {
          pos_ = p;
          n->kind = Node::Bool;
          n->num = (word[0] == 'T' || word[0] == 't') ? 1 : 0;
          return n;
        }
        int index = ctx_.nameRef ? ctx_.nameRef(word) : -1;
        if (index > 0 && !(p < s_.size() && s_[p] == ':')) {
          pos_ = p;
          n->kind = Node::Name;
          n->str = word;
          n->nameIndex = index;
          return n;
        }
      }
    }
    return reference(ixti);
  }

  int sheetRef(const std::string& sheet, std::size_t at) {
    int ixti = ctx_.sheetRef ? ctx_.sheetRef(sheet) : -1;
    if (ixti < 0) {
      pos_ = at;
      fail("unknown sheet '" + sheet + "'");
    }
    return ixti;
  }

  // [$]COL[$]ROW, with the position advanced past it.
  bool cell(int& row, int& col, bool& rowRel, bool& colRel) {
    std::size_t p = pos_;
    colRel = !(p < s_.size() && s_[p] == '$');
    if (!colRel) ++p;
    std::size_t l = p;
    long c = 0;
    while (p < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p])) && p - l < 4)
      c = c * 26 + (std::toupper(static_cast<unsigned char>(s_[p++])) - 'A' + 1);
    if (p == l) return false;
    rowRel = !(p < s_.size() && s_[p] == '$');
    if (!rowRel) ++p;
    std::size_t d = p;
    long r = 0;
    while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p])) && p - d < 7)
      r = r * 10 + (s_[p++] - '0');
    if (p == d || (p < s_.size() && (IsNameChar(s_[p]) || s_[p] == '('))) return false;
    if (c > kFileCols || r < 1 || r > kFileRows) fail("reference outside the sheet");
    row = int(r - 1);
    col = int(c - 1);
    pos_ = p;
    return true;
  }

  NodePtr reference(int ixti) {
    auto n = std::make_unique<Node>();
    n->ixti = ixti;
    std::size_t start = pos_;
    if (NodePtr cols = lines(ixti, true)) return cols;
    if (NodePtr rows = lines(ixti, false)) return rows;
    if (!cell(n->r1, n->c1, n->r1Rel, n->c1Rel)) {
      std::size_t p = pos_;
      while (p < s_.size() && IsNameChar(s_[p])) ++p;
      fail("unknown name '" + std::string(s_.substr(start, p - start)) + "'");
    }
    n->kind = Node::Ref;
    std::size_t save = pos_;
    space();
    if (pos_ < s_.size() && s_[pos_] == ':') {
      ++pos_;
      space();
      if (cell(n->r2, n->c2, n->r2Rel, n->c2Rel)) {
        n->kind = Node::Area;
        if (n->r2 < n->r1) std::swap(n->r1, n->r2), std::swap(n->r1Rel, n->r2Rel);
        if (n->c2 < n->c1) std::swap(n->c1, n->c2), std::swap(n->c1Rel, n->c2Rel);
      } else {
        pos_ = save;
      }
    }
    return n;
  }

  // Whole columns (A:C) or whole rows (2:5); null, with the position kept, otherwise.
  NodePtr lines(int ixti, bool columns) {
    std::size_t start = pos_;
    long v[2] = {0, 0};
    bool rel[2] = {true, true};
    for (int k = 0; k < 2; ++k) {
      if (k == 1) {
        if (pos_ >= s_.size() || s_[pos_] != ':') return pos_ = start, nullptr;
        ++pos_;
      }
      rel[k] = !(pos_ < s_.size() && s_[pos_] == '$');
      if (!rel[k]) ++pos_;
      std::size_t from = pos_;
      while (pos_ < s_.size() && pos_ - from < 7 &&
             (columns ? std::isalpha(static_cast<unsigned char>(s_[pos_]))
                      : std::isdigit(static_cast<unsigned char>(s_[pos_])))) {
        v[k] = columns ? v[k] * 26 + (std::toupper(static_cast<unsigned char>(s_[pos_])) - 'A' + 1)
                       : v[k] * 10 + (s_[pos_] - '0');
        ++pos_;
      }
      if (pos_ == from) return pos_ = start, nullptr;
    }
    if (pos_ < s_.size() && (IsNameChar(s_[pos_]) || s_[pos_] == '(' || s_[pos_] == '!'))
      return pos_ = start, nullptr;
    long limit = columns ? kFileCols : kFileRows;
    if (v[0] < 1 || v[1] < 1 || v[0] > limit || v[1] > limit) fail("reference outside the sheet");
    if (v[1] < v[0]) std::swap(v[0], v[1]), std::swap(rel[0], rel[1]);
    auto n = std::make_unique<Node>();
    n->kind = Node::Area;
    n->ixti = ixti;
    if (columns) {
      n->r1 = 0, n->r2 = kFileRows - 1, n->r1Rel = n->r2Rel = false;
      n->c1 = int(v[0] - 1), n->c2 = int(v[1] - 1), n->c1Rel = rel[0], n->c2Rel = rel[1];
    } else {
      n->c1 = 0, n->c2 = kFileCols - 1, n->c1Rel = n->c2Rel = false;
      n->r1 = int(v[0] - 1), n->r2 = int(v[1] - 1), n->r1Rel = rel[0], n->r2Rel = rel[1];
    }
    return n;
  }

  NodePtr call(const std::string& name) {
    const XlsFunction* f = FindFunction(name);
    auto n = std::make_unique<Node>();
    n->kind = Node::Func;
    n->func = f;
    if (!f) {
      // An add-in function: stored by name through an external name.
      const sheet::formula::FunctionInfo* addIn = sheet::formula::FindFunction(name);
      if (!addIn || !ctx_.addInRef || !ctx_.addInRef(addIn->Name, n->ixti, n->nameIndex))
        fail("unknown function " + name);
      n->kind = Node::AddIn;
      n->str = addIn->Name;
      addInInfo_ = addIn;
    }
    const sheet::formula::FunctionInfo* info = f ? nullptr : addInInfo_;
    nest();
    if (!eat(")")) {
      for (;;) {
        space();
        if (pos_ < s_.size() && (s_[pos_] == ',' || s_[pos_] == ')')) {
          auto m = std::make_unique<Node>();
          m->kind = Node::Missing;
          n->kids.push_back(std::move(m));
        } else {
          n->kids.push_back(comparison());
        }
        if (eat(")")) break;
        if (!eat(",")) fail("expected ',' or ')'");
      }
    }
    --depth_;
    int argc = int(n->kids.size());
    int lo = f ? f->minArgs : info->MinArgs, hi = f ? f->maxArgs : info->MaxArgs;
    if (argc < lo || argc > hi)
      fail(std::string(f ? f->name : info->Name) + " takes " + std::to_string(lo) +
           (hi != lo ? " to " + std::to_string(hi) : "") + " arguments, not " +
           std::to_string(argc));
    return n;
  }

  std::string quoted(char q) {
    std::string out;
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size()) fail("missing closing quote");
      char c = s_[pos_++];
      if (c == q) {
        if (pos_ < s_.size() && s_[pos_] == q) {
          out += q;
          ++pos_;
          continue;
        }
        return out;
      }
      out += c;
    }
  }

  double number() {
    std::size_t p = pos_;
    while (p < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p])) || s_[p] == '.')) ++p;
    if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
      std::size_t q = p + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
        p = q;
        while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) ++p;
      }
    }
    double v = 0;
    auto r = std::from_chars(s_.data() + pos_, s_.data() + p, v);
    if (r.ec != std::errc() || r.ptr != s_.data() + p) fail("bad number");
    pos_ = p;
    return v;
  }

  NodePtr errorLiteral() {
    static const char* kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                    "#NAME?", "#NUM!",   "#N/A"};
    for (const char* e : kErrors) {
      std::size_t len = std::strlen(e);
      if (s_.substr(pos_, len) == e) {
        pos_ += len;
        auto n = std::make_unique<Node>();
        n->kind = Node::Err;
        n->num = ErrorCode(e);
        return n;
      }
    }
    fail("unknown error value");
  }

  NodePtr arrayLiteral() {
    ++pos_;
    auto n = std::make_unique<Node>();
    n->kind = Node::Array;
    int col = 0;
    for (;;) {
      space();
      NodePtr v;
      bool neg = eat("-");
      space();
      if (pos_ >= s_.size()) fail("missing '}'");
      char c = s_[pos_];
      if (c == '"' && !neg) {
        v = std::make_unique<Node>();
        v->kind = Node::Str;
        v->str = quoted('"');
      } else if (c == '#' && !neg) {
        v = errorLiteral();
      } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
        v = std::make_unique<Node>();
        v->kind = Node::Num;
        v->num = neg ? -number() : number();
      } else if (!neg && (eat("TRUE") || eat("FALSE"))) {
        v = std::make_unique<Node>();
        v->kind = Node::Bool;
        v->num = s_[pos_ - 1] == 'E' && s_[pos_ - 2] == 'U' ? 1 : 0;
      } else {
        fail("bad value in a constant array");
      }
      n->kids.push_back(std::move(v));
      ++col;
      if (eat(",")) continue;
      if (n->arrayCols == 0) n->arrayCols = col;
      if (col != n->arrayCols) fail("rows of a constant array differ in length");
      col = 0;
      if (eat(";")) continue;
      if (eat("}")) break;
      fail("expected ',', ';' or '}'");
    }
    if (n->arrayCols > 256 || n->kids.size() / std::size_t(n->arrayCols) > 65536)
      fail("constant array too large");
    return n;
  }

  std::string_view s_;
  const FormulaEncodeContext& ctx_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  const sheet::formula::FunctionInfo* addInInfo_ = nullptr;
};

}  // namespace

Node::~Node() {
  // A long chain of operators (1+1+...+1) is a tree as deep as it is long: taken apart
  // one node at a time instead of recursively.
  std::vector<NodePtr> pending = std::move(kids);
  while (!pending.empty()) {
    NodePtr n = std::move(pending.back());
    pending.pop_back();
    for (NodePtr& k : n->kids) pending.push_back(std::move(k));
    n->kids.clear();
  }
}

NodePtr ParseFormulaText(std::string_view text, const FormulaEncodeContext& ctx) {
  Parser parser(text, ctx);
  return parser.parse();
}

}  // namespace numora::xls::detail

#include "formula/FormulaText.h"

#include <cmath>
#include <cstdlib>

#include "SheetInternal.h"
#include "formula/Evaluator.h"
#include "formula/FormulaTextCheck.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/Nesting.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

using ixion::fopcode_t;

uint32_t FunctionToken::get_uint32() const {
  return static_cast<uint32_t>(f_ - AllFunctions().data());
}

std::string FunctionToken::get_name() const {
  return f_->Name;
}

namespace {

bool InGrid(int col, int row) {
  return col >= 0 && col < kMaxColumns && row >= 0 && row < kMaxRows;
}

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

bool WordChar(char c) {
  return Digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
         c == '.' || c == '\\' || static_cast<unsigned char>(c) >= 0x80;
}

// A sheet span as a 3-D reference writes it before "!".
std::string SheetSpan(const std::string& a, const std::string& b) {
  std::string plain = a + ":" + b;
  if (QuotedSheetName(a) == a && QuotedSheetName(b) == b) return plain;
  std::string out = "'";
  for (char c : plain) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

// An area written from its last corner to its first (G13:C2, or so stored in a file) is
// the area C2:G13, as every spreadsheet reads it: the corners' columns, and their rows, are
// swapped together with their "$".
void NormaliseArea(ixion::range_t& r, const abs_address_t& pos) {
  const ixion::abs_range_t a = r.to_abs(pos);
  if (!r.all_columns() && a.first.column > a.last.column) {
    std::swap(r.first.column, r.last.column);
    const bool abs = r.first.abs_column;  // bit-fields, which std::swap cannot take
    r.first.abs_column = r.last.abs_column;
    r.last.abs_column = abs;
  }
  if (!r.all_rows() && a.first.row > a.last.row) {
    std::swap(r.first.row, r.last.row);
    const bool abs = r.first.abs_row;
    r.first.abs_row = r.last.abs_row;
    r.last.abs_row = abs;
  }
}

class Reader {
 public:
  Reader(FormulaContext& cxt, const abs_address_t& pos,
         const ixion::formula_name_resolver& resolver, std::string_view text)
      : cxt_(cxt), pos_(pos), resolver_(resolver), f_(text) {}

  ixion::formula_tokens_t Read() {
    while (true) {
      bool space = SkipSpaces();
      if (i_ >= f_.size()) break;
      char c = f_[i_];
      // A space between two references is the intersection operator.
      if (space && endsReference_ && StartsReference(c))
        Push(std::make_unique<SpecialToken>(' '), false);
      if (c == '"') {
        ReadString();
      } else if (c == '#') {
        ReadError();
      } else if (c == '{') {
        ReadArray();
      } else if (Digit(c) || (c == '.' && i_ + 1 < f_.size() && Digit(f_[i_ + 1]))) {
        if (!ReadRowRange()) ReadNumber();
      } else if (c == '\'' || WordChar(c)) {
        ReadWord();
      } else {
        ReadOperator();
      }
    }
    return std::move(out_);
  }

 private:
  [[noreturn]] void Bad(const std::string& what) const {
    throw SheetError("The formula cannot be read: " + what);
  }

  bool SkipSpaces() {
    bool any = false;
    while (i_ < f_.size() &&
           (f_[i_] == ' ' || f_[i_] == '\n' || f_[i_] == '\r' || f_[i_] == '\t')) {
      ++i_;
      any = true;
    }
    return any;
  }

  bool StartsReference(char c) const { return c == '\'' || c == '$' || c == '(' || WordChar(c); }

  void Push(std::unique_ptr<ixion::formula_token> t, bool endsReference) {
    Nest(*t);
    out_.push_back(std::move(t));
    endsReference_ = endsReference;
  }

  static bool BinaryOperator(fopcode_t op) {
    switch (op) {
      case ixion::fop_plus:
      case ixion::fop_minus:
      case ixion::fop_multiply:
      case ixion::fop_divide:
      case ixion::fop_exponent:
      case ixion::fop_concat:
      case ixion::fop_equal:
      case ixion::fop_not_equal:
      case ixion::fop_less:
      case ixion::fop_greater:
      case ixion::fop_less_equal:
      case ixion::fop_greater_equal:
        return true;
      default:
        return false;
    }
  }

  // The nesting the calculation recurses through: each open bracket, and each sign before
  // an operand until that operand ends (at a binary operator, a "," or the closing bracket
  // around it). Text nested deeper is refused before anything recurses over it.
  void Nest(const ixion::formula_token& t) {
    const fopcode_t op = t.get_opcode();
    const bool sign = (op == ixion::fop_plus || op == ixion::fop_minus) && !afterOperand_;
    if (op == ixion::fop_open) {
      signs_.push_back(0);
      ++nesting_;
    } else if (op == ixion::fop_close) {
      if (signs_.size() > 1) {
        nesting_ -= 1 + signs_.back();
        signs_.pop_back();
      }
    } else if (sign) {
      ++signs_.back();
      ++nesting_;
    } else if (BinaryOperator(op) || op == ixion::fop_sep) {
      nesting_ -= signs_.back();
      signs_.back() = 0;
    }
    if (nesting_ > kMaxFormulaNesting)
      Bad("it nests brackets and signs more than " + std::to_string(kMaxFormulaNesting) +
          " levels deep");
    // What comes next is an operand after an operator, a bracket, a "," or the reference
    // operators ":" and " "; after anything else it is an operator.
    const SpecialToken* special = AsSpecial(t);
    afterOperand_ =
        special ? special->Symbol() == '%'
                : op != ixion::fop_open && op != ixion::fop_sep && !sign && !BinaryOperator(op);
  }

  // The text between the quote at i_ and its closing quote, a doubled quote standing for
  // one; i_ moves past the closing quote.
  std::string Quoted(char quote, const char* unclosed) {
    std::string s;
    size_t j = i_ + 1;
    for (;;) {
      if (j >= f_.size()) Bad(unclosed);
      if (f_[j] == quote) {
        if (j + 1 < f_.size() && f_[j + 1] == quote) {
          s += quote;
          j += 2;
          continue;
        }
        break;
      }
      s += f_[j++];
    }
    i_ = j + 1;
    return s;
  }

  void ReadString() {
    const std::string s = Quoted('"', "a text is not closed by a double quote");
    Push(std::make_unique<TextToken>(static_cast<uint32_t>(cxt_.add_string(s))), false);
  }

  bool MatchError(ErrorCode& e) {
    static constexpr ErrorCode kCodes[] = {ErrorCode::Null, ErrorCode::Div0, ErrorCode::Value,
                                           ErrorCode::Ref,  ErrorCode::Name, ErrorCode::Num,
                                           ErrorCode::NA};
    for (ErrorCode code : kCodes) {
      std::string_view t = ErrorText(code);
      if (f_.size() - i_ >= t.size() && ErrorFromText(f_.substr(i_, t.size()), e) && e == code) {
        i_ += t.size();
        return true;
      }
    }
    return false;
  }

  void ReadError() {
    ErrorCode e;
    if (!MatchError(e)) Bad("unknown error value at " + std::string(f_.substr(i_, 8)));
    Push(std::make_unique<ErrorToken>(e), false);
  }

  double NumberAt(size_t& j) const {
    size_t start = j;
    while (j < f_.size() && Digit(f_[j])) ++j;
    if (j < f_.size() && f_[j] == '.') {
      ++j;
      while (j < f_.size() && Digit(f_[j])) ++j;
    }
    if (j < f_.size() && (f_[j] == 'e' || f_[j] == 'E')) {
      size_t k = j + 1;
      if (k < f_.size() && (f_[k] == '+' || f_[k] == '-')) ++k;
      if (k < f_.size() && Digit(f_[k])) {
        while (k < f_.size() && Digit(f_[k])) ++k;
        j = k;
      }
    }
    std::string lit(f_.substr(start, j - start));
    double v = std::strtod(lit.c_str(), nullptr);
    if (!std::isfinite(v)) Bad(lit + " is too large");
    return v;
  }

  void ReadNumber() {
    size_t j = i_;
    double v = NumberAt(j);
    if (j < f_.size() && (WordChar(f_[j]) && f_[j] != '$'))
      Bad("unexpected text after the number " + std::string(f_.substr(i_, j - i_ + 1)));
    i_ = j;
    Push(std::make_unique<NumberToken>(v), false);
  }

  // 1:3 or $1:$3: whole rows.
  bool ReadRowRange() {
    size_t j = i_;
    auto rowPart = [&](size_t& k) {
      if (k < f_.size() && f_[k] == '$') ++k;
      size_t d = k;
      while (k < f_.size() && Digit(f_[k])) ++k;
      return k > d;
    };
    if (!rowPart(j) || j >= f_.size() || f_[j] != ':') return false;
    ++j;
    if (!rowPart(j)) return false;
    if (j < f_.size() && WordChar(f_[j])) return false;
    Reference({}, {}, std::string(f_.substr(i_, j - i_)));
    i_ = j;
    return true;
  }

  void ReadArray() {
    size_t j = i_ + 1;
    std::vector<std::vector<Val>> rows(1);
    for (;;) {
      while (j < f_.size() && f_[j] == ' ') ++j;
      if (j >= f_.size()) Bad("an array constant is not closed by }");
      char c = f_[j];
      Val v;
      if (c == '"') {
        std::string s;
        ++j;
        for (;;) {
          if (j >= f_.size()) Bad("a text is not closed by a double quote");
          if (f_[j] == '"') {
            if (j + 1 < f_.size() && f_[j + 1] == '"') {
              s += '"';
              j += 2;
              continue;
            }
            ++j;
            break;
          }
          s += f_[j++];
        }
        v = Val::Text(s);
      } else if (c == '#') {
        size_t save = i_;
        i_ = j;
        ErrorCode e;
        if (!MatchError(e)) Bad("unknown error value in an array constant");
        j = i_;
        i_ = save;
        v = Val::Error(e);
      } else if (Digit(c) || c == '.' || c == '-' || c == '+') {
        bool neg = c == '-';
        if (c == '-' || c == '+') ++j;
        if (j >= f_.size() || !(Digit(f_[j]) || f_[j] == '.'))
          Bad("a number is expected in an array constant");
        double n = NumberAt(j);
        v = Val::Number(neg ? -n : n);
      } else {
        size_t k = j;
        while (k < f_.size() && WordChar(f_[k])) ++k;
        std::string w = UnicodeUpper(f_.substr(j, k - j));
        if (w != "TRUE" && w != "FALSE")
          Bad("an array constant holds only numbers, texts, booleans and errors");
        v = Val::Boolean(w == "TRUE");
        j = k;
      }
      rows.back().push_back(v);
      while (j < f_.size() && f_[j] == ' ') ++j;
      if (j >= f_.size()) Bad("an array constant is not closed by }");
      if (f_[j] == ',') {
        ++j;
      } else if (f_[j] == ';') {
        rows.emplace_back();
        ++j;
      } else if (f_[j] == '}') {
        ++j;
        break;
      } else {
        Bad("unexpected character in an array constant");
      }
    }
    size_t cols = rows.front().size();
    for (const auto& r : rows) {
      if (r.size() != cols) Bad("the rows of an array constant differ in length");
    }
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(cols));
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < cols; ++c) m.At(static_cast<int>(r), static_cast<int>(c)) = rows[r][c];
    }
    i_ = j;
    Push(std::make_unique<ArrayToken>(std::move(m)), false);
  }

  // A run of name characters, with R1C1 offsets in brackets.
  std::string Word() {
    size_t start = i_;
    while (i_ < f_.size()) {
      char c = f_[i_];
      if (c == '[') {
        size_t close = f_.find(']', i_);
        if (close == std::string_view::npos) Bad("a bracket is not closed");
        i_ = close + 1;
        continue;
      }
      if (!WordChar(c)) break;
      ++i_;
    }
    return std::string(f_.substr(start, i_ - start));
  }

  std::string QuotedSheet() {
    std::string s = Quoted('\'', "a sheet name is not closed by a quote");
    if (i_ >= f_.size() || f_[i_] != '!') Bad("a quoted sheet name must be followed by !");
    ++i_;
    return s;
  }

  int SheetIndex(const std::string& name) const {
    for (size_t s = 0; s < cxt_.get_sheet_count(); ++s) {
      if (CompareTextNoCase(cxt_.get_sheet_name(static_cast<ixion::sheet_t>(s)), name) == 0)
        return static_cast<int>(s);
    }
    return -1;
  }

  // The reference of `ref` on sheet `first` (to `last` for a 3-D reference).
  void Reference(const std::string& first, const std::string& last, const std::string& ref) {
    std::string text = first.empty() ? ref : QuotedSheetName(first) + "!" + ref;
    ixion::formula_name_t n = ResolveName(resolver_, text, pos_);
    if (n.type != ixion::formula_name_t::cell_reference &&
        n.type != ixion::formula_name_t::range_reference) {
      if (!first.empty()) {
        if (SheetIndex(first) < 0) Bad("there is no sheet named " + first);
        Bad(ref + " is no reference");
      }
      Push(std::make_unique<NameToken>(ref), true);
      return;
    }
    ixion::range_t r;
    if (n.type == ixion::formula_name_t::cell_reference) {
      r = ixion::range_t(std::get<ixion::address_t>(n.value), std::get<ixion::address_t>(n.value));
    } else {
      r = std::get<ixion::range_t>(n.value);
    }
    NormaliseArea(r, pos_);
    ixion::abs_range_t a = r.to_abs(pos_);
    if ((!r.all_columns() &&
         (a.first.column < 0 || a.last.column >= kMaxColumns || a.first.column >= kMaxColumns)) ||
        (!r.all_rows() && (a.first.row < 0 || a.last.row >= kMaxRows || a.first.row >= kMaxRows)))
      Bad(ref + " lies beyond the sheet");
    if (!last.empty()) {
      int s2 = SheetIndex(last);
      if (s2 < 0) Bad("there is no sheet named " + last);
      int s1 = a.first.sheet;
      r.first.abs_sheet = r.last.abs_sheet = true;
      r.first.sheet = std::min(s1, s2);
      r.last.sheet = std::max(s1, s2);
      Push(std::make_unique<RangeToken>(r), true);
      return;
    }
    if (n.type == ixion::formula_name_t::cell_reference) {
      Push(std::make_unique<CellToken>(std::get<ixion::address_t>(n.value)), true);
    } else {
      Push(std::make_unique<RangeToken>(r), true);
    }
  }

  // A word followed by ":" and another word: a range (A1:B2, A:C) or, when "!" follows, a
  // span of sheets.
  void ReadWord() {
    std::string first, last;
    std::string word;
    if (f_[i_] == '\'') {
      first = QuotedSheet();
      size_t colon = first.find(':');
      if (colon != std::string::npos && SheetIndex(first) < 0) {
        last = first.substr(colon + 1);
        first = first.substr(0, colon);
      }
      word = Word();
    } else {
      word = Word();
      if (i_ < f_.size() && f_[i_] == '(') {
        if (const FunctionInfo* fn = FindFunction(word)) {
          Push(std::make_unique<FunctionToken>(*fn), false);
        } else {
          // _xlfn. marks a function newer than the file format.
          std::string_view w = word;
          if (w.size() > 6 && UnicodeUpper(w.substr(0, 6)) == "_XLFN.") {
            if (const FunctionInfo* later = FindFunction(w.substr(6))) {
              Push(std::make_unique<FunctionToken>(*later), false);
              return;
            }
          }
          Push(std::make_unique<NameToken>(word), false);
        }
        return;
      }
      if (i_ < f_.size() && f_[i_] == '!') {
        ++i_;
        first = word;
        word = Word();
      } else if (i_ + 1 < f_.size() && f_[i_] == ':' && SheetSpanFollows()) {
        ++i_;
        first = word;
        last = Word();
        ++i_;  // "!"
        word = Word();
      }
    }
    if (word.empty()) Bad("a reference is expected after the sheet name");
    std::string upper = UnicodeUpper(word);
    if (first.empty() && (upper == "TRUE" || upper == "FALSE")) {
      Push(std::make_unique<FunctionToken>(*FindFunction(upper)), false);
      return;
    }
    // A range: word ":" word.
    if (i_ + 1 < f_.size() && f_[i_] == ':' && (WordChar(f_[i_ + 1]))) {
      size_t save = i_;
      ++i_;
      std::string second = Word();
      std::string text =
          first.empty() ? word + ":" + second : QuotedSheetName(first) + "!" + word + ":" + second;
      ixion::formula_name_t n = ResolveName(resolver_, text, pos_);
      bool function = i_ < f_.size() && f_[i_] == '(';
      if (n.type == ixion::formula_name_t::range_reference && !function) {
        Reference(first, last, word + ":" + second);
        return;
      }
      i_ = save;  // name:name, the range operator between two names
    }
    Reference(first, last, word);
  }

  // After "word": is there "word!" (a 3-D reference)?
  bool SheetSpanFollows() const {
    size_t j = i_ + 1;
    while (j < f_.size() && WordChar(f_[j])) ++j;
    return j > i_ + 1 && j < f_.size() && f_[j] == '!';
  }

  void ReadOperator() {
    char c = f_[i_];
    char n = i_ + 1 < f_.size() ? f_[i_ + 1] : '\0';
    fopcode_t op = ixion::fop_unknown;
    size_t len = 1;
    bool endsRef = false;
    switch (c) {
      case '+':
        op = ixion::fop_plus;
        break;
      case '-':
        op = ixion::fop_minus;
        break;
      case '*':
        op = ixion::fop_multiply;
        break;
      case '/':
        op = ixion::fop_divide;
        break;
      case '^':
        op = ixion::fop_exponent;
        break;
      case '&':
        op = ixion::fop_concat;
        break;
      case '=':
        op = ixion::fop_equal;
        break;
      case '<':
        op = n == '=' ? ixion::fop_less_equal : n == '>' ? ixion::fop_not_equal : ixion::fop_less;
        len = n == '=' || n == '>' ? 2 : 1;
        break;
      case '>':
        op = n == '=' ? ixion::fop_greater_equal : ixion::fop_greater;
        len = n == '=' ? 2 : 1;
        break;
      case '(':
        op = ixion::fop_open;
        break;
      case ')':
        op = ixion::fop_close;
        endsRef = true;
        break;
      case ',':
        op = ixion::fop_sep;
        break;
      case '%':
        i_ += 1;
        Push(std::make_unique<SpecialToken>('%'), false);
        return;
      case ':':
        i_ += 1;
        Push(std::make_unique<SpecialToken>(':'), false);
        return;
      default:
        Bad(std::string("unexpected character ") + c);
    }
    i_ += len;
    Push(std::make_unique<OpToken>(op), endsRef);
  }

  FormulaContext& cxt_;
  abs_address_t pos_;
  const ixion::formula_name_resolver& resolver_;
  std::string_view f_;
  size_t i_ = 0;
  bool endsReference_ = false;
  bool afterOperand_ = false;
  int nesting_ = 0;
  std::vector<int> signs_ = std::vector<int>(1, 0);  // pending signs per open bracket
  ixion::formula_tokens_t out_;
};

std::string OperatorText(fopcode_t op) {
  switch (op) {
    case ixion::fop_plus:
      return "+";
    case ixion::fop_minus:
      return "-";
    case ixion::fop_multiply:
      return "*";
    case ixion::fop_divide:
      return "/";
    case ixion::fop_exponent:
      return "^";
    case ixion::fop_concat:
      return "&";
    case ixion::fop_equal:
      return "=";
    case ixion::fop_not_equal:
      return "<>";
    case ixion::fop_less:
      return "<";
    case ixion::fop_greater:
      return ">";
    case ixion::fop_less_equal:
      return "<=";
    case ixion::fop_greater_equal:
      return ">=";
    case ixion::fop_open:
      return "(";
    case ixion::fop_close:
      return ")";
    case ixion::fop_sep:
      return ",";
    default:
      return "";
  }
}

std::string CellRef(const ixion::address_t& a, int col, int row) {
  return (a.abs_column ? "$" : "") + ColumnName(col) + (a.abs_row ? "$" : "") +
         std::to_string(row + 1);
}

}  // namespace

std::string ArrayToken::get_name() const {
  std::string out = "{";
  for (int r = 0; r < m_.Rows; ++r) {
    if (r) out += ';';
    for (int c = 0; c < m_.Cols; ++c) {
      if (c) out += ',';
      const Val& v = m_.At(r, c);
      switch (v.T) {
        case Val::Num:
          out += FormulaNumberText(v.N);
          break;
        case Val::Str:
          out += FormulaStringText(v.S);
          break;
        case Val::Bool:
          out += v.N != 0 ? "TRUE" : "FALSE";
          break;
        case Val::Err:
          out += ErrorText(v.E);
          break;
        default:
          break;
      }
    }
  }
  return out + "}";
}

ixion::formula_tokens_t ReadFormula(FormulaContext& cxt, const abs_address_t& pos,
                                    const ixion::formula_name_resolver& resolver,
                                    std::string_view text) {
  try {
    CheckFormulaText(text);
  } catch (const std::invalid_argument& e) {
    throw SheetError(std::string("The formula cannot be read: ") + e.what());
  }
  return Reader(cxt, pos, resolver, text).Read();
}

std::string PrintToken(const FormulaContext& cxt, const abs_address_t& pos,
                       const ixion::formula_name_resolver& resolver,
                       const ixion::formula_token& tok, bool sheetNames) {
  switch (tok.get_opcode()) {
    case ixion::fop_value:
      return FormulaNumberText(tok.get_value());
    case ixion::fop_string: {
      const std::string* s = cxt.get_string(tok.get_uint32());
      return FormulaStringText(s ? *s : std::string());
    }
    case ixion::fop_error:
      return ErrorText(static_cast<ErrorCode>(tok.get_uint32()));
    case ixion::fop_function:
    case ixion::fop_named_expression:
      return tok.get_name();
    case ixion::fop_single_ref:
    case ixion::fop_range_ref: {
      ixion::range_t r = tok.get_opcode() == ixion::fop_single_ref
                             ? ixion::range_t(tok.get_single_ref(), tok.get_single_ref())
                             : tok.get_range_ref();
      ixion::abs_range_t a = r.to_abs(pos);
      bool sheetCount =
          a.first.sheet >= 0 && a.last.sheet < static_cast<int>(cxt.get_sheet_count());
      // The cells without a sheet, then the sheet (or the span of sheets) as we quote it.
      ixion::range_t local = r;
      local.first.sheet = local.last.sheet = 0;
      local.first.abs_sheet = local.last.abs_sheet = false;
      bool oneCell = tok.get_opcode() == ixion::fop_single_ref ||
                     (local.first == local.last && !r.all_rows() && !r.all_columns());
      std::string cells = oneCell ? resolver.get_name(local.first, pos, false)
                                  : resolver.get_name(local, pos, false);
      if (!sheetCount) return "#REF!";
      if (a.first.sheet != a.last.sheet)
        return SheetSpan(cxt.get_sheet_name(a.first.sheet), cxt.get_sheet_name(a.last.sheet)) +
               "!" + cells;
      if (a.first.sheet == pos.sheet && !sheetNames) return cells;
      return QuotedSheetName(cxt.get_sheet_name(a.first.sheet)) + "!" + cells;
    }
    default:
      return OperatorText(tok.get_opcode());
  }
}

std::string PrintTokens(const FormulaContext& cxt, const abs_address_t& pos,
                        const ixion::formula_name_resolver& resolver,
                        const ixion::formula_tokens_t& tokens, bool sheetNames) {
  std::string out;
  for (const auto& t : tokens) out += PrintToken(cxt, pos, resolver, *t, sheetNames);
  return out;
}

std::string PrintMoved(const FormulaContext& cxt, const ixion::formula_name_resolver& a1,
                       const abs_address_t& from, const abs_address_t& to, const Shift* shift,
                       int deletedSheet, const ixion::formula_tokens_t& tokens,
                       const BlockMove* block) {
  auto target = [&](const ixion::address_t& a, int& sheet, int& col, int& row) {
    abs_address_t t = a.to_abs(from);
    sheet = t.sheet;
    col = t.column;
    row = t.row;
    if (sheet == deletedSheet) return false;
    if (block) return block->MoveCell(sheet, col, row);
    if (shift) return shift->Move(sheet, col, row);
    if (!a.abs_column) col += to.column - from.column;
    if (!a.abs_row) row += to.row - from.row;
    return InGrid(col, row);
  };
  // A block may carry the formula to another sheet; sheet indices stay as they are then.
  const int home = block ? static_cast<int>(to.sheet) : static_cast<int>(from.sheet);
  auto prefix = [&](int sheet) {
    if (sheet == home) return std::string();
    return QuotedSheetName(cxt.get_sheet_name(sheet)) + "!";
  };
  std::string out;
  for (const auto& tok : tokens) {
    if (tok->get_opcode() == ixion::fop_single_ref) {
      ixion::address_t a = tok->get_single_ref();
      int sheet, col, row;
      out += target(a, sheet, col, row) ? prefix(sheet) + CellRef(a, col, row) : "#REF!";
      continue;
    }
    if (tok->get_opcode() == ixion::fop_range_ref) {
      ixion::range_t r = tok->get_range_ref();
      abs_range_t t = r.to_abs(from);
      if (t.first.sheet != t.last.sheet) {  // 3-D references stay as they are
        bool gone = deletedSheet >= t.first.sheet && deletedSheet <= t.last.sheet &&
                    t.first.sheet == t.last.sheet;
        out += gone ? "#REF!" : PrintToken(cxt, from, a1, *tok);
        continue;
      }
      if (r.all_rows() || r.all_columns()) {
        out += static_cast<int>(t.first.sheet) == deletedSheet ? "#REF!"
                                                               : PrintToken(cxt, from, a1, *tok);
        continue;
      }
      int sheet = t.first.sheet;
      int c1 = t.first.column, r1 = t.first.row, c2 = t.last.column, r2 = t.last.row;
      bool ok = sheet != deletedSheet;
      if (ok && block) {
        ok = block->MoveRange(sheet, c1, r1, c2, r2);
      } else if (ok && shift) {
        ok = shift->MoveRange(sheet, c1, r1, c2, r2);
      } else if (ok) {
        int dc = to.column - from.column, dr = to.row - from.row;
        if (!r.first.abs_column) c1 += dc;
        if (!r.first.abs_row) r1 += dr;
        if (!r.last.abs_column) c2 += dc;
        if (!r.last.abs_row) r2 += dr;
        ok = InGrid(c1, r1) && InGrid(c2, r2);
      }
      out +=
          ok ? prefix(sheet) + CellRef(r.first, c1, r1) + ":" + CellRef(r.last, c2, r2) : "#REF!";
      continue;
    }
    out += PrintToken(cxt, from, a1, *tok);
  }
  return out;
}

bool ReferenceFromText(Evaluator& ev, const std::string& text, bool r1c1, abs_range_t& out) {
  auto& cxt = const_cast<FormulaContext&>(ev.Context());
  auto resolver = ixion::formula_name_resolver::get(
      r1c1 ? ixion::formula_name_resolver_t::excel_r1c1 : ixion::formula_name_resolver_t::excel_a1,
      &cxt);
  ixion::formula_tokens_t tokens;
  try {
    tokens = ReadFormula(cxt, ev.Pos(), *resolver, text);
  } catch (const std::exception&) {
    return false;
  }
  if (tokens.size() != 1) return false;
  Val v = ev.Evaluate(tokens);
  if (v.T != Val::Ref || v.AreaCount() != 1) return false;
  out = v.R;
  return true;
}

}  // namespace numora::sheet::formula

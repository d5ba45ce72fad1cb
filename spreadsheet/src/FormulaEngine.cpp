// Formulas: libixion reads and prints them (A1 and R1C1). Everything else is done here: the
// index of which formulas read which cells (DependencyIndex), the calculation order and the
// values; the interpreter of the installed libixion lacks COUNT, ROUND, AND and many more,
// and its MAX and MIN fail on ranges.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <ixion/exceptions.hpp>
#include <ixion/formula.hpp>
#include <ixion/formula_function_opcode.hpp>
#include <ixion/formula_opcode.hpp>
#include <unordered_set>

#include "FormulaTextCheck.h"
#include "SheetInternal.h"

namespace numora::sheet {

namespace {

using ixion::abs_address_t;
using ixion::abs_range_t;
using ixion::fopcode_t;

ixion::formula_tokens_store_ptr_t Store(ixion::formula_tokens_t tokens) {
  auto store = ixion::formula_tokens_store::create();
  store->get() = std::move(tokens);
  return store;
}

bool InGrid(int col, int row) {
  return col >= 0 && col < kMaxColumns && row >= 0 && row < kMaxRows;
}

// ---- literals the library's reader gets wrong ----
// It reads "1e3" as 10001 and "2.5E-3" as 2.525, E, -3, cannot read ".5", and splits
// "say ""hi""" into three texts. Such literals are handed to it as placeholder names and
// put back as tokens of our own afterwards; its printer loses digits ("1.23457e+06"), so
// numbers and texts are printed here too.

class NumberToken final : public ixion::formula_token {
 public:
  explicit NumberToken(double v) : formula_token(ixion::fop_value), v_(v) {}
  double get_value() const override { return v_; }

 private:
  double v_;
};

class TextToken final : public ixion::formula_token {
 public:
  explicit TextToken(uint32_t id) : formula_token(ixion::fop_string), id_(id) {}
  uint32_t get_uint32() const override { return id_; }

 private:
  uint32_t id_;
};

constexpr std::string_view kLiteralName = "_nmlit";

struct Literal {
  bool IsText = false;
  double Number = 0;
  std::string Text;
};

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

// The formula with the troublesome literals replaced by placeholder names.
std::string HideLiterals(std::string_view f, std::vector<Literal>& literals) {
  auto nameChar = [](char c) {
    return Digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' ||
           c == '.' || c == ']' || static_cast<unsigned char>(c) >= 0x80;
  };
  auto placeholder = [&](Literal lit) {
    literals.push_back(std::move(lit));
    return std::string(kLiteralName) + std::to_string(literals.size() - 1);
  };
  std::string out;
  int brackets = 0;  // R1C1 offsets are no numbers
  size_t i = 0, n = f.size();
  while (i < n) {
    char c = f[i];
    if (c == '"' || c == '\'') {
      // A text or a quoted sheet name; a doubled quote stands for one.
      size_t j = i + 1;
      std::string inner;
      bool doubled = false;
      while (j < n) {
        if (f[j] == c) {
          if (j + 1 < n && f[j + 1] == c) {
            inner += c;
            doubled = true;
            j += 2;
            continue;
          }
          break;
        }
        inner += f[j++];
      }
      bool closed = j < n;
      if (closed) ++j;
      if (c == '"' && closed && doubled) {
        out += placeholder(Literal{true, 0, std::move(inner)});
      } else {
        out.append(f.substr(i, j - i));
      }
      i = j;
      continue;
    }
    if (c == '[') ++brackets;
    if (c == ']' && brackets > 0) --brackets;
    bool number = brackets == 0 && (Digit(c) || (c == '.' && i + 1 < n && Digit(f[i + 1]))) &&
                  (i == 0 || !nameChar(f[i - 1]));
    if (!number) {
      out += c;
      ++i;
      continue;
    }
    size_t j = i;
    while (j < n && Digit(f[j])) ++j;
    if (j < n && f[j] == '.') {
      ++j;
      while (j < n && Digit(f[j])) ++j;
    }
    bool exponent = false;
    if (j < n && (f[j] == 'e' || f[j] == 'E')) {
      size_t k = j + 1;
      if (k < n && (f[k] == '+' || f[k] == '-')) ++k;
      if (k < n && Digit(f[k])) {
        while (k < n && Digit(f[k])) ++k;
        j = k;
        exponent = true;
      }
    }
    std::string_view lit = f.substr(i, j - i);
    if ((exponent || c == '.') && (j >= n || f[j] != '!')) {
      double v = std::strtod(std::string(lit).c_str(), nullptr);
      if (!std::isfinite(v))
        throw SheetError("The formula cannot be read: " + std::string(lit) + " is too large");
      out += placeholder(Literal{false, v, {}});
    } else {
      out.append(lit);
    }
    i = j;
  }
  return out;
}

ixion::formula_tokens_t ParseFormula(ixion::model_context& cxt, const abs_address_t& pos,
                                     const ixion::formula_name_resolver& resolver,
                                     std::string_view text) {
  CheckFormulaText(text);
  std::vector<Literal> literals;
  std::string hidden = HideLiterals(text, literals);
  const size_t length = hidden.size();
  hidden.append(kFormulaTextPadding, '\0');
  ixion::formula_tokens_t tokens =
      ixion::parse_formula_string(cxt, pos, resolver, std::string_view(hidden.data(), length));
  if (literals.empty()) return tokens;
  for (auto& tok : tokens) {
    if (tok->get_opcode() != ixion::fop_named_expression) continue;
    std::string name = tok->get_name();
    if (name.compare(0, kLiteralName.size(), kLiteralName) != 0) continue;
    size_t k = std::strtoul(name.c_str() + kLiteralName.size(), nullptr, 10);
    if (k >= literals.size()) continue;
    const Literal& lit = literals[k];
    if (lit.IsText) {
      tok = std::make_unique<TextToken>(cxt.add_string(lit.Text));
    } else {
      tok = std::make_unique<NumberToken>(lit.Number);
    }
  }
  return tokens;
}

std::string PrintToken(const ixion::model_context& cxt, const abs_address_t& pos,
                       const ixion::formula_name_resolver& resolver,
                       const ixion::formula_token& tok) {
  if (tok.get_opcode() == ixion::fop_value) return FormulaNumberText(tok.get_value());
  if (tok.get_opcode() == ixion::fop_string) {
    const std::string* s = cxt.get_string(tok.get_uint32());
    return FormulaStringText(s ? *s : std::string());
  }
  std::string text = ixion::print_formula_token(cxt, pos, resolver, tok);
  // References to other sheets: the sheet name quoted by the rule formulas are read with.
  size_t bang = text.rfind('!');
  if (bang == std::string::npos) return text;
  int sheet = -1;
  if (tok.get_opcode() == ixion::fop_single_ref) {
    sheet = tok.get_single_ref().to_abs(pos).sheet;
  } else if (tok.get_opcode() == ixion::fop_range_ref) {
    abs_range_t r = tok.get_range_ref().to_abs(pos);
    if (r.first.sheet == r.last.sheet) sheet = r.first.sheet;
  }
  if (sheet < 0 || sheet >= static_cast<int>(cxt.get_sheet_count())) return text;
  return QuotedSheetName(cxt.get_sheet_name(sheet)) + text.substr(bang);
}

std::string CellRef(const ixion::address_t& a, int col, int row) {
  return (a.abs_column ? "$" : "") + ColumnName(col) + (a.abs_row ? "$" : "") +
         std::to_string(row + 1);
}

// Prints a formula as it reads after cells moved: its own position goes from `from` to
// `to`; `shift` (when given) moves the targets, otherwise relative parts keep their offsets
// (a copy). Targets that vanish print as #REF!. Names of sheets come from `cxt`.
std::string PrintMoved(const ixion::model_context& cxt, const ixion::formula_name_resolver& a1,
                       const abs_address_t& from, const abs_address_t& to, const Shift* shift,
                       int deletedSheet, const ixion::formula_tokens_t& tokens,
                       const BlockMove* block = nullptr) {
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
      if (r.all_rows() || r.all_columns()) {
        abs_address_t t = r.first.to_abs(from);
        out += static_cast<int>(t.sheet) == deletedSheet
                   ? "#REF!"
                   : ixion::print_formula_token(cxt, from, a1, *tok);
        continue;
      }
      abs_range_t t = r.to_abs(from);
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

// ---- values while evaluating ----

struct Val {
  enum Type { Num, Str, Bool, Err, Empty, Range } T = Empty;
  double N = 0;
  std::string S;
  ErrorCode E = ErrorCode::Null;
  abs_range_t R;

  static Val Number(double v) {
    Val x;
    x.T = std::isfinite(v) ? Num : Err;
    x.N = v;
    x.E = ErrorCode::Num;
    return x;
  }
  static Val Text(std::string s) {
    Val x;
    x.T = Str;
    x.S = std::move(s);
    return x;
  }
  static Val Boolean(bool b) {
    Val x;
    x.T = Bool;
    x.N = b ? 1 : 0;
    return x;
  }
  static Val Error(ErrorCode e) {
    Val x;
    x.T = Err;
    x.E = e;
    return x;
  }
};

Val FromCell(const CellValue& v) {
  switch (v.Kind) {
    case ValueKind::Number:
      return Val::Number(v.Number);
    case ValueKind::Text:
      return Val::Text(v.Text);
    case ValueKind::Boolean:
      return Val::Boolean(v.Number != 0);
    case ValueKind::Error:
      return Val::Error(v.Error);
    case ValueKind::Empty:
      break;
  }
  return Val{};
}

// Number from a text the way arithmetic reads it ("5" + 1 is 6).
bool TextNumber(const std::string& s, double& out) {
  TypedValue t = RecogniseTyped(s);
  if (t.Kind != CellKind::Number) return false;
  out = t.Number;
  return true;
}

// ---- UTF-8 texts: text functions count characters, not bytes ----

constexpr double kMaxTextLength = 32767;  // the longest text a cell holds

bool Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t Utf8Length(const std::string& s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(c); }));
}

// Byte offset of character `chars` (the size of the text when it has fewer).
size_t Utf8Offset(const std::string& s, size_t chars) {
  size_t i = 0;
  for (; i < s.size() && chars > 0; --chars) {
    ++i;
    while (i < s.size() && Continuation(s[i])) ++i;
  }
  return i;
}

// A character count from a formula's number (truncated, bounded).
size_t Chars(double x) {
  return static_cast<size_t>(std::clamp(std::floor(x), 0.0, 1e9));
}

std::vector<std::string> Characters(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t j = Utf8Offset(s.substr(i), 1) + i;
    out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

// Character index of `what` in `within` from character `from`, or -1 (case-sensitive).
long FindText(const std::string& within, const std::string& what, size_t from) {
  size_t at = within.find(what, Utf8Offset(within, from));
  if (at == std::string::npos) return -1;
  return static_cast<long>(Utf8Length(within.substr(0, at)));
}

// As FindText, ignoring case, with ? for one character, * for any run and ~ escaping them.
long SearchText(const std::string& within, const std::string& what, size_t from) {
  std::vector<std::string> text = Characters(AsciiUpper(within));
  struct Item {
    std::string Char;
    int Kind;  // 0 literal, 1 any one, 2 any run
  };
  std::vector<Item> pattern;
  std::vector<std::string> chars = Characters(AsciiUpper(what));
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == "~" && i + 1 < chars.size()) {
      pattern.push_back({chars[++i], 0});
    } else {
      int kind = chars[i] == "?" ? 1 : chars[i] == "*" ? 2 : 0;
      if (kind == 2 && !pattern.empty() && pattern.back().Kind == 2) continue;
      pattern.push_back({chars[i], kind});
    }
  }
  // Does the pattern match a prefix of text[t...]? On a mismatch the last run (*) takes
  // one character more: no recursion, at most pattern x text steps.
  auto match = [&](size_t t) {
    size_t p = 0, runP = std::string::npos, runT = 0;
    for (;;) {
      if (p == pattern.size()) return true;
      if (pattern[p].Kind == 2) {
        runP = p++;
        runT = t;
      } else if (t < text.size() && (pattern[p].Kind == 1 || pattern[p].Char == text[t])) {
        ++p;
        ++t;
      } else if (runP != std::string::npos && runT < text.size()) {
        p = runP + 1;
        t = ++runT;
      } else {
        return false;
      }
    }
  };
  for (size_t start = from; start <= text.size(); ++start) {
    if (match(start)) return static_cast<long>(start);
  }
  return -1;
}

class Evaluator {
 public:
  Evaluator(const BookState& book, const ixion::model_context& cxt, const abs_address_t& pos,
            const ixion::formula_tokens_t& tokens)
      : book_(book), cxt_(cxt), pos_(pos), t_(tokens) {}

  CellValue Run() {
    Val v;
    if (t_.empty()) return CellValue::FromError(ErrorCode::Value);
    v = Expr();
    if (bad_ || i_ != t_.size()) return CellValue::FromError(ErrorCode::Name);
    v = Deref(v);
    switch (v.T) {
      case Val::Num:
        return CellValue::FromNumber(v.N);
      case Val::Str:
        return CellValue::FromText(v.S);
      case Val::Bool:
        return CellValue::FromBoolean(v.N != 0);
      case Val::Err:
        return CellValue::FromError(v.E);
      default:
        return CellValue::FromNumber(0);
    }
  }

  // Structure check only (used when a formula is typed).
  bool Check() {
    checking_ = true;
    if (t_.empty()) return false;
    Expr();
    return !bad_ && i_ == t_.size();
  }

 private:
  fopcode_t Peek() const { return i_ < t_.size() ? t_[i_]->get_opcode() : ixion::fop_unknown; }
  bool PeekName(const char* name) const {
    return Peek() == ixion::fop_named_expression && t_[i_]->get_name() == name;
  }

  Val Expr() { return Comparison(); }

  Val Comparison() {
    Val a = Concat();
    for (;;) {
      fopcode_t op = Peek();
      if (op != ixion::fop_equal && op != ixion::fop_not_equal && op != ixion::fop_less &&
          op != ixion::fop_greater && op != ixion::fop_less_equal && op != ixion::fop_greater_equal)
        return a;
      ++i_;
      Val b = Concat();
      a = Compare(op, Deref(a), Deref(b));
    }
  }

  Val Concat() {
    Val a = Additive();
    while (Peek() == ixion::fop_concat) {
      ++i_;
      Val b = Additive();
      a = Deref(a);
      b = Deref(b);
      if (a.T == Val::Err) continue;
      if (b.T == Val::Err) {
        a = b;
        continue;
      }
      a = Val::Text(AsText(a) + AsText(b));
    }
    return a;
  }

  Val Additive() {
    Val a = Term();
    for (;;) {
      fopcode_t op = Peek();
      if (op != ixion::fop_plus && op != ixion::fop_minus) return a;
      ++i_;
      Val b = Term();
      a = Arith(op, a, b);
    }
  }

  Val Term() {
    Val a = Power();
    for (;;) {
      fopcode_t op = Peek();
      if (op != ixion::fop_multiply && op != ixion::fop_divide) return a;
      ++i_;
      Val b = Power();
      a = Arith(op, a, b);
    }
  }

  Val Power() {
    Val a = Unary();
    while (Peek() == ixion::fop_exponent) {
      ++i_;
      Val b = Unary();
      a = Arith(ixion::fop_exponent, a, b);
    }
    return a;
  }

  Val Unary() {
    if (Peek() == ixion::fop_minus || Peek() == ixion::fop_plus) {
      bool neg = Peek() == ixion::fop_minus;
      ++i_;
      Val v = Unary();
      if (!neg) return v;
      double n;
      Val e;
      if (!Number(v, n, e)) return e;
      return Val::Number(-n);
    }
    Val v = Primary();
    while (PeekName("%")) {
      ++i_;
      double n;
      Val e;
      if (!Number(v, n, e)) return e;
      v = Val::Number(n / 100);
    }
    return v;
  }

  Val Primary() {
    if (i_ >= t_.size()) {
      bad_ = true;
      return Val::Error(ErrorCode::Name);
    }
    const ixion::formula_token& tok = *t_[i_];
    switch (tok.get_opcode()) {
      case ixion::fop_value:
        ++i_;
        return Val::Number(tok.get_value());
      case ixion::fop_string: {
        ++i_;
        const std::string* s = cxt_.get_string(tok.get_uint32());
        return Val::Text(s ? *s : std::string());
      }
      case ixion::fop_single_ref: {
        ++i_;
        abs_address_t a = tok.get_single_ref().to_abs(pos_);
        Val v;
        v.T = Val::Range;
        v.R = abs_range_t(a);
        return v;
      }
      case ixion::fop_range_ref: {
        ++i_;
        Val v;
        v.T = Val::Range;
        v.R = tok.get_range_ref().to_abs(pos_);
        if (v.R.all_rows()) {
          v.R.first.row = 0;
          v.R.last.row = kMaxRows - 1;
        }
        if (v.R.all_columns()) {
          v.R.first.column = 0;
          v.R.last.column = kMaxColumns - 1;
        }
        return v;
      }
      case ixion::fop_open: {
        ++i_;
        Val v = Expr();
        if (Peek() != ixion::fop_close) {
          bad_ = true;
          return Val::Error(ErrorCode::Name);
        }
        ++i_;
        return v;
      }
      case ixion::fop_function: {
        ++i_;
        auto func = static_cast<ixion::formula_function_t>(tok.get_uint32());
        std::string name(ixion::get_formula_function_name(func));
        std::vector<Val> args;
        if (Peek() == ixion::fop_open) {
          ++i_;
          if (Peek() != ixion::fop_close) {
            for (;;) {
              if (Peek() == ixion::fop_sep || Peek() == ixion::fop_close) {
                args.push_back(Val{});  // an omitted argument
              } else {
                args.push_back(Expr());
              }
              if (Peek() == ixion::fop_sep) {
                ++i_;
                continue;
              }
              break;
            }
          }
          if (Peek() != ixion::fop_close) {
            bad_ = true;
            return Val::Error(ErrorCode::Name);
          }
          ++i_;
        } else if (name != "TRUE" && name != "FALSE") {
          bad_ = true;
          return Val::Error(ErrorCode::Name);
        }
        if (checking_) return Val{};
        return Call(name, args);
      }
      case ixion::fop_named_expression: {
        ++i_;
        std::string name = AsciiUpper(tok.get_name());
        ErrorCode e;
        if (ErrorFromText(name, e)) return Val::Error(e);
        if (name == "TRUE" || name == "FALSE") return Val::Boolean(name == "TRUE");
        if (Peek() == ixion::fop_open) {  // an unknown function: skip its arguments
          int depth = 0;
          do {
            if (Peek() == ixion::fop_open) ++depth;
            if (Peek() == ixion::fop_close) --depth;
            ++i_;
          } while (depth > 0 && i_ < t_.size());
          if (depth != 0) bad_ = true;
        }
        return Val::Error(ErrorCode::Name);
      }
      default:
        bad_ = true;
        ++i_;
        return Val::Error(ErrorCode::Name);
    }
  }

  // ---- helpers ----

  Val Deref(const Val& v) const {
    if (v.T != Val::Range) return v;
    if (v.R.first.sheet != v.R.last.sheet || v.R.first.sheet < 0 ||
        static_cast<size_t>(v.R.first.sheet) >= book_.Sheets.size() ||
        !InGrid(v.R.first.column, v.R.first.row) || !InGrid(v.R.last.column, v.R.last.row))
      return Val::Error(ErrorCode::Ref);
    if (v.R.first.row == v.R.last.row && v.R.first.column == v.R.last.column)
      return CellAt(v.R.first.sheet, v.R.first.column, v.R.first.row);
    // Implicit intersection with the formula's row or column.
    if (v.R.first.column == v.R.last.column && pos_.row >= v.R.first.row &&
        pos_.row <= v.R.last.row)
      return CellAt(v.R.first.sheet, v.R.first.column, pos_.row);
    if (v.R.first.row == v.R.last.row && pos_.column >= v.R.first.column &&
        pos_.column <= v.R.last.column)
      return CellAt(v.R.first.sheet, pos_.column, v.R.first.row);
    return Val::Error(ErrorCode::Value);
  }

  bool Number(const Val& in, double& n, Val& err) const {
    Val v = Deref(in);
    switch (v.T) {
      case Val::Num:
      case Val::Bool:
        n = v.N;
        return true;
      case Val::Empty:
        n = 0;
        return true;
      case Val::Str:
        if (TextNumber(v.S, n)) return true;
        err = Val::Error(ErrorCode::Value);
        return false;
      case Val::Err:
        err = v;
        return false;
      case Val::Range:
        break;
    }
    err = Val::Error(ErrorCode::Value);
    return false;
  }

  static std::string AsText(const Val& v) {
    switch (v.T) {
      case Val::Num:
        return GeneralNumberText(v.N, true);
      case Val::Str:
        return v.S;
      case Val::Bool:
        return v.N != 0 ? "TRUE" : "FALSE";
      default:
        return {};
    }
  }

  Val Arith(fopcode_t op, const Val& a, const Val& b) const {
    double x, y;
    Val e;
    if (!Number(a, x, e)) return e;
    if (!Number(b, y, e)) return e;
    switch (op) {
      case ixion::fop_plus:
        return Val::Number(x + y);
      case ixion::fop_minus:
        return Val::Number(x - y);
      case ixion::fop_multiply:
        return Val::Number(x * y);
      case ixion::fop_divide:
        if (y == 0) return Val::Error(ErrorCode::Div0);
        return Val::Number(x / y);
      default: {
        if (x == 0 && y == 0) return Val::Error(ErrorCode::Num);
        if (x == 0 && y < 0) return Val::Error(ErrorCode::Div0);
        double r = std::pow(x, y);
        if (std::isnan(r) || std::isinf(r)) return Val::Error(ErrorCode::Num);
        return Val::Number(r);
      }
    }
  }

  // Order of kinds when comparing: numbers < texts < booleans.
  static int Rank(const Val& v) { return v.T == Val::Str ? 1 : v.T == Val::Bool ? 2 : 0; }

  static Val Compare(fopcode_t op, Val a, Val b) {
    if (a.T == Val::Err) return a;
    if (b.T == Val::Err) return b;
    // An empty cell compares as 0, "" or FALSE, whatever the other side is.
    if (a.T == Val::Empty) {
      a = b.T == Val::Str ? Val::Text("") : b.T == Val::Bool ? Val::Boolean(false) : Val::Number(0);
    }
    if (b.T == Val::Empty) {
      b = a.T == Val::Str ? Val::Text("") : a.T == Val::Bool ? Val::Boolean(false) : Val::Number(0);
    }
    int c;
    if (Rank(a) != Rank(b)) {
      c = Rank(a) < Rank(b) ? -1 : 1;
    } else if (a.T == Val::Str) {
      std::string x = AsciiUpper(a.S), y = AsciiUpper(b.S);
      c = x < y ? -1 : x > y ? 1 : 0;
    } else {
      c = a.N < b.N ? -1 : a.N > b.N ? 1 : 0;
    }
    switch (op) {
      case ixion::fop_equal:
        return Val::Boolean(c == 0);
      case ixion::fop_not_equal:
        return Val::Boolean(c != 0);
      case ixion::fop_less:
        return Val::Boolean(c < 0);
      case ixion::fop_greater:
        return Val::Boolean(c > 0);
      case ixion::fop_less_equal:
        return Val::Boolean(c <= 0);
      default:
        return Val::Boolean(c >= 0);
    }
  }

  // Calls fn for every value an aggregate sees: the stored cells of ranges (texts and
  // booleans in ranges included, the caller decides) and direct arguments.
  // Answers an error met in a direct argument or a range, or Empty.
  template <typename Fn>
  Val Each(const std::vector<Val>& args, Fn fn, bool rangeErrors = true) const {
    for (const Val& a : args) {
      if (a.T != Val::Range) {
        if (a.T == Val::Err) return a;
        fn(a, false);
        continue;
      }
      if (a.R.first.sheet != a.R.last.sheet || a.R.first.sheet < 0 ||
          static_cast<size_t>(a.R.first.sheet) >= book_.Sheets.size() ||
          !InGrid(a.R.first.column, a.R.first.row) || !InGrid(a.R.last.column, a.R.last.row))
        return Val::Error(ErrorCode::Ref);
      const SheetData& d = book_.Data(a.R.first.sheet);
      int c2 = std::min<int>(a.R.last.column, static_cast<int>(d.Columns.size()) - 1);
      for (int c = a.R.first.column; c <= c2; ++c) {
        const auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(a.R.first.row),
                                   [](const CellRec& r, uint32_t row) { return r.Row < row; });
        for (; it != cells.end() && it->Row <= static_cast<uint32_t>(a.R.last.row); ++it) {
          Val v;
          switch (it->Kind) {
            case CellKind::Empty:
              continue;
            case CellKind::Number:
              v.T = Val::Num;
              v.N = it->Num;
              break;
            case CellKind::Text:
              v.T = Val::Str;
              v.S = d.Texts[it->Ref];
              break;
            case CellKind::Boolean:
              v = Val::Boolean(it->Small != 0);
              break;
            case CellKind::Error:
              v = Val::Error(static_cast<ErrorCode>(it->Small));
              break;
            case CellKind::Formula:
              v = FromCell(d.Formulas[it->Ref].Result);
              if (v.T == Val::Empty) continue;
              break;
          }
          if (v.T == Val::Err && rangeErrors) return v;
          fn(v, true);
        }
      }
    }
    return Val{};
  }

  // Numbers of an aggregate: from ranges only numbers count; direct arguments convert.
  Val Numbers(const std::vector<Val>& args, std::vector<double>& out) const {
    Val bad;
    Val e = Each(args, [&](const Val& v, bool fromRange) {
      if (v.T == Val::Num) {
        out.push_back(v.N);
      } else if (!fromRange && bad.T == Val::Empty) {
        double n;
        Val err;
        if (Number(v, n, err)) {
          out.push_back(n);
        } else {
          bad = err;
        }
      }
    });
    return e.T == Val::Err ? e : bad;
  }

  Val Call(const std::string& name, const std::vector<Val>& args) {
    size_t n = args.size();
    auto num = [&](size_t i, double& x, Val& e) { return Number(args[i], x, e); };
    auto text = [&](size_t i, std::string& s, Val& e) {
      Val v = Deref(args[i]);
      if (v.T == Val::Err) {
        e = v;
        return false;
      }
      s = AsText(v);
      return true;
    };
    auto boolean = [&](const Val& in, bool& b, Val& e) {
      Val v = Deref(in);
      if (v.T == Val::Str) {
        std::string u = AsciiUpper(v.S);
        if (u == "TRUE" || u == "FALSE") {
          b = u == "TRUE";
          return true;
        }
        e = Val::Error(ErrorCode::Value);
        return false;
      }
      double x;
      if (!Number(v, x, e)) return false;
      b = x != 0;
      return true;
    };
    Val e;
    double x, y;

    if (name == "SUM" || name == "AVERAGE" || name == "MAX" || name == "MIN" || name == "PRODUCT") {
      std::vector<double> v;
      Val err = Numbers(args, v);
      if (err.T == Val::Err) return err;
      if (name == "SUM") {
        double s = 0;
        for (double d : v) s += d;
        return Val::Number(s);
      }
      if (name == "PRODUCT") {
        double p = v.empty() ? 0 : 1;
        for (double d : v) p *= d;
        return Val::Number(p);
      }
      if (name == "AVERAGE") {
        if (v.empty()) return Val::Error(ErrorCode::Div0);
        double s = 0;
        for (double d : v) s += d;
        return Val::Number(s / static_cast<double>(v.size()));
      }
      if (v.empty()) return Val::Number(0);
      return Val::Number(name == "MAX" ? *std::max_element(v.begin(), v.end())
                                       : *std::min_element(v.begin(), v.end()));
    }
    if (name == "COUNT" || name == "COUNTA") {
      bool all = name == "COUNTA";
      double count = 0;
      Each(
          args,
          [&](const Val& v, bool fromRange) {
            if (all) {
              if (v.T != Val::Empty || !fromRange) count += 1;
            } else if (v.T == Val::Num || (!fromRange && v.T == Val::Bool)) {
              count += 1;
            } else if (!fromRange && v.T == Val::Str) {
              double d;
              if (TextNumber(v.S, d)) count += 1;
            }
          },
          false);
      // Direct error arguments count for COUNTA only.
      for (const Val& a : args) {
        if (a.T == Val::Err && all) count += 1;
      }
      return Val::Number(count);
    }
    if (name == "COUNTBLANK") {
      if (n != 1 || args[0].T != Val::Range) return Val::Error(ErrorCode::Value);
      const abs_range_t& r = args[0].R;
      double total = static_cast<double>(r.last.row - r.first.row + 1) *
                     static_cast<double>(r.last.column - r.first.column + 1);
      double filled = 0;
      Each(
          args,
          [&](const Val& v, bool) {
            if (!(v.T == Val::Str && v.S.empty())) filled += 1;
          },
          false);
      return Val::Number(total - filled);
    }
    if (name == "IF") {
      if (n < 2 || n > 3) return Val::Error(ErrorCode::Value);
      bool b;
      if (!boolean(args[0], b, e)) return e;
      if (b) return args[1].T == Val::Empty ? Val::Number(0) : args[1];
      if (n == 3) return args[2].T == Val::Empty ? Val::Number(0) : args[2];
      return Val::Boolean(false);
    }
    if (name == "AND" || name == "OR") {
      bool isAnd = name == "AND";
      bool acc = isAnd, any = false;
      Val err;
      Val r = Each(args, [&](const Val& v, bool fromRange) {
        bool b;
        Val e2;
        if (fromRange && v.T == Val::Str) return;
        if (v.T == Val::Empty) return;
        if (!boolean(v, b, e2)) {
          if (err.T == Val::Empty) err = e2;
          return;
        }
        any = true;
        acc = isAnd ? (acc && b) : (acc || b);
      });
      if (r.T == Val::Err) return r;
      if (err.T == Val::Err) return err;
      if (!any) return Val::Error(ErrorCode::Value);
      return Val::Boolean(acc);
    }
    if (name == "NOT") {
      bool b;
      if (n != 1) return Val::Error(ErrorCode::Value);
      if (!boolean(args[0], b, e)) return e;
      return Val::Boolean(!b);
    }
    if (name == "TRUE" || name == "FALSE") return Val::Boolean(name == "TRUE");
    if (name == "PI") return Val::Number(M_PI);
    if (name == "NA") return Val::Error(ErrorCode::NA);
    if (name == "NOW" || name == "TODAY") {
      // Day serial from 1899-12-30 in local time.
      std::time_t now = std::time(nullptr);
      std::tm local{};
      localtime_r(&now, &local);
      double days = static_cast<double>(timegm(&local)) / 86400.0 + 25569.0;
      return Val::Number(name == "TODAY" ? std::floor(days) : days);
    }
    if (name == "ISBLANK" || name == "ISNUMBER" || name == "ISTEXT" || name == "ISERROR" ||
        name == "ISNA" || name == "ISLOGICAL" || name == "ISERR") {
      if (n != 1) return Val::Error(ErrorCode::Value);
      Val v = Deref(args[0]);
      if (name == "ISBLANK") return Val::Boolean(v.T == Val::Empty);
      if (name == "ISNUMBER") return Val::Boolean(v.T == Val::Num);
      if (name == "ISTEXT") return Val::Boolean(v.T == Val::Str);
      if (name == "ISLOGICAL") return Val::Boolean(v.T == Val::Bool);
      if (name == "ISNA") return Val::Boolean(v.T == Val::Err && v.E == ErrorCode::NA);
      if (name == "ISERR") return Val::Boolean(v.T == Val::Err && v.E != ErrorCode::NA);
      return Val::Boolean(v.T == Val::Err);
    }
    // One-number functions.
    static const std::unordered_map<std::string, std::function<Val(double)>> unary = {
        {"ABS", [](double a) { return Val::Number(std::fabs(a)); }},
        {"INT", [](double a) { return Val::Number(std::floor(a)); }},
        {"SIGN", [](double a) { return Val::Number(a > 0   ? 1
                                                   : a < 0 ? -1
                                                           : 0); }},
        {"SQRT",
         [](double a) { return a < 0 ? Val::Error(ErrorCode::Num) : Val::Number(std::sqrt(a)); }},
        {"EXP", [](double a) { return Val::Number(std::exp(a)); }},
        {"LN",
         [](double a) { return a <= 0 ? Val::Error(ErrorCode::Num) : Val::Number(std::log(a)); }},
        {"LOG10",
         [](double a) { return a <= 0 ? Val::Error(ErrorCode::Num) : Val::Number(std::log10(a)); }},
        {"SIN", [](double a) { return Val::Number(std::sin(a)); }},
        {"COS", [](double a) { return Val::Number(std::cos(a)); }},
        {"TAN", [](double a) { return Val::Number(std::tan(a)); }},
        {"ATAN", [](double a) { return Val::Number(std::atan(a)); }},
    };
    if (auto it = unary.find(name); it != unary.end()) {
      if (n != 1) return Val::Error(ErrorCode::Value);
      if (!num(0, x, e)) return e;
      return it->second(x);
    }
    if (name == "ROUND" || name == "ROUNDUP" || name == "ROUNDDOWN" || name == "TRUNC") {
      if (n < 1 || n > 2 || (n == 1 && name != "TRUNC")) return Val::Error(ErrorCode::Value);
      if (!num(0, x, e)) return e;
      y = 0;
      if (n == 2 && !num(1, y, e)) return e;
      double scale = std::pow(10.0, std::trunc(y));
      double v = x * scale;
      // Nudge away binary representation error before rounding (2.675 -> 2.68).
      double nudged = v + std::copysign(std::fabs(v) * 1e-14, v);
      if (name == "ROUND") {
        v = std::round(nudged);
      } else if (name == "ROUNDUP") {
        v = v < 0 ? std::floor(v - std::fabs(v) * 1e-14) : std::ceil(v - std::fabs(v) * 1e-14);
      } else {
        v = std::trunc(nudged);
      }
      return Val::Number(v / scale);
    }
    if (name == "MOD" || name == "POWER" || name == "LOG") {
      if (n < 1 || n > 2 || (n == 1 && name != "LOG")) return Val::Error(ErrorCode::Value);
      if (!num(0, x, e)) return e;
      y = 10;
      if (n == 2 && !num(1, y, e)) return e;
      if (name == "MOD") {
        if (y == 0) return Val::Error(ErrorCode::Div0);
        return Val::Number(x - y * std::floor(x / y));
      }
      if (name == "POWER") return Arith(ixion::fop_exponent, Val::Number(x), Val::Number(y));
      if (x <= 0 || y <= 0 || y == 1) return Val::Error(ErrorCode::Num);
      return Val::Number(std::log(x) / std::log(y));
    }
    // Text functions: positions and lengths count characters of the UTF-8 texts.
    if (name == "LEN" || name == "UPPER" || name == "LOWER" || name == "TRIM") {
      std::string s;
      if (n != 1) return Val::Error(ErrorCode::Value);
      if (!text(0, s, e)) return e;
      if (name == "LEN") return Val::Number(static_cast<double>(Utf8Length(s)));
      if (name == "UPPER") return Val::Text(AsciiUpper(s));
      if (name == "LOWER") return Val::Text(AsciiLower(s));
      std::string out;
      for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
      }
      while (!out.empty() && out.back() == ' ') out.pop_back();
      return Val::Text(out);
    }
    if (name == "LEFT" || name == "RIGHT") {
      std::string s;
      if (n < 1 || n > 2) return Val::Error(ErrorCode::Value);
      if (!text(0, s, e)) return e;
      x = 1;
      if (n == 2 && !num(1, x, e)) return e;
      if (x < 0) return Val::Error(ErrorCode::Value);
      size_t length = Utf8Length(s);
      size_t k = static_cast<size_t>(std::min(x, static_cast<double>(length)));
      if (name == "LEFT") return Val::Text(s.substr(0, Utf8Offset(s, k)));
      return Val::Text(s.substr(Utf8Offset(s, length - k)));
    }
    if (name == "MID") {
      std::string s;
      if (n != 3) return Val::Error(ErrorCode::Value);
      if (!text(0, s, e)) return e;
      if (!num(1, x, e) || !num(2, y, e)) return e;
      if (x < 1 || y < 0) return Val::Error(ErrorCode::Value);
      size_t start = Utf8Offset(s, Chars(x - 1));
      size_t end = Utf8Offset(s, Chars(x - 1 + y));
      return Val::Text(s.substr(start, end - start));
    }
    if (name == "FIND" || name == "SEARCH") {
      std::string what, within;
      if (n < 2 || n > 3) return Val::Error(ErrorCode::Value);
      if (!text(0, what, e) || !text(1, within, e)) return e;
      x = 1;
      if (n == 3 && !num(2, x, e)) return e;
      if (x < 1 || x > static_cast<double>(Utf8Length(within)) + 1)
        return Val::Error(ErrorCode::Value);
      size_t from = Chars(x - 1);
      long at = name == "FIND" ? FindText(within, what, from) : SearchText(within, what, from);
      if (at < 0) return Val::Error(ErrorCode::Value);
      return Val::Number(static_cast<double>(at + 1));
    }
    if (name == "REPLACE") {
      std::string s, with;
      if (n != 4) return Val::Error(ErrorCode::Value);
      if (!text(0, s, e) || !num(1, x, e) || !num(2, y, e) || !text(3, with, e)) return e;
      if (x < 1 || y < 0) return Val::Error(ErrorCode::Value);
      size_t start = Utf8Offset(s, Chars(x - 1));
      size_t end = Utf8Offset(s, Chars(x - 1 + y));
      return Val::Text(s.substr(0, start) + with + s.substr(end));
    }
    if (name == "SUBSTITUTE") {
      std::string s, from, to;
      if (n < 3 || n > 4) return Val::Error(ErrorCode::Value);
      if (!text(0, s, e) || !text(1, from, e) || !text(2, to, e)) return e;
      x = 0;  // every occurrence
      if (n == 4) {
        if (!num(3, x, e)) return e;
        if (x < 1) return Val::Error(ErrorCode::Value);
      }
      if (from.empty()) return Val::Text(s);
      std::string out;
      size_t pos = 0;
      double seen = 0;
      for (size_t hit; (hit = s.find(from, pos)) != std::string::npos;) {
        seen += 1;
        bool replace = x == 0 || seen == std::floor(x);
        out += s.substr(pos, hit - pos) + (replace ? to : from);
        pos = hit + from.size();
      }
      return Val::Text(out + s.substr(pos));
    }
    if (name == "REPT") {
      std::string s;
      if (n != 2) return Val::Error(ErrorCode::Value);
      if (!text(0, s, e) || !num(1, x, e)) return e;
      if (x < 0 || static_cast<double>(Utf8Length(s)) * std::floor(x) > kMaxTextLength)
        return Val::Error(ErrorCode::Value);
      std::string out;
      for (size_t i = 0; i < Chars(x); ++i) out += s;
      return Val::Text(out);
    }
    if (name == "EXACT") {
      std::string a, b;
      if (n != 2) return Val::Error(ErrorCode::Value);
      if (!text(0, a, e) || !text(1, b, e)) return e;
      return Val::Boolean(a == b);
    }
    if (name == "CONCATENATE") {
      std::string out, s;
      for (size_t i = 0; i < n; ++i) {
        if (!text(i, s, e)) return e;
        out += s;
      }
      return Val::Text(out);
    }
    if (name == "ROW" || name == "COLUMN") {
      if (n == 0) return Val::Number(name == "ROW" ? pos_.row + 1 : pos_.column + 1);
      if (args[0].T != Val::Range) return Val::Error(ErrorCode::Value);
      return Val::Number(name == "ROW" ? args[0].R.first.row + 1 : args[0].R.first.column + 1);
    }
    return Val::Error(ErrorCode::Name);
  }

  Val CellAt(int sheet, int col, int row) const { return FromCell(book_.ValueAt(sheet, col, row)); }

  const BookState& book_;
  const ixion::model_context& cxt_;
  abs_address_t pos_;
  const ixion::formula_tokens_t& t_;
  size_t i_ = 0;
  bool bad_ = false;
  bool checking_ = false;
};

}  // namespace

// ---- Shift ----

bool Shift::Move(int sheet, int& col, int& row) const {
  if (sheet != Sheet) return true;
  int& along = Vertical ? row : col;
  int cross = Vertical ? col : row;
  if (cross < Lo || cross > Hi) return true;
  int limit = Vertical ? kMaxRows : kMaxColumns;
  if (Insert) {
    if (along >= At) along += N;
    return along < limit;
  }
  if (along >= At && along < At + N) return false;
  if (along >= At + N) along -= N;
  return true;
}

bool Shift::MoveRange(int sheet, int& c1, int& r1, int& c2, int& r2) const {
  if (sheet != Sheet) return true;
  int crossLo = Vertical ? c1 : r1;
  int crossHi = Vertical ? c2 : r2;
  if (crossLo < Lo || crossHi > Hi) return true;  // only part of the range moves: keep it
  int& a = Vertical ? r1 : c1;
  int& b = Vertical ? r2 : c2;
  int limit = Vertical ? kMaxRows : kMaxColumns;
  if (Insert) {
    if (a >= At) a += N;
    if (b >= At) b += N;
    if (a >= limit) return false;
    b = std::min(b, limit - 1);
    return true;
  }
  int end = At + N;  // first index after the deleted band
  int na = a >= end ? a - N : a >= At ? At : a;
  int nb = b >= end ? b - N : b >= At ? At - 1 : b;
  if (na > nb) return false;
  a = na;
  b = nb;
  return true;
}

// ---- BlockMove ----

bool BlockMove::MoveCell(int& sheet, int& col, int& row) const {
  if (Moves(sheet, col, row)) {
    sheet = ToSheet;
    col += DCol;
    row += DRow;
    return true;
  }
  return !(sheet == ToSheet && To().Contains(col, row));
}

bool BlockMove::MoveRange(int& sheet, int& c1, int& r1, int& c2, int& r2) const {
  if (Moves(sheet, c1, r1) && Moves(sheet, c2, r2)) {
    sheet = ToSheet;
    c1 += DCol;
    c2 += DCol;
    r1 += DRow;
    r2 += DRow;
    return true;
  }
  Rect to = To();
  return !(sheet == ToSheet && to.Contains(c1, r1) && to.Contains(c2, r2));
}

// ---- engine ----

namespace {

// Where formulas read from: each referenced rectangle of each formula, filed by sheet,
// column and block of 64 rows so that "who reads this cell" is a few lookups. Rebuilt in
// one pass after cells move; libixion's own tracker cannot move and re-registering every
// formula there costs seconds on large sheets.
class DependencyIndex {
 public:
  using Key = uint64_t;  // sheet << 24 | column << 16 | row
  static Key MakeKey(int sheet, int col, int row) {
    return static_cast<Key>(sheet) << 24 | static_cast<Key>(col) << 16 | static_cast<Key>(row);
  }
  static int SheetOf(Key k) { return static_cast<int>(k >> 24); }
  static int ColOf(Key k) { return static_cast<int>(k >> 16 & 0xFF); }
  static int RowOf(Key k) { return static_cast<int>(k & 0xFFFF); }

  struct Area {
    int Sheet;
    Rect R;
  };

  void Clear() {
    refs_.clear();
    buckets_.clear();
    big_.clear();
  }

  void Add(Key formula, std::vector<Area> areas) {
    Remove(formula);
    for (const Area& a : areas) {
      if (Blocks(a) > kBigBlocks) {
        big_.push_back(formula);
        continue;
      }
      ForBuckets(a, [&](Key b) { buckets_[b].push_back(formula); });
    }
    if (!areas.empty()) refs_.emplace(formula, std::move(areas));
  }

  void Remove(Key formula) {
    auto it = refs_.find(formula);
    if (it == refs_.end()) return;
    for (const Area& a : it->second) {
      if (Blocks(a) > kBigBlocks) {
        auto pos = std::find(big_.begin(), big_.end(), formula);
        if (pos != big_.end()) big_.erase(pos);
        continue;
      }
      ForBuckets(a, [&](Key b) {
        auto bucket = buckets_.find(b);
        if (bucket == buckets_.end()) return;
        auto& v = bucket->second;
        auto pos = std::find(v.begin(), v.end(), formula);
        if (pos != v.end()) {
          *pos = v.back();
          v.pop_back();
        }
        if (v.empty()) buckets_.erase(bucket);
      });
    }
    refs_.erase(it);
  }

  // Formulas that read any cell of the area.
  template <typename Fn>
  void Readers(const Area& area, Fn fn) const {
    auto reads = [&](Key f) {
      auto it = refs_.find(f);
      if (it == refs_.end()) return false;
      for (const Area& a : it->second) {
        if (a.Sheet == area.Sheet && a.R.Intersects(area.R)) return true;
      }
      return false;
    };
    std::vector<Key> seen;
    ForBuckets(area, [&](Key b) {
      auto bucket = buckets_.find(b);
      if (bucket == buckets_.end()) return;
      for (Key f : bucket->second) {
        if (reads(f)) seen.push_back(f);
      }
    });
    for (Key f : big_) {
      if (reads(f)) seen.push_back(f);
    }
    if (seen.size() > 1) {
      std::sort(seen.begin(), seen.end());
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    }
    for (Key f : seen) fn(f);
  }

 private:
  static constexpr int kBlock = 64;
  static constexpr long kBigBlocks = 4096;

  static long Blocks(const Area& a) {
    return static_cast<long>(a.R.Width()) * (a.R.Bottom / kBlock - a.R.Top / kBlock + 1);
  }
  template <typename Fn>
  static void ForBuckets(const Area& a, Fn fn) {
    for (int c = a.R.Left; c <= a.R.Right; ++c) {
      for (int b = a.R.Top / kBlock; b <= a.R.Bottom / kBlock; ++b)
        fn(static_cast<Key>(a.Sheet) << 24 | static_cast<Key>(c) << 16 | static_cast<Key>(b));
    }
  }

  std::unordered_map<Key, std::vector<Area>> refs_;
  std::unordered_map<Key, std::vector<Key>> buckets_;
  std::vector<Key> big_;
};

// The rectangles a formula at `pos` reads.
std::vector<DependencyIndex::Area> ReadAreas(const abs_address_t& pos,
                                             const ixion::formula_tokens_t& tokens) {
  std::vector<DependencyIndex::Area> out;
  for (const auto& tok : tokens) {
    if (tok->get_opcode() == ixion::fop_single_ref) {
      abs_address_t a = tok->get_single_ref().to_abs(pos);
      if (InGrid(a.column, a.row)) out.push_back({a.sheet, CellRect(a.column, a.row)});
    } else if (tok->get_opcode() == ixion::fop_range_ref) {
      ixion::range_t r = tok->get_range_ref();
      abs_range_t t = r.to_abs(pos);
      Rect rect{t.first.column, t.first.row, t.last.column, t.last.row};
      if (r.all_rows()) {
        rect.Top = 0;
        rect.Bottom = kMaxRows - 1;
      }
      if (r.all_columns()) {
        rect.Left = 0;
        rect.Right = kMaxColumns - 1;
      }
      rect.Left = std::clamp(rect.Left, 0, kMaxColumns - 1);
      rect.Right = std::clamp(rect.Right, 0, kMaxColumns - 1);
      rect.Top = std::clamp(rect.Top, 0, kMaxRows - 1);
      rect.Bottom = std::clamp(rect.Bottom, 0, kMaxRows - 1);
      out.push_back({t.first.sheet, rect});
    }
  }
  return out;
}

}  // namespace

struct FormulaEngine::Impl {
  BookState& Book;
  std::unique_ptr<ixion::model_context> Cxt;
  std::unique_ptr<ixion::formula_name_resolver> A1;
  std::unique_ptr<ixion::formula_name_resolver> R1C1;
  std::unique_ptr<ixion::model_context> Next;  // prepared by Adjust
  std::unique_ptr<ixion::formula_name_resolver> NextA1;
  DependencyIndex Index;
  std::vector<DependencyIndex::Area> Modified;
  std::vector<DependencyIndex::Key> Dirty;
  bool Full = false;

  explicit Impl(BookState& b) : Book(b) {}

  std::unique_ptr<ixion::model_context> NewContext(const std::vector<std::string>& names) {
    auto cxt = std::make_unique<ixion::model_context>(ixion::rc_size_t(kMaxRows, kMaxColumns));
    if (Cxt) {
      // String tokens hold pool ids: keep every id of the old pool.
      size_t count = Cxt->get_string_count();
      for (size_t id = 0; id < count; ++id) {
        const std::string* s = Cxt->get_string(static_cast<ixion::string_id_t>(id));
        cxt->append_string(s ? *s : std::string());
      }
    }
    for (const auto& name : names) cxt->append_sheet(name);
    return cxt;
  }

  // The names of the sheets, without the one being deleted (or -1).
  std::vector<std::string> Names(int deleted = -1) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < Book.Sheets.size(); ++i) {
      if (static_cast<int>(i) != deleted) names.push_back(Book.Sheets[i]->Name());
    }
    return names;
  }

  bool NamesChanged() const {
    if (Cxt->get_sheet_count() != Book.Sheets.size()) return true;
    for (size_t i = 0; i < Book.Sheets.size(); ++i) {
      if (Cxt->get_sheet_name(static_cast<ixion::sheet_t>(i)) != Book.Sheets[i]->Name())
        return true;
    }
    return false;
  }

  void Install(std::unique_ptr<ixion::model_context> cxt) {
    Cxt = std::move(cxt);
    A1 = ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1, Cxt.get());
    R1C1 = ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_r1c1, Cxt.get());
  }

  const CellRec* FormulaAt(DependencyIndex::Key k) const {
    int sheet = DependencyIndex::SheetOf(k);
    if (sheet >= static_cast<int>(Book.Sheets.size())) return nullptr;
    const CellRec* rec =
        Book.Data(sheet).Find(DependencyIndex::ColOf(k), DependencyIndex::RowOf(k));
    return rec && rec->Kind == CellKind::Formula ? rec : nullptr;
  }
};

FormulaEngine::FormulaEngine(BookState& book) : impl_(std::make_unique<Impl>(book)) {
  impl_->Install(impl_->NewContext(impl_->Names()));
}

FormulaEngine::~FormulaEngine() = default;

ixion::formula_tokens_store_ptr_t FormulaEngine::Parse(int sheet, int col, int row,
                                                       std::string_view text, bool r1c1) {
  abs_address_t pos(sheet, row, col);
  ixion::formula_tokens_t tokens;
  try {
    tokens = ParseFormula(*impl_->Cxt, pos, r1c1 ? *impl_->R1C1 : *impl_->A1, text);
  } catch (const std::exception& e) {
    throw SheetError(std::string("The formula cannot be read: ") + e.what());
  }
  Evaluator check(impl_->Book, *impl_->Cxt, pos, tokens);
  if (!check.Check()) throw SheetError("The formula contains an error: =" + std::string(text));
  return Store(std::move(tokens));
}

std::string FormulaEngine::Print(int sheet, int col, int row, const ixion::formula_tokens_t& tokens,
                                 bool r1c1) const {
  abs_address_t pos(sheet, row, col);
  const ixion::formula_name_resolver& resolver = r1c1 ? *impl_->R1C1 : *impl_->A1;
  std::string out;
  for (const auto& tok : tokens) out += PrintToken(*impl_->Cxt, pos, resolver, *tok);
  return out;
}

void FormulaEngine::Add(int sheet, int col, int row,
                        const ixion::formula_tokens_store_ptr_t& tokens) {
  auto key = DependencyIndex::MakeKey(sheet, col, row);
  impl_->Index.Add(key, ReadAreas(abs_address_t(sheet, row, col), tokens->get()));
  impl_->Dirty.push_back(key);
}

void FormulaEngine::Remove(int sheet, int col, int row) {
  impl_->Index.Remove(DependencyIndex::MakeKey(sheet, col, row));
}

void FormulaEngine::NoteModified(int sheet, const Rect& r) {
  auto& m = impl_->Modified;
  // Filling a column cell by cell makes one tall area, not thousands.
  if (!m.empty()) {
    auto& last = m.back();
    if (last.Sheet == sheet && last.R.Left == r.Left && last.R.Right == r.Right &&
        r.Top >= last.R.Top && r.Top <= last.R.Bottom + 1) {
      last.R.Bottom = std::max(last.R.Bottom, r.Bottom);
      return;
    }
  }
  m.push_back({sheet, r});
}

void FormulaEngine::NoteFormula(int sheet, int col, int row) {
  impl_->Dirty.push_back(DependencyIndex::MakeKey(sheet, col, row));
}

bool FormulaEngine::HasPending() const {
  return impl_->Full || !impl_->Modified.empty() || !impl_->Dirty.empty();
}

void FormulaEngine::Rebuild(bool recalculate) {
  // Pending changes carry positions from before the move: calculate everything then.
  if (HasPending()) recalculate = true;
  if (impl_->Next) {
    impl_->Install(std::move(impl_->Next));
    impl_->NextA1.reset();
  } else if (impl_->NamesChanged()) {
    impl_->Install(impl_->NewContext(impl_->Names()));
  }
  std::vector<DependencyIndex::Area>().swap(impl_->Modified);
  std::vector<DependencyIndex::Key>().swap(impl_->Dirty);
  impl_->Index.Clear();
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    SheetData& d = impl_->Book.Data(static_cast<int>(s));
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int sheet = static_cast<int>(s), col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        impl_->Index.Add(
            DependencyIndex::MakeKey(sheet, col, row),
            ReadAreas(abs_address_t(sheet, row, col), d.Formulas[rec.Ref].Tokens->get()));
      }
    }
  }
  impl_->Full = recalculate;
}

void FormulaEngine::SheetNamesChanged() {
  if (impl_->NamesChanged()) impl_->Install(impl_->NewContext(impl_->Names()));
}

std::vector<FormulaEngine::Rewrite> FormulaEngine::Adjust(const Shift* shift, int deletedSheet) {
  impl_->Next = impl_->NewContext(impl_->Names(deletedSheet));
  impl_->NextA1 = ixion::formula_name_resolver::get(ixion::formula_name_resolver_t::excel_a1,
                                                    impl_->Next.get());
  std::vector<Rewrite> out;
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    int sheet = static_cast<int>(s);
    if (sheet == deletedSheet) continue;
    int newSheet = deletedSheet >= 0 && sheet > deletedSheet ? sheet - 1 : sheet;
    SheetData& d = impl_->Book.Data(sheet);
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        int ncol = col, nrow = row;
        if (shift && !shift->Move(sheet, ncol, nrow)) continue;  // the cell goes away
        abs_address_t from(sheet, row, col);
        abs_address_t to(newSheet, nrow, ncol);
        const auto& tokens = d.Formulas[rec.Ref].Tokens->get();
        bool change = deletedSheet >= 0;
        // Value may change without the tokens changing: a range that only partly lies in
        // the moving band, or a position function on a moved formula.
        bool dirty = false;
        bool moved = ncol != col || nrow != row || newSheet != sheet;
        for (size_t k = 0; k < tokens.size() && !change; ++k) {
          const auto& tok = *tokens[k];
          if (tok.get_opcode() == ixion::fop_single_ref) {
            ixion::address_t a = tok.get_single_ref();
            abs_address_t t = a.to_abs(from);
            int tc = t.column, tr = t.row;
            if (shift && !shift->Move(t.sheet, tc, tr)) {
              change = true;
              break;
            }
            int oc = a.abs_column ? tc : tc - ncol, orow = a.abs_row ? tr : tr - nrow;
            change = oc != a.column || orow != a.row;
          } else if (tok.get_opcode() == ixion::fop_range_ref) {
            ixion::range_t r = tok.get_range_ref();
            abs_range_t t = r.to_abs(from);
            if (shift && t.first.sheet == shift->Sheet) {
              int lo = shift->Vertical ? t.first.column : t.first.row;
              int hi = shift->Vertical ? t.last.column : t.last.row;
              int end = shift->Vertical ? t.last.row : t.last.column;
              bool whole = r.all_rows() || r.all_columns();
              if ((whole || lo < shift->Lo || hi > shift->Hi) && hi >= shift->Lo &&
                  lo <= shift->Hi && (whole || end >= shift->At))
                dirty = true;
            }
            if (r.all_rows() || r.all_columns()) continue;
            int c1 = t.first.column, r1 = t.first.row, c2 = t.last.column, r2 = t.last.row;
            if (shift && !shift->MoveRange(t.first.sheet, c1, r1, c2, r2)) {
              change = true;
              break;
            }
            auto stored = [&](const ixion::address_t& a, int tc, int tr) {
              return (a.abs_column ? tc : tc - ncol) != a.column ||
                     (a.abs_row ? tr : tr - nrow) != a.row;
            };
            change = stored(r.first, c1, r1) || stored(r.last, c2, r2);
          } else if (moved && tok.get_opcode() == ixion::fop_function) {
            auto f = static_cast<ixion::formula_function_t>(tok.get_uint32());
            std::string_view name = ixion::get_formula_function_name(f);
            if (name == "ROW" || name == "COLUMN") dirty = true;
          }
        }
        if (!change) {
          if (dirty) out.push_back({sheet, col, row, nullptr, newSheet, ncol, nrow});
          continue;
        }
        std::string text =
            PrintMoved(*impl_->Cxt, *impl_->A1, from, to, shift, deletedSheet, tokens);
        ixion::formula_tokens_t parsed;
        try {
          parsed = ParseFormula(*impl_->Next, to, *impl_->NextA1, text);
        } catch (const std::exception&) {
          parsed = ixion::parse_formula_string(*impl_->Next, to, *impl_->NextA1, "#REF!");
        }
        out.push_back({sheet, col, row, Store(std::move(parsed)), newSheet, ncol, nrow});
      }
    }
  }
  return out;
}

std::vector<FormulaEngine::Rewrite> FormulaEngine::Relocate(const BlockMove& m) {
  std::vector<Rewrite> out;
  const Rect to = m.To();
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    int sheet = static_cast<int>(s);
    SheetData& d = impl_->Book.Data(sheet);
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        bool moves = m.Moves(sheet, col, row);
        if (!moves && sheet == m.ToSheet && to.Contains(col, row)) continue;  // overwritten
        abs_address_t from(sheet, row, col);
        abs_address_t dest = moves ? abs_address_t(m.ToSheet, row + m.DRow, col + m.DCol) : from;
        const auto& tokens = d.Formulas[rec.Ref].Tokens->get();
        bool change = moves;
        for (size_t k = 0; k < tokens.size() && !change; ++k) {
          const auto& tok = *tokens[k];
          if (tok.get_opcode() == ixion::fop_single_ref) {
            abs_address_t t = tok.get_single_ref().to_abs(from);
            int ts = t.sheet, tc = t.column, tr = t.row;
            change = !m.MoveCell(ts, tc, tr) || ts != t.sheet || tc != t.column || tr != t.row;
          } else if (tok.get_opcode() == ixion::fop_range_ref) {
            ixion::range_t r = tok.get_range_ref();
            if (r.all_rows() || r.all_columns()) continue;
            abs_range_t t = r.to_abs(from);
            int ts = t.first.sheet, c1 = t.first.column, r1 = t.first.row, c2 = t.last.column,
                r2 = t.last.row;
            change = !m.MoveRange(ts, c1, r1, c2, r2) || ts != t.first.sheet ||
                     c1 != t.first.column || r1 != t.first.row;
          }
        }
        if (!change) continue;
        std::string text = PrintMoved(*impl_->Cxt, *impl_->A1, from, dest, nullptr, -1, tokens, &m);
        ixion::formula_tokens_t parsed;
        try {
          parsed = ParseFormula(*impl_->Cxt, dest, *impl_->A1, text);
        } catch (const std::exception&) {
          parsed = ixion::parse_formula_string(*impl_->Cxt, dest, *impl_->A1, "#REF!");
        }
        out.push_back({sheet, col, row, Store(std::move(parsed)), static_cast<int>(dest.sheet),
                       static_cast<int>(dest.column), static_cast<int>(dest.row)});
      }
    }
  }
  return out;
}

ixion::formula_tokens_store_ptr_t FormulaEngine::Move(int sheet, int col, int row, int toSheet,
                                                      int toCol, int toRow,
                                                      const ixion::formula_tokens_store_ptr_t& t) {
  abs_address_t from(sheet, row, col), to(toSheet, toRow, toCol);
  bool ok = true;
  for (const auto& tok : t->get()) {
    if (tok->get_opcode() == ixion::fop_single_ref) {
      ixion::address_t a = tok->get_single_ref();
      abs_address_t x = a.to_abs(to);
      ok = ok && InGrid(x.column, x.row);
    } else if (tok->get_opcode() == ixion::fop_range_ref) {
      ixion::range_t r = tok->get_range_ref();
      if (r.all_rows() || r.all_columns()) continue;
      abs_range_t x = r.to_abs(to);
      ok = ok && InGrid(x.first.column, x.first.row) && InGrid(x.last.column, x.last.row);
    }
  }
  if (ok) return t;  // relative parts are offsets: the same tokens read right at `to`
  std::string text = PrintMoved(*impl_->Cxt, *impl_->A1, from, to, nullptr, -1, t->get());
  try {
    return Store(ParseFormula(*impl_->Cxt, to, *impl_->A1, text));
  } catch (const std::exception&) {
    return Store(ixion::parse_formula_string(*impl_->Cxt, to, *impl_->A1, "#REF!"));
  }
}

void FormulaEngine::Calculate() {
  if (!HasPending()) return;
  using Key = DependencyIndex::Key;
  Impl& m = *impl_;
  // Start: the formulas named dirty and those reading a modified cell (all when full).
  std::vector<Key> starts;
  if (m.Full) {
    for (size_t s = 0; s < m.Book.Sheets.size(); ++s) {
      const SheetData& d = m.Book.Data(static_cast<int>(s));
      for (size_t c = 0; c < d.Columns.size(); ++c) {
        for (const CellRec& rec : d.Columns[c].Cells) {
          if (rec.Kind == CellKind::Formula)
            starts.push_back(DependencyIndex::MakeKey(static_cast<int>(s), static_cast<int>(c),
                                                      static_cast<int>(rec.Row)));
        }
      }
    }
  } else {
    starts = std::move(m.Dirty);
    for (const auto& area : m.Modified) m.Index.Readers(area, [&](Key f) { starts.push_back(f); });
  }
  m.Full = false;
  std::vector<Key>().swap(m.Dirty);
  std::vector<DependencyIndex::Area>().swap(m.Modified);

  // Depth-first along "is read by"; the reverse finishing order puts every formula after
  // the formulas it reads. Formulas that read each other in a circle (strongly connected,
  // found as Tarjan does) show 0, as a spreadsheet shows a circular reference, so that no
  // value depends on the order of calculation or grows with each one.
  std::unordered_map<Key, uint8_t> state;  // 1 open, 2 done
  std::unordered_map<Key, int> index, low;
  std::vector<Key> open;  // Tarjan's stack
  std::unordered_set<Key> circular;
  int counter = 0;
  std::vector<Key> order;
  struct Frame {
    Key F;
    std::vector<Key> Next;
    size_t I = 0;
    bool ReadsItself = false;
  };
  std::vector<Frame> stack;
  auto readers = [&](Key f) {
    std::vector<Key> out;
    m.Index.Readers({DependencyIndex::SheetOf(f),
                     CellRect(DependencyIndex::ColOf(f), DependencyIndex::RowOf(f))},
                    [&](Key g) { out.push_back(g); });
    return out;
  };
  auto enter = [&](Key f) {
    state[f] = 1;
    index[f] = low[f] = counter++;
    open.push_back(f);
    stack.push_back({f, readers(f)});
  };
  for (Key s : starts) {
    if (state[s] != 0 || !m.FormulaAt(s)) continue;
    enter(s);
    while (!stack.empty()) {
      Frame& top = stack.back();
      if (top.I < top.Next.size()) {
        Key g = top.Next[top.I++];
        uint8_t st = state[g];
        if (g == top.F) {
          top.ReadsItself = true;
        } else if (st == 0 && m.FormulaAt(g)) {
          enter(g);
        } else if (st == 1) {
          low[top.F] = std::min(low[top.F], index[g]);
        }
        continue;
      }
      Key f = top.F;
      bool self = top.ReadsItself;
      stack.pop_back();
      order.push_back(f);
      if (!stack.empty()) low[stack.back().F] = std::min(low[stack.back().F], low[f]);
      if (low[f] != index[f]) continue;
      // f roots a component: take it off the open formulas.
      size_t from = open.size();
      while (open[from - 1] != f) --from;
      bool loop = self || open.size() - from > 0;
      for (size_t i = from - 1; i < open.size(); ++i) {
        state[open[i]] = 2;
        if (loop) circular.insert(open[i]);
      }
      open.resize(from - 1);
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Key k = *it;
    int s = DependencyIndex::SheetOf(k), c = DependencyIndex::ColOf(k),
        r = DependencyIndex::RowOf(k);
    SheetData& d = m.Book.Data(s);
    const CellRec* rec = d.Find(c, r);
    if (!rec || rec->Kind != CellKind::Formula) continue;
    FormulaRec& f = d.Formulas[rec->Ref];
    if (circular.count(k)) {
      f.Result = CellValue::FromNumber(0);
      continue;
    }
    Evaluator ev(m.Book, *m.Cxt, abs_address_t(s, r, c), f.Tokens->get());
    f.Result = ev.Run();
  }
}

void FormulaEngine::CalculateAll() {
  impl_->Full = true;
  Calculate();
}

}  // namespace numora::sheet

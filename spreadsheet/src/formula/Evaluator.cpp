// The interpreter: walks the token list by precedence (comparison, &, + -, * /, ^, unary
// minus, %, then the reference operators : and space) and calls the function table.
#include "formula/Evaluator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "SheetInternal.h"
#include "formula/CalcPass.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

using ixion::fopcode_t;

namespace {

bool InGrid(int col, int row) {
  return col >= 0 && col < kMaxColumns && row >= 0 && row < kMaxRows;
}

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

// A reference's areas made whole: full columns and rows become their cells.
abs_range_t Whole(abs_range_t r) {
  if (r.all_rows()) {
    r.first.row = 0;
    r.last.row = kMaxRows - 1;
  }
  if (r.all_columns()) {
    r.first.column = 0;
    r.last.column = kMaxColumns - 1;
  }
  return r;
}

bool IsArrayShaped(const Val& v) {
  if (v.T == Val::Array) return v.A->Rows * v.A->Cols > 1;
  if (v.T == Val::Ref) return v.More.empty() && (Rows(v.R) > 1 || Cols(v.R) > 1);
  return false;
}

}  // namespace

Val Val::Number(double v) {
  Val x;
  x.T = std::isfinite(v) ? Num : Err;
  x.N = v == 0 ? 0 : v;  // no negative zero
  x.E = ErrorCode::Num;
  return x;
}
Val Val::Text(std::string s) {
  Val x;
  x.T = Str;
  x.S = std::move(s);
  return x;
}
Val Val::Boolean(bool b) {
  Val x;
  x.T = Bool;
  x.N = b ? 1 : 0;
  return x;
}
Val Val::Error(ErrorCode e) {
  Val x;
  x.T = Err;
  x.E = e;
  return x;
}
Val Val::Reference(const abs_range_t& r) {
  Val x;
  x.T = Ref;
  x.R = Whole(r);
  return x;
}
Val Val::Of(Matrix m) {
  Val x;
  x.T = Array;
  x.A = std::make_shared<const Matrix>(std::move(m));
  return x;
}

bool TextToNumber(const std::string& in, double& out) {
  // A currency sign after an optional minus: "$5", "-$1,234.50".
  std::string s = in;
  size_t a = s.find_first_not_of(' ');
  if (a != std::string::npos) {
    size_t dollar = s[a] == '-' || s[a] == '+' ? a + 1 : a;
    if (dollar < s.size() && s[dollar] == '$') s.erase(dollar, 1);
  }
  TypedValue t = RecogniseTyped(s);
  if (t.Kind != CellKind::Number) return false;
  out = t.Number;
  return true;
}

Evaluator::Evaluator(const BookState& book, const ixion::model_context& cxt,
                     const abs_address_t& pos, const ixion::formula_tokens_t& tokens,
                     CalcPass* cache)
    : book_(book), cxt_(cxt), pos_(pos), t_(&tokens), cache_(cache) {}

Val Evaluator::Run(bool arrayFormula) {
  if (t_->empty()) return Val::Error(ErrorCode::Value);
  arrayMode_ = arrayFormula ? 1 : 0;
  i_ = 0;
  Val v = Expr();
  if (i_ != t_->size()) return Val::Error(ErrorCode::Name);
  if (arrayFormula) {
    if (v.T == Val::Ref) {
      if (v.AreaCount() > 1 || v.R.first.sheet != v.R.last.sheet)
        return Val::Error(ErrorCode::Value);
      return Val::Of(ToMatrix(v));
    }
    return v;
  }
  v = Scalar(v);
  if (v.IsBlank()) return Val::Number(0);
  return v;
}

Val Evaluator::Evaluate(const ixion::formula_tokens_t& tokens) {
  const ixion::formula_tokens_t* saved = t_;
  size_t savedI = i_;
  t_ = &tokens;
  i_ = 0;
  Val v = tokens.empty() ? Val::Error(ErrorCode::Name) : Expr();
  if (i_ != tokens.size()) v = Val::Error(ErrorCode::Name);
  t_ = saved;
  i_ = savedI;
  return v;
}

void Evaluator::Check() {
  checking_ = true;
  i_ = 0;
  if (t_->empty()) throw SheetError("The formula is empty");
  Expr();
  if (i_ != t_->size())
    throw SheetError("The formula has an unexpected part after a complete expression");
}

fopcode_t Evaluator::Peek() const {
  return i_ < t_->size() ? (*t_)[i_]->get_opcode() : ixion::fop_unknown;
}

bool Evaluator::PeekSpecial(const char* name) const {
  if (i_ >= t_->size()) return false;
  const SpecialToken* s = AsSpecial(*(*t_)[i_]);
  return s && s->Symbol() == name[0];
}

void Evaluator::Expect(fopcode_t op) {
  if (Peek() != op) {
    if (checking_)
      throw SheetError(op == ixion::fop_close ? "A closing bracket is missing in the formula"
                                              : "The formula is incomplete");
    Fail(ErrorCode::Name);
  }
  ++i_;
}

Val Evaluator::Expr() {
  return Comparison();
}

Val Evaluator::Comparison() {
  Val a = Concat();
  for (;;) {
    fopcode_t op = Peek();
    if (op != ixion::fop_equal && op != ixion::fop_not_equal && op != ixion::fop_less &&
        op != ixion::fop_greater && op != ixion::fop_less_equal && op != ixion::fop_greater_equal)
      return a;
    ++i_;
    Val b = Concat();
    a = Binary(op, a, b);
  }
}

Val Evaluator::Concat() {
  Val a = Additive();
  while (Peek() == ixion::fop_concat) {
    ++i_;
    Val b = Additive();
    a = Binary(ixion::fop_concat, a, b);
  }
  return a;
}

Val Evaluator::Additive() {
  Val a = Term();
  for (;;) {
    fopcode_t op = Peek();
    if (op != ixion::fop_plus && op != ixion::fop_minus) return a;
    ++i_;
    Val b = Term();
    a = Binary(op, a, b);
  }
}

Val Evaluator::Term() {
  Val a = Power();
  for (;;) {
    fopcode_t op = Peek();
    if (op != ixion::fop_multiply && op != ixion::fop_divide) return a;
    ++i_;
    Val b = Power();
    a = Binary(op, a, b);
  }
}

Val Evaluator::Power() {
  Val a = Unary();
  while (Peek() == ixion::fop_exponent) {
    ++i_;
    Val b = Unary();
    a = Binary(ixion::fop_exponent, a, b);
  }
  return a;
}

Val Evaluator::Unary() {
  if (Peek() == ixion::fop_minus || Peek() == ixion::fop_plus) {
    bool neg = Peek() == ixion::fop_minus;
    ++i_;
    if (i_ >= t_->size() && checking_) throw SheetError("The formula ends with an operator");
    Val v = Unary();
    if (!neg || checking_) return v;
    return Binary(ixion::fop_multiply, v, Val::Number(-1));
  }
  return Postfix();
}

Val Evaluator::Postfix() {
  Val v = RangeOp();
  while (PeekSpecial("%")) {
    ++i_;
    if (!checking_) v = Binary(ixion::fop_divide, v, Val::Number(100));
  }
  return v;
}

// The reference operators: ":" binds tighter than " " (intersection).
Val Evaluator::RangeOp() {
  auto span = [&] {
    Val a = Primary();
    while (PeekSpecial(":")) {
      ++i_;
      Val b = Primary();
      if (!checking_) a = Span(a, b);
    }
    return a;
  };
  Val a = span();
  while (PeekSpecial(" ")) {
    ++i_;
    Val b = span();
    if (!checking_) a = Intersect(a, b);
  }
  return a;
}

Val Evaluator::Primary() {
  if (i_ >= t_->size()) {
    if (checking_) throw SheetError("The formula is incomplete: an operand is missing");
    return Val::Error(ErrorCode::Name);
  }
  const ixion::formula_token& tok = *(*t_)[i_];
  switch (tok.get_opcode()) {
    case ixion::fop_value:
      ++i_;
      return Val::Number(tok.get_value());
    case ixion::fop_string: {
      ++i_;
      const std::string* s = cxt_.get_string(tok.get_uint32());
      return Val::Text(s ? *s : std::string());
    }
    case ixion::fop_error:
      ++i_;
      return Val::Error(static_cast<ErrorCode>(tok.get_uint32()));
    case ixion::fop_single_ref: {
      ++i_;
      abs_address_t a = tok.get_single_ref().to_abs(pos_);
      return Val::Reference(abs_range_t(a));
    }
    case ixion::fop_range_ref: {
      ++i_;
      return Val::Reference(tok.get_range_ref().to_abs(pos_));
    }
    case ixion::fop_open: {
      ++i_;
      Val v = Expr();
      while (Peek() == ixion::fop_sep) {  // (A1,B2:C3): a union of references
        ++i_;
        Val b = Expr();
        if (!checking_) v = Union(v, b);
      }
      Expect(ixion::fop_close);
      return v;
    }
    case ixion::fop_function: {
      ++i_;
      const FunctionToken* ft = AsFunction(tok);
      if (!ft) {
        if (checking_) throw SheetError("The formula names an unknown function");
        return Val::Error(ErrorCode::Name);
      }
      const FunctionInfo& f = ft->Function();
      Args args;
      if (Peek() == ixion::fop_open) {
        ++i_;
        if (Peek() != ixion::fop_close) {
          for (;;) {
            bool array = ArgClass(f, args.size()) == 'A';
            if (Peek() == ixion::fop_sep || Peek() == ixion::fop_close) {
              args.push_back(Val::Missing());
            } else {
              arrayMode_ += array;
              args.push_back(Expr());
              arrayMode_ -= array;
            }
            if (Peek() != ixion::fop_sep) break;
            ++i_;
          }
        }
        Expect(ixion::fop_close);
      } else if (std::string_view(f.Name) != "TRUE" && std::string_view(f.Name) != "FALSE") {
        if (checking_) throw SheetError(std::string(f.Name) + " needs its arguments in brackets");
        return Val::Error(ErrorCode::Name);
      }
      int n = static_cast<int>(args.size());
      if (n < f.MinArgs || n > f.MaxArgs) {
        if (checking_) {
          std::string range = f.MinArgs == f.MaxArgs ? std::to_string(f.MinArgs)
                              : f.MaxArgs >= kVarArgs
                                  ? "at least " + std::to_string(f.MinArgs)
                                  : std::to_string(f.MinArgs) + " to " + std::to_string(f.MaxArgs);
          throw SheetError(std::string(f.Name) + " takes " + range + " argument" +
                           (f.MaxArgs == 1 && f.MinArgs == 1 ? "" : "s") + ", not " +
                           std::to_string(n));
        }
        return Val::Error(ErrorCode::Value);
      }
      if (checking_) return Val{};
      return CallFunction(f, args);
    }
    case ixion::fop_named_expression: {
      ++i_;
      if (const ArrayToken* at = AsArray(tok)) return Val::Of(at->Values());
      std::string name = tok.get_name();
      if (Peek() == ixion::fop_open) {  // a function the table does not know
        ++i_;
        int depth = 1;
        while (i_ < t_->size() && depth > 0) {
          if (Peek() == ixion::fop_open) ++depth;
          if (Peek() == ixion::fop_close) --depth;
          ++i_;
        }
        if (depth != 0 && checking_)
          throw SheetError("A closing bracket is missing in the formula");
        return Val::Error(ErrorCode::Name);
      }
      if (checking_) {
        if (AsSpecial(tok))
          throw SheetError("The formula has an operator where a value is expected");
        return Val{};
      }
      return Name(name);
    }
    default:
      if (checking_) throw SheetError("The formula has an operator where a value is expected");
      ++i_;
      return Val::Error(ErrorCode::Name);
  }
}

Val Evaluator::Name(const std::string& name) {
  const DefinedName* n = book_.FindName(name, pos_.sheet);
  if (!n || nameDepth_ > 16) return Val::Error(ErrorCode::Name);
  ++nameDepth_;
  abs_address_t saved = pos_;
  Val v = Evaluate(n->Tokens->get());
  pos_ = saved;
  --nameDepth_;
  return v;
}

// ---- functions ----

Val Evaluator::ApplyScalar(const FunctionInfo& f, Args& args) {
  try {
    return f.Impl(*this, args);
  } catch (const FormulaError& e) {
    return Val::Error(e.Code);
  }
}

Val Evaluator::CallFunction(const FunctionInfo& f, Args& args) {
  std::vector<size_t> lifted;
  for (size_t i = 0; i < args.size(); ++i) {
    char c = ArgClass(f, i);
    Val& a = args[i];
    if (ArrayMode() && IsArrayShaped(a) && (c == 'V' || (f.Flags & ffLiftAll))) {
      lifted.push_back(i);
    } else if (c == 'V' && !a.IsScalar()) {
      a = Scalar(a);
    }
  }
  if (lifted.empty()) return ApplyScalar(f, args);
  int rows = 1, cols = 1;
  std::vector<Matrix> grids;
  for (size_t i : lifted) {
    grids.push_back(ToMatrix(args[i]));
    rows = std::max(rows, grids.back().Rows);
    cols = std::max(cols, grids.back().Cols);
  }
  Matrix out(rows, cols);
  Args one = args;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      bool outside = false;
      for (size_t k = 0; k < lifted.size(); ++k) {
        const Matrix& g = grids[k];
        int rr = g.Rows == 1 ? 0 : r, cc = g.Cols == 1 ? 0 : c;
        if (rr >= g.Rows || cc >= g.Cols) {
          outside = true;
          break;
        }
        one[lifted[k]] = g.At(rr, cc);
      }
      if (outside) {
        out.At(r, c) = Val::Error(ErrorCode::NA);
        continue;
      }
      Args call = one;
      Val v = ApplyScalar(f, call);
      if (v.T == Val::Array)
        v = v.A->Rows > 0 && v.A->Cols > 0 ? v.A->At(0, 0) : Val::Error(ErrorCode::Value);
      if (v.T == Val::Ref) v = Scalar(v);
      out.At(r, c) = v;
    }
  }
  return Val::Of(std::move(out));
}

// ---- operators ----

Val Evaluator::BinaryScalar(fopcode_t op, const Val& a, const Val& b) const {
  if (op == ixion::fop_concat) {
    if (a.T == Val::Err) return a;
    if (b.T == Val::Err) return b;
    try {
      return Val::Text(Str(a) + Str(b));
    } catch (const FormulaError& e) {
      return Val::Error(e.Code);
    }
  }
  if (op == ixion::fop_equal || op == ixion::fop_not_equal || op == ixion::fop_less ||
      op == ixion::fop_greater || op == ixion::fop_less_equal || op == ixion::fop_greater_equal) {
    if (a.T == Val::Err) return a;
    if (b.T == Val::Err) return b;
    int c = Compare(a, b);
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
  double x, y;
  try {
    x = Num(a);
    y = Num(b);
  } catch (const FormulaError& e) {
    return Val::Error(e.Code);
  }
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
      // 0^0 and 0^-1 are #NUM! (as LibreOffice and gnumeric answer).
      if (x == 0 && y <= 0) return Val::Error(ErrorCode::Num);
      double r = std::pow(x, y);
      if (!std::isfinite(r)) return Val::Error(ErrorCode::Num);
      return Val::Number(r);
    }
  }
}

template <typename Fn>
Val Evaluator::Elementwise(const Val& a, const Val& b, Fn fn) {
  Matrix ma = ToMatrix(a), mb = ToMatrix(b);
  int rows = std::max(ma.Rows, mb.Rows), cols = std::max(ma.Cols, mb.Cols);
  Matrix out(rows, cols);
  auto at = [](const Matrix& m, int r, int c, bool& ok) -> const Val& {
    int rr = m.Rows == 1 ? 0 : r, cc = m.Cols == 1 ? 0 : c;
    ok = rr < m.Rows && cc < m.Cols;
    return ok ? m.At(rr, cc) : m.Cells.front();
  };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      bool okA, okB;
      const Val& x = at(ma, r, c, okA);
      const Val& y = at(mb, r, c, okB);
      out.At(r, c) = okA && okB ? fn(x, y) : Val::Error(ErrorCode::NA);
    }
  }
  return Val::Of(std::move(out));
}

Val Evaluator::Binary(fopcode_t op, const Val& a, const Val& b) {
  if (checking_) return Val{};
  if (ArrayMode() &&
      (IsArrayShaped(a) || IsArrayShaped(b) || a.T == Val::Array || b.T == Val::Array))
    return Elementwise(a, b, [&](const Val& x, const Val& y) { return BinaryScalar(op, x, y); });
  return BinaryScalar(op, Scalar(a), Scalar(b));
}

Val Evaluator::Intersect(const Val& a, const Val& b) const {
  if (a.T == Val::Err) return a;
  if (b.T == Val::Err) return b;
  if (a.T != Val::Ref || b.T != Val::Ref || a.AreaCount() > 1 || b.AreaCount() > 1)
    return Val::Error(ErrorCode::Value);
  const abs_range_t &x = a.R, &y = b.R;
  if (x.first.sheet != y.first.sheet || x.last.sheet != y.last.sheet)
    return Val::Error(ErrorCode::Value);
  abs_range_t r = x;
  r.first.column = std::max(x.first.column, y.first.column);
  r.first.row = std::max(x.first.row, y.first.row);
  r.last.column = std::min(x.last.column, y.last.column);
  r.last.row = std::min(x.last.row, y.last.row);
  if (r.first.column > r.last.column || r.first.row > r.last.row)
    return Val::Error(ErrorCode::Null);
  return Val::Reference(r);
}

Val Evaluator::Union(const Val& a, const Val& b) const {
  if (a.T == Val::Err) return a;
  if (b.T == Val::Err) return b;
  if (a.T != Val::Ref || b.T != Val::Ref) return Val::Error(ErrorCode::Value);
  Val v = a;
  v.More.push_back(b.R);
  v.More.insert(v.More.end(), b.More.begin(), b.More.end());
  return v;
}

// A1:INDEX(...): the smallest range holding both references.
Val Evaluator::Span(const Val& a, const Val& b) const {
  if (a.T == Val::Err) return a;
  if (b.T == Val::Err) return b;
  if (a.T != Val::Ref || b.T != Val::Ref || a.AreaCount() > 1 || b.AreaCount() > 1)
    return Val::Error(ErrorCode::Value);
  if (a.R.first.sheet != b.R.first.sheet) return Val::Error(ErrorCode::Value);
  abs_range_t r = a.R;
  r.first.column = std::min(a.R.first.column, b.R.first.column);
  r.first.row = std::min(a.R.first.row, b.R.first.row);
  r.last.column = std::max(a.R.last.column, b.R.last.column);
  r.last.row = std::max(a.R.last.row, b.R.last.row);
  return Val::Reference(r);
}

// ---- services ----

double Evaluator::Random() const {
  if (cache_) return cache_->Random();
  std::mt19937_64 once(std::random_device{}());
  return std::uniform_real_distribution<double>(0.0, 1.0)(once);
}

std::vector<Val> Evaluator::WithoutSubtotals(const Val& ref) const {
  std::vector<Val> out;
  for (size_t k = 0; k < ref.AreaCount(); ++k) {
    Val one = Val::Reference(ref.Area(k));
    Matrix m = ToMatrix(one);
    const abs_range_t& r = one.R;
    const SheetData& d = book_.Data(r.first.sheet);
    for (int row = 0; row < m.Rows; ++row) {
      for (int col = 0; col < m.Cols; ++col) {
        const CellRec* rec = d.Find(r.first.column + col, r.first.row + row);
        if (!rec || rec->Kind != CellKind::Formula) continue;
        for (const auto& t : d.Formulas[rec->Ref].Tokens->get()) {
          const FunctionToken* f = AsFunction(*t);
          if (f && std::string_view(f->Function().Name) == "SUBTOTAL") {
            m.At(row, col) = Val{};
            break;
          }
        }
      }
    }
    out.push_back(Val::Of(std::move(m)));
  }
  return out;
}

Val Evaluator::CellAt(int sheet, int col, int row) const {
  if (sheet < 0 || static_cast<size_t>(sheet) >= book_.Sheets.size() || !InGrid(col, row))
    return Val::Error(ErrorCode::Ref);
  return FromCell(book_.ValueAt(sheet, col, row));
}

Val Evaluator::Scalar(const Val& v) const {
  if (v.T == Val::Array) {
    if (v.A->Rows == 0 || v.A->Cols == 0) return Val::Error(ErrorCode::Value);
    return v.A->At(0, 0);
  }
  if (v.T != Val::Ref) return v;
  const abs_range_t& r = v.R;
  if (!v.More.empty() || r.first.sheet != r.last.sheet) return Val::Error(ErrorCode::Value);
  if (r.first.sheet < 0 || static_cast<size_t>(r.first.sheet) >= book_.Sheets.size() ||
      !InGrid(r.first.column, r.first.row) || !InGrid(r.last.column, r.last.row))
    return Val::Error(ErrorCode::Ref);
  if (r.first.row == r.last.row && r.first.column == r.last.column)
    return CellAt(r.first.sheet, r.first.column, r.first.row);
  // Implicit intersection with the formula's row or column.
  if (r.first.column == r.last.column && pos_.row >= r.first.row && pos_.row <= r.last.row &&
      pos_.sheet == r.first.sheet)
    return CellAt(r.first.sheet, r.first.column, pos_.row);
  if (r.first.row == r.last.row && pos_.column >= r.first.column && pos_.column <= r.last.column &&
      pos_.sheet == r.first.sheet)
    return CellAt(r.first.sheet, pos_.column, r.first.row);
  return Val::Error(ErrorCode::Value);
}

double Evaluator::Num(const Val& in) const {
  Val v = in.IsScalar() ? Val{} : Scalar(in);
  const Val& x = in.IsScalar() ? in : v;
  switch (x.T) {
    case Val::Num:
    case Val::Bool:
      return x.N;
    case Val::Empty:
    case Val::Omitted:
      return 0;
    case Val::Str: {
      double n;
      if (TextToNumber(x.S, n)) return n;
      // "TRUE" and "FALSE" count 1 and 0, as both LibreOffice and gnumeric take them.
      std::string u = UnicodeUpper(x.S);
      if (u == "TRUE" || u == "FALSE") return u == "TRUE" ? 1 : 0;
      Fail(ErrorCode::Value);
    }
    case Val::Err:
      Fail(x.E);
    default:
      Fail(ErrorCode::Value);
  }
}

double Evaluator::Int(const Val& v) const {
  return std::trunc(Num(v));
}

std::string Evaluator::NumberText(double v) {
  return GeneralNumberText(v, true);
}

std::string Evaluator::Str(const Val& in) const {
  Val x = in.IsScalar() ? in : Scalar(in);
  switch (x.T) {
    case Val::Num:
      return NumberText(x.N);
    case Val::Str:
      return x.S;
    case Val::Bool:
      return x.N != 0 ? "TRUE" : "FALSE";
    case Val::Err:
      Fail(x.E);
    default:
      return {};
  }
}

bool Evaluator::Bool(const Val& in) const {
  Val x = in.IsScalar() ? in : Scalar(in);
  switch (x.T) {
    case Val::Num:
    case Val::Bool:
      return x.N != 0;
    case Val::Str: {
      std::string u = UnicodeUpper(x.S);
      if (u == "TRUE") return true;
      if (u == "FALSE") return false;
      Fail(ErrorCode::Value);
    }
    case Val::Err:
      Fail(x.E);
    default:
      return false;
  }
}

double Evaluator::Num(const Args& a, size_t i, double fallback) const {
  return Given(a, i) ? Num(a[i]) : fallback;
}

bool Evaluator::Bool(const Args& a, size_t i, bool fallback) const {
  return Given(a, i) ? Bool(a[i]) : fallback;
}

void Evaluator::EachCell(const Val& ref,
                         const std::function<void(const Val&, int, int, int)>& fn) const {
  for (size_t k = 0; k < ref.AreaCount(); ++k) {
    const abs_range_t& r = ref.Area(k);
    if (r.first.sheet < 0 || r.last.sheet < r.first.sheet ||
        static_cast<size_t>(r.last.sheet) >= book_.Sheets.size() ||
        !InGrid(r.first.column, r.first.row) || !InGrid(r.last.column, r.last.row))
      Fail(ErrorCode::Ref);
    for (int s = r.first.sheet; s <= r.last.sheet; ++s) {
      const SheetData& d = book_.Data(s);
      int c2 = std::min<int>(r.last.column, static_cast<int>(d.Columns.size()) - 1);
      for (int c = r.first.column; c <= c2; ++c) {
        const auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.first.row),
                                   [](const CellRec& x, uint32_t row) { return x.Row < row; });
        for (; it != cells.end() && it->Row <= static_cast<uint32_t>(r.last.row); ++it) {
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
          fn(v, s, c, static_cast<int>(it->Row));
        }
      }
    }
  }
}

void Evaluator::EachValue(const Args& a, const std::function<void(const Val&, bool)>& fn) const {
  for (const Val& v : a) {
    if (v.T == Val::Ref) {
      EachCell(v, [&](const Val& x, int, int, int) { fn(x, true); });
    } else if (v.T == Val::Array) {
      for (const Val& x : v.A->Cells) {
        if (!x.IsBlank()) fn(x, true);
      }
    } else {
      fn(v, false);
    }
  }
}

std::vector<double> Evaluator::Numbers(const Args& a, bool all) const {
  std::vector<double> out;
  EachValue(a, [&](const Val& v, bool fromRef) {
    if (v.T == Val::Err) Fail(v.E);
    if (v.T == Val::Num) {
      out.push_back(v.N);
    } else if (fromRef) {
      if (all && v.T == Val::Bool) out.push_back(v.N);
      if (all && v.T == Val::Str) out.push_back(0);
    } else {
      out.push_back(Num(v));  // a plain argument: "5" and TRUE count, a left-out one is 0
    }
  });
  return out;
}

void Evaluator::Shape(const Val& v, int& rows, int& cols) {
  rows = cols = 1;
  if (v.T == Val::Array) {
    rows = v.A->Rows;
    cols = v.A->Cols;
  } else if (v.T == Val::Ref) {
    rows = Rows(v.R);
    cols = Cols(v.R);
  }
}

Matrix Evaluator::ToMatrix(const Val& v) const {
  if (v.T == Val::Array) return *v.A;
  if (v.T != Val::Ref) {
    Matrix m(1, 1);
    m.At(0, 0) = v.T == Val::Omitted ? Val{} : v;
    return m;
  }
  if (v.AreaCount() > 1 || v.R.first.sheet != v.R.last.sheet) Fail(ErrorCode::Value);
  const abs_range_t& r = v.R;
  Matrix m(Rows(r), Cols(r));
  EachCell(v, [&](const Val& x, int, int c, int row) {
    m.At(row - r.first.row, c - r.first.column) = x;
  });
  return m;
}

int Evaluator::Compare(const Val& in1, const Val& in2) {
  Val a = in1, b = in2;
  auto blankLike = [](const Val& other) {
    return other.T == Val::Str    ? Val::Text("")
           : other.T == Val::Bool ? Val::Boolean(false)
                                  : Val::Number(0);
  };
  if (a.IsBlank()) a = blankLike(b);
  if (b.IsBlank()) b = blankLike(a);
  auto rank = [](const Val& v) { return v.T == Val::Str ? 1 : v.T == Val::Bool ? 2 : 0; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (a.T == Val::Str) return CompareTextNoCase(a.S, b.S);
  return a.N < b.N ? -1 : a.N > b.N ? 1 : 0;
}

}  // namespace numora::sheet::formula

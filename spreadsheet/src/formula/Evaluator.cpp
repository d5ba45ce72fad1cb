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
#include "formula/Nesting.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

namespace {

// The levels one calculation may recurse through, over every token list it walks (a
// formula, the defined names it uses and the texts INDIRECT reads): each of them was
// refused beyond kMaxFormulaNesting when it was read, but names nest in each other.
constexpr int kMaxCalcNesting = 2 * kMaxFormulaNesting;

}  // namespace

// One level of the walk: counted on entry, given back on any exit, refused beyond the bound.
class Evaluator::Nested {
 public:
  explicit Nested(Evaluator& ev) : ev_(ev) {
    if (ev_.depth_ >= kMaxCalcNesting) {
      if (ev_.checking_)
        throw SheetError("The formula cannot be read: it nests brackets and signs too deeply");
      Fail(ErrorCode::Value);
    }
    ++ev_.depth_;
  }
  ~Nested() { --ev_.depth_; }
  Nested(const Nested&) = delete;
  Nested& operator=(const Nested&) = delete;

 private:
  Evaluator& ev_;
};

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
  x.R = r;
  // Corners from last to first (an offset or an area built at run time) name the same
  // cells as from first to last.
  if (x.R.first.sheet > x.R.last.sheet) std::swap(x.R.first.sheet, x.R.last.sheet);
  if (x.R.first.column > x.R.last.column) std::swap(x.R.first.column, x.R.last.column);
  if (x.R.first.row > x.R.last.row) std::swap(x.R.first.row, x.R.last.row);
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

Evaluator::Evaluator(const BookState& book, const FormulaContext& cxt, const abs_address_t& pos,
                     const Formula& tokens, CalcPass* cache)
    : book_(book), cxt_(cxt), pos_(pos), t_(&tokens), cache_(cache) {}

Val Evaluator::Run(bool arrayFormula) {
  if (t_->empty()) return Val::Error(ErrorCode::Value);
  arrayMode_ = arrayFormula ? 1 : 0;
  i_ = 0;
  Val v;
  try {
    v = Expr();
  } catch (const FormulaError& e) {  // nested beyond the bound
    return Val::Error(e.Code);
  }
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

Val Evaluator::Evaluate(const Formula& tokens) {
  // The walk goes on where it was, also when an error value is raised inside.
  struct Restore {
    Evaluator& ev;
    const Formula* t;
    size_t i;
    int arrayMode;
    ~Restore() {
      ev.t_ = t;
      ev.i_ = i;
      ev.arrayMode_ = arrayMode;
    }
  } restore{*this, t_, i_, arrayMode_};
  t_ = &tokens;
  i_ = 0;
  Val v = tokens.empty() ? Val::Error(ErrorCode::Name) : Expr();
  if (i_ != tokens.size()) v = Val::Error(ErrorCode::Name);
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

Op Evaluator::Peek() const {
  return i_ < t_->size() ? (*t_)[i_].Kind : Op::None;
}

void Evaluator::Expect(Op op) {
  if (Peek() != op) {
    if (checking_)
      throw SheetError(op == Op::Close ? "A closing bracket is missing in the formula"
                                       : "The formula is incomplete");
    Fail(ErrorCode::Name);
  }
  ++i_;
}

Val Evaluator::Expr() {
  Nested level(*this);
  return Comparison();
}

Val Evaluator::Comparison() {
  Val a = Concat();
  for (;;) {
    Op op = Peek();
    if (op != Op::Equal && op != Op::NotEqual && op != Op::Less && op != Op::Greater &&
        op != Op::LessEqual && op != Op::GreaterEqual)
      return a;
    ++i_;
    Val b = Concat();
    a = Binary(op, a, b);
  }
}

Val Evaluator::Concat() {
  Val a = Additive();
  while (Peek() == Op::Concat) {
    ++i_;
    Val b = Additive();
    a = Binary(Op::Concat, a, b);
  }
  return a;
}

Val Evaluator::Additive() {
  Val a = Term();
  for (;;) {
    Op op = Peek();
    if (op != Op::Plus && op != Op::Minus) return a;
    ++i_;
    Val b = Term();
    a = Binary(op, a, b);
  }
}

Val Evaluator::Term() {
  Val a = Power();
  for (;;) {
    Op op = Peek();
    if (op != Op::Multiply && op != Op::Divide) return a;
    ++i_;
    Val b = Power();
    a = Binary(op, a, b);
  }
}

Val Evaluator::Power() {
  Val a = Unary();
  while (Peek() == Op::Power) {
    ++i_;
    Val b = Unary();
    a = Binary(Op::Power, a, b);
  }
  return a;
}

Val Evaluator::Unary() {
  if (Peek() == Op::Minus || Peek() == Op::Plus) {
    bool neg = Peek() == Op::Minus;
    ++i_;
    if (i_ >= t_->size() && checking_) throw SheetError("The formula ends with an operator");
    Nested level(*this);
    Val v = Unary();
    if (!neg || checking_) return v;
    return Binary(Op::Multiply, v, Val::Number(-1));
  }
  return Postfix();
}

Val Evaluator::Postfix() {
  Val v = RangeOp();
  while (Peek() == Op::Percent) {
    ++i_;
    if (!checking_) v = Binary(Op::Divide, v, Val::Number(100));
  }
  return v;
}

// The reference operators: ":" binds tighter than " " (intersection).
Val Evaluator::RangeOp() {
  auto span = [&] {
    Val a = Primary();
    while (Peek() == Op::Range) {
      ++i_;
      Val b = Primary();
      if (!checking_) a = Span(a, b);
    }
    return a;
  };
  Val a = span();
  while (Peek() == Op::Intersect) {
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
  const Token& tok = (*t_)[i_];
  switch (tok.Kind) {
    case Op::Number:
      ++i_;
      return Val::Number(tok.Value());
    case Op::Text: {
      ++i_;
      const std::string* s = cxt_.String(tok.Index());
      return Val::Text(s ? *s : std::string());
    }
    case Op::Error:
      ++i_;
      return Val::Error(tok.Code());
    case Op::Cell:
      ++i_;
      return Val::Reference(abs_range_t(tok.Corner().to_abs(pos_)));
    case Op::Area:
      ++i_;
      return Val::Reference(tok.Ref().to_abs(pos_));
    case Op::Array: {
      ++i_;
      Val v;
      v.T = Val::Array;
      v.A = t_->Arrays[tok.Index()];
      return v;
    }
    case Op::Open: {
      ++i_;
      Val v = Expr();
      while (Peek() == Op::Sep) {  // (A1,B2:C3): a union of references
        ++i_;
        Val b = Expr();
        if (!checking_) v = Union(v, b);
      }
      Expect(Op::Close);
      return v;
    }
    case Op::Function: {
      ++i_;
      const FunctionInfo& f = tok.Function();
      Args args;
      if (Peek() == Op::Open) {
        ++i_;
        if (Peek() != Op::Close) {
          for (;;) {
            bool array = ArgClass(f, args.size()) == 'A';
            if (Peek() == Op::Sep || Peek() == Op::Close) {
              args.push_back(Val::Missing());
            } else {
              arrayMode_ += array;
              args.push_back(Expr());
              arrayMode_ -= array;
            }
            if (Peek() != Op::Sep) break;
            ++i_;
          }
        }
        Expect(Op::Close);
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
    case Op::Name: {
      ++i_;
      const std::string& name = t_->NameOf(tok);
      if (Peek() == Op::Open) {  // a function the table does not know
        ++i_;
        int depth = 1;
        while (i_ < t_->size() && depth > 0) {
          if (Peek() == Op::Open) ++depth;
          if (Peek() == Op::Close) --depth;
          ++i_;
        }
        if (depth != 0 && checking_)
          throw SheetError("A closing bracket is missing in the formula");
        return Val::Error(ErrorCode::Name);
      }
      if (checking_) return Val{};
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
  struct Restore {
    Evaluator& ev;
    abs_address_t pos;
    ~Restore() {
      ev.pos_ = pos;
      --ev.nameDepth_;
    }
  } restore{*this, pos_};
  ++nameDepth_;
  try {
    return Evaluate(*n->Tokens);
  } catch (const FormulaError& e) {  // names nested beyond the bound: the name's value
    return Val::Error(e.Code);
  }
}

}  // namespace numora::sheet::formula

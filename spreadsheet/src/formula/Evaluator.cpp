// The interpreter: walks a formula's postfix tokens over a stack of values and calls the
// function table.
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
  Val v = Walk(*t_, arrayFormula ? 1 : 0);
  if (arrayFormula) {
    if (v.T == Val::Ref) {
      if (v.AreaCount() > 1 || v.R.first.sheet != v.R.last.sheet)
        return Val::Error(ErrorCode::Value);
      NM_TRY(Matrix m, ToMatrix(v));
      return Val::Of(std::move(m));
    }
    return v;
  }
  v = Scalar(v);
  if (v.IsBlank()) return Val::Number(0);
  return v;
}

Val Evaluator::Evaluate(const Formula& tokens) {
  if (tokens.empty()) return Val::Error(ErrorCode::Name);
  return Walk(tokens, arrayMode_);
}

// The tokens in postfix order over a stack of values: no recursion, however deep the
// formula nests. Only defined names (bounded) and INDIRECT's text walk other tokens inside.
Val Evaluator::Walk(const Formula& f, int arrayBase) {
  struct Restore {
    Evaluator& ev;
    const Formula* t;
    int arrayMode;
    ~Restore() {
      ev.t_ = t;
      ev.arrayMode_ = arrayMode;
    }
  } restore{*this, t_, arrayMode_};
  t_ = &f;
  std::vector<Val> stack;
  stack.reserve(8);
  auto pop = [&]() {
    Val v = std::move(stack.back());
    stack.pop_back();
    return v;
  };
  for (const Token& tok : f) {
    arrayMode_ = arrayBase + (tok.InArrayArgument() ? 1 : 0);
    switch (tok.Kind) {
      case Op::Number:
        stack.push_back(Val::Number(tok.Value()));
        continue;
      case Op::Text: {
        const std::string* s = cxt_.String(tok.Index());
        stack.push_back(Val::Text(s ? *s : std::string()));
        continue;
      }
      case Op::Error:
        stack.push_back(Val::Error(tok.Code()));
        continue;
      case Op::Cell:
        stack.push_back(Val::Reference(abs_range_t(tok.Corner().to_abs(pos_))));
        continue;
      case Op::Area:
        stack.push_back(Val::Reference(tok.Ref().to_abs(pos_)));
        continue;
      case Op::Array: {
        Val v;
        v.T = Val::Array;
        v.A = f.Arrays[tok.Index()];
        stack.push_back(std::move(v));
        continue;
      }
      case Op::Name:
        stack.push_back(Name(f.NameOf(tok)));
        continue;
      case Op::Missing:
        stack.push_back(Val::Missing());
        continue;
      case Op::Paren:
      case Op::Plus1:
        if (stack.empty()) return Val::Error(ErrorCode::Name);
        continue;
      case Op::Negate:
      case Op::Percent: {
        if (stack.empty()) return Val::Error(ErrorCode::Name);
        Val v = pop();
        stack.push_back(tok.Kind == Op::Negate ? Binary(Op::Multiply, v, Val::Number(-1))
                                               : Binary(Op::Divide, v, Val::Number(100)));
        continue;
      }
      case Op::Function:
      case Op::UnknownFunction: {
        const size_t n = static_cast<size_t>(std::max(tok.Count(), 0));
        if (stack.size() < n) return Val::Error(ErrorCode::Name);
        Args args(std::make_move_iterator(stack.end() - static_cast<std::ptrdiff_t>(n)),
                  std::make_move_iterator(stack.end()));
        stack.resize(stack.size() - n);
        if (tok.Kind == Op::UnknownFunction) {
          stack.push_back(Val::Error(ErrorCode::Name));
          continue;
        }
        const FunctionInfo& fn = tok.Function();
        const int count = static_cast<int>(n);
        stack.push_back(count < fn.MinArgs || count > fn.MaxArgs ? Val::Error(ErrorCode::Value)
                                                                 : CallFunction(fn, args));
        continue;
      }
      default:
        break;
    }
    // A binary operator.
    if (stack.size() < 2) return Val::Error(ErrorCode::Name);
    Val b = pop();
    Val a = pop();
    switch (tok.Kind) {
      case Op::Range:
        stack.push_back(Span(a, b));
        break;
      case Op::Intersect:
        stack.push_back(Intersect(a, b));
        break;
      case Op::Union:
        stack.push_back(Union(a, b));
        break;
      default:
        if (tok.Kind < Op::Plus || tok.Kind > Op::GreaterEqual) return Val::Error(ErrorCode::Name);
        stack.push_back(Binary(tok.Kind, a, b));
        break;
    }
  }
  if (stack.size() != 1) return Val::Error(ErrorCode::Name);
  return std::move(stack.back());
}

Val Evaluator::Name(const std::string& name) {
  const DefinedName* n = book_.FindName(name, pos_.sheet);
  if (!n) {
    // A name of another workbook's cell: the value its file cached.
    if (const LinkedName* linked = book_.FindLinkedName(name)) return FromCell(linked->Value);
    return Val::Error(ErrorCode::Name);
  }
  if (nameDepth_ > 16) return Val::Error(ErrorCode::Name);
  struct Restore {
    Evaluator& ev;
    abs_address_t pos;
    ~Restore() {
      ev.pos_ = pos;
      --ev.nameDepth_;
    }
  } restore{*this, pos_};
  ++nameDepth_;
  return Evaluate(*n->Tokens);
}

}  // namespace numora::sheet::formula

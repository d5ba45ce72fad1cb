// Functions and operators applied to values: whole arrays element by element, and the
// reference operators on ranges.
#include <algorithm>
#include <cmath>
#include <random>

#include "SheetInternal.h"
#include "formula/CalcPass.h"
#include "formula/Evaluator.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/MathHelpers.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

namespace {

// The order of two numbers as Excel's comparison operators see them: each side rounded to
// 15 significant digits first, so 0.1+0.2=0.3 is TRUE and 100.00000000000041>100 is FALSE.
// Numbers further apart than a part in 10^14 keep their order after rounding, so only
// nearer ones are rounded.
int CompareAt15Digits(double x, double y) {
  if (std::fabs(x - y) > 1e-14 * std::max(std::fabs(x), std::fabs(y))) return x < y ? -1 : 1;
  const double rx = Significant15(x), ry = Significant15(y);
  return rx < ry ? -1 : rx > ry ? 1 : 0;
}

bool IsArrayShaped(const Val& v) {
  if (v.T == Val::Array) return v.A->Rows * v.A->Cols > 1;
  if (v.T == Val::Ref) return v.More.empty() && (Rows(v.R) > 1 || Cols(v.R) > 1);
  return false;
}

}  // namespace

// ---- functions ----

Val Evaluator::ApplyScalar(const FunctionInfo& f, Args& args) {
  return f.Impl(*this, args);
}

Val Evaluator::CallFunction(const FunctionInfo& f, Args& args) {
  std::vector<size_t> lifted;
  const bool arrayMode = ArrayMode();
  for (size_t i = 0; i < args.size(); ++i) {
    char c = ArgClass(f, i);
    Val& a = args[i];
    // Outside array formulas too, an array (a constant, or what a function returned) goes
    // element by element through a value argument, as in Excel: SUM(ABS({-1,2})) is 3. A
    // range there is still reduced to the cell in the formula's row or column.
    if (arrayMode ? IsArrayShaped(a) && (c == 'V' || (f.Flags & ffLiftAll))
                  : c == 'V' && a.T == Val::Array && IsArrayShaped(a)) {
      lifted.push_back(i);
    } else if (c == 'V' && !a.IsScalar()) {
      a = Scalar(a);
    }
  }
  if (lifted.empty()) {
    bool refsOnly = !args.empty() && std::all_of(args.begin(), args.end(),
                                                 [](const Val& a) { return a.T == Val::Ref; });
    if (!cache_ || !(f.Flags & ffAggregate) || !refsOnly) return ApplyScalar(f, args);
    // Small areas are summed again sooner than a result is looked up.
    long cells = 0;
    for (const Val& a : args) {
      for (size_t k = 0; k < a.AreaCount(); ++k)
        cells += static_cast<long>(Rows(a.Area(k))) * Cols(a.Area(k));
    }
    if (cells < 256) return ApplyScalar(f, args);
    CalcPass::Call call{&f, {}};
    for (const Val& a : args) {
      for (size_t k = 0; k < a.AreaCount(); ++k) {
        const abs_range_t& r = a.Area(k);
        call.second.insert(call.second.end(), {r.first.sheet, r.first.column, r.first.row,
                                               r.last.sheet, r.last.column, r.last.row});
      }
      call.second.push_back(-1);  // the end of an argument
    }
    if (const Val* v = cache_->Result(call)) return *v;
    Val v = ApplyScalar(f, args);
    cache_->Keep(std::move(call), v);
    return v;
  }
  int rows = 1, cols = 1;
  std::vector<Matrix> grids;
  for (size_t i : lifted) {
    NM_TRY(Matrix g, ToMatrix(args[i]));
    grids.push_back(std::move(g));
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

Val Evaluator::BinaryScalar(Op op, const Val& a, const Val& b) const {
  if (op == Op::Concat) {
    if (a.T == Val::Err) return a;
    if (b.T == Val::Err) return b;
    NM_TRY(std::string x, Str(a));
    NM_TRY(std::string y, Str(b));
    return Val::Text(x + y);
  }
  if (op == Op::Equal || op == Op::NotEqual || op == Op::Less || op == Op::Greater ||
      op == Op::LessEqual || op == Op::GreaterEqual) {
    if (a.T == Val::Err) return a;
    if (b.T == Val::Err) return b;
    int c = Compare(a, b);
    if (c != 0 && a.T == Val::Num && b.T == Val::Num) c = CompareAt15Digits(a.N, b.N);
    switch (op) {
      case Op::Equal:
        return Val::Boolean(c == 0);
      case Op::NotEqual:
        return Val::Boolean(c != 0);
      case Op::Less:
        return Val::Boolean(c < 0);
      case Op::Greater:
        return Val::Boolean(c > 0);
      case Op::LessEqual:
        return Val::Boolean(c <= 0);
      default:
        return Val::Boolean(c >= 0);
    }
  }
  NM_TRY(double x, Num(a));
  NM_TRY(double y, Num(b));
  switch (op) {
    case Op::Plus:
      return Val::Number(x + y);
    case Op::Minus:
      return Val::Number(x - y);
    case Op::Multiply:
      return Val::Number(x * y);
    case Op::Divide:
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
  NM_TRY(Matrix ma, ToMatrix(a));
  NM_TRY(Matrix mb, ToMatrix(b));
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

Val Evaluator::Binary(Op op, const Val& a, const Val& b) {
  auto each = [&](const Val& x, const Val& y) { return BinaryScalar(op, x, y); };
  if (ArrayMode()) {
    if (IsArrayShaped(a) || IsArrayShaped(b) || a.T == Val::Array || b.T == Val::Array)
      return Elementwise(a, b, each);
  } else if (a.T == Val::Array || b.T == Val::Array) {
    // Arrays work element by element in any formula ({1,2}*3 is {3,6}); a range beside one
    // is reduced to one cell first, as outside array formulas it always is.
    return Elementwise(a.T == Val::Ref ? Scalar(a) : a, b.T == Val::Ref ? Scalar(b) : b, each);
  }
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

}  // namespace numora::sheet::formula

#include "numora/plot/ExprCode.h"

#include <cmath>
#include <limits>

#include "ExprRoutines.h"

#if !defined(__x86_64__) && !defined(__i386__)
#include <cfenv>
#endif

namespace numora {

namespace {

// The floating-point faults that stop an evaluation. Everything is computed on the x87
// unit, whose sticky status flags say whether any operation since they were last
// cleared overflowed, divided by zero or was invalid; reading them costs a few cycles.
#if defined(__x86_64__) || defined(__i386__)
constexpr uint16_t FaultInvalid = 0x01, FaultZeroDivide = 0x04, FaultOverflow = 0x08;
inline uint16_t FaultFlags() {
  uint16_t status;
  asm volatile("fnstsw %0" : "=a"(status)::"memory");
  return status & (FaultInvalid | FaultZeroDivide | FaultOverflow);
}
inline void ClearFaultFlags() {
  asm volatile("fnclex" ::: "memory");
}
#else
constexpr int FaultInvalid = FE_INVALID, FaultZeroDivide = FE_DIVBYZERO,
              FaultOverflow = FE_OVERFLOW;
inline int FaultFlags() {
  return std::fetestexcept(FaultInvalid | FaultZeroDivide | FaultOverflow);
}
inline void ClearFaultFlags() {
  std::feclearexcept(FaultInvalid | FaultZeroDivide | FaultOverflow);
}
#endif

[[noreturn, gnu::cold, gnu::noinline]] void RaiseFault(int flags) {
  ClearFaultFlags();
  if (flags & FaultOverflow) throw EMathError("Floating point overflow");
  if (flags & FaultZeroDivide) throw EMathError("Floating point division by zero");
  throw EMathError("Invalid floating point operation");
}

}  // namespace

const char* ExprUndefinedText(TExprUndefined why) {
  switch (why) {
    case TExprUndefined::euNone:
      return "defined";
    case TExprUndefined::euDivisionByZero:
      return "division by zero";
    case TExprUndefined::euLogOfNonPositive:
      return "logarithm of a number that is not positive";
    case TExprUndefined::euSqrtOfNegative:
      return "square root of a negative number";
    case TExprUndefined::euPowerOfNonPositive:
      return "power of a negative number, or of 0 to an exponent that is not positive";
    case TExprUndefined::euTanOfPole:
      return "tangent where the cosine is 0";
    case TExprUndefined::euArcSinOutside:
      return "arcsin of a number outside [-1, 1]";
    case TExprUndefined::euArcCosOutside:
      return "arccos of a number outside [-1, 1]";
  }
  return "undefined";
}

extended TExprCode::WalkWatched() {
  state_.HiddenNonFinite = false;
  state_.Undefined = TExprUndefined::euNone;
  if (FaultFlags() != 0) ClearFaultFlags();
  const TExprRunStep* step = run_.data();
  const TExprRunStep* const last = step + run_.size() - 1;
  for (; step != last; ++step) *step->Result = step->Routine(*step, state_);
  const extended value = last->Routine(*last, state_);
  state_.HiddenNonFinite = false;
  if (const int flags = FaultFlags(); flags != 0) RaiseFault(flags);
  return value;
}

extended TExprCode::EvaluateUnfolded(extended x, extended y, extended z) {
  cells_[0] = x;
  cells_[1] = y;
  cells_[2] = z;
  state_.Undefined = TExprUndefined::euNone;
  if (FaultFlags() != 0) ClearFaultFlags();
  for (const TExprStep& s : steps_)
    *s.Result = s.Routine({s.Routine, s.First, s.Second, s.Result}, state_);
  state_.HiddenNonFinite = false;
  if (const int flags = FaultFlags(); flags != 0) RaiseFault(flags);
  return *steps_.back().Result;
}

std::unique_ptr<TExprCode> TExprCode::Clone() const {
  std::unique_ptr<TExprCode> copy(new TExprCode());
  copy->text_ = text_;
  copy->cells_ = cells_;
  // Every operand and result points into the cells: the copy's point into its own.
  const extended* from = cells_.data();
  extended* to = copy->cells_.data();
  const auto rebase = [&](auto* cell) -> decltype(cell) {
    return cell ? to + (cell - from) : nullptr;
  };
  copy->steps_ = steps_;
  for (TExprStep& s : copy->steps_) {
    s.First = rebase(s.First);
    s.Second = rebase(s.Second);
    s.Result = rebase(s.Result);
  }
  copy->run_ = run_;
  for (TExprRunStep& s : copy->run_) {
    s.First = rebase(s.First);
    s.Second = rebase(s.Second);
    s.Result = rebase(s.Result);
  }
  copy->stepCount_ = stepCount_;
  copy->state_.Random = state_.Random;
  copy->random_ = random_;
  for (int v = 0; v < VariableCells; ++v) copy->usesVariable_[v] = usesVariable_[v];
  return copy;
}

// Folds every negation and literal square, cube and fourth power of a cell into the
// step that uses its result, so that its value never goes through memory.
void TExprCode::Prepare() {
  const size_t n = steps_.size();
  std::vector<int> producer(cells_.size(), -1);
  for (size_t i = 0; i < n; ++i) {
    if (steps_[i].OpCode != TExprOp::eoPass)
      producer[steps_[i].Result - cells_.data()] = static_cast<int>(i);
  }
  std::vector<TExprRunStep> prepared(n);
  std::vector<TExprFetch> firstFetch(n, TExprFetch::efCell);
  std::vector<bool> folded(n, false);
  for (size_t i = 0; i < n; ++i) {
    const TExprStep& s = steps_[i];
    TExprRunStep& r = prepared[i];
    r = {nullptr, s.First, s.Second, s.Result};
    TExprFetch fa = TExprFetch::efCell, fb = TExprFetch::efCell;
    const auto fold = [&](const extended* operand, TExprFetch* fetch, const extended** from) {
      const int j = producer[operand - cells_.data()];
      if (j < 0 || folded[j] || firstFetch[j] != TExprFetch::efCell) return;
      if (!ExprFoldedFetch(steps_[j].OpCode, fetch)) return;
      *from = steps_[j].First;
      folded[j] = true;
    };
    if (ExprTakesFoldedFirst(s.OpCode)) fold(s.First, &fa, &r.First);
    if (s.Second && ExprTakesFoldedSecond(s.OpCode)) fold(s.Second, &fb, &r.Second);
    firstFetch[i] = fa;
    r.Routine = ExprRoutine(s.OpCode, fa, fb);
  }
  run_.clear();
  for (size_t i = 0; i < n; ++i)
    if (!folded[i]) run_.push_back(prepared[i]);
  for (int v = 0; v < VariableCells; ++v) {
    usesVariable_[v] = false;
    for (const TExprStep& s : steps_)
      usesVariable_[v] |= s.First == &cells_[v] || s.Second == &cells_[v];
  }
  random_ = false;
  for (const TExprStep& s : steps_)
    random_ |= s.OpCode == TExprOp::eoRn || s.OpCode == TExprOp::eoRm;
}

}  // namespace numora

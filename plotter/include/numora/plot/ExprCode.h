#pragma once
// The executable form of one formula: cells allocated in advance and a flat list of
// prepared steps. Evaluating stores the variables, walks the list once and allocates
// nothing.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "numora/engine/NmMath.h"

namespace numora {

// Operation codes of the steps. The one- and two-argument functions follow the order of
// their name tables (ExprFunctions1, ExprFunctions2).
enum class TExprOp : uint16_t {
  eoPass,  // a formula that is a single number, variable or parameter
  eoAdd,
  eoSubtract,
  eoMultiply,
  eoDivide,
  eoPower,     // general power
  eoSquare,    // literal exponent 2
  eoCube,      // literal exponent 3
  eoFourth,    // literal exponent 4
  eoIntPower,  // any other whole literal exponent
  eoNegate,
  eoCos,
  eoSin,
  eoExp,
  eoLn,
  eoArcTan,
  eoSqrt,
  eoAbs,
  eoHeav,
  eoPh,
  eoSinh,
  eoCosh,
  eoFr,
  eoTan,
  eoTanh,
  eoArcSin,
  eoArcCos,
  eoMin,
  eoMax,
  eoRn,
  eoArg,
  eoR,
  eoRm,
  eoLt,
  eoLe,
  eoEq,
  eoNe,
};

inline constexpr int ExprOpCount = static_cast<int>(TExprOp::eoNe) + 1;

// Whether OP has a second operand: the binary operators, the powers with an exponent cell
// and the functions of two arguments.
constexpr bool ExprTwoOperands(TExprOp op) {
  using enum TExprOp;
  return (op >= eoAdd && op <= eoPower) || op == eoIntPower || op >= eoMin;
}

// How a prepared step obtains an operand: the cell itself, or a cheap one-operand
// operation of the cell folded in from the step that would have computed it.
enum class TExprFetch : uint8_t { efCell, efNegate, efSquare, efCube, efFourth };

// Why the formula has no value at a point although the operations give one (1/0 gives 0):
// the first operation that met an argument outside its domain.
enum class TExprUndefined : uint8_t {
  euNone,
  euDivisionByZero,
  euLogOfNonPositive,
  euSqrtOfNegative,
  euPowerOfNonPositive,
  euTanOfPole,
  euArcSinOutside,
  euArcCosOutside,
};

// What TExprUndefined says, in words: "division by zero", ...
const char* ExprUndefinedText(TExprUndefined why);

// What the routines of one formula write besides their cells. Each TExprCode has its own,
// so formulas evaluated at the same time on different threads share nothing.
struct TExprRunState {
  // Set by a routine when one of its operands or a value inside it is an infinity or NaN
  // that its result may not show (1 / inf is 0, lt(inf, 1) is 0).
  bool HiddenNonFinite = false;
  // The first operation of the evaluation whose value stands for an undefined one.
  TExprUndefined Undefined = TExprUndefined::euNone;
  // What "rn" and "rm" draw from; seeded from the clock at each of their occurrences.
  std::mt19937_64 Random;
};

struct TExprRunStep;
using TExprRunRoutine = extended (*)(const TExprRunStep& step, TExprRunState& state);

// A step as the walk sees it: the routine returns the value, the walk stores it.
struct TExprRunStep {
  TExprRunRoutine Routine;
  const extended* First;
  const extended* Second;
  extended* Result;
};

// One operation of the formula, at its place in the step list.
struct TExprStep {
  const extended* First;
  const extended* Second;  // none for operations of one operand
  extended* Result;
  TExprRunRoutine Routine;
  TExprOp OpCode;
  uint8_t Level;  // 1 for the topmost operation
};

class TExprCode {
 public:
  static constexpr int MaxLevels = 30;
  static constexpr int MaxStepsPerLevel = 50;
  static constexpr int VariableCells = 3;
  static constexpr int ParameterCells = 6;

  TExprCode(const TExprCode&) = delete;
  TExprCode& operator=(const TExprCode&) = delete;

  const std::string& Text() const { return text_; }
  int StepCount() const { return stepCount_; }
  const std::vector<TExprStep>& Steps() const { return steps_; }
  const std::vector<TExprRunStep>& RunSteps() const { return run_; }
  extended* VariableCell(int i) { return &cells_[i]; }
  extended* ParameterCell(int i) { return &cells_[VariableCells + i]; }

  // Stores X, Y and Z in the variable cells and runs the steps. Raises EMathError when
  // an operation overflowed the extended range or was invalid.
  extended Evaluate(extended x, extended y, extended z) {
    // A variable the formula does not use is not stored: every 80-bit store counts.
    if (usesVariable_[0]) cells_[0] = x;
    if (usesVariable_[1]) cells_[1] = y;
    if (usesVariable_[2]) cells_[2] = z;
    state_.Undefined = TExprUndefined::euNone;
    return Walk();
  }

  // Whether the formula is undefined at the point of the last Evaluate (a division by
  // zero, the logarithm of 0, ...), and why. The value returned then is the operations'
  // stand-in (0 for 1/0), not the formula's value.
  TExprUndefined Undefined() const { return state_.Undefined; }

  // The same through the step list as built, without folding: for checking the folded
  // form and for measuring what folding gains.
  extended EvaluateUnfolded(extended x, extended y, extended z);

  // An independent copy with cells of its own, to evaluate the same formula on another
  // thread. The copy's random generator starts where this one stands.
  std::unique_ptr<TExprCode> Clone() const;

  // Whether evaluating draws random numbers ("rn", "rm"): the values then depend on the
  // order of the evaluations.
  bool DrawsRandom() const { return random_; }

 private:
  friend class TExprBuilder;
  TExprCode() = default;
  extended Walk() {
    // Faults are found without reading the fault flags on every walk, since reading them
    // waits for every pending floating-point operation. An overflow or invalid operation
    // leaves an infinity or NaN that the arithmetic passes on to the formula's value;
    // the operations that could turn it back into a number set state_.HiddenNonFinite
    // instead. Only then is the walk repeated watching the flags, which also tells a
    // fault from an infinity the caller passed in.
    if (random_) return WalkWatched();
    const TExprRunStep* step = run_.data();
    const TExprRunStep* const last = step + run_.size() - 1;
    for (; step != last; ++step) *step->Result = step->Routine(*step, state_);
    const extended value = last->Routine(*last, state_);
    if (!(value - value == 0) || state_.HiddenNonFinite) [[unlikely]]
      return WalkWatched();
    return value;
  }
  extended WalkWatched();
  void Prepare();

  std::string text_;
  std::vector<extended> cells_;  // variables, parameters, constants, step results
  std::vector<TExprStep> steps_;
  int stepCount_ = 0;
  std::vector<TExprRunStep> run_;
  TExprRunState state_;
  bool random_ = false;  // draws random numbers, so a walk cannot be repeated
  bool usesVariable_[VariableCells] = {true, true, true};
};

}  // namespace numora

#pragma once
// The executable form of one formula: cells allocated in advance and a flat list of
// prepared steps. Evaluating stores the variables, walks the list once and allocates
// nothing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "numora/NmMath.h"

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

// How a prepared step obtains an operand: the cell itself, or a cheap one-operand
// operation of the cell folded in from the step that would have computed it.
enum class TExprFetch : uint8_t { efCell, efNegate, efSquare, efCube, efFourth };

struct TExprRunStep;
using TExprRunRoutine = extended (*)(const TExprRunStep& step);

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
    cells_[0] = x;
    cells_[1] = y;
    cells_[2] = z;
    return Walk();
  }

  // The same through the step list as built, without folding: for checking the folded
  // form and for measuring what folding gains.
  extended EvaluateUnfolded(extended x, extended y, extended z);

 private:
  friend class TExprBuilder;
  TExprCode() = default;
  extended Walk();
  void Prepare();

  std::string text_;
  std::vector<extended> cells_;  // variables, parameters, constants, step results
  std::vector<TExprStep> steps_;
  int stepCount_ = 0;
  std::vector<TExprRunStep> run_;
};

}  // namespace numora

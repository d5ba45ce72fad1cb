#include "ExprBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "ExprRoutines.h"

namespace numora {

namespace {

constexpr int FixedCells = TExprCode::VariableCells + TExprCode::ParameterCells;

// An operation found by the depth-first walk, in the order the walk reached it. Operand
// references: 0 and up are fixed or constant cells, -1 and down the results of operations.
struct TPendingStep {
  TExprOp Op;
  int First;
  int Second;
  int Level;
};

TExprOp BinaryOp(char c) {
  switch (c) {
    case '+':
      return TExprOp::eoAdd;
    case '-':
      return TExprOp::eoSubtract;
    case '*':
      return TExprOp::eoMultiply;
    case '/':
      return TExprOp::eoDivide;
    default:
      return TExprOp::eoPower;
  }
}

class TWalk {
 public:
  explicit TWalk(TExprRecogniser& recogniser) : rec_(recogniser) {}

  // The cell reference holding the value of the range; false when a limit is exceeded.
  bool Emit(int start, int length, int level, int* ref) {
    const TExprShape shape = rec_.Recognise(start, length);
    const std::string_view text = rec_.Text();
    switch (shape.Kind) {
      case TExprKind::ekParenthesised:
        return Emit(start + 1, length - 2, level, ref);
      case TExprKind::ekNumber:
      case TExprKind::ekPi:
        *ref = Constant(start, length, shape.Kind);
        return true;
      case TExprKind::ekVariable:
        *ref = shape.Name;
        return true;
      case TExprKind::ekParameter:
        *ref = TExprCode::VariableCells + shape.Name;
        return true;
      case TExprKind::ekBinary: {
        const int p = shape.Split;
        TExprOp op = BinaryOp(text[p]);
        if (op == TExprOp::eoPower) op = LiteralPower(p + 1, start + length - p - 1);
        return Operation(op, level, ref, {start, p - start}, {p + 1, start + length - p - 1});
      }
      case TExprKind::ekUnaryMinus:
        return Operation(TExprOp::eoNegate, level, ref, {start + 1, length - 1}, {0, 0});
      case TExprKind::ekFunction1: {
        const int n = static_cast<int>(ExprFunctions1[shape.Name].size());
        const auto op = static_cast<TExprOp>(static_cast<int>(TExprOp::eoCos) + shape.Name);
        return Operation(op, level, ref, {start + n + 1, length - n - 2}, {0, 0});
      }
      case TExprKind::ekFunction2: {
        const int n = static_cast<int>(ExprFunctions2[shape.Name].size());
        const auto op = static_cast<TExprOp>(static_cast<int>(TExprOp::eoMin) + shape.Name);
        const int inner = start + n + 1, comma = shape.Split;
        return Operation(op, level, ref, {inner, comma - inner},
                         {comma + 1, start + length - 1 - comma - 1});
      }
      default:
        return false;
    }
  }

  std::vector<TPendingStep> Steps;
  std::vector<extended> Constants;

 private:
  struct TRange {
    int Start, Length;
  };

  bool Operation(TExprOp op, int level, int* ref, TRange first, TRange second) {
    if (level > TExprCode::MaxLevels) return false;
    if (++perLevel_[level] > TExprCode::MaxStepsPerLevel) return false;
    const size_t index = Steps.size();
    Steps.push_back({op, 0, 0, level});
    int a = 0, b = 0;
    if (!Emit(first.Start, first.Length, level + 1, &a)) return false;
    if (second.Length > 0 && !Emit(second.Start, second.Length, level + 1, &b)) return false;
    Steps[index].First = a;
    Steps[index].Second = b;
    *ref = -1 - static_cast<int>(index);
    return true;
  }

  int Constant(int start, int length, TExprKind kind) {
    extended value = std::numbers::pi_v<extended>;
    if (kind == TExprKind::ekNumber) {
      ReadExprNumber(rec_.Text().substr(start, length), rec_.DecimalSeparator(), &value);
    }
    Constants.push_back(value);
    return FixedCells + static_cast<int>(Constants.size()) - 1;
  }

  // "^" with a number written as its exponent: the literal powers for whole values.
  TExprOp LiteralPower(int start, int length) {
    if (rec_.Recognise(start, length).Kind != TExprKind::ekNumber) return TExprOp::eoPower;
    extended n = 0;
    ReadExprNumber(rec_.Text().substr(start, length), rec_.DecimalSeparator(), &n);
    if (std::trunc(n) != n) return TExprOp::eoPower;
    if (n == 2) return TExprOp::eoSquare;
    if (n == 3) return TExprOp::eoCube;
    if (n == 4) return TExprOp::eoFourth;
    return TExprOp::eoIntPower;
  }

  TExprRecogniser& rec_;
  std::array<int, TExprCode::MaxLevels + 2> perLevel_{};
};

}  // namespace

std::unique_ptr<TExprCode> TExprBuilder::Build(std::string_view text, std::string_view prepared,
                                               std::string_view variables,
                                               std::string_view parameters,
                                               std::string_view decimalSeparator) {
  if (prepared.empty() || prepared.size() > static_cast<size_t>(TExprRecogniser::MaxLength)) {
    return nullptr;
  }
  TExprRecogniser recogniser(prepared, variables, parameters, decimalSeparator);
  TWalk walk(recogniser);
  int top = 0;
  if (!walk.Emit(0, static_cast<int>(prepared.size()), 1, &top)) return nullptr;

  std::unique_ptr<TExprCode> code(new TExprCode());
  code->text_ = std::string(text);
  const size_t constants = walk.Constants.size();
  const size_t operations = walk.Steps.size();
  code->cells_.assign(FixedCells + constants + operations, 0);
  for (int i = 0; i < TExprCode::ParameterCells; ++i) *code->ParameterCell(i) = 1;
  std::copy(walk.Constants.begin(), walk.Constants.end(), code->cells_.begin() + FixedCells);
  extended* cells = code->cells_.data();
  const auto cell = [&](int ref) {
    return ref >= 0 ? cells + ref : cells + FixedCells + constants + (-1 - ref);
  };

  if (operations == 0) {
    // A single number, variable or parameter: one step that passes its cell on.
    code->steps_.push_back(
        {cell(top), nullptr, cell(top), ExprRoutine(TExprOp::eoPass), TExprOp::eoPass, 0});
  } else {
    // Deepest level first; within a level, in the order the walk reached the operations.
    std::vector<int> order(operations);
    for (size_t i = 0; i < operations; ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return walk.Steps[a].Level > walk.Steps[b].Level; });
    for (int i : order) {
      const TPendingStep& s = walk.Steps[i];
      code->steps_.push_back({cell(s.First), ExprTwoOperands(s.Op) ? cell(s.Second) : nullptr,
                              cell(-1 - i), ExprRoutine(s.Op), s.Op,
                              static_cast<uint8_t>(s.Level)});
      if (s.Op == TExprOp::eoRn || s.Op == TExprOp::eoRm) ReseedExprRandom(code->state_.Random);
    }
  }
  code->stepCount_ = static_cast<int>(operations);
  code->Prepare();
  return code;
}

}  // namespace numora

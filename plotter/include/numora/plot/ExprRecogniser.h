#pragma once
// Decides what each range of a prepared formula text is: the first of the attempts
// (balance, parentheses, number, variable, parameter, binary operation, unary minus,
// function of one argument, function of two arguments) that succeeds. The outcome of a
// range depends on nothing but the range, so it is remembered: the backtracking over
// operator positions and commas then costs a table look-up per candidate instead of a
// new search, and a text of 255 characters stays interactive.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numora/engine/NmMath.h"

namespace numora {

enum class TExprKind : uint8_t {
  ekUnknown,  // not recognised yet
  ekInvalid,  // not an expression
  ekParenthesised,
  ekNumber,
  ekPi,
  ekVariable,
  ekParameter,
  ekBinary,
  ekUnaryMinus,
  ekFunction1,
  ekFunction2,
};

// What a range is. Positions are 0-based positions in the prepared text.
struct TExprShape {
  TExprKind Kind = TExprKind::ekUnknown;
  uint8_t Split = 0;  // binary operation: the operator's position; function of two: the comma's
  uint8_t Name = 0;  // function: index into its name table; variable, parameter: its letter's index
};

inline constexpr std::array<std::string_view, 16> ExprFunctions1 = {
    "cos", "sin",  "exp",  "ln", "arctan", "sqrt", "abs",    "heav",
    "ph",  "sinh", "cosh", "fr", "tan",    "tanh", "arcsin", "arccos"};
inline constexpr std::array<std::string_view, 10> ExprFunctions2 = {
    "min", "max", "rn", "arg", "r", "rm", "lt", "le", "eq", "ne"};

// Priority of a binary operator character: 3 for "^", 2 for "*" and "/", 1 for "+" and
// "-", 0 for any other character.
int ExprPriority(char c);

// Removes every space (character 32) from a formula text.
std::string ExprWithoutSpaces(std::string_view text);

// Reads the whole of TEXT as a number: optional sign, digits, optional decimal separator
// and digits, optional "E" or "e" with optional sign and digits (at least one digit or the
// separator before the exponent; no exponent digits count as 0). False when TEXT is not
// a number, including a value beyond the extended range.
bool ReadExprNumber(std::string_view text, std::string_view decimalSeparator, extended* value);

class TExprRecogniser {
 public:
  static constexpr int MaxLength = 255;

  // TEXT is the prepared text (no spaces, at most MaxLength characters).
  TExprRecogniser(std::string_view text, std::string_view variables, std::string_view parameters,
                  std::string_view decimalSeparator);

  std::string_view Text() const { return text_; }
  std::string_view DecimalSeparator() const { return separator_; }

  // What the range of LENGTH characters from START is.
  TExprShape Recognise(int start, int length);
  bool Balanced(int start, int length) const;

 private:
  TExprShape Attempt(int start, int end);
  bool IsNumber(int start, int end) const;
  bool IsOperand(TExprShape shape) const;
  void AcceptRightParts(int end, int start);
  static constexpr uint8_t NoPosition = 255;
  TExprShape& Memo(int start, int end) { return memo_[static_cast<size_t>(end) * stride_ + start]; }

  std::string text_;
  std::string variables_;
  std::string parameters_;
  std::string separator_;
  size_t stride_;
  std::vector<TExprShape> memo_;    // by (end, start)
  std::vector<uint8_t> balanced_;   // by (end, start)
  std::vector<uint8_t> nextRight_;  // by (end, operator position)
  std::vector<int> rightDone_;      // by end: positions from here on are in nextRight_
  std::array<bool, 256> canEnd_{};  // by character
};

}  // namespace numora

#pragma once
// TExpress compiles a formula z = f(x, y, z) once and evaluates it fast for many values
// of its variables; EExpressError reports a formula that is not an expression.

#include <array>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "numora/engine/NmMath.h"
#include "numora/plot/ExprCode.h"

namespace numora {

class EExpressError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A string of at most N single-byte characters; longer texts keep their first N.
template <size_t N>
class TShortString {
 public:
  TShortString(std::string_view text = {}) : text_(text.substr(0, N)) {}
  TShortString(const char* text) : TShortString(std::string_view(text)) {}
  operator std::string_view() const { return text_; }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

using TVarString = TShortString<3>;
using TParString = TShortString<6>;

class TExpress {
 public:
  static constexpr std::string_view SyntaxError = " Invalid syntax !";
  static constexpr size_t MaxExpressionLength = 255;

  TExpress() = default;
  TExpress(const TExpress&) = delete;
  TExpress& operator=(const TExpress&) = delete;

  // The letters of the six parameters and of the three variables, read when Expression
  // is set.
  TParString ParameterList = "abcdef";
  TVarString VariableList = "xyz";
  std::array<extended, 6> ParameterValues{1, 1, 1, 1, 1, 1};

  // The text of the last formula that compiled ("x" until one has).
  const std::string& Expression() const { return expression_; }

  // Discards the old code and compiles TEXT. A text that is not an expression, exceeds
  // the level limits or is longer than MaxExpressionLength raises EExpressError with
  // SyntaxError; Expression then keeps its previous text and Evaluate returns 1.
  void SetExpression(std::string_view text);

  // The formula's value at (X, Y, Z); 1 while there is no code. Raises EMathError when
  // the evaluation overflows the extended range or is invalid.
  extended Evaluate(extended x, extended y, extended z) {
    return code_ ? code_->Evaluate(x, y, z) : 1;
  }

  bool CompileFailed() const { return compileFailed_; }
  const TExprCode* Code() const { return code_.get(); }
  TExprCode* Code() { return code_.get(); }

 private:
  std::unique_ptr<TExprCode> code_;
  std::string expression_ = "x";
  bool compileFailed_ = false;
};

}  // namespace numora

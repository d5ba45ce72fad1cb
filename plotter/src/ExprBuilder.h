#pragma once
// Turns what the recogniser found into the step list of a TExprCode.

#include <memory>
#include <string_view>

#include "numora/plot/ExprCode.h"
#include "numora/plot/ExprRecogniser.h"

namespace numora {

class TExprBuilder {
 public:
  // Compiles PREPARED (the text without spaces) of the formula TEXT. Null when PREPARED
  // is not an expression or its operations exceed the level limits.
  static std::unique_ptr<TExprCode> Build(std::string_view text, std::string_view prepared,
                                          std::string_view variables, std::string_view parameters,
                                          std::string_view decimalSeparator);
};

}  // namespace numora

#include "numora/plot/Express.h"

#include "ExprBuilder.h"
#include "numora/engine/NmLocale.h"

namespace numora {

void TExpress::SetExpression(std::string_view text) {
  code_.reset();
  std::unique_ptr<TExprCode> code;
  // A longer text would have to be cut, and a cut formula is another formula.
  if (text.size() <= MaxExpressionLength) {
    code = TExprBuilder::Build(text, ExprWithoutSpaces(text), VariableList, ParameterList,
                               numora::DecimalSeparator());
  }
  if (!code) {
    compileFailed_ = true;
    throw EExpressError(std::string(SyntaxError));
  }
  for (int i = 0; i < TExprCode::ParameterCells; ++i) *code->ParameterCell(i) = ParameterValues[i];
  expression_ = std::string(text);
  code_ = std::move(code);
  compileFailed_ = false;
}

}  // namespace numora

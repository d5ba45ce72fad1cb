#include "numora/calc/CalcTools.h"

namespace numora {
namespace {

constexpr TNmToolName Names[] = {
    {TNmTool::Conversion, "conversion"},   {TNmTool::Fraction, "fractions"},
    {TNmTool::HomeLoan, "loan"},           {TNmTool::Plot, "plot"},
    {TNmTool::Spreadsheet, "spreadsheet"},
};

}  // namespace

std::span<const TNmToolName> NmToolNames() {
  return Names;
}

std::optional<TNmTool> FindNmTool(std::string_view Name) {
  for (const TNmToolName& N : Names)
    if (N.Name == Name) return N.Tool;
  return std::nullopt;
}

std::string_view NmToolName(TNmTool Tool) {
  for (const TNmToolName& N : Names)
    if (N.Tool == Tool) return N.Name;
  return {};
}

}  // namespace numora

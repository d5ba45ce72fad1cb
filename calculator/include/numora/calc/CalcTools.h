#pragma once
// The tool windows the calculator opens from its buttons, with the names the command
// line gives them (numora --tool NAME).

#include <optional>
#include <span>
#include <string_view>

namespace numora {

enum class TNmTool { Conversion, Fraction, HomeLoan, Plot, Spreadsheet };

struct TNmToolName {
  TNmTool Tool;
  std::string_view Name;
};

// In the order of the calculator's buttons.
std::span<const TNmToolName> NmToolNames();
std::optional<TNmTool> FindNmTool(std::string_view Name);
std::string_view NmToolName(TNmTool Tool);

}  // namespace numora

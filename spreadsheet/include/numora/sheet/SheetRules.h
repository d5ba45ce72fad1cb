#pragma once
// Rules a sheet's file gives its cells: conditional formats (a format shown while a
// condition holds) and data validation (what may be entered in a cell). Formulas are A1
// texts without "=", read at the top-left cell of the rule's first area; their relative
// references move with the cell a rule is applied to.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numora/sheet/SheetStyle.h"

namespace numora::sheet {

// How a value is compared with one or two limits.
enum class Comparison : uint8_t {
  Between = 0,  // inclusive, whichever limit is the lower
  NotBetween = 1,
  Equal = 2,
  NotEqual = 3,
  Greater = 4,
  Less = 5,
  GreaterOrEqual = 6,
  LessOrEqual = 7,
};

// What a conditional format changes in a cell's style; what it leaves unset stays as the
// cell's own style has it.
struct ConditionalStyle {
  std::optional<uint8_t> FontColor;            // palette index
  uint8_t FontStyleMask = 0;                   // the FontStyleBits the format decides
  uint8_t FontStyle = 0;                       // their values
  std::array<std::optional<Edge>, 4> Edges{};  // by EdgeSide
  // The fill as CellStyle holds it (solid: BrushBackground is the colour).
  std::optional<uint8_t> Fill;
  std::optional<uint8_t> BrushBackground;
  std::optional<uint8_t> BrushForeground;
  void ApplyTo(CellStyle& style) const;
  bool operator==(const ConditionalStyle&) const = default;
};

// One condition: on the cell's value (compared with Formula1 and, for the two ranges,
// Formula2) or a formula that holds when its value is TRUE or a number other than 0.
struct ConditionalRule {
  bool IsFormula = false;
  Comparison Op = Comparison::Between;
  std::string Formula1, Formula2;
  ConditionalStyle Style;
  bool operator==(const ConditionalRule&) const = default;
};

// Conditional formatting of areas: the first rule that holds gives its format.
struct ConditionalFormat {
  std::vector<Rect> Areas;
  std::vector<ConditionalRule> Rules;
  bool operator==(const ConditionalFormat&) const = default;
};

enum class ValidationType : uint8_t {
  Any = 0,
  Whole = 1,
  Decimal = 2,
  List = 3,
  Date = 4,
  Time = 5,
  TextLength = 6,
  Custom = 7,
};

// What a refused entry does: Stop refuses it, Warning asks whether to keep it (No goes
// back to the editing), Information tells and keeps it unless cancelled.
enum class ValidationErrorStyle : uint8_t { Stop = 0, Warning = 1, Information = 2 };

struct Validation {
  std::vector<Rect> Areas;
  ValidationType Type = ValidationType::Any;
  Comparison Op = Comparison::Between;
  // Limits (or the list: a reference or a text of items, or a custom formula).
  std::string Formula1, Formula2;
  ValidationErrorStyle ErrorStyle = ValidationErrorStyle::Stop;
  std::string ErrorTitle, ErrorText;
  std::string PromptTitle, PromptText;
  bool AllowBlank = true;
  bool ShowPrompt = true;
  bool ShowError = true;
  bool DropDown = true;  // a list offers its items while the cell is edited
  bool operator==(const Validation&) const = default;
};

}  // namespace numora::sheet

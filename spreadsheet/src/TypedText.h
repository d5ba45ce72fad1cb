#pragma once
// Recognition of typed text (numbers, percentages, booleans, dates) with the locale's
// separators, and the text a number is edited as.

#include <string>
#include <string_view>

#include "CellStore.h"

namespace numora::sheet {

// Recognition of typed text (numbers, percentages, booleans) with the locale's separators.
struct TypedValue {
  CellKind Kind = CellKind::Text;
  double Number = 0;
  bool Percent = false;
  bool HasDecimals = false;
  bool Currency = false;  // typed with a "$" sign
  std::string DateCode;   // a date or time: the format code that shows it
};
TypedValue RecogniseTyped(std::string_view text);
// A typed date, time or both as a day serial with the format code that shows it as typed.
bool RecogniseDate(std::string_view text, double& serial, std::string& code);
// The text a date-formatted number is edited as (reads back with RecogniseDate).
std::string DateEditText(double serial);
std::string EditText(double value, bool percent);

}  // namespace numora::sheet

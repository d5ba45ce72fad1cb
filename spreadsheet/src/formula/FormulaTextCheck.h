#pragma once
// Formula text checked before it is read: a "$" that stands before no column or row, an
// unclosed quote, row numbers beyond the sheet (however many digits) and a range from a
// column to a row are refused here, each with a message saying what is wrong.

#include <string_view>

namespace numora::sheet {

// Throws std::invalid_argument saying what is wrong with the text (without its "=").
void CheckFormulaText(std::string_view text);

}  // namespace numora::sheet

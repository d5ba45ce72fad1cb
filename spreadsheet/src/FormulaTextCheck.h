#pragma once
// Formula text checked before the formula library reads it. libixion 0.17 reads past the end
// of the text on a lone "$" or an unclosed quote, makes a garbage reference of "$1", and
// wraps row numbers at 2^32 (A4294967298 becomes A2); such text is refused here with a
// message instead.

#include <cstddef>
#include <string_view>

namespace numora::sheet {

// Throws std::invalid_argument saying what is wrong with the text (without its "=").
void CheckFormulaText(std::string_view text);

// Zero bytes to keep after the text handed to the library: resolving a sheet name it looks
// a few characters ahead even where the text has ended.
inline constexpr std::size_t kFormulaTextPadding = 32;

}  // namespace numora::sheet

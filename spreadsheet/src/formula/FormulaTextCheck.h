#pragma once
// Formula text checked before the formula library resolves its names. libixion 0.17 reads
// past the end of a lone "$" or an unclosed quote, makes a garbage reference of "$1", and
// wraps row numbers at 2^32 (A4294967298 becomes A2); such text is refused here with a
// message instead.

#include <cstddef>
#include <ixion/address.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <string_view>

namespace numora::sheet {

// Throws std::invalid_argument saying what is wrong with the text (without its "=").
void CheckFormulaText(std::string_view text);

// The library's resolver on a name, with zero bytes after it: resolving a sheet name or an
// R1C1 reference it looks a few characters ahead even where the text has ended.
ixion::formula_name_t ResolveName(const ixion::formula_name_resolver& resolver,
                                  std::string_view name, const ixion::abs_address_t& pos);

}  // namespace numora::sheet

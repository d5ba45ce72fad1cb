#pragma once
// The text of a reference without its sheet: A1 style (B2, $B$2, B2:C3, B:C, 2:3) or R1C1
// style (R2C2, R[-1]C, RC[1]:R[2]C[3], C2:C3, R2). Relative parts are offsets from the
// formula's cell.

#include <string>
#include <string_view>

#include "formula/Address.h"

namespace numora::sheet::formula {

enum class RefKind { None, Cell, Area };

// What the whole of `text` names from `pos`; None when it is not a reference (a name, or a
// column beyond the sheet's last, IV). Rows beyond the sheet still read, for the caller to
// refuse with a message.
RefKind ReadReference(std::string_view text, bool r1c1, const abs_address_t& pos, range_t& out);

// The reference as text from `pos`; "#REF!" for an A1 cell that lies off the sheet.
std::string PrintReference(const range_t& r, bool cell, bool r1c1, const abs_address_t& pos);

}  // namespace numora::sheet::formula

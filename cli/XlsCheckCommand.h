#pragma once
// `numora-cli xls check BOOK.xls [--sheet N] [--json]`: every formula whose recalculated
// value differs from the value saved in the file. Exit status 0 when all agree, 1 when some
// differ, 2 when the file cannot be read (or the arguments are wrong).

#include <optional>
#include <string>

namespace numora::cli {

// SHEET as given after --sheet (all sheets without it); returns the exit status.
int XlsCheck(const std::string& path, const std::optional<std::string>& sheetText, bool json);

}  // namespace numora::cli

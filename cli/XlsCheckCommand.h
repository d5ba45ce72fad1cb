#pragma once
// `numora-cli xls check BOOK.xls [--sheet N] [--json]`: every formula whose recalculated
// value differs from the value saved in the file. Exit status 0 when all agree, 1 when some
// differ, 2 when the file cannot be read (or the arguments are wrong).

#include <string>
#include <vector>

namespace numora::cli {

// ARGS are those after "check"; returns the exit status.
int XlsCheck(const std::vector<std::string>& args);

}  // namespace numora::cli

#pragma once
// `numora-cli xls copy IN.xls OUT.xls`: a workbook read and written again through the
// workbook model, as the spreadsheet window opens and saves it.

#include <optional>
#include <string>

namespace numora::cli {

// PASSWORD "-" is read from the first line of standard input; returns the exit status.
int XlsCopy(const std::string& in, const std::string& out, std::optional<std::string> password);

}  // namespace numora::cli

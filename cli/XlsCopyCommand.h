#pragma once
// `numora-cli xls copy IN.xls OUT.xls`: a workbook read and written again through the
// workbook model, as the spreadsheet window opens and saves it.

#include <string>
#include <vector>

namespace numora::cli {

// ARGS are those after "copy"; returns the exit status.
int XlsCopy(const std::vector<std::string>& args);

}  // namespace numora::cli

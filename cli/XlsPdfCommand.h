#pragma once
// `numora-cli xls pdf` is built only with the windows (it prints through their page
// painter); its source sets this hook when it is linked in.

#include <optional>
#include <string>

namespace numora::cli {

// Runs `xls pdf BOOK PDF [--sheet N]` (SHEET as given); null when numora-cli has no windows.
using XlsPdfFn = int (*)(const std::string& book, const std::string& pdf,
                         const std::optional<std::string>& sheet);
inline XlsPdfFn XlsPdfVerb = nullptr;
// Runs `xls plot BOOK RANGE PICTURE`: draws a range through the plot window's surface.
using XlsPlotFn = int (*)(const std::string& book, const std::string& range,
                          const std::string& picture);
inline XlsPlotFn XlsPlotVerb = nullptr;

}  // namespace numora::cli

#pragma once
// `numora-cli xls pdf` is built only with the windows (it prints through their page
// painter); its source sets this hook when it is linked in.

#include <string>
#include <vector>

namespace numora::cli {

// Runs `xls pdf ...` (args from "pdf" on); null when numora-cli has no windows.
using XlsVerbFn = int (*)(const std::vector<std::string>& args);
inline XlsVerbFn XlsPdfVerb = nullptr;
// Runs `xls plot ...` (args from "plot" on): draws a range through the plot window's surface.
inline XlsVerbFn XlsPlotVerb = nullptr;

}  // namespace numora::cli

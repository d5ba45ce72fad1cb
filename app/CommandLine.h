#pragma once
// The program's command line: numora [--tool NAME] [FILE.xls], --help, --version.

#include <QString>
#include <QStringList>
#include <optional>

#include "numora/calc/CalcTools.h"

namespace numora {

struct TNmCommandLine {
  std::optional<TNmTool> Tool;  // the tool to open after the calculator
  QString Workbook;             // a workbook for the spreadsheet tool
  QString Error;                // what was wrong, for standard error (exit status 2)
  bool Exit = false;            // --help or --version printed: end at once (status 0)
};

// Reads Arguments (the program's name first).
TNmCommandLine ReadCommandLine(const QStringList& Arguments);

}  // namespace numora

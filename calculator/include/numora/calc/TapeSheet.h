#pragma once
// The paper tape handed to the spreadsheet: a new sheet "Tape" plus the date and time, one
// calculation per row, as one step the spreadsheet can undo.

#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora {

struct TNmTapeNumbers {
  int Decimals = 2;      // the tape's decimals: the results' number format
  bool Grouping = true;  // thousands separators in that format
};

// Adds the sheet "Tape " + Stamp (made unique) holding Lines and makes it the active
// sheet; answers its index.
int WriteTapeSheet(sheet::Workbook& Book, const std::string& Stamp,
                   const std::vector<std::string>& Lines, const TNmTapeNumbers& Numbers);

}  // namespace numora

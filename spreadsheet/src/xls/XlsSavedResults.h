#pragma once
// The results a file saved with its formulas, for the workbook audit: the value the
// saving program calculated for each formula cell (and each cell of an array formula).

#include <vector>

#include "numora/sheet/WorkbookCheck.h"
#include "numora/xls/XlsBook.h"

namespace numora::xls {

// Every formula cell of the book's worksheets, in the workbook's sheet numbering, with its
// saved value, its formula text, and the reader's warning where it could not read it.
std::vector<sheet::SavedResult> SavedResults(const XlsBook& book);

}  // namespace numora::xls

#pragma once
// Writing the codec's view of a workbook as an Excel 97 workbook, with the records that
// other spreadsheet programs expect. What Excel 97 cannot hold (cells beyond its grid,
// over-long texts, formulas it cannot express) is dropped or cut, each with a warning.

#include <string>
#include <vector>

#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsOle.h"

namespace numora::xls {

// The workbook stream. Cell formats refer to BOOK.xfs by file index; a book without
// formats gets the standard ones.
Bytes WriteBook(const XlsBook& book, std::vector<std::string>* warnings = nullptr);
// The whole compound file, written to PATH atomically.
void WriteBookFile(const std::string& path, const XlsBook& book,
                   std::vector<std::string>* warnings = nullptr);

}  // namespace numora::xls

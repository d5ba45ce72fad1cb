#pragma once
// Reading an Excel 97 workbook into the codec's view of it. A broken stream structure
// throws XlsError (with the byte offset); what the file holds and the view cannot
// (charts, pictures, macros, damaged formulas) is skipped with a warning in the book.

#include <cstdint>
#include <string>
#include <vector>

#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsOle.h"

namespace numora::xls {

XlsBook ReadBook(const Bytes& workbookStream);
XlsBook ReadBookFile(const std::string& path);

namespace detail {

// A plain number cell in 16 bytes: most of a large sheet, which a full cell would make ten
// times larger while a workbook is loaded.
struct NumberCell {
  std::uint32_t row = 0;
  std::uint16_t col = 0;
  std::uint16_t xf = 0;
  double number = 0;
};
static_assert(sizeof(NumberCell) == 16);
using SheetNumbers = std::vector<NumberCell>;  // in row-major order

// ReadBook for loading a workbook: each worksheet's number cells (NUMBER, RK and MULRK
// records) go to NUMBERS (one entry a worksheet) rather than to its cells, unless the
// sheet's cells come out of order, when they stay with the others.
XlsBook ReadBookApart(const Bytes& workbookStream, std::vector<SheetNumbers>& numbers);

}  // namespace detail

}  // namespace numora::xls

#pragma once
// Reading an Excel 97 workbook into the codec's view of it. A broken stream structure
// throws XlsError (with the byte offset); what the file holds and the view cannot
// (charts, pictures, macros, damaged formulas) is skipped with a warning in the book.

#include <string>

#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsOle.h"

namespace numora::xls {

XlsBook ReadBook(const Bytes& workbookStream);
XlsBook ReadBookFile(const std::string& path);

}  // namespace numora::xls

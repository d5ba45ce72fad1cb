#pragma once
// Excel 97 workbook files for the spreadsheet component: loading a file into a workbook
// and saving a workbook as a file. Both answer the warnings a caller can show: what the
// file held that the workbook cannot (charts, macros, damaged formulas) and what the
// workbook held that the file cannot.

#include <optional>
#include <string>
#include <vector>

#include "numora/Workbook.h"
#include "numora/WorkbookCheck.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsOle.h"

namespace numora::xls {

// How to open a file: the password of an encrypted workbook, when the user gave one.
struct LoadOptions {
  std::optional<std::string> password;
  // When set, receives the results the file saved with its formulas (for the audit).
  std::vector<sheet::SavedResult>* savedResults = nullptr;
};

// Replaces the contents of BOOK with the workbook in the file. On XlsError (a file that
// cannot be read) BOOK is left as it was. Loading costs no undo history.
std::vector<std::string> LoadWorkbook(const std::string& path, sheet::Workbook& book,
                                      const LoadOptions& options = {});
std::vector<std::string> LoadWorkbookStream(const Bytes& stream, sheet::Workbook& book,
                                            const LoadOptions& options = {});

// Writes BOOK to PATH, replacing the file atomically.
std::vector<std::string> SaveWorkbook(const std::string& path, sheet::Workbook& book);
Bytes SaveWorkbookStream(sheet::Workbook& book, std::vector<std::string>& warnings);

// The two halves: the record view of a workbook and back.
XlsBook BookFromWorkbook(sheet::Workbook& book);
void WorkbookFromBook(const XlsBook& xls, sheet::Workbook& book,
                      std::vector<std::string>& warnings);

// Widths and heights: pixels of the workbook, units of the file.
int ColumnPixelsFromFile(int width256);
int ColumnWidthToFile(int pixels);
int RowPixelsFromTwips(int twips);
int RowHeightToTwips(int pixels);
// The default width of a file (DEFCOLWIDTH, whole characters) in pixels, and the nearest
// count of characters for a width in pixels.
int DefaultColumnPixels(int chars);
int DefaultColumnChars(int pixels);

}  // namespace numora::xls

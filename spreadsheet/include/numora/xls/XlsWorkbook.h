#pragma once
// Excel 97 workbook files for the spreadsheet component: loading a file into a workbook
// and saving a workbook as a file. Both answer the warnings a caller can show: what the
// file held that the workbook cannot (charts, macros, damaged formulas) and what the
// workbook held that the file cannot.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"
#include "numora/sheet/WorkbookCheck.h"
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

// A file measures column widths in the width of the digit zero in the workbook's default
// font. DigitPixels answers it in whole pixels at 96 dpi, as Excel rounds it (7 for Arial
// 10 and Calibri 11): from the measure a program that draws with real fonts installs, else
// from the advance widths of the usual fonts (Arial's for others).
using DigitMeasure = std::function<int(const std::string& font, int twips)>;
void SetDigitMeasure(DigitMeasure measure);  // empty: the fonts' advance widths
int DigitPixels(const std::string& font, int twips);
int DigitPixelsOfMetrics(const std::string& font, int twips);

// Widths and heights: pixels of the workbook, units of the file; DIGIT is the width of the
// digit zero in pixels.
int ColumnPixelsFromFile(int width256, int digit = 7);
int ColumnWidthToFile(int pixels, int digit = 7);
int RowPixelsFromTwips(int twips);
int RowHeightToTwips(int pixels);
// The default width of a file (DEFCOLWIDTH, whole characters) in pixels: the characters
// and 5 pixels of margins, rounded up to whole 8 pixels; and the nearest count of
// characters for a width in pixels.
int DefaultColumnPixels(int chars, int digit = 7);
int DefaultColumnChars(int pixels, int digit = 7);

}  // namespace numora::xls

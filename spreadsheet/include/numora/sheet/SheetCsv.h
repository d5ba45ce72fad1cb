#pragma once
// Comma-separated text: one row a line, fields split by a separator, a field in double
// quotes when it holds the separator, a quote (doubled) or a line break.

#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

// The separator of the locale's lists: ";" where numbers use a decimal comma, else ",".
char LocaleCsvSeparator();

// The separator the first line of CSV text most likely uses: the one of comma, semicolon
// and tab found most often outside quotes (the locale's on a tie or when none is found).
char GuessCsvSeparator(std::string_view text);

// The rows and fields of CSV text; a leading byte order mark is skipped, lines end in LF,
// CRLF or CR, and a last line without an end counts.
std::vector<std::vector<std::string>> ParseCsv(std::string_view text, char separator);
// Rows as CSV text, each line ended by LF; fields quoted only where they need it.
std::string CsvText(const std::vector<std::vector<std::string>>& rows, char separator);

// The sheet's cells from A1 on, one field each, read as if typed (numbers, percentages,
// dates and booleans with the locale's separators); a field starting with "=" stays text,
// as the everyday spreadsheets read CSV. The sheet is emptied first; its history records
// nothing when recording is off (opening a file).
void ReadCsvInto(Sheet& sheet, std::string_view text, char separator);
// The used area of the sheet as CSV, each cell as it is shown (through its number format;
// a formula as its value). Trailing empty fields of a row are kept, as the peers write them.
std::string SheetAsCsv(Sheet& sheet, char separator);

}  // namespace numora::sheet

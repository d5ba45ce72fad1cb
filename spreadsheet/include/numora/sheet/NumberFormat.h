#pragma once
// Number formats: the built-in formats 0 to 49 of Excel 97 and custom format codes, and the
// renderer that turns a value and a format code into the text a cell shows.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numora/sheet/SheetStyle.h"

namespace numora::sheet {

// The registry of a workbook: index -> format code. Indices 0 to 49 are built in (those
// Excel 97 leaves to the locale hold their US codes); custom codes get 164 and above, the
// first index an Excel 97 file uses for its own formats.
class NumberFormats {
 public:
  static constexpr int kBuiltInCount = 50;
  static constexpr int kFirstCustom = 164;

  NumberFormats();

  // The code of an index; "General" for an index that holds none.
  const std::string& Code(int index) const;
  bool Contains(int index) const;
  // The index of a code (built-in first); -1 when it is not registered.
  int Find(std::string_view code) const;
  // Registers a code when it is new and answers its index. Throws std::invalid_argument
  // for a code the renderer cannot read.
  int Add(std::string_view code);
  // Every custom index with its code, in index order.
  std::vector<std::pair<int, std::string>> Custom() const;
  // Forgets the custom codes.
  void ClearCustom();

  static const std::string& BuiltInCode(int index);

 private:
  std::vector<std::string> custom_;  // custom_[i] has index kFirstCustom + i
};

struct FormattedText {
  std::string Text;
  int Color = -1;  // palette index asked for by the format ([Red] ...), -1 for none
};

// Renders a value with a format code; numbers use the locale's separators.
FormattedText FormatValue(const CellValue& value, std::string_view code);
std::string FormatNumber(double value, std::string_view code);
// True when the code shows dates or times (its numbers are day serials from 1900).
bool IsDateTimeFormat(std::string_view code);
// Throws std::invalid_argument with a message when the code cannot be read.
void CheckFormatCode(std::string_view code);
// The order of day, month and year in typed dates such as "13/12/2026" (a four-digit year
// first, as in "2026-12-13", is read in that order whatever the setting). Like the
// separators, the window sets the system's order; the default is month first, as the
// built-in format 14 "m/d/yy" shows.
enum class DateOrder : uint8_t { MonthDayYear, DayMonthYear, YearMonthDay };
void SetDateOrder(DateOrder order);
DateOrder CurrentDateOrder();
// "General" text of a number: up to 11 significant characters like a spreadsheet cell,
// or the full precision when `full` (the text shown for editing).
std::string GeneralNumberText(double value, bool full = false);
// The "General" text of a number narrowed until `fits` accepts it, as a cell too narrow for
// it shows it: fewer decimals first, then the exponent form with fewer digits; a number is
// never cut. Empty when not even the shortest exponent form fits.
std::string GeneralNumberTextFitting(double value,
                                     const std::function<bool(const std::string&)>& fits);
// True when a format code is the plain "General" (numbers narrow to fit their cell; every
// other format shows "###" instead).
bool IsGeneralFormat(std::string_view code);
// A number as a spreadsheet writes it into CSV: at most 15 significant digits (0.1 + 0.2
// is "0.3"), "." as decimal point, "1E+20" style when large or small, never "-0".
std::string PlainNumberText(double value);

}  // namespace numora::sheet

#pragma once
// Series: what a dragged fill handle puts after (or before) the selected cells, and the
// Fill Series command's arithmetic, growth and date steps.
//
// The fill handle continues each line of the selection (a column when dragged down or up,
// a row when dragged sideways) by these rules, as the everyday spreadsheets do:
// - numbers with an equal step between them go on by that step (1, 2 -> 3, 4); a single
//   number, or numbers without one step, are copied;
// - a single date goes on by one day; dates on the same day of different months go on by
//   months, a day the month lacks becoming its last (Jan 31, Feb 29 -> Mar 31, Apr 30);
// - day and month names (Mon, Monday, Jan, January; in any case) go on by their step
//   (one for a single name), round the week or the year;
// - a text ending in a whole number ("Item 9", "Q1") goes on in that number;
// - anything else (other texts, formulas, a mix) is copied, formulas moved as a paste
//   moves them. Formats always come with the cells they are copied from.
// Dragged up or left the series runs backwards (1, 2 -> 0, -1; Tue -> Mon).

#include <optional>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

// A cell of the line being continued: its value, and whether its format shows a date.
struct SeriesCell {
  CellValue Value;
  bool IsDate = false;
  bool IsFormula = false;
};

// The Count values that follow Run; an empty entry means "copy the cell of Run at the same
// place in the repeated block" (the k-th new cell copies Run[k % Run.size()]).
std::vector<std::optional<CellValue>> ContinueRun(const std::vector<SeriesCell>& run, int count);

// The direction in which the fill handle was dragged.
enum class FillDirection : uint8_t { Down, Right, Up, Left };

// Fills Count cells beyond Source in Direction by the rules above, as one undoable action
// "Fill". Throws SheetError when the cells would leave the grid or cut through a merged area.
void AutoFill(Sheet& sheet, const Rect& source, FillDirection direction, int count);

// The Fill Series command: from the first cell of each line of the selection (a column for
// Columns, a row for Rows) the rest of the line gets Start + k * Step (Linear), Start *
// Step^k (Growth) or Start moved by k * Step days, weekdays (Monday to Friday), months or
// years (Date). A Stop, when given, ends the series before it would pass the value. Lines
// whose first cell holds no number are left alone. One undoable action "Fill Series";
// the new cells take the first cell's style.
enum class SeriesType : uint8_t { Linear, Growth, Date };
enum class DateUnit : uint8_t { Day, Weekday, Month, Year };
struct SeriesOptions {
  bool Columns = true;
  SeriesType Type = SeriesType::Linear;
  DateUnit Unit = DateUnit::Day;
  double Step = 1;
  std::optional<double> Stop;
};
void FillSeries(Sheet& sheet, const Rect& selection, const SeriesOptions& options);

// Date serial arithmetic of the 1900 date system (serial 1 is 1900-01-01; whole days only).
double AddMonths(double serial, int months);
double AddWeekdays(double serial, int days);

}  // namespace numora::sheet

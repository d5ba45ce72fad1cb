#pragma once
// Sorting a range by up to three key columns, each ascending or descending, with the first
// row kept in place as the columns' labels when asked.

#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

struct SortKey {
  int Column = 0;  // a column of the sheet inside the range
  bool Ascending = true;
};
constexpr int kMaxSortKeys = 3;

// Sorts the rows of Range by Keys, the first deciding and the others breaking its ties
// (rows equal in every key keep their order). In each key numbers come before texts
// (compared without case), then booleans and errors, and blank cells last in either
// direction. With Header the first row stays where it is. One undoable action "Sort";
// throws SheetError for a key outside the range, more than three keys or merged cells.
void SortByKeys(Sheet& sheet, const Rect& range, const std::vector<SortKey>& keys, bool header);

}  // namespace numora::sheet

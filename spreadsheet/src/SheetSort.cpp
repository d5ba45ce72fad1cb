// Sorting by several keys: stable sorts from the last key to the first give the order of
// the keys taken together.

#include "numora/sheet/SheetSort.h"

namespace numora::sheet {

void SortByKeys(Sheet& sheet, const Rect& range, const std::vector<SortKey>& keys, bool header) {
  if (keys.empty()) return;
  if (static_cast<int>(keys.size()) > kMaxSortKeys)
    throw SheetError("A sort takes at most three keys");
  for (const SortKey& k : keys)
    if (k.Column < range.Left || k.Column > range.Right)
      throw SheetError("The sort key lies outside the range");
  Rect body = range;
  if (header) ++body.Top;
  if (body.Bottom <= body.Top) return;
  UpdateBatch batch(sheet.Book(), "Sort");
  for (auto it = keys.rbegin(); it != keys.rend(); ++it)
    sheet.Sort(body, it->Column, it->Ascending);
}

}  // namespace numora::sheet

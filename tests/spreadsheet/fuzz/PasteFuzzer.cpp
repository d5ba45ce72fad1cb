// libFuzzer target over text pasted from other programs: tab-separated lines (quoted fields
// may hold tabs and line breaks) set cell by cell as if typed, at a corner or the middle of
// the sheet; then the cells are copied as text and as cells, pasted again, undone and
// redone. A refusal (SheetError) is the answer to bad text; a crash, undefined behaviour or
// a hang is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numora/sheet/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora::sheet;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  // Where the text lands, from its length: plain seeds need no header byte.
  static const Rect kTargets[] = {CellRect(0, 0), CellRect(1, 1), CellRect(kMaxColumns - 2, 0),
                                  CellRect(0, kMaxRows - 2)};
  const Rect Target = kTargets[Size % 4];
  Workbook Book;
  Sheet& S = Book.GetSheet(0);
  S.GetCell(0, 0).SetText("2");
  S.GetCell(2, 2).SetText("=A1*3");
  try {
    S.PasteText(Target, Text);
  } catch (const SheetError&) {
    return 0;
  }
  const Rect Used{Target.Left, Target.Top,
                  std::min(std::max(S.UsedColumns() - 1, Target.Left), Target.Left + 20),
                  std::min(std::max(S.UsedRows() - 1, Target.Top), Target.Top + 50)};
  (void)S.CopyText(Used);
  S.Copy(Used);
  try {
    S.Paste(CellRect(3, 3));
  } catch (const SheetError&) {
  }
  Book.Undo(2);
  Book.Redo(2);
  Book.Recalculate();
  return 0;
}

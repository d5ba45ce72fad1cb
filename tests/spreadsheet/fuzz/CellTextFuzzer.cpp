// libFuzzer target over text typed into a cell: formulas in A1 and R1C1 style, numbers,
// percentages and dates, then the cell's text, display and a recalculation. A refusal
// (SheetError) is the answer to bad text; a crash, an out-of-bounds read,
// undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "numora/sheet/Workbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora::sheet;
  if (Size == 0) return 0;
  const bool R1C1 = Data[0] & 1;
  const std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  Workbook Book;
  Book.SetR1C1ReferenceStyle(R1C1);
  Sheet& S = Book.GetSheet(0);
  S.GetCell(0, 0).SetText("2");
  S.GetCell(1, 1).SetText("=A1*3");
  Cell C = S.GetCell(2, 2);
  try {
    C.SetText(Text);
  } catch (const SheetError&) {
    return 0;
  }
  (void)C.Text();
  (void)C.DisplayText();
  (void)C.FormulaText(false);
  (void)C.FormulaText(true);
  // What was accepted is typed again from its own text. That it reads again is not yet
  // asserted: the reader still prints some accepted texts in a form it refuses (an unknown
  // quoted sheet name before a name, such as ':x'!02aA1, prints without its sheet).
  try {
    S.GetCell(3, 3).SetText(C.Text());
  } catch (const SheetError&) {
  }
  return 0;
}

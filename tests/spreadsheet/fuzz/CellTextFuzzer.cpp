// libFuzzer target over text typed into a cell: formulas in A1 and R1C1 style, numbers,
// percentages and dates, then the cell's text, display and a recalculation. A refusal
// (SheetError) is the answer to bad text; a crash, an out-of-bounds read (also inside
// libixion), undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "numora/Workbook.h"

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
  // What was accepted reads again from its own text.
  const std::string Again = C.Text();
  try {
    S.GetCell(3, 3).SetText(Again);
  } catch (const SheetError&) {
    std::abort();
  }
  return 0;
}

// libFuzzer target over the tables other programs hand over: CSV text (with a comma,
// semicolon or tab, guessed from the text as the open question does) read into a sheet and
// written back, and an HTML table as another spreadsheet's clipboard holds it, pasted at a
// corner or the middle of the sheet, then undone and redone. A refusal (SheetError) is the
// answer to bad input; a crash, undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numora/sheet/SheetCsv.h"
#include "numora/sheet/SheetHtmlPaste.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora::sheet;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  Workbook Book;
  Sheet& S = Book.GetSheet(0);
  S.GetCell(1, 1).SetText("=A1+1");
  if (Text.find('<') == std::string_view::npos) {
    const char Separator = GuessCsvSeparator(Text);
    (void)ParseCsv(Text, Separator);
    ReadCsvInto(S, Text, Separator);
    const std::string Written = SheetAsCsv(S, Separator);
    (void)ParseCsv(Written, Separator);
    return 0;
  }
  static const int kCorners[][2] = {{0, 0}, {3, 2}, {kMaxColumns - 3, 0}, {0, kMaxRows - 3}};
  const HtmlTable Table = ReadHtmlTable(Text);
  const auto& At = kCorners[Size % 4];
  try {
    PasteHtmlTable(S, At[0], At[1], Table);
  } catch (const SheetError&) {
    return 0;
  }
  Book.Undo();
  Book.Redo();
  Book.Recalculate();
  return 0;
}

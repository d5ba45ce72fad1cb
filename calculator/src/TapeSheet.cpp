#include "numora/calc/TapeSheet.h"

#include "numora/calc/TapeFile.h"

namespace numora {

int WriteTapeSheet(sheet::Workbook& Book, const std::string& Stamp,
                   const std::vector<std::string>& Lines, const TNmTapeNumbers& Numbers) {
  std::string Code = Numbers.Grouping ? "#,##0" : "0";
  if (Numbers.Decimals > 0) Code += "." + std::string(size_t(Numbers.Decimals), '0');
  sheet::UpdateBatch Batch(Book);
  const int Format = Book.Formats().Add(Code);
  sheet::Sheet& Sheet = Book.AppendSheet(Book.UniqueSheetName("Tape " + Stamp));
  int Row = 0;
  for (const TNmTapeRow& Cells : TapeCalculations(Lines)) {
    int Col = 0;
    for (const TNmTapeCell& C : Cells) {
      sheet::Cell Cell = Sheet.GetCell(Col++, Row);
      if (C.Number) {
        Cell.SetValue(sheet::CellValue::FromNumber(static_cast<double>(*C.Number)));
        Cell.SetFormat(Format);
      } else {
        Cell.SetTextRaw(C.Text);
      }
    }
    ++Row;
  }
  const int Index = Book.SheetCount() - 1;
  Book.SetActiveSheet(Index);
  return Index;
}

}  // namespace numora

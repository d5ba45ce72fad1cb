#include "TapeToSheet.h"

#include "numora/TapeFile.h"

namespace numora {

int TapeToSheet(sheet::Workbook& Book, const std::string& Name,
                const std::vector<std::string>& Lines, const TNmTapeNumbers& Numbers) {
  std::string Code = Numbers.Grouping ? "#,##0" : "0";
  if (Numbers.Decimals > 0) Code += "." + std::string(size_t(Numbers.Decimals), '0');
  sheet::UpdateBatch Batch(Book);
  const int Format = Book.Formats().Add(Code);
  sheet::Sheet& Sheet = Book.AppendSheet(Name);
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
  const int Index = Book.FindSheet(Name);
  Book.SetActiveSheet(Index);
  return Index;
}

}  // namespace numora

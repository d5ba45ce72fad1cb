#pragma once
// All another window may ask of the spreadsheet window: write cells of the active sheet,
// know where its data ends, select a cell and show the window. The program's entry hands
// the spreadsheet window's link to the tools that write cells; tests hand a recorder.

#include <string_view>

namespace numora {

class ISheetLink {
 public:
  virtual ~ISheetLink() = default;
  // Columns and rows are 0-based; colours are palette indices, -1 for none; Format is a
  // built-in number format index, -1 for none; Align 0 left, 1 centre, anything else right.
  virtual void SetCellStyled(int Col, int Row, std::string_view Text, int Format, int Align,
                             bool BottomBorder, bool Bold, int FillColor, int FontColor) = 0;
  virtual void SetCellText(int Col, int Row, std::string_view Text, int FontColor, int Format) = 0;
  // The rows of the active sheet up to the last one holding data (0 when it is empty).
  virtual int UsedRows() const = 0;
  // Makes one cell of the active sheet the selection.
  virtual void SelectCell(int Col, int Row) = 0;
  // Shows the spreadsheet window (modeless).
  virtual void ShowSheet() = 0;
};

}  // namespace numora

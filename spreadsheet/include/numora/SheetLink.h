#pragma once
// All another window may ask of the spreadsheet window: write cells of the active sheet,
// know where its data ends, add a sheet, select a cell and show the window. The program's entry
// hands the spreadsheet window's link to the tools that write cells; tests hand a recorder.

#include <functional>
#include <string>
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
  // A number as the cell's value (no text to be read), in the built-in format Format (-1
  // for none), bold or not.
  virtual void SetCellNumber(int Col, int Row, double Value, int Format, bool Bold) = 0;
  // Runs Writes as one step of the undo history, repainted once. What Writes throws passes
  // on, after the step is closed.
  virtual void WriteBlock(const std::function<void()>& Writes) = 0;
  // Appends an empty sheet named Name (cut to 31 characters, with " (2)", " (3)", ... when
  // the name is taken) and makes it the active sheet; answers the name it got.
  virtual std::string AddSheet(std::string_view Name) = 0;
  // The rows of the active sheet up to the last one holding data (0 when it is empty).
  virtual int UsedRows() const = 0;
  // Makes one cell of the active sheet the selection.
  virtual void SelectCell(int Col, int Row) = 0;
  // Shows the spreadsheet window (modeless).
  virtual void ShowSheet() = 0;
};

}  // namespace numora

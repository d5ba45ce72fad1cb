#pragma once
// The spreadsheet as a window that writes cells sees it, for tests: records every call.

#include <string>
#include <vector>

#include "numora/SheetLink.h"

namespace numora::test {

class SheetLinkRecorder : public ISheetLink {
 public:
  struct TCall {
    std::string Kind;  // "styled" or "text"
    int Col = 0, Row = 0;
    std::string Text;
    int Format = -1, Align = 0;
    bool BottomBorder = false, Bold = false;
    int FillColor = -1, FontColor = -1;
  };
  int Rows = 0;  // what UsedRows answers
  std::vector<TCall> Calls;
  int SelectedCol = -1, SelectedRow = -1;
  int Shown = 0;

  void SetCellStyled(int Col, int Row, std::string_view Text, int Format, int Align,
                     bool BottomBorder, bool Bold, int FillColor, int FontColor) override {
    Calls.push_back({"styled", Col, Row, std::string(Text), Format, Align, BottomBorder, Bold,
                     FillColor, FontColor});
  }
  void SetCellText(int Col, int Row, std::string_view Text, int FontColor, int Format) override {
    Calls.push_back({"text", Col, Row, std::string(Text), Format, 0, false, false, -1, FontColor});
  }
  int UsedRows() const override { return Rows; }
  void SelectCell(int Col, int Row) override {
    SelectedCol = Col;
    SelectedRow = Row;
  }
  void ShowSheet() override { ++Shown; }
};

}  // namespace numora::test

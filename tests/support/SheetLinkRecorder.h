#pragma once
// The spreadsheet as a window that writes cells sees it, for tests: records every call.

#include <string>
#include <vector>

#include "numora/SheetLink.h"

namespace numora::test {

class SheetLinkRecorder : public ISheetLink {
 public:
  struct TCall {
    std::string Kind;  // "styled", "text" or "number"
    int Col = 0, Row = 0;
    std::string Text;
    int Format = -1, Align = 0;
    bool BottomBorder = false, Bold = false;
    int FillColor = -1, FontColor = -1;
    double Number = 0;  // of "number"
    int Block = 0;      // the WriteBlock the call was made in (1, 2, ...), 0 outside any
  };
  int Rows = 0;  // what UsedRows answers
  std::vector<TCall> Calls;
  int SelectedCol = -1, SelectedRow = -1;
  int Shown = 0;
  int Blocks = 0;  // WriteBlock calls so far
  bool InBlock = false;
  std::vector<std::string> Sheets;  // names asked of AddSheet, in order

  void SetCellStyled(int Col, int Row, std::string_view Text, int Format, int Align,
                     bool BottomBorder, bool Bold, int FillColor, int FontColor) override {
    Calls.push_back({"styled", Col, Row, std::string(Text), Format, Align, BottomBorder, Bold,
                     FillColor, FontColor, 0, CurrentBlock()});
  }
  void SetCellText(int Col, int Row, std::string_view Text, int FontColor, int Format) override {
    Calls.push_back({"text", Col, Row, std::string(Text), Format, 0, false, false, -1, FontColor, 0,
                     CurrentBlock()});
  }
  void SetCellNumber(int Col, int Row, double Value, int Format, bool Bold) override {
    Calls.push_back(
        {"number", Col, Row, {}, Format, 0, false, Bold, -1, -1, Value, CurrentBlock()});
  }
  void WriteBlock(const std::function<void()>& Writes) override {
    ++Blocks;
    InBlock = true;
    try {
      Writes();
    } catch (...) {
      InBlock = false;
      throw;
    }
    InBlock = false;
  }
  std::string AddSheet(std::string_view Name) override {
    Sheets.emplace_back(Name);
    return std::string(Name);
  }
  int UsedRows() const override { return Rows; }
  void SelectCell(int Col, int Row) override {
    SelectedCol = Col;
    SelectedRow = Row;
  }
  void ShowSheet() override { ++Shown; }

 private:
  int CurrentBlock() const { return InBlock ? Blocks : 0; }
};

}  // namespace numora::test

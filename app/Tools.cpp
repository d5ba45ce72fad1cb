#include "Tools.h"

#include <cstdio>

#include "numora/SheetWindow.h"

namespace numora {

// Each tool window adds its members and creation here.
struct Tools::TState {
  DataModule& Data;
  ICalcLink& Calc;
  QWidget* CalcWindow;
  // Lives from start to end, hidden until opened; loads the default workbook now.
  std::unique_ptr<SheetWindow> Sheet;
};

Tools::Tools(DataModule& Data, ICalcLink& Calc, QWidget* CalcWindow)
    : FState(new TState{Data, Calc, CalcWindow, nullptr}) {
  FState->Sheet = std::make_unique<SheetWindow>(Data, Calc, CalcWindow);
}

// The spreadsheet saves the default workbook as it goes.
Tools::~Tools() = default;

bool Tools::Built(TNmTool Tool) {
  switch (Tool) {
    case TNmTool::Spreadsheet:
      return true;
    case TNmTool::Conversion:
    case TNmTool::Fraction:
    case TNmTool::HomeLoan:
    case TNmTool::Plot:
      break;
  }
  return false;
}

std::function<void()> Tools::Opener(TNmTool Tool) {
  switch (Tool) {
    case TNmTool::Spreadsheet:
      return [this] { FState->Sheet->Link().ShowSheet(); };
    case TNmTool::Conversion:
    case TNmTool::Fraction:
    case TNmTool::HomeLoan:
    case TNmTool::Plot:
      break;
  }
  return {};
}

bool Tools::OpenWorkbook(const QString& FileName) {
  FState->Sheet->Link().ShowSheet();
  return FState->Sheet->OpenWorkbook(FileName);
}

}  // namespace numora

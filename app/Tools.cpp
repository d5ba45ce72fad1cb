#include "Tools.h"

namespace numora {

// Each tool window adds its members and creation here.
struct Tools::TState {
  DataModule& Data;
  ICalcLink& Calc;
  QWidget* CalcWindow;
};

Tools::Tools(DataModule& Data, ICalcLink& Calc, QWidget* CalcWindow)
    : FState(new TState{Data, Calc, CalcWindow}) {}

Tools::~Tools() = default;

bool Tools::Built(TNmTool Tool) {
  switch (Tool) {
    case TNmTool::Conversion:
    case TNmTool::Fraction:
    case TNmTool::HomeLoan:
    case TNmTool::Plot:
    case TNmTool::Spreadsheet:
      break;
  }
  return false;
}

std::function<void()> Tools::Opener(TNmTool Tool) {
  switch (Tool) {
    case TNmTool::Conversion:
    case TNmTool::Fraction:
    case TNmTool::HomeLoan:
    case TNmTool::Plot:
    case TNmTool::Spreadsheet:
      break;
  }
  return {};
}

bool Tools::OpenWorkbook(const QString&) {
  return false;
}

}  // namespace numora

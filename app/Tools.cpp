#include "Tools.h"

#include "numora/PlotWindow.h"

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
    case TNmTool::Spreadsheet:
      break;
    case TNmTool::Plot:
      return true;
  }
  return false;
}

std::function<void()> Tools::Opener(TNmTool Tool) {
  switch (Tool) {
    case TNmTool::Conversion:
    case TNmTool::Fraction:
    case TNmTool::HomeLoan:
    case TNmTool::Spreadsheet:
      break;
    case TNmTool::Plot:
      // Modal, created for each opening: its settings are read now and written as it goes.
      return [this] {
        PlotWindow Plot(FState->Data, FState->CalcWindow);
        Plot.exec();
      };
  }
  return {};
}

bool Tools::OpenWorkbook(const QString&) {
  return false;
}

}  // namespace numora

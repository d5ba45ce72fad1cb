#include "Tools.h"

#include <QDateTime>
#include <cstdio>

#include "Session.h"
#include "TapeToSheet.h"
#include "numora/ConversionWindow.h"
#include "numora/FractionWindow.h"
#include "numora/HomeLoanWindow.h"
#include "numora/PlotWindow.h"
#include "numora/SheetWindow.h"

namespace numora {

// Each tool window adds its members and creation here.
struct Tools::TState {
  Session& Shared;  // the document, the prompts, the settings
  DataModule& Data;
  ICalcLink& Calc;
  QWidget* CalcWindow;
  // Lives from start to end, only shown and hidden; writes its settings when destroyed.
  std::unique_ptr<ConversionWindow> Conversion;
};

Tools::Tools(Session& S, ICalcLink& Calc, QWidget* CalcWindow)
    : FState(new TState{S, S.Data(), Calc, CalcWindow, nullptr}) {
  FState->Conversion = std::make_unique<ConversionWindow>(S.Data(), Calc, CalcWindow);
}

Tools::~Tools() = default;

bool Tools::Built(TNmTool Tool) {
  switch (Tool) {
    case TNmTool::Spreadsheet:
      return true;
    case TNmTool::Conversion:
    case TNmTool::Fraction:
    case TNmTool::HomeLoan:
    case TNmTool::Plot:
      return true;
  }
  return false;
}

std::function<void()> Tools::Opener(TNmTool Tool) {
  TState& S = *FState;
  switch (Tool) {
    case TNmTool::Spreadsheet:
      return [&S] { S.Shared.ShowSheet(); };
    case TNmTool::Conversion:
      return [&S] { S.Conversion->OpenFromCalculator(); };
    case TNmTool::Fraction:
      // Made for each opening with the calculator's value; Accept enters the value.
      return [&S] {
        FractionWindow Window(S.Data, S.Calc, S.CalcWindow);
        Window.SetValue(S.Calc.CurrentValue());
        Window.exec();
      };
    case TNmTool::HomeLoan:
      // Made for each opening with the inputs of the settings, which keep them after.
      return [&S] {
        HomeLoanWindow Window(S.Data, S.Shared.Sheet().Link(), S.CalcWindow);
        Window.ReadSettings();
        Window.exec();
        Window.WriteSettings();
      };
    case TNmTool::Plot:
      // Modal, created for each opening: its settings are read now and written as it goes.
      return [&S] {
        PlotWindow Plot(S.Data, S.CalcWindow);
        Plot.exec();
      };
  }
  return {};
}

void Tools::SendTapeToSheet(const QStringList& Lines, int Decimals, bool Grouping) {
  sheet::Workbook& Book = FState->Shared.Document().Book();
  const QString Stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
  QString Name = QStringLiteral("Tape ") + Stamp;
  for (int N = 2; Book.FindSheet(Name.toStdString()) >= 0; ++N)
    Name = QStringLiteral("Tape %1 (%2)").arg(Stamp).arg(N);
  std::vector<std::string> Tape;
  for (const QString& Line : Lines) Tape.push_back(Line.toStdString());
  TapeToSheet(Book, Name.toStdString(), Tape, {Decimals, Grouping});
  FState->Shared.ShowSheet();
}

}  // namespace numora

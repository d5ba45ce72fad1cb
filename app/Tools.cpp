#include "Tools.h"

#include <QDateTime>
#include <cstdio>

#include "Session.h"
#include "numora/calc/TapeSheet.h"
#include "numora/conversion/ConversionWindow.h"
#include "numora/fractions/FractionWindow.h"
#include "numora/loan/HomeLoanWindow.h"
#include "numora/plot/PlotWindow.h"
#include "numora/sheet/SheetTools.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

// Each tool window adds its members and creation here.
struct Tools::TState {
  Session& Shared;  // the document, the prompts, the settings
  DataModule& Data;
  ICalcLink& Calc;
  QWidget* CalcWindow;
  // Made at its first opening, then only shown and hidden; writes its settings when
  // destroyed.
  std::unique_ptr<ConversionWindow> Conversion;

  ConversionWindow& ConversionTool() {
    if (!Conversion)
      Conversion = std::make_unique<ConversionWindow>(Data, Calc, Shared.Prompts(), CalcWindow);
    return *Conversion;
  }
};

Tools::Tools(Session& S, ICalcLink& Calc, QWidget* CalcWindow)
    : FState(new TState{S, S.Data(), Calc, CalcWindow, nullptr}) {
  // Plot Selection opens the plot window over the spreadsheet, drawing the block.
  TState* State = FState.get();
  S.SetSheetSetUp([State](SheetWindow& Sheet) {
    Sheet.Tools()->SetPlotOpener(
        [State](QWidget* Parent, const sheet::RangeGrid& Grid, const QString& Title) {
          PlotWindow Plot(State->Data, State->Calc, State->Shared.Prompts(), Parent);
          if (Plot.ShowSamples(Grid.X, Grid.Y, Grid.Z, Title)) Plot.exec();
        });
  });
}

Tools::~Tools() = default;

std::function<void()> Tools::Opener(TNmTool Tool) {
  TState& S = *FState;
  switch (Tool) {
    case TNmTool::Spreadsheet:
      return [&S] { S.Shared.ShowSheet(); };
    case TNmTool::Conversion:
      return [&S] { S.ConversionTool().OpenFromCalculator(); };
    case TNmTool::Fraction:
      // Made for each opening with the calculator's value; Accept enters the value.
      return [&S] {
        FractionWindow Window(S.Data, S.Calc, S.Shared.Prompts(), S.CalcWindow);
        Window.SetValue(S.Calc.CurrentValue());
        Window.exec();
      };
    case TNmTool::HomeLoan:
      // Made for each opening with the inputs of the settings, which keep them after.
      return [&S] {
        HomeLoanWindow Window(
            S.Data, S.Shared.Document().Book(), [&S] { S.Shared.ShowSheet(); }, S.Shared.Prompts(),
            S.CalcWindow);
        Window.ReadSettings();
        Window.exec();
        Window.WriteSettings();
      };
    case TNmTool::Plot:
      // Modal, created for each opening: its settings are read now and written as it goes;
      // a picked point's z can go to the calculator.
      return [&S] {
        PlotWindow Plot(S.Data, S.Calc, S.Shared.Prompts(), S.CalcWindow);
        Plot.exec();
      };
  }
  return {};
}

void Tools::SendTapeToSheet(const QStringList& Lines, int Decimals, bool Grouping) {
  const QString Stamp =
      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
  std::vector<std::string> Tape;
  for (const QString& Line : Lines) Tape.push_back(Line.toStdString());
  WriteTapeSheet(FState->Shared.Document().Book(), Stamp.toStdString(), Tape, {Decimals, Grouping});
  FState->Shared.ShowSheet();
}

}  // namespace numora

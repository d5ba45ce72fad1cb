// What the home loan window writes into the spreadsheet: its block of inputs and results
// below the active sheet's data, and the monthly schedule on a sheet of its own.

#include <QLocale>
#include <QPushButton>
#include <string>
#include <vector>

#include "numora/HomeLoanWindow.h"
#include "numora/NmNumText.h"
#include "numora/NmNumberEdit.h"
#include "numora/SheetStyle.h"

namespace numora {

namespace {

// Built-in number formats and palette indices of the spreadsheet.
enum : int { fmtNone = -1, fmtGeneral = 0, fmtInteger = 1, fmtMoney = 8, fmtPercent = 10 };
enum : int {
  palBlack = 0,
  palRed = 2,
  palYellow = 5,
  palSilver = 14,
  palLightYellow = 18,
  palLightGreen = 34,
  palNone = -1
};
enum : int { alLeft = 0, alCentre = 1, alRight = 2 };

// One cell of the block: its column, its row below the title, its text and its look.
struct TBlockCell {
  int Col;
  int Row;  // 1 for the row under the title
  QString Text;
  int Format;
  int Align;
  int Fill;
  int Font = palBlack;
};

std::string Utf8(const QString& S) {
  return S.toStdString();
}

}  // namespace

void HomeLoanWindow::CopyClicked() {
  const auto Label = [](int Col, int Row, const QString& Text, int Align, int Fill) {
    return TBlockCell{Col, Row, Text, fmtNone, Align, Fill};
  };
  const auto Value = [](int Col, int Row, TNmFloatEdit* Field, int Format, int Fill) {
    return TBlockCell{Col, Row, Field->ShownText(), Format, alRight, Fill};
  };
  const QString Term = FLoanTermYears->text();

  std::vector<TBlockCell> Cells;
  const QString InputLabels[] = {
      QStringLiteral("Annual Income"),        QStringLiteral("Down Payment"),
      QStringLiteral("House Amt."),           QStringLiteral("Loan Amount"),
      QStringLiteral("Annual Interest Rate"), QStringLiteral("Loan Term (YRS)"),
      QStringLiteral("Other Monthly Debt"),   QStringLiteral("Yearly Prop Tax"),
      QStringLiteral("Yearly HO Ins."),       QStringLiteral("Mortgage Rate Ins")};
  for (int I = 0; I < 10; ++I) Cells.push_back(Label(0, I + 1, InputLabels[I], alRight, palNone));
  const std::pair<TNmFloatEdit*, int> InputValues[] = {{FAnnualIncome, fmtMoney},
                                                       {FDownPayment, fmtMoney},
                                                       {FHouseAmt, fmtMoney},
                                                       {FLoanAmt, fmtMoney},
                                                       {FAnnualIntRate, fmtPercent}};
  int Row = 1;
  for (const auto& [Field, Format] : InputValues)
    Cells.push_back(Value(1, Row++, Field, Format, palNone));
  Cells.push_back(TBlockCell{1, Row++, Term, fmtInteger, alRight, palNone});
  const std::pair<TNmFloatEdit*, int> MoreValues[] = {{FOtherMonthlyDebt, fmtMoney},
                                                      {FYrlyPropTax, fmtMoney},
                                                      {FYrlyHoIns, fmtMoney},
                                                      {FMortRateIns, fmtPercent}};
  for (const auto& [Field, Format] : MoreValues)
    Cells.push_back(Value(1, Row++, Field, Format, palNone));

  const QString ResultLabels[] = {
      QStringLiteral("Loan Amount"),     QStringLiteral("Pmt & Int"),
      QStringLiteral("Mortgage Ins."),   QStringLiteral("Monthly Prop Tax"),
      QStringLiteral("Monthly HO Ins."), QStringLiteral("PITI")};
  for (int I = 0; I < 6; ++I)
    Cells.push_back(Label(3, I + 1, ResultLabels[I], alRight, palLightYellow));
  for (int Col = 3; Col <= 5; ++Col)
    Cells.push_back(Label(Col, 7, QString(), alRight, palLightYellow));
  for (int R = 8; R <= 10; ++R) Cells.push_back(Label(4, R, QString(), alRight, palLightYellow));
  TNmFloatEdit* Results[] = {FLoanResults, FPmtAndInt, FMortIns, FMoPropTax, FMoHoIns, FPITI};
  for (int I = 0; I < 6; ++I) Cells.push_back(Value(4, I + 1, Results[I], fmtMoney, palSilver));
  Cells.push_back(Label(5, 1, QStringLiteral("Int Rate Per Pmt"), alCentre, palLightYellow));
  Cells.push_back(Value(5, 2, FIntPerPeriod, fmtPercent, palSilver));
  Cells.push_back(Label(5, 3, QStringLiteral("Term Payback"), alCentre, palLightYellow));
  Cells.push_back(Value(5, 4, FHLTtlPaid, fmtMoney, palLightGreen));
  Cells.push_back(Label(5, 5, QStringLiteral("Total Term Interest"), alCentre, palLightYellow));
  Cells.push_back(Value(5, 6, FHLTtlInt, fmtMoney, palLightGreen));
  // The ratios on silver within their bounds, else yellow on red.
  const std::tuple<int, QString, TNmPercentEdit*, extended, QString> Ratios[] = {
      {3, QStringLiteral("Front End Ratio"), FFrontEnd, FrontEndBound,
       QStringLiteral("28% or Less is Good")},
      {5, QStringLiteral("Back End Ratio"), FBackEnd, BackEndBound,
       QStringLiteral("38% or Less is Good")}};
  for (const auto& [Col, Caption, Field, Bound, Rule] : Ratios) {
    Cells.push_back(Label(Col, 8, Caption, alCentre, palLightYellow));
    TBlockCell Ratio = Value(Col, 9, Field, fmtPercent, palSilver);
    if (!(Field->AsFloat() < Bound)) {
      Ratio.Fill = palRed;
      Ratio.Font = palYellow;
    }
    Cells.push_back(Ratio);
    Cells.push_back(Label(Col, 10, Rule, alCentre, palLightYellow));
  }

  const int Top = FSheet.UsedRows() + 1;
  try {
    FSheet.WriteBlock([&] {
      FSheet.SetCellText(
          0, Top, Utf8(QStringLiteral("Loan information for a %1 year mortgage loan").arg(Term)),
          palNone, fmtGeneral);
      for (const TBlockCell& C : Cells)
        FSheet.SetCellStyled(C.Col, Top + C.Row, Utf8(C.Text), C.Format, C.Align, false, false,
                             C.Fill, C.Font);
    });
  } catch (const std::exception& E) {
    FReportError(QString::fromUtf8(E.what()));
    return;
  }
  FSheet.SelectCell(0, Top);
  FSheet.ShowSheet();
  close();
}

QString HomeLoanWindow::ScheduleSheetName() {
  const std::string Amount = GroupedText(0, false, FLoanAmt->AsFloat());
  return QStringLiteral("Loan %1 %2 %3y")
      .arg(QString::fromStdString(Amount), FAnnualIntRate->ShownText(), FLoanTermYears->text());
}

void HomeLoanWindow::ScheduleClicked() {
  if (!FSchedule) return;
  const TNmAmortization& Loan = *FSchedule;
  const int Periods = int(Loan.Balance.size()) - 1;
  // A header, the opening balance, the periods and the totals.
  if (Periods + 3 > sheet::kMaxRows) {
    FReportError(QStringLiteral("The schedule of %1 payments does not fit on a sheet of %2 rows")
                     .arg(Periods)
                     .arg(sheet::kMaxRows));
    return;
  }
  const auto Money = [](TNmLongCurrency C) { return double(LongCurrToFloat(C)); };
  try {
    FSheet.WriteBlock([&] {
      FSheet.AddSheet(Utf8(ScheduleSheetName()));
      const char* Headers[] = {"Period", "Payment", "Interest", "Principal", "Balance"};
      for (int Col = 0; Col < 5; ++Col)
        FSheet.SetCellStyled(Col, 0, Headers[Col], fmtNone, alCentre, true, true, palNone,
                             palBlack);
      FSheet.SetCellNumber(4, 1, Money(Loan.Balance[0]), fmtMoney, false);
      FSheet.SetCellNumber(0, 1, 0, fmtInteger, false);
      for (int I = 1; I <= Periods; ++I) {
        FSheet.SetCellNumber(0, I + 1, I, fmtInteger, false);
        FSheet.SetCellNumber(1, I + 1, Money(Loan.Payment), fmtMoney, false);
        FSheet.SetCellNumber(2, I + 1, Money(Loan.Interest[size_t(I)]), fmtMoney, false);
        FSheet.SetCellNumber(3, I + 1, Money(Loan.Payment - Loan.Interest[size_t(I)]), fmtMoney,
                             false);
        FSheet.SetCellNumber(4, I + 1, Money(Loan.Balance[size_t(I)]), fmtMoney, false);
      }
      const int Total = Periods + 2;
      FSheet.SetCellStyled(0, Total, "Total", fmtNone, alLeft, false, true, palNone, palBlack);
      FSheet.SetCellNumber(1, Total, Money(Loan.TotalPaid), fmtMoney, true);
      FSheet.SetCellNumber(2, Total, Money(Loan.TotalInterest), fmtMoney, true);
      FSheet.SetCellNumber(3, Total, Money(Loan.TotalPaid - Loan.TotalInterest), fmtMoney, true);
    });
  } catch (const std::exception& E) {
    FReportError(QString::fromUtf8(E.what()));
    return;
  }
  FSheet.SelectCell(0, 0);
  FSheet.ShowSheet();
  close();
}

}  // namespace numora

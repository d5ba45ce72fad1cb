// The home loan window's two writes into the spreadsheet: the fields as they show, and the
// schedule of the last calculation; the cells and their looks are numora_loan_sheet's.

#include <string>

#include "numora/engine/NmNumText.h"
#include "numora/loan/HomeLoanWindow.h"
#include "numora/loan/LoanSheet.h"
#include "numora/ui/NmNumberEdit.h"

namespace numora {

namespace {

std::string Shown(const TNmFloatEdit* Field) {
  return Field->ShownText().toStdString();
}

}  // namespace

void HomeLoanWindow::CopyClicked() {
  TLoanBlock Block;
  Block.AnnualIncome = Shown(FAnnualIncome);
  Block.DownPayment = Shown(FDownPayment);
  Block.HouseAmount = Shown(FHouseAmt);
  Block.LoanAmount = Shown(FLoanAmt);
  Block.AnnualRate = Shown(FAnnualIntRate);
  Block.TermYears = FLoanTermYears->text().toStdString();
  Block.OtherMonthlyDebt = Shown(FOtherMonthlyDebt);
  Block.YearlyPropertyTax = Shown(FYrlyPropTax);
  Block.YearlyInsurance = Shown(FYrlyHoIns);
  Block.MortgageInsuranceRate = Shown(FMortRateIns);
  Block.ResultLoanAmount = Shown(FLoanResults);
  Block.PaymentAndInterest = Shown(FPmtAndInt);
  Block.MortgageInsurance = Shown(FMortIns);
  Block.MonthlyPropertyTax = Shown(FMoPropTax);
  Block.MonthlyInsurance = Shown(FMoHoIns);
  Block.PITI = Shown(FPITI);
  Block.RatePerPayment = Shown(FIntPerPeriod);
  Block.TermPayback = Shown(FHLTtlPaid);
  Block.TermInterest = Shown(FHLTtlInt);
  Block.FrontEndRatio = Shown(FFrontEnd);
  Block.BackEndRatio = Shown(FBackEnd);
  Block.FrontEndOver = !(FFrontEnd->AsFloat() < FrontEndBound);
  Block.BackEndOver = !(FBackEnd->AsFloat() < BackEndBound);
  try {
    WriteLoanBlock(FBook, Block);
  } catch (const std::exception& E) {
    ReportError(QString::fromUtf8(E.what()));
    return;
  }
  FShowSheet();
  close();
}

QString HomeLoanWindow::ScheduleSheetName() {
  const std::string Amount = GroupedText(0, false, FLoanAmt->AsFloat());
  return QStringLiteral("Loan %1 %2 %3y")
      .arg(QString::fromStdString(Amount), FAnnualIntRate->ShownText(), FLoanTermYears->text());
}

void HomeLoanWindow::ScheduleClicked() {
  if (!FSchedule) return;
  try {
    WriteAmortisationSheet(FBook, ScheduleSheetName().toStdString(), *FSchedule);
  } catch (const std::exception& E) {
    ReportError(QString::fromUtf8(E.what()));
    return;
  }
  FShowSheet();
  close();
}

}  // namespace numora

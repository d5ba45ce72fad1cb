#pragma once
// The home loan window ("Home Loan Caculator"): from a household's income and a house
// purchase it computes the monthly payment of a fixed-rate mortgage, taxes and insurance,
// the total payback and interest, and the front and back end ratios; it copies its inputs
// and results as a formatted block into the spreadsheet, or the monthly schedule into a
// new sheet. It is modal, made for one opening and destroyed after; the opener fills its
// nine inputs from the settings before and saves them after.

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "numora/loan/NmFinancials.h"
#include "numora/sheet/Workbook.h"
#include "numora/ui/UserPrompts.h"

class QLabel;
class QPushButton;

namespace numora {

class DataModule;
class TNmCurrencyEdit;
class TNmPercentEdit;
class TNmPositiveEdit;

class HomeLoanWindow : public QDialog {
  Q_OBJECT
 public:
  // Copies go into Book; ShowSheet then brings the spreadsheet to the front. Errors go to
  // the user through Prompts.
  HomeLoanWindow(DataModule& Data, sheet::Workbook& Book, std::function<void()> ShowSheet,
                 UserPrompts& Prompts, QWidget* Parent = nullptr);

  // The nine inputs from the settings store, and back into it.
  void ReadSettings();
  void WriteSettings();

  // The ratio bounds below which a ratio shows on the good colours; each is one point above
  // the 28 % and 38 % its caption names.
  static constexpr extended FrontEndBound = 0.29L;
  static constexpr extended BackEndBound = 0.39L;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void BuildInputs(QWidget* Panel);
  void BuildResults(QWidget* Panel);
  void BuildButtons(QWidget* Panel);

  // Any input changed: the loan amount follows, the results are zeroed, copying waits for
  // the next calculation.
  void LoanChange();
  void ReportError(const QString& Message);
  void ZeroResults();
  void CalculateClicked();
  void CopyClicked();
  void ScheduleClicked();
  // Shows a ratio on the good colours or red with yellow text.
  static void ShowRatio(TNmPercentEdit* Field, extended Ratio, extended Bound);
  // The fields' values as money: rounded to millionths (ECurrencyError when too large).
  static void SetMoney(TNmCurrencyEdit* Field, extended Value);
  // The sheet name of the schedule.
  QString ScheduleSheetName();

  DataModule& FData;
  sheet::Workbook& FBook;
  std::function<void()> FShowSheet;
  UserPrompts& FPrompts;
  // The schedule of the last calculation; empty until one succeeded after the last change.
  std::optional<TNmAmortization> FSchedule;

  // Inputs.
  TNmCurrencyEdit* FAnnualIncome;
  TNmCurrencyEdit* FDownPayment;
  TNmCurrencyEdit* FHouseAmt;
  TNmCurrencyEdit* FLoanAmt;
  TNmPercentEdit* FAnnualIntRate;
  TNmPositiveEdit* FLoanTermYears;
  TNmCurrencyEdit* FOtherMonthlyDebt;
  TNmCurrencyEdit* FYrlyPropTax;
  TNmCurrencyEdit* FYrlyHoIns;
  TNmPercentEdit* FMortRateIns;
  // Results.
  TNmCurrencyEdit* FLoanResults;
  TNmCurrencyEdit* FPmtAndInt;
  TNmCurrencyEdit* FMortIns;
  TNmCurrencyEdit* FMoPropTax;
  TNmCurrencyEdit* FMoHoIns;
  TNmCurrencyEdit* FPITI;
  TNmPercentEdit* FIntPerPeriod;
  TNmCurrencyEdit* FHLTtlPaid;
  TNmCurrencyEdit* FHLTtlInt;
  TNmPercentEdit* FFrontEnd;
  TNmPercentEdit* FBackEnd;
  // Buttons.
  QPushButton* FCalculateBtn;
  QPushButton* FCopyBtn;
  QPushButton* FScheduleBtn;
  QPushButton* FExitBtn;
};

}  // namespace numora

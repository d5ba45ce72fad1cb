#pragma once
// What the home loan writes into a workbook: its block of inputs and results below the
// active sheet's data, and the monthly schedule on a sheet of its own. Each write is one
// step of the workbook's undo history.

#include <string>

#include "numora/loan/NmFinancials.h"
#include "numora/sheet/Workbook.h"

namespace numora {

// The home loan's inputs and results as its fields show them: the sheet reads each amount
// back as a number, so the block holds what the user saw.
struct TLoanBlock {
  std::string AnnualIncome, DownPayment, HouseAmount, LoanAmount, AnnualRate, TermYears,
      OtherMonthlyDebt, YearlyPropertyTax, YearlyInsurance, MortgageInsuranceRate;
  std::string ResultLoanAmount, PaymentAndInterest, MortgageInsurance, MonthlyPropertyTax,
      MonthlyInsurance, PITI, RatePerPayment, TermPayback, TermInterest, FrontEndRatio,
      BackEndRatio;
  // A ratio at or beyond its bound shows yellow on red instead of on silver.
  bool FrontEndOver = false, BackEndOver = false;
};

// Writes Block from the second row below the active sheet's last used row (its title
// first), selects the title cell and answers its row.
int WriteLoanBlock(sheet::Workbook& Book, const TLoanBlock& Block);

// Adds a sheet named after Name (made unique) holding Loan's schedule: a header, the
// opening balance, one row per payment and the totals in bold; makes it active with A1
// selected and answers its index. sheet::SheetError when the schedule has more rows than
// a sheet, before anything is written.
int WriteAmortisationSheet(sheet::Workbook& Book, const std::string& Name,
                           const TNmAmortization& Loan);

}  // namespace numora

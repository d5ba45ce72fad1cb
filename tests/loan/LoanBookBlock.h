#pragma once
// The home loan block of the book's case as the sheet holds it: the writer's test feeds the
// fields' texts, the window's tests type the inputs and check the same cells.

#include <vector>

#include "numora/sheet/SheetStyle.h"

namespace numora::test {

// One cell of the copied block, rows counted from the title row.
struct TCell {
  int Col, Row;
  bool IsNumber;
  double Number;
  const char* Text;
  int Format;
  sheet::HAlign Align;
  int Fill;  // -1 none
  int Font;
};

// The block of the book's case (60000 / 50000 / 250000 / 6 % / 30 years): amounts as the
// fields show them, 1199.10 of 1199.101050 and the totals of annuity_reference.py.
inline std::vector<TCell> BookBlock() {
  using sheet::HAlign;
  constexpr HAlign C = HAlign::Center, Rt = HAlign::Right;
  std::vector<TCell> Cells = {
      {0, 0, false, 0, "Loan information for a 30 year mortgage loan", 0, HAlign::General, -1, 0},
      {0, 1, false, 0, "Annual Income", 0, Rt, -1, 0},
      {0, 2, false, 0, "Down Payment", 0, Rt, -1, 0},
      {0, 3, false, 0, "House Amt.", 0, Rt, -1, 0},
      {0, 4, false, 0, "Loan Amount", 0, Rt, -1, 0},
      {0, 5, false, 0, "Annual Interest Rate", 0, Rt, -1, 0},
      {0, 6, false, 0, "Loan Term (YRS)", 0, Rt, -1, 0},
      {0, 7, false, 0, "Other Monthly Debt", 0, Rt, -1, 0},
      {0, 8, false, 0, "Yearly Prop Tax", 0, Rt, -1, 0},
      {0, 9, false, 0, "Yearly HO Ins.", 0, Rt, -1, 0},
      {0, 10, false, 0, "Mortgage Rate Ins", 0, Rt, -1, 0},
      {1, 1, true, 60000, nullptr, 8, Rt, -1, 0},
      {1, 2, true, 50000, nullptr, 8, Rt, -1, 0},
      {1, 3, true, 250000, nullptr, 8, Rt, -1, 0},
      {1, 4, true, 200000, nullptr, 8, Rt, -1, 0},
      {1, 5, true, 0.06, nullptr, 10, Rt, -1, 0},
      {1, 6, true, 30, nullptr, 1, Rt, -1, 0},
      {1, 7, true, 0, nullptr, 8, Rt, -1, 0},
      {1, 8, true, 0, nullptr, 8, Rt, -1, 0},
      {1, 9, true, 0, nullptr, 8, Rt, -1, 0},
      {1, 10, true, 0, nullptr, 10, Rt, -1, 0},
      {3, 1, false, 0, "Loan Amount", 0, Rt, 18, 0},
      {3, 2, false, 0, "Pmt & Int", 0, Rt, 18, 0},
      {3, 3, false, 0, "Mortgage Ins.", 0, Rt, 18, 0},
      {3, 4, false, 0, "Monthly Prop Tax", 0, Rt, 18, 0},
      {3, 5, false, 0, "Monthly HO Ins.", 0, Rt, 18, 0},
      {3, 6, false, 0, "PITI", 0, Rt, 18, 0},
      {4, 1, true, 200000, nullptr, 8, Rt, 14, 0},
      {4, 2, true, 1199.10, nullptr, 8, Rt, 14, 0},
      {4, 3, true, 0, nullptr, 8, Rt, 14, 0},
      {4, 4, true, 0, nullptr, 8, Rt, 14, 0},
      {4, 5, true, 0, nullptr, 8, Rt, 14, 0},
      {4, 6, true, 1199.10, nullptr, 8, Rt, 14, 0},
      {5, 1, false, 0, "Int Rate Per Pmt", 0, C, 18, 0},
      {5, 2, true, 0.005, nullptr, 10, Rt, 14, 0},
      {5, 3, false, 0, "Term Payback", 0, C, 18, 0},
      {5, 4, true, 431676.38, nullptr, 8, Rt, 34, 0},
      {5, 5, false, 0, "Total Term Interest", 0, C, 18, 0},
      {5, 6, true, 231676.38, nullptr, 8, Rt, 34, 0},
      {3, 7, false, 0, nullptr, 0, Rt, 18, 0},
      {4, 7, false, 0, nullptr, 0, Rt, 18, 0},
      {5, 7, false, 0, nullptr, 0, Rt, 18, 0},
      {3, 8, false, 0, "Front End Ratio", 0, C, 18, 0},
      {5, 8, false, 0, "Back End Ratio", 0, C, 18, 0},
      {4, 8, false, 0, nullptr, 0, Rt, 18, 0},
      {4, 9, false, 0, nullptr, 0, Rt, 18, 0},
      {4, 10, false, 0, nullptr, 0, Rt, 18, 0},
      {3, 9, true, 0.2398, nullptr, 10, Rt, 14, 0},
      {5, 9, true, 0.2398, nullptr, 10, Rt, 14, 0},
      {3, 10, false, 0, "28% or Less is Good", 0, C, 18, 0},
      {5, 10, false, 0, "38% or Less is Good", 0, C, 18, 0},
  };
  return Cells;
}

}  // namespace numora::test

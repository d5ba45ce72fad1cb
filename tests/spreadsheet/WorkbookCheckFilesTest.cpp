// The workbook check on files other programs wrote: those whose saved results this workbook
// calculates alike list nothing; for the others, the differences known today are recorded
// here with their causes, so that a change in either direction shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numora/Workbook.h"
#include "numora/WorkbookCheck.h"
#include "numora/xls/XlsWorkbook.h"

using namespace numora;
using namespace numora::sheet;

namespace {

const std::string kFixtures = NUMORA_FIXTURES_DIR;

CheckReport CheckFile(const std::string& name) {
  Workbook book;
  std::vector<SavedResult> saved;
  xls::LoadOptions options;
  options.savedResults = &saved;
  xls::LoadWorkbook(kFixtures + "/" + name, book, options);
  return CheckWorkbook(book, saved);
}

std::string Place(const CheckFinding& f) {
  return f.Sheet + "!" + ColumnName(f.Pos.Col) + std::to_string(f.Pos.Row + 1);
}

TEST(WorkbookCheckFiles, FilesWhoseSavedResultsWeMatch) {
  const std::pair<const char*, size_t> files[] = {
      {"xls/gnumeric-basic.xls", 12},
      {"xls/gnumeric-biff7-basic.xls", 12},
      {"xls/gnumeric-grid-3000x11.xls", 3000},
      {"xls/household.xls", 76},
      {"xls-features/externalFunctionExample.xls", 5},
      {"xls-features/xlrd-formula_test_names.xls", 7},
      {"xls-features/WithConditionalFormatting.xls", 1},
      {"xls-check/xlrd-formula_test_sjmachin.xls", 6},
  };
  for (const auto& [name, formulas] : files) {
    const CheckReport r = CheckFile(name);
    EXPECT_EQ(r.Checked, formulas) << name;
    EXPECT_TRUE(r.AllAgree()) << name << ": first " << Place(r.Findings[0]) << " "
                              << r.Findings[0].Formula;
  }
}

// xlwt writes formulas without calculating them: every saved result is an empty text.
TEST(WorkbookCheckFiles, XlwtSavesNoResults) {
  const std::pair<const char*, size_t> files[] = {
      {"xls/xlwt-basic.xls", 12},        {"xls/xlwt-deep-nesting.xls", 8},
      {"xls/xlwt-formula-0406.xls", 2},  {"xls/xlwt-grid-3000x11.xls", 3000},
      {"xls/xlwt-merged-values.xls", 2}, {"xls/xlwt-reversed-areas.xls", 13},
      {"xls/xlwt-texts-r1c1.xls", 2},
  };
  for (const auto& [name, formulas] : files) {
    const CheckReport r = CheckFile(name);
    EXPECT_EQ(r.Checked, formulas) << name;
    EXPECT_EQ(r.Findings.size(), formulas) << name;
    for (const CheckFinding& f : r.Findings)
      EXPECT_EQ(f.Saved, CellValue::FromText("")) << name << " " << Place(f);
  }
}

struct Known {
  const char* Cell;
  CheckReason Reason;
};

void ExpectFindings(const char* name, size_t checked, const std::vector<Known>& known) {
  const CheckReport r = CheckFile(name);
  EXPECT_EQ(r.Checked, checked) << name;
  ASSERT_EQ(r.Findings.size(), known.size()) << name;
  for (size_t i = 0; i < known.size(); ++i) {
    EXPECT_EQ(Place(r.Findings[i]), known[i].Cell) << name;
    EXPECT_EQ(r.Findings[i].Reason, known[i].Reason) << name << " " << known[i].Cell;
  }
}

TEST(WorkbookCheckFiles, FunctionsAndNamesWeCannotCalculate) {
  // Macro functions of the workbook's own (XLM in testNames, VBA in SquareMacro).
  ExpectFindings("xls-features/testNames.xls", 7,
                 {{"Sheet1!A5", CheckReason::FunctionUnavailable},
                  {"Sheet1!B1", CheckReason::FunctionUnavailable},
                  {"Sheet1!C1", CheckReason::FunctionUnavailable}});
  const CheckReport r = CheckFile("xls-check/SquareMacro.xls");
  EXPECT_EQ(r.Checked, 8u);
  ASSERT_EQ(r.Findings.size(), 8u);
  for (const CheckFinding& f : r.Findings) {
    EXPECT_EQ(f.Reason, CheckReason::FunctionUnavailable) << Place(f);
    EXPECT_NE(f.Formula.find("square("), std::string::npos) << Place(f);
    EXPECT_EQ(f.Ours, CellValue::FromError(ErrorCode::Name)) << Place(f);
  }

  // A formula whose token cannot be read; TODAY(); a name made of a union of areas and
  // one that is a list of two names, which this workbook does not hold (#NAME?).
  ExpectFindings("xls-features/xlrd-namesdemo.xls", 28,
                 {{"Sheet3!A6", CheckReason::NotCalculated},
                  {"Sheet3!A7", CheckReason::Unknown},
                  {"Sheet3!A26", CheckReason::Volatile},
                  {"Sheet3!B15", CheckReason::Unknown}});
}

// Where this workbook calculates otherwise than Excel: known today, kept in view.
TEST(WorkbookCheckFiles, KnownDifferencesFromExcel) {
  // A single cell reading a column of cells: Excel takes the cell in its own row (implicit
  // intersection); this workbook answers #VALUE! (14 cells), and so do the 238 formulas
  // that read those.
  {
    const CheckReport r = CheckFile("xls-check/xlrd-profiles.xls");
    EXPECT_EQ(r.Checked, 336u);
    EXPECT_EQ(r.Findings.size(), 252u);
    size_t columns = 0;
    for (const CheckFinding& f : r.Findings) {
      columns += f.Formula.find(':') != std::string::npos;
      EXPECT_EQ(f.Ours, CellValue::FromError(ErrorCode::Value)) << Place(f);
    }
    EXPECT_EQ(columns, 14u);
  }
  // NOW() and TODAY() (29 cells), and two cells reading a row of another sheet.
  {
    const CheckReport r = CheckFile("xls-check/external_image.xls");
    EXPECT_EQ(r.Checked, 32u);
    size_t volatiles = 0, intersections = 0;
    for (const CheckFinding& f : r.Findings) {
      if (f.Reason == CheckReason::Volatile) ++volatiles;
      if (f.Formula.find("B2:O2") != std::string::npos ||
          f.Formula.find("B3:O3") != std::string::npos)
        ++intersections;
    }
    EXPECT_EQ(volatiles, 29u);
    EXPECT_EQ(intersections, 2u);
    EXPECT_EQ(r.Findings.size(), 31u);
  }
  // Names pointing into a deleted sheet: Excel saved #REF!, this workbook gives #NAME? (39
  // cells). Sums of 10, -0.714285714285711, 90.7142857142857 and 0 compared with 100: Excel
  // compares at 15 significant digits and finds them equal, this workbook does not (14).
  {
    const CheckReport r = CheckFile("xls-check/external_name.xls");
    EXPECT_EQ(r.Checked, 607u);
    size_t deleted = 0, sums = 0;
    for (const CheckFinding& f : r.Findings) {
      if (f.Saved == CellValue::FromError(ErrorCode::Ref) &&
          f.Ours == CellValue::FromError(ErrorCode::Name))
        ++deleted;
      if (f.Formula.find("=100,\"\"") != std::string::npos && f.Saved == CellValue::FromText(""))
        ++sums;
    }
    EXPECT_EQ(deleted, 39u);
    EXPECT_EQ(sums, 14u);
    EXPECT_EQ(r.Findings.size(), 53u);
  }
}

}  // namespace

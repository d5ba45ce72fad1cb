// The workbook check on files other programs wrote: those whose saved results this workbook
// calculates alike list nothing; for the others, the differences known today are recorded
// here with their causes, so that a change in either direction shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"
#include "numora/sheet/WorkbookCheck.h"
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
      // Ranges on other sheets reduced to the cell in the formula's row (implicit
      // intersection).
      {"xls-check/xlrd-profiles.xls", 336},
      // Names into a deleted sheet (#REF!), and sums compared with 100 at 15 significant
      // digits.
      {"xls-check/external_name.xls", 607},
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
    EXPECT_EQ(Place(r.Findings[i]), known[i].Cell) << name << " " << r.Findings[i].Formula;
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

  // A formula whose token cannot be read, and TODAY(); the names made of other names (a
  // list of areas, an intersection) calculate as Excel saved them.
  ExpectFindings(
      "xls-features/xlrd-namesdemo.xls", 28,
      {{"Sheet3!A6", CheckReason::NotCalculated}, {"Sheet3!A26", CheckReason::Volatile}});
}

// NOW() and TODAY() (29 cells) differ with the day they are calculated on; the rest agrees,
// also the two cells that read a row of another sheet in their own column.
TEST(WorkbookCheckFiles, OnlyTheClockDiffers) {
  const CheckReport r = CheckFile("xls-check/external_image.xls");
  EXPECT_EQ(r.Checked, 32u);
  EXPECT_EQ(r.Findings.size(), 29u);
  for (const CheckFinding& f : r.Findings)
    EXPECT_EQ(f.Reason, CheckReason::Volatile) << Place(f) << " " << f.Formula;
}

}  // namespace

// A real workbook of lookups, dates and criteria written by gnumeric: opened, calculated
// as gnumeric calculates it, saved and opened again without losing a formula.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

const std::string kDir = std::string(NUMORA_FIXTURES_DIR) + "/xls/";

bool SameAsPeer(const CellValue& v, const std::string& theirs) {
  switch (v.Kind) {
    case ValueKind::Number: {
      char* end = nullptr;
      double t = std::strtod(theirs.c_str(), &end);
      return !theirs.empty() && *end == '\0' &&
             std::fabs(t - v.Number) <= 1e-9 * std::max(1.0, std::fabs(t));
    }
    case ValueKind::Text:
      return v.Text == theirs;
    case ValueKind::Boolean:
      return theirs == (v.Number != 0 ? "TRUE" : "FALSE");
    case ValueKind::Error:
      return theirs == ErrorText(v.Error);
    case ValueKind::Empty:
      return theirs.empty();
  }
  return false;
}

int CheckAgainstPeer(Workbook& book) {
  int formulas = 0;
  for (int si = 0; si < 3; ++si) {
    auto rows = test::ReadDelimited(kDir + "household.sheet" + std::to_string(si) + ".csv");
    Sheet& s = book.GetSheet(si);
    for (size_t r = 0; r < rows.size(); ++r) {
      for (size_t c = 0; c < rows[r].size(); ++c) {
        Cell cell = s.GetCell(int(c), int(r));
        formulas += cell.IsFormula();
        EXPECT_TRUE(SameAsPeer(cell.Value(), rows[r][c]))
            << s.Name() << "!" << ColumnName(int(c)) << r + 1 << " " << cell.Text() << " gives "
            << cell.DisplayText() << ", gnumeric " << rows[r][c];
      }
    }
  }
  return formulas;
}

TEST(XlsRealWorkbook, OpensCalculatesAndSavesWithoutLosingAFormula) {
  Workbook book;
  auto warnings = LoadWorkbook(kDir + "household.xls", book);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  const int formulas = CheckAgainstPeer(book);
  EXPECT_EQ(formulas, 12 * 4 + 5 * 4 + 8);

  test::TempDir dir;
  std::string saved = dir.file("saved.xls");
  warnings = SaveWorkbook(saved, book);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  Workbook again;
  warnings = LoadWorkbook(saved, again);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(CheckAgainstPeer(again), formulas);
  for (int si = 0; si < 3; ++si) {
    book.GetSheet(si).VisitCells([&](int c, int r) {
      EXPECT_EQ(again.GetSheet(si).GetCell(c, r).Text(), book.GetSheet(si).GetCell(c, r).Text());
    });
  }
  // A change flows through lookups and criteria: one amount 100 more.
  again.GetSheet(0).GetCell(2, 2).SetText(
      std::to_string(book.GetSheet(0).GetCell(2, 2).Value().Number + 100));
  EXPECT_NEAR(again.GetSheet(2).GetCell(1, 7).Value().Number,
              book.GetSheet(2).GetCell(1, 7).Value().Number + 100, 1e-9);
}

}  // namespace
}  // namespace numora::xls

// Sheets moved and copied before saving: the file holds them in their new order, and other
// programs read the copy's formulas as reading the copy.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

// Sheet1 with formulas reading itself, another sheet and a span of sheets; Sheet1 copied
// to the end and its copy given another value; Sheet3 moved to the front.
void MakeMovedAndCopied(Workbook& book) {
  book.SetSheetCount(3);
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("5");
  s.GetCell(1, 0).SetText("=A1*2");
  s.GetCell(2, 0).SetText("=Sheet1!A1+Sheet2!A1");
  s.GetCell(3, 0).SetText("=SUM(Sheet1:Sheet3!A1)");
  s.SetComment(0, 0, CellComment{"Ann", "five\n"});
  book.GetSheet(1).GetCell(0, 0).SetText("10");
  book.GetSheet(1).GetCell(1, 0).SetText("=Sheet1!A1*3");
  book.GetSheet(2).GetCell(0, 0).SetText("100");
  book.CopySheet(0, 3);
  book.GetSheet(3).GetCell(0, 0).SetText("7");
  book.MoveSheet(2, 0);  // Sheet3, Sheet1, Sheet2, Sheet1 (2)
}

// Gnumeric calculates the saved formulas itself: the copy reads the copy, the span runs from
// Sheet3 (now first) to Sheet1.
TEST(XlsSheetOrder, GnumericCalculatesMovedAndCopiedSheetsAsWeDo) {
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  test::TempDir dir;
  Workbook book;
  MakeMovedAndCopied(book);
  const std::string ours = dir.file("ours.xls");
  SaveWorkbook(ours, book);
  int status = 0;
  test::Run("ssconvert --recalc -S --export-type=Gnumeric_stf:stf_csv " + ours + " " +
                dir.file("sheet%n.csv") + " 2>/dev/null",
            &status);
  ASSERT_EQ(status, 0);
  struct Want {
    int Sheet;
    int Col;
    double Value;
  } const wants[] = {
      {1, 1, 10},   // Sheet1!B1 = A1*2
      {1, 2, 15},   // Sheet1!C1 = Sheet1!A1+Sheet2!A1
      {1, 3, 105},  // Sheet1!D1 = SUM(Sheet1:Sheet3!A1): Sheet3 and Sheet1
      {2, 1, 15},   // Sheet2!B1 = Sheet1!A1*3
      {3, 0, 7},    // the copy's own A1
      {3, 1, 14},   // its B1 reads its A1
      {3, 2, 17},   // its C1 reads itself and Sheet2
      {3, 3, 105},  // its span is the original's
  };
  for (const Want& w : wants) {
    const auto rows = test::ReadDelimited(dir.file("sheet" + std::to_string(w.Sheet) + ".csv"));
    ASSERT_FALSE(rows.empty()) << w.Sheet;
    ASSERT_GT(rows[0].size(), std::size_t(w.Col)) << w.Sheet;
    EXPECT_DOUBLE_EQ(std::stod(rows[0][std::size_t(w.Col)]), w.Value)
        << "sheet " << w.Sheet << " column " << w.Col;
    EXPECT_DOUBLE_EQ(book.GetSheet(w.Sheet).GetCell(w.Col, 0).Value().Number, w.Value);
  }
}

// xlrd sees the sheets in their order with their values and the copy's comment; we read
// the formulas back as they were.
TEST(XlsSheetOrder, SavedOrderAndCopyReadBack) {
  test::TempDir dir;
  Workbook book;
  MakeMovedAndCopied(book);
  const std::string ours = dir.file("ours.xls");
  EXPECT_EQ(SaveWorkbook(ours, book), std::vector<std::string>{});
  Workbook back;
  LoadWorkbook(ours, back);
  ASSERT_EQ(back.SheetCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(back.GetSheet(i).Name(), book.GetSheet(i).Name());
    for (int col = 0; col < 4; ++col)
      EXPECT_EQ(back.GetSheet(i).GetCell(col, 0).Text(), book.GetSheet(i).GetCell(col, 0).Text())
          << i << " " << col;
  }
  EXPECT_EQ(back.GetSheet(3).GetCell(2, 0).Text(), "=A1+Sheet2!A1");
  ASSERT_NE(back.GetSheet(3).Comment(0, 0), nullptr);
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string out = test::Run(std::string(test::kPython) +
                                    " -c '\n"
                                    "import sys, xlrd\n"
                                    "b = xlrd.open_workbook(sys.argv[1])\n"
                                    "for s in b.sheets():\n"
                                    "    notes = sorted(n.text for n in s.cell_note_map.values())\n"
                                    "    print(s.name, s.row_values(0), notes)\n"
                                    "' " +
                                    ours + " 2>&1");
  EXPECT_EQ(out,
            "Sheet3 [100.0] []\n"
            "Sheet1 [5.0, 10.0, 15.0, 105.0] ['five\\n']\n"
            "Sheet2 [10.0, 15.0] []\n"
            "Sheet1 (2) [7.0, 14.0, 17.0, 105.0] ['five\\n']\n");
}

// A loaded sheet with a drawing and comments, copied: the file opens in both peers, the
// copy has the comments of its original, and the original keeps its drawing; what the copy
// could not take is named.
TEST(XlsSheetOrder, ACopiedSheetWithADrawingSavesSound) {
  test::TempDir dir;
  Workbook book;
  LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/xls-features/DrawingAndComments.xls", book);
  const std::string original = book.GetSheet(0).Name();
  book.CopySheet(0, 0);  // the copy first, where the peers' script looks
  const std::string ours = dir.file("ours.xls");
  const std::vector<std::string> warnings = SaveWorkbook(ours, book);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("the pictures, charts and shapes of sheet '" + original + " (2)'"),
            std::string::npos)
      << warnings[0];
  Workbook back;
  LoadWorkbook(ours, back);
  for (const char* cell : {"B4", "C6", "F7"}) {
    const int col = cell[0] - 'A', row = cell[1] - '1';
    ASSERT_NE(back.GetSheet(0).Comment(col, row), nullptr) << cell;
    EXPECT_EQ(*back.GetSheet(0).Comment(col, row), *book.GetSheet(1).Comment(col, row)) << cell;
  }
  if (!test::HavePythonModule("xlrd") || !test::HaveSsconvert())
    GTEST_SKIP() << "python3-xlrd or gnumeric's ssconvert is not installed";
  // The copy: its three comments, no other object.
  const std::string copy = test::KeptPlaces(ours);
  for (const char* fact : {"gnumeric comment B4", "gnumeric comment C6", "gnumeric comment F7"})
    EXPECT_NE(copy.find(fact), std::string::npos) << copy;
  EXPECT_EQ(copy.find("gnumeric object"), std::string::npos) << copy;
  // The original, moved to second place, still has its oval and polyline.
  back.MoveSheet(1, 0);
  const std::string moved = dir.file("moved.xls");
  SaveWorkbook(moved, back);
  const std::string kept = test::KeptPlaces(moved);
  EXPECT_NE(kept.find("gnumeric object B13:D18"), std::string::npos) << kept;
  EXPECT_NE(kept.find("gnumeric comment F7"), std::string::npos) << kept;
}

// A print area the workbook keeps only as the file's record reads its own sheet: a copy of
// that sheet goes without it, and the save says so; the sheets xlrd finds a print area on
// are those.
TEST(XlsSheetOrder, ACopyTellsOfThePrintAreaItLacks) {
  const std::string file =
      std::string(NUMORA_FIXTURES_DIR) + "/xls-features/SimpleWithPrintArea.xls";
  test::TempDir dir;
  std::string told;
  Workbook probe;
  LoadWorkbook(file, probe);
  for (int i = 0; i < probe.SheetCount(); ++i) {
    Workbook book;
    LoadWorkbook(file, book);
    book.CopySheet(i, book.SheetCount());
    for (const std::string& w : SaveWorkbook(dir.file("copy.xls"), book))
      if (w.find("print area") != std::string::npos) told += std::to_string(i) + " ";
  }
  EXPECT_FALSE(told.empty());
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string xlrd = test::Run(std::string(test::kPython) +
                                     " -c '\n"
                                     "import sys, xlrd\n"
                                     "b = xlrd.open_workbook(sys.argv[1])\n"
                                     "print(\"\".join(\"%d \" % n.scope for n in b.name_obj_list\n"
                                     "              if n.name == \"Print_Area\"))\n"
                                     "' " +
                                     file + " 2>&1");
  EXPECT_EQ(told + "\n", xlrd);
}

}  // namespace
}  // namespace numora::xls

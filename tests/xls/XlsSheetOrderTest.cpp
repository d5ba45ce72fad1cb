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

// How the saved drawings number their shapes (tests/xls/drawing_ids.py): one line a sheet
// with a drawing, then "sound" or what is wrong.
std::string DrawingIds(const std::string& path) {
  int status = 0;
  const std::string out = test::Run(std::string(test::kPython) + " " + NUMORA_FIXTURES_DIR +
                                        "/../xls/drawing_ids.py " + path + " 2>&1",
                                    &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// Loaded sheets with drawings (shapes and comments; a chart; a picture), copied: the copy has a
// drawing of its own in the file, which both peers read as they read the original's, and the
// original keeps its own.
TEST(XlsSheetOrder, ACopiedSheetTakesItsDrawing) {
  for (const char* file : {"DrawingAndComments.xls", "SimpleChart.xls", "SheetWithDrawing.xls"}) {
    SCOPED_TRACE(file);
    const std::string fixture = std::string(NUMORA_FIXTURES_DIR) + "/xls-features/" + file;
    test::TempDir dir;
    Workbook book;
    LoadWorkbook(fixture, book);
    const std::string original = book.GetSheet(0).Name();
    book.CopySheet(0, 0);  // the copy first, where the peers' script looks
    const std::string ours = dir.file("ours.xls");
    const std::vector<std::string> warnings = SaveWorkbook(ours, book);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    Workbook back;
    LoadWorkbook(ours, back);
    for (const auto& [at, comment] : book.GetSheet(1).Comments()) {
      const auto [row, col] = at;
      ASSERT_NE(back.GetSheet(0).Comment(col, row), nullptr) << row << "," << col;
      EXPECT_EQ(*back.GetSheet(0).Comment(col, row), comment);
    }
    if (!test::HavePythonModule("xlrd") || !test::HaveSsconvert())
      GTEST_SKIP() << "python3-xlrd or gnumeric's ssconvert is not installed";
    const std::string ids = DrawingIds(ours);
    EXPECT_NE(ids.find(original + " (2) drawing "), std::string::npos) << ids;
    EXPECT_NE(ids.find("\nsound\n"), std::string::npos) << ids;
    // gnumeric's objects and comments, and xlrd's notes, where the original has them.
    const std::string expected = test::KeptPlaces(fixture);
    EXPECT_EQ(test::KeptPlaces(ours), expected);
    back.MoveSheet(1, 0);  // the original first
    const std::string moved = dir.file("moved.xls");
    SaveWorkbook(moved, back);
    EXPECT_EQ(test::KeptPlaces(moved), expected);
    EXPECT_NE(DrawingIds(moved).find("\nsound\n"), std::string::npos);
  }
}

// A sheet showing a picture, copied twice: the picture counts three uses in the workbook's
// store, and every sheet's shapes keep ids of their own.
TEST(XlsSheetOrder, ACopiedSheetCountsItsPictures) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  test::TempDir dir;
  Workbook book;
  LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/xls-features/SheetWithDrawing.xls", book);
  const std::string name = book.GetSheet(0).Name();
  book.CopySheet(0, 1);
  book.CopySheet(0, 2);
  const std::string ours = dir.file("ours.xls");
  SaveWorkbook(ours, book);
  const std::string ids = DrawingIds(ours);
  for (const std::string& sheet : {name, name + " (2)", name + " (3)"})
    EXPECT_NE(ids.find(sheet + " drawing "), std::string::npos) << ids;
  EXPECT_NE(ids.find("\nsound\n"), std::string::npos) << ids;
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

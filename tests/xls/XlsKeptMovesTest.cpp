// Comments, drawings, hyperlinks, conditional formats and validation a file held stay with
// their cells when rows, columns or cells are inserted or deleted before saving; those whose
// cells were deleted go, and are named in the one message about what was not saved. Where
// they stand is read back by xlrd and by gnumeric (tests/xls/kept_places.py).

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

struct MoveCase {
  const char* fixture;
  const char* change;
  std::function<void(Sheet&)> apply;
  const char* places;   // what the peers read from the saved file
  const char* dropped;  // named in the message about what was not saved; "" for nothing
};

const char* const kDrawingAndComments =
    "gnumeric comment B4\ngnumeric comment C6\ngnumeric comment F7\n"
    "gnumeric object B13:D18\ngnumeric object B4:H21\n"
    "xlrd note B4 evgeniy: evgeniy: dbgdfbtgbfdgb\n"
    "xlrd note C6 evgeniy: evgeniy: 21313213sfdf\n"
    "xlrd note F7 evgeniy: evgeniy: 1sdasdadsas sdasd\n";

const std::vector<MoveCase>& Cases() {
  static const std::vector<MoveCase> cases = {
      {"DrawingAndComments.xls", "two rows inserted above row 3",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 2, 0, 3}, ShiftMode::Rows);
       },
       "gnumeric comment B6\ngnumeric comment C8\ngnumeric comment F9\n"
       "gnumeric object B15:D20\ngnumeric object B6:H23\n"
       "xlrd note B6 evgeniy: evgeniy: dbgdfbtgbfdgb\n"
       "xlrd note C8 evgeniy: evgeniy: 21313213sfdf\n"
       "xlrd note F9 evgeniy: evgeniy: 1sdasdadsas sdasd\n",
       ""},
      {"DrawingAndComments.xls", "row 4 deleted: B4's comment goes",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 3, 0, 3}, ShiftMode::Rows);
       },
       "gnumeric comment C5\ngnumeric comment F6\n"
       "gnumeric object B12:D17\ngnumeric object B4:H20\n"
       "xlrd note C5 evgeniy: evgeniy: 21313213sfdf\n"
       "xlrd note F6 evgeniy: evgeniy: 1sdasdadsas sdasd\n",
       "the comment of sheet 'Sheet1' cell B4 (its cell was deleted)"},
      {"DrawingAndComments.xls", "column A deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
       },
       "gnumeric comment A4\ngnumeric comment B6\ngnumeric comment E7\n"
       "gnumeric object A13:C18\ngnumeric object A4:G21\n"
       "xlrd note A4 evgeniy: evgeniy: dbgdfbtgbfdgb\n"
       "xlrd note B6 evgeniy: evgeniy: 21313213sfdf\n"
       "xlrd note E7 evgeniy: evgeniy: 1sdasdadsas sdasd\n",
       ""},
      {"DrawingAndComments.xls", "rows 13 to 18 deleted: the oval on them goes",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 12, 0, 17}, ShiftMode::Rows);
       },
       "gnumeric comment B4\ngnumeric comment C6\ngnumeric comment F7\n"
       "gnumeric object B4:H15\n"
       "xlrd note B4 evgeniy: evgeniy: dbgdfbtgbfdgb\n"
       "xlrd note C6 evgeniy: evgeniy: 21313213sfdf\n"
       "xlrd note F7 evgeniy: evgeniy: 1sdasdadsas sdasd\n",
       "the drawing of sheet 'Sheet1' at B13:D18 (its cells were deleted)"},
      {"DrawingAndComments.xls", "a cell inserted in column C only",
       [](Sheet& s) {
         s.InsertCells(Rect{2, 0, 2, 0}, ShiftMode::Vertically);
       },
       "gnumeric comment B4\ngnumeric comment C7\ngnumeric comment F7\n"
       "gnumeric object B13:D18\ngnumeric object B4:H21\n"
       "xlrd note B4 evgeniy: evgeniy: dbgdfbtgbfdgb\n"
       "xlrd note C7 evgeniy: evgeniy: 21313213sfdf\n"
       "xlrd note F7 evgeniy: evgeniy: 1sdasdadsas sdasd\n",
       ""},
      {"DrawingAndComments.xls", "rows inserted and the insertion undone",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 0, 0, 4}, ShiftMode::Rows);
         s.Book().Undo();
       },
       kDrawingAndComments, ""},
      {"WithTwoHyperLinks.xls", "a row inserted at the top",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
       },
       "gnumeric hyperlink A6\ngnumeric hyperlink B10\n"
       "xlrd link A6 http://poi.apache.org/ Foo\nxlrd link B10 http://poi.apache.org/hssf/ Bar\n",
       ""},
      {"WithTwoHyperLinks.xls", "row 5 deleted: A5's link goes",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 4, 0, 4}, ShiftMode::Rows);
       },
       "gnumeric hyperlink B8\nxlrd link B8 http://poi.apache.org/hssf/ Bar\n",
       "the hyperlink of sheet 'Sheet1' A5 (its cells were deleted)"},
      {"WithTwoHyperLinks.xls", "column A deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
       },
       "gnumeric hyperlink A9\nxlrd link A9 http://poi.apache.org/hssf/ Bar\n",
       "the hyperlink of sheet 'Sheet1' A5 (its cells were deleted)"},
      {"WithConditionalFormatting.xls", "rows 2 and 3 deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 1, 0, 2}, ShiftMode::Rows);
       },
       "gnumeric condition A1:A6\ngnumeric condition B1:B5\ngnumeric condition B7\n", ""},
      {"WithConditionalFormatting.xls", "column A deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
       },
       "gnumeric condition A1:A7\ngnumeric condition A9\n",
       "the conditional format of sheet 'CF' A1:A8 (its cells were deleted)"},
      {"unicodeNameRecord.xls", "a column inserted before A",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
       },
       "gnumeric validation B1\ngnumeric validation C1\n", ""},
      {"unicodeNameRecord.xls", "column A deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
       },
       "gnumeric validation A1\n",
       "the data validation of sheet 'Sheet1' A1 (its cells were deleted)"},
  };
  return cases;
}

TEST(XlsKeptMoves, KeptRecordsFollowTheirCells) {
  if (!test::HavePythonModule("xlrd") || !test::HaveSsconvert())
    GTEST_SKIP() << "python3-xlrd or ssconvert is not installed";
  test::TempDir dir;
  for (const MoveCase& c : Cases()) {
    SCOPED_TRACE(std::string(c.fixture) + ": " + c.change);
    Workbook book;
    LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/xls-features/" + c.fixture, book);
    c.apply(book.GetSheet(0));
    const std::string copy = dir.file("copy.xls");
    const std::vector<std::string> warnings = SaveWorkbook(copy, book);
    EXPECT_EQ(test::KeptPlaces(copy), c.places);
    // The dropped record is named once, in the message about what the save left out, and
    // nothing is said to stand in its former place.
    std::string said;
    for (const std::string& w : warnings) said += w + "\n";
    EXPECT_EQ(said.find("former places"), std::string::npos) << said;
    if (*c.dropped)
      EXPECT_NE(said.find(std::string("left out: ") + c.dropped), std::string::npos) << said;
    else
      EXPECT_EQ(said.find("left out"), std::string::npos) << said;
    // Our own reader takes the saved file without a complaint.
    Workbook again;
    for (const std::string& w : LoadWorkbook(copy, again)) ADD_FAILURE() << "reading back: " << w;
  }
}

// The insertions and deletions a sheet keeps: in order, an undone one taken off, a redone one
// put back; each moves a cell as the grid did.
TEST(XlsKeptMoves, SheetListsItsShifts) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.InsertCells(Rect{0, 2, 0, 3}, ShiftMode::Rows);      // rows 3 and 4
  s.DeleteCells(Rect{1, 0, 1, 0}, ShiftMode::Sideways);  // B1, row 1 only
  s.DeleteCells(Rect{0, 0, 2, 0}, ShiftMode::Columns);   // columns A to C
  ASSERT_EQ(s.CellShifts().size(), 3u);
  EXPECT_EQ(s.CellShifts()[0], (CellShift{true, true, 0, kMaxColumns - 1, 2, 2}));
  EXPECT_EQ(s.CellShifts()[1], (CellShift{false, false, 0, 0, 1, 1}));
  EXPECT_EQ(s.CellShifts()[2], (CellShift{false, false, 0, kMaxRows - 1, 0, 3}));
  book.Undo(2);
  ASSERT_EQ(s.CellShifts().size(), 1u);
  book.Redo();
  ASSERT_EQ(s.CellShifts().size(), 2u);
  EXPECT_EQ(s.CellShifts()[1], (CellShift{false, false, 0, 0, 1, 1}));

  struct Point {
    CellShift shift;
    int col, row;
    bool kept;
    int newCol, newRow;
  };
  const Point points[] = {
      {{true, true, 0, 255, 2, 2}, 1, 2, true, 1, 4},    // at the insertion: pushed down
      {{true, true, 0, 255, 2, 2}, 1, 1, true, 1, 1},    // above it: stays
      {{true, false, 0, 255, 2, 2}, 1, 3, false, 0, 0},  // in the deleted rows
      {{true, false, 0, 255, 2, 2}, 1, 4, true, 1, 2},   // below them: up
      {{true, false, 2, 2, 2, 2}, 1, 5, true, 1, 5},     // another column than the band's
      {{false, true, 0, 0, 0, 1}, 0, 0, true, 1, 0},     // a cell inserted before A1
  };
  for (const Point& p : points) {
    int col = p.col, row = p.row;
    EXPECT_EQ(p.shift.Move(col, row), p.kept);
    if (p.kept) {
      EXPECT_EQ(std::make_pair(col, row), std::make_pair(p.newCol, p.newRow));
    }
  }
}

}  // namespace
}  // namespace numora::xls

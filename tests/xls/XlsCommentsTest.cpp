// Cell comments: read from the file into the sheet (as xlrd reads them), and written back
// when added, edited or deleted so that xlrd, gnumeric and our own reader find them.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

// The comments of the first sheet as xlrd reads them: "A1 author|text", one a line (lines of
// a text joined by "/").
std::string CommentsByXlrd(const std::string& path) {
  int status = 0;
  const std::string out = test::Run(
      std::string(test::kPython) + " -c \"import sys, xlrd\n" +
          "s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)\n" +
          "for (r, c), n in sorted(s.cell_note_map.items()):\n" +
          "    print(xlrd.cellname(r, c), n.author + '|' + n.text.replace(chr(10), '/'))\" " +
          path + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

std::string CommentsOf(const Sheet& s) {
  std::string out;
  for (const auto& [at, c] : s.Comments()) {
    std::string text = c.Text;
    std::replace(text.begin(), text.end(), '\n', '/');
    out +=
        ColumnName(at.second) + std::to_string(at.first + 1) + " " + c.Author + "|" + text + "\n";
  }
  return out;
}

// Cells that gnumeric shows a comment in, one a line.
std::string CommentCellsByGnumeric(const std::string& path) {
  return test::KeptPlacesOf(path, "gnumeric comment ");
}

TEST(XlsComments, ReadAsXlrdReadsThem) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  for (const char* name : {"SimpleWithComments.xls", "comments.xls", "DrawingAndComments.xls"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(NUMORA_FIXTURES_DIR) + "/xls-features/" + name;
    Workbook book;
    LoadWorkbook(path, book);
    const std::string expected = CommentsByXlrd(path);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(CommentsOf(book.GetSheet(0)), expected);
  }
}

struct EditCase {
  const char* fixture;  // "" for a new workbook
  const char* change;
  std::function<void(Sheet&)> apply;
  const char* cells;  // where the comments stand afterwards
};

TEST(XlsComments, EditedCommentsAreWrittenBack) {
  if (!test::HavePythonModule("xlrd") || !test::HaveSsconvert())
    GTEST_SKIP() << "python3-xlrd or ssconvert is not installed";
  const std::vector<EditCase> cases = {
      {"", "two comments in a new workbook",
       [](Sheet& s) {
         s.SetComment(0, 0, CellComment{"Ann", "first"});
         s.SetComment(3, 9, CellComment{"Bo Ng", "Zürich\nsecond line"});
       },
       "A1\nD10\n"},
      {"xls/xlwt-basic.xls", "a comment in a workbook without drawings",
       [](Sheet& s) {
         s.SetComment(1, 2, CellComment{"Ann", "on B3"});
       },
       "B3\n"},
      {"xls-features/DrawingAndComments.xls", "one comment edited, one deleted, one added",
       [](Sheet& s) {
         s.SetComment(1, 3, CellComment{"Ann", "edited"});
         s.SetComment(2, 5, std::nullopt);
         s.SetComment(0, 0, CellComment{"Ann", std::string(3000, 'x') + "\nend"});
       },
       "A1\nB4\nF7\n"},
      {"xls-features/SimpleWithComments.xls", "a comment added after a row was inserted",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
         s.SetComment(1, 0, CellComment{"Ann", "above the others"});
       },
       "B1\nB2\nB3\nB4\n"},
  };
  test::TempDir dir;
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.change);
    Workbook book;
    if (*c.fixture) LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/" + c.fixture, book);
    c.apply(book.GetSheet(0));
    const std::string copy = dir.file("copy.xls");
    for (const std::string& w : SaveWorkbook(copy, book)) ADD_FAILURE() << "saving: " << w;
    const std::string expected = CommentsOf(book.GetSheet(0));
    EXPECT_EQ(CommentsByXlrd(copy), expected);
    EXPECT_EQ(CommentCellsByGnumeric(copy), c.cells);
    Workbook again;
    for (const std::string& w : LoadWorkbook(copy, again)) ADD_FAILURE() << "reading back: " << w;
    EXPECT_EQ(CommentsOf(again.GetSheet(0)), expected);
    // Saved again unchanged, the copy keeps its comments as they are.
    const std::string second = dir.file("second.xls");
    SaveWorkbook(second, again);
    EXPECT_EQ(CommentsByXlrd(second), expected);
  }
}

// Giving, changing and taking a comment are undone and redone as one step each.
TEST(XlsComments, CommentChangesAreUndone) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.SetComment(1, 1, CellComment{"Ann", "one"});
  s.SetComment(1, 1, CellComment{"Ann", "two"});
  s.SetComment(1, 1, std::nullopt);
  EXPECT_EQ(book.UndoList(),
            (std::vector<std::string>{"Delete comment", "Edit comment", "Insert comment"}));
  EXPECT_EQ(s.Comment(1, 1), nullptr);
  book.Undo();
  ASSERT_NE(s.Comment(1, 1), nullptr);
  EXPECT_EQ(s.Comment(1, 1)->Text, "two");
  book.Undo(2);
  EXPECT_EQ(s.Comment(1, 1), nullptr);
  book.Redo();
  EXPECT_EQ(s.Comment(1, 1)->Text, "one");
  // A row deleted over the comment takes it; undoing the deletion brings it back.
  s.DeleteCells(Rect{0, 1, 0, 1}, ShiftMode::Rows);
  EXPECT_TRUE(s.Comments().empty());
  book.Undo();
  EXPECT_EQ(s.Comment(1, 1)->Text, "one");
  EXPECT_THROW(s.SetComment(kMaxColumns, 0, CellComment{}), SheetError);
}

}  // namespace
}  // namespace numora::xls

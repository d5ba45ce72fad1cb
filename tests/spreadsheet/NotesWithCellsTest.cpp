// Comments and hyperlinks travel with their cells: copied and pasted, cut and pasted, and
// reordered by a sort, each undone whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

CellLink Link(Rect area, std::string target) {
  return CellLink{area, std::move(target), "", "", ""};
}

// "row,col:text" for every comment, in the order of the map.
std::vector<std::string> CommentList(const Sheet& s) {
  std::vector<std::string> out;
  for (const auto& [at, c] : s.Comments())
    out.push_back(std::to_string(at.first) + "," + std::to_string(at.second) + ":" + c.Text);
  return out;
}

// "L,T,R,B>target" for every link, oldest first.
std::vector<std::string> LinkList(const Sheet& s) {
  std::vector<std::string> out;
  for (const CellLink& l : s.Links())
    out.push_back(std::to_string(l.Area.Left) + "," + std::to_string(l.Area.Top) + "," +
                  std::to_string(l.Area.Right) + "," + std::to_string(l.Area.Bottom) + ">" +
                  l.Target);
  return out;
}

class NotesWithCells : public ::testing::Test {
 protected:
  Workbook book;
  Sheet& s = book.GetSheet(0);
  void SetUp() override {
    s.GetCell(0, 0).SetText("1");
    s.SetComment(0, 0, CellComment{"Ann", "first"});
    s.SetComment(1, 1, CellComment{"Ann", "second"});
    s.SetLink(Rect{0, 0, 1, 1}, Link(Rect{0, 0, 1, 1}, "http://a.example/"));
    s.SetComment(4, 4, CellComment{"Bob", "pasted over"});
    s.SetLink(Rect{4, 4, 4, 4}, Link(Rect{4, 4, 4, 4}, "http://old.example/"));
    book.ClearHistory();
  }
};

TEST_F(NotesWithCells, CopyPasteCopiesThemAndReplacesThoseOfTheTarget) {
  const auto comments = CommentList(s);
  const auto links = LinkList(s);
  s.Copy(Rect{0, 0, 1, 1});
  s.Paste(Rect{4, 4, 4, 4});  // E5:F6
  EXPECT_EQ(CommentList(s),
            (std::vector<std::string>{"0,0:first", "1,1:second", "4,4:first", "5,5:second"}));
  EXPECT_EQ(LinkList(s),
            (std::vector<std::string>{"0,0,1,1>http://a.example/", "4,4,5,5>http://a.example/"}));
  EXPECT_EQ(book.UndoList().size(), 1u);
  book.Undo();
  EXPECT_EQ(CommentList(s), comments);
  EXPECT_EQ(LinkList(s), links);
  book.Redo();
  EXPECT_EQ(s.Comment(5, 5)->Text, "second");
}

TEST_F(NotesWithCells, PastingRepeatedBlocksRepeatsThem) {
  s.Copy(Rect{0, 0, 0, 0});
  s.Paste(Rect{8, 0, 9, 1});  // A1 repeated over I1:J2
  for (auto [col, row] : {std::pair{8, 0}, {9, 0}, {8, 1}, {9, 1}}) {
    ASSERT_NE(s.Comment(col, row), nullptr) << col << "," << row;
    EXPECT_EQ(s.Comment(col, row)->Text, "first");
    ASSERT_NE(s.LinkAt(col, row), nullptr) << col << "," << row;
    EXPECT_EQ(s.LinkAt(col, row)->Target, "http://a.example/");
  }
  EXPECT_EQ(s.LinkAt(10, 0), nullptr);
}

TEST_F(NotesWithCells, CutPasteMovesThemAndCutsLinksAtTheBlock) {
  // Only the top row of the link is cut: its bottom row stays behind as a link of its own.
  s.Cut(Rect{0, 0, 1, 0});
  s.Paste(Rect{3, 9, 3, 9});  // to D10:E10
  EXPECT_EQ(CommentList(s),
            (std::vector<std::string>{"1,1:second", "4,4:pasted over", "9,3:first"}));
  EXPECT_EQ(LinkList(s),
            (std::vector<std::string>{"0,1,1,1>http://a.example/", "4,4,4,4>http://old.example/",
                                      "3,9,4,9>http://a.example/"}));
  book.Undo();
  EXPECT_EQ(CommentList(s),
            (std::vector<std::string>{"0,0:first", "1,1:second", "4,4:pasted over"}));
  EXPECT_EQ(LinkList(s),
            (std::vector<std::string>{"0,0,1,1>http://a.example/", "4,4,4,4>http://old.example/"}));
}

TEST_F(NotesWithCells, CutPasteToAnotherSheetTakesThemAlong) {
  Sheet& other = book.AppendSheet();
  book.ClearHistory();
  s.Cut(Rect{0, 0, 1, 1});
  other.Paste(Rect{4, 4, 4, 4});
  EXPECT_EQ(CommentList(s), (std::vector<std::string>{"4,4:pasted over"}));
  EXPECT_EQ(LinkList(s), (std::vector<std::string>{"4,4,4,4>http://old.example/"}));
  EXPECT_EQ(CommentList(other), (std::vector<std::string>{"4,4:first", "5,5:second"}));
  EXPECT_EQ(LinkList(other), (std::vector<std::string>{"4,4,5,5>http://a.example/"}));
  EXPECT_EQ(other.GetCell(4, 4).Value().Number, 1);
  book.Undo();
  EXPECT_TRUE(other.Comments().empty());
  EXPECT_TRUE(other.Links().empty());
  EXPECT_EQ(s.Comment(0, 0)->Text, "first");
  EXPECT_EQ(s.LinkAt(1, 1)->Target, "http://a.example/");
}

TEST(NotesWithSort, TheyFollowTheirRows) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  // Keys 3, 1, 2 in A1:A3; a comment on B1 (key 3) and C2 (key 1); a link over the whole
  // column B, one on A3 (key 2) and one on D2 (key 1).
  for (int row = 0; row < 3; ++row) s.GetCell(0, row).SetText(std::to_string((row + 2) % 3 + 1));
  s.SetComment(1, 0, CellComment{"", "three"});
  s.SetComment(2, 1, CellComment{"", "one"});
  s.SetComment(5, 0, CellComment{"", "outside"});
  s.SetLink(Rect{1, 0, 1, 2}, Link(Rect{1, 0, 1, 2}, "column"));
  s.SetLink(Rect{0, 2, 0, 2}, Link(Rect{0, 2, 0, 2}, "two"));
  s.SetLink(Rect{3, 1, 3, 1}, Link(Rect{3, 1, 3, 1}, "one"));
  book.ClearHistory();
  const auto comments = CommentList(s);
  const auto links = LinkList(s);
  s.Sort(Rect{0, 0, 3, 2}, 0, true);
  EXPECT_EQ(s.GetCell(0, 0).Value().Number, 1);
  EXPECT_EQ(CommentList(s), (std::vector<std::string>{"0,2:one", "0,5:outside", "2,1:three"}));
  EXPECT_EQ(LinkList(s),
            (std::vector<std::string>{"1,0,1,2>column", "0,1,0,1>two", "3,0,3,0>one"}));
  EXPECT_EQ(book.UndoList().size(), 1u);
  book.Undo();
  EXPECT_EQ(CommentList(s), comments);
  EXPECT_EQ(LinkList(s), links);
}

}  // namespace

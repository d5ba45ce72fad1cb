// Sheets moved and copied, and a deleted sheet brought back: formulas keep reading what
// they read, a copy holds all its original held, and undo puts everything back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

std::vector<std::string> SheetNames(const Workbook& book) {
  std::vector<std::string> out;
  for (int i = 0; i < book.SheetCount(); ++i) out.push_back(book.GetSheet(i).Name());
  return out;
}

double Number(Workbook& book, const std::string& sheet, int col, int row) {
  const int index = book.FindSheet(sheet);
  EXPECT_GE(index, 0) << sheet;
  return book.GetSheet(index).GetCell(col, row).Value().Number;
}

// Four sheets with 1, 10, 100 and 1000 in A1, and formulas reading one sheet, their own
// sheet and spans of sheets.
void FillFourSheets(Workbook& book) {
  book.SetSheetCount(4);
  for (int i = 0; i < 4; ++i)
    book.GetSheet(i).GetCell(0, 0).SetText(std::to_string(static_cast<int>(std::pow(10, i))));
  Sheet& first = book.GetSheet(0);
  first.GetCell(1, 0).SetText("=Sheet3!A1");
  first.GetCell(1, 1).SetText("=SUM(Sheet2:Sheet3!A1)");
  first.GetCell(1, 2).SetText("=A1*2");
  first.GetCell(1, 3).SetText("=SUM(Sheet1:Sheet4!A1)");
  book.GetSheet(3).GetCell(1, 0).SetText("=Sheet1!A1+Sheet2!A1+$A$1");
  book.DefineName("Third", "Sheet3!$A$1");
  book.GetSheet(1).GetCell(1, 0).SetText("=Third+1");
  // A name of Sheet2's own, read on Sheet2.
  book.DefineName("Mine", "Sheet2!$A$1", 1);
  book.GetSheet(1).GetCell(1, 1).SetText("=Mine*2");
  book.ClearHistory();
}

// What a span of sheets adds up to in the order the book has now: A1 of every sheet from
// one end sheet to the other, whichever stands first.
double SpanSum(const Workbook& book, const std::string& a, const std::string& b) {
  const std::vector<std::string> names = SheetNames(book);
  const auto at = [&](const std::string& n) {
    return static_cast<int>(std::find(names.begin(), names.end(), n) - names.begin());
  };
  const int lo = std::min(at(a), at(b)), hi = std::max(at(a), at(b));
  const std::map<std::string, double> value{
      {"Sheet1", 1}, {"Sheet2", 10}, {"Sheet3", 100}, {"Sheet4", 1000}};
  double sum = 0;
  for (int i = lo; i <= hi; ++i) sum += value.at(names[static_cast<size_t>(i)]);
  return sum;
}

}  // namespace

// Every move of one of four sheets to every place: each formula reads the sheets it read
// by name, spans read what lies between their end sheets now, and undo and redo give back
// the order and the formulas exactly.
TEST(MoveSheet, FormulasKeepTheirSheetsForEveryMove) {
  for (int from = 0; from < 4; ++from) {
    for (int to = 0; to < 4; ++to) {
      if (from == to) continue;
      Workbook book;
      FillFourSheets(book);
      const std::vector<std::string> before = SheetNames(book);
      const std::string third = book.GetSheet(2).GetCell(1, 0).Text();
      book.MoveSheet(from, to);
      const std::string trace = "move " + std::to_string(from) + " to " + std::to_string(to);
      std::vector<std::string> want = before;
      const std::string moved = want[static_cast<size_t>(from)];
      want.erase(want.begin() + from);
      want.insert(want.begin() + to, moved);
      ASSERT_EQ(SheetNames(book), want) << trace;
      EXPECT_EQ(book.ActiveSheetIndex(), to) << trace;
      EXPECT_EQ(book.UndoList(), std::vector<std::string>{"Move sheet"}) << trace;

      EXPECT_EQ(Number(book, "Sheet1", 1, 0), 100) << trace;
      EXPECT_EQ(Number(book, "Sheet1", 1, 1), SpanSum(book, "Sheet2", "Sheet3")) << trace;
      EXPECT_EQ(Number(book, "Sheet1", 1, 2), 2) << trace;
      EXPECT_EQ(Number(book, "Sheet1", 1, 3), SpanSum(book, "Sheet1", "Sheet4")) << trace;
      EXPECT_EQ(Number(book, "Sheet4", 1, 0), 1 + 10 + 1000) << trace;
      EXPECT_EQ(Number(book, "Sheet2", 1, 0), 101) << trace;
      const int s1 = book.FindSheet("Sheet1");
      EXPECT_EQ(book.GetSheet(s1).GetCell(1, 0).Text(), "=Sheet3!A1") << trace;
      EXPECT_EQ(book.Names().at(0).Formula, "Sheet3!$A$1") << trace;
      // Sheet2's own name stays Sheet2's, wherever it went.
      EXPECT_EQ(book.Names().at(1),
                (NameDefinition{"Mine", book.FindSheet("Sheet2"), "Sheet2!$A$1"}))
          << trace;
      EXPECT_EQ(Number(book, "Sheet2", 1, 1), 20) << trace;
      // A change on a moved sheet reaches the formulas that read it.
      book.GetSheet(book.FindSheet("Sheet3")).GetCell(0, 0).SetText("200");
      EXPECT_EQ(Number(book, "Sheet1", 1, 0), 200) << trace;
      EXPECT_EQ(Number(book, "Sheet2", 1, 0), 201) << trace;

      book.Undo(2);
      EXPECT_EQ(SheetNames(book), before) << trace;
      EXPECT_EQ(book.GetSheet(0).GetCell(1, 1).Text(), "=SUM(Sheet2:Sheet3!A1)") << trace;
      EXPECT_EQ(book.GetSheet(0).GetCell(1, 1).Value().Number, 110) << trace;
      EXPECT_EQ(book.GetSheet(0).GetCell(1, 3).Value().Number, 1111) << trace;
      EXPECT_EQ(book.ActiveSheetIndex(), 0) << trace;
      book.Redo();
      EXPECT_EQ(SheetNames(book), want) << trace;
      EXPECT_EQ(Number(book, "Sheet1", 1, 1), SpanSum(book, "Sheet2", "Sheet3")) << trace;
    }
  }
}

TEST(MoveSheet, RefusesPlacesThatAreNotThere) {
  Workbook book;
  book.SetSheetCount(2);
  book.ClearHistory();
  EXPECT_THROW(book.MoveSheet(0, 2), std::out_of_range);
  EXPECT_THROW(book.MoveSheet(-1, 0), std::out_of_range);
  book.MoveSheet(1, 1);  // nowhere to go: no step in the history
  EXPECT_TRUE(book.UndoList().empty());
}

// Cells copied before a move paste with references to the sheets they named.
TEST(MoveSheet, TheClipboardFollows) {
  Workbook book;
  book.SetSheetCount(3);
  book.GetSheet(2).GetCell(0, 0).SetText("7");
  book.GetSheet(0).GetCell(0, 0).SetText("=Sheet3!A1*2");
  book.GetSheet(0).Copy(Rect{0, 0, 0, 0});
  book.MoveSheet(2, 0);  // Sheet3, Sheet1, Sheet2
  Sheet& first = book.GetSheet(book.FindSheet("Sheet1"));
  first.Paste(Rect{0, 1, 0, 1});
  EXPECT_EQ(first.GetCell(0, 1).Text(), "=Sheet3!A2*2");
  book.GetSheet(book.FindSheet("Sheet3")).GetCell(0, 1).SetText("4");
  EXPECT_EQ(first.GetCell(0, 1).Value().Number, 8);
}

// A copy holds all its original held; its references to its original read the copy.
TEST(CopySheet, HoldsEverythingAndReadsItself) {
  Workbook book;
  book.SetSheetCount(2);
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("5");
  s.GetCell(1, 0).SetText("=A1*2");
  s.GetCell(2, 0).SetText("=Sheet1!A1+Sheet2!A1");
  s.GetCell(3, 0).SetText("=SUM(Sheet1:Sheet2!A1)");
  s.GetCell(4, 0).SetText("=Local*3");
  book.GetSheet(1).GetCell(0, 0).SetText("100");
  book.GetSheet(1).GetCell(1, 0).SetText("=Sheet1!A1");
  book.DefineName("Local", "Sheet1!$A$1", 0);
  s.GetCell(0, 0).SetFontStyle(fsBold);
  s.SetColumnWidth(2, 120);
  s.SetRowHeight(4, 40);
  s.SetDefaultRowHeight(20);
  s.Merge(Rect{0, 6, 2, 7});
  s.SetComment(0, 0, CellComment{"Ann", "first\n"});
  s.SetLink(Rect{1, 1, 1, 1}, CellLink{Rect{1, 1, 1, 1}, "https://example.org/", "", "site", ""});
  s.FreezePanes(1, 2);
  s.SetZoom(150);
  s.SetSelection(Rect{2, 2, 3, 3});
  s.KeptParts().push_back({"test.piece", {1, 2, 3}});
  s.SetVisibility(SheetVisibility::Visible);
  book.ClearHistory();

  Sheet& copy = book.CopySheet(0, 2);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Sheet1", "Sheet2", "Sheet1 (2)"}));
  EXPECT_EQ(book.ActiveSheetIndex(), 2);
  EXPECT_EQ(book.UndoList(), std::vector<std::string>{"Copy sheet"});
  EXPECT_EQ(copy.GetCell(1, 0).Text(), "=A1*2");
  // Its own sheet goes without a name, as typed references to it do.
  EXPECT_EQ(copy.GetCell(2, 0).Text(), "=A1+Sheet2!A1");
  EXPECT_EQ(copy.GetCell(3, 0).Text(), "=SUM(Sheet1:Sheet2!A1)");  // spans stay
  EXPECT_EQ(copy.GetCell(4, 0).Value().Number, 15);
  EXPECT_TRUE(copy.GetCell(0, 0).Style().FontStyle & fsBold);
  EXPECT_EQ(copy.ColumnWidth(2), 120);
  EXPECT_EQ(copy.RowHeight(4), 40);
  EXPECT_EQ(copy.DefaultRowHeight(), 20);
  EXPECT_EQ(copy.MergedAreas(), s.MergedAreas());
  ASSERT_NE(copy.Comment(0, 0), nullptr);
  EXPECT_EQ(copy.Comment(0, 0)->Text, "first\n");
  EXPECT_EQ(copy.Links(), s.Links());
  EXPECT_EQ(copy.ViewState(), s.ViewState());
  EXPECT_EQ(copy.Selection(), s.Selection());
  ASSERT_EQ(copy.KeptParts().size(), 2u);
  EXPECT_EQ(copy.KeptParts()[0].Kind, kCopiedSheetPiece);
  EXPECT_EQ(copy.KeptParts()[1], (FilePiece{"test.piece", {1, 2, 3}}));
  EXPECT_EQ(s.KeptParts().size(), 1u);  // the original's own stay as they were

  // The copy reads itself, the original goes on reading itself.
  copy.GetCell(0, 0).SetText("7");
  EXPECT_EQ(copy.GetCell(1, 0).Value().Number, 14);
  EXPECT_EQ(copy.GetCell(2, 0).Value().Number, 107);
  EXPECT_EQ(copy.GetCell(4, 0).Value().Number, 21);
  EXPECT_EQ(s.GetCell(2, 0).Value().Number, 105);
  EXPECT_EQ(s.GetCell(4, 0).Value().Number, 15);
  EXPECT_EQ(book.GetSheet(1).GetCell(1, 0).Value().Number, 5);
  const std::vector<NameDefinition> names = book.Names();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], (NameDefinition{"Local", 2, "'Sheet1 (2)'!$A$1"}));

  book.Undo(2);
  EXPECT_EQ(SheetNames(book), (std::vector<std::string>{"Sheet1", "Sheet2"}));
  EXPECT_EQ(book.Names(), (std::vector<NameDefinition>{{"Local", 0, "Sheet1!$A$1"}}));
  EXPECT_EQ(book.ActiveSheetIndex(), 0);
  book.Redo();
  EXPECT_EQ(book.GetSheet(2).GetCell(2, 0).Text(), "=A1+Sheet2!A1");
  EXPECT_EQ(book.GetSheet(2).GetCell(2, 0).Value().Number, 105);
}

// A copy put before other sheets moves them on: what read them still does.
TEST(CopySheet, BeforeOtherSheets) {
  Workbook book;
  book.SetSheetCount(3);
  book.GetSheet(2).GetCell(0, 0).SetText("3");
  book.GetSheet(0).GetCell(0, 0).SetText("=Sheet3!A1+1");
  book.GetSheet(2).GetCell(1, 0).SetText("=Sheet1!A1*10");
  book.DefineName("Where", "Sheet3!$A$1", 2);
  book.GetSheet(2).GetCell(2, 0).SetText("=Where");
  book.CopySheet(2, 0);
  EXPECT_EQ(SheetNames(book),
            (std::vector<std::string>{"Sheet3 (2)", "Sheet1", "Sheet2", "Sheet3"}));
  EXPECT_EQ(book.GetSheet(1).GetCell(0, 0).Text(), "=Sheet3!A1+1");
  EXPECT_EQ(book.GetSheet(0).GetCell(1, 0).Text(), "=Sheet1!A1*10");
  EXPECT_EQ(book.GetSheet(0).GetCell(1, 0).Value().Number, 40);
  book.GetSheet(3).GetCell(0, 0).SetText("5");
  EXPECT_EQ(book.GetSheet(1).GetCell(0, 0).Value().Number, 6);
  EXPECT_EQ(book.GetSheet(0).GetCell(2, 0).Value().Number, 3);  // the copy's own name
  EXPECT_EQ(book.GetSheet(3).GetCell(2, 0).Value().Number, 5);
  EXPECT_THROW(book.CopySheet(0, 5), std::out_of_range);
  // Copying a copy names it after its original's name.
  book.CopySheet(0, 4);
  EXPECT_EQ(book.GetSheet(4).Name(), "Sheet3 (3)");
}

// Undoing a deletion brings the sheet back as it was, with how it was shown.
TEST(DeleteSheet, UndoBringsBackPanesZoomAndSizes) {
  Workbook book;
  book.SetSheetCount(3);
  Sheet& s = book.GetSheet(1);
  s.GetCell(0, 0).SetText("x");
  s.FreezePanes(2, 5, 1, 3);
  s.SetScrollPosition(4, 9);
  s.SetZoom(75);
  s.SetDefaultRowHeight(25);
  s.SetDefaultColumnWidth(90);
  s.SetShowGrid(false);
  s.SetSelection(Rect{1, 1, 4, 4});
  const SheetViewState view = s.ViewState();
  book.DeleteSheet(1);
  book.Undo();
  const Sheet& back = book.GetSheet(1);
  EXPECT_EQ(back.Name(), "Sheet2");
  EXPECT_EQ(back.ViewState(), view);
  EXPECT_EQ(back.ViewState().FrozenTopRow, 3);
  EXPECT_EQ(back.DefaultRowHeight(), 25);
  EXPECT_EQ(back.DefaultColumnWidth(), 90);
  EXPECT_FALSE(back.ShowGrid());
  EXPECT_EQ(back.Selection(), (Rect{1, 1, 4, 4}));
}

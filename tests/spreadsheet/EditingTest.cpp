// Editing operations through the model: inserting and deleting cells with references kept,
// merging, sorting, hiding, clearing, the clipboard, and undo of each.

#include <gtest/gtest.h>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

class Editing : public ::testing::Test {
 protected:
  Workbook book;
  Sheet& s = book.GetSheet(0);

  void Put(const char* ref, const char* text) {
    auto [c, r] = Pos(ref);
    s.GetCell(c, r).SetText(text);
  }
  Cell At(const char* ref) {
    auto [c, r] = Pos(ref);
    return s.GetCell(c, r);
  }
  double Num(const char* ref) { return At(ref).Value().Number; }
  static std::pair<int, int> Pos(const char* ref) {
    int col = ref[0] - 'A';
    return {col, std::atoi(ref + 1) - 1};
  }
  // Every cell text of a block, for exact before/after comparisons.
  std::vector<std::string> Texts(const Rect& r) {
    std::vector<std::string> out;
    for (int row = r.Top; row <= r.Bottom; ++row) {
      for (int col = r.Left; col <= r.Right; ++col) out.push_back(s.GetCell(col, row).Text());
    }
    return out;
  }
};

TEST_F(Editing, InsertingRowsKeepsFormulasOnTheirData) {
  Put("A1", "1");
  Put("A2", "2");
  Put("A3", "3");
  Put("B1", "=SUM(A1:A3)");
  Put("C1", "=$A$3*2");
  Put("C2", "=A1");
  s.InsertCells(Rect{0, 1, 0, 1}, ShiftMode::Rows);  // a row above A2
  EXPECT_EQ(At("A3").Value().Number, 2);
  EXPECT_EQ(At("B1").Text(), "=SUM(A1:A4)");
  EXPECT_EQ(At("C1").Text(), "=$A$4*2");
  EXPECT_EQ(At("C3").Text(), "=A1");  // moved down, still on A1
  Put("A2", "10");                    // inside the grown range
  EXPECT_EQ(Num("B1"), 16);
  EXPECT_EQ(Num("C1"), 6);
}

TEST_F(Editing, DeletingAReferencedCellGivesRef) {
  Put("A1", "1");
  Put("A2", "2");
  Put("A3", "3");
  Put("B1", "=A2*10");
  Put("B2", "=SUM(A1:A3)");
  s.DeleteCells(Rect{0, 1, 0, 1}, ShiftMode::Vertically);  // A2 goes, A3 moves up
  EXPECT_EQ(At("A2").Value().Number, 3);
  EXPECT_EQ(At("B1").Value().Error, ErrorCode::Ref);
  EXPECT_EQ(At("B1").Text(), "=#REF!*10");
  EXPECT_EQ(At("B2").Text(), "=SUM(A1:A2)");
  EXPECT_EQ(Num("B2"), 4);
  book.Undo();
  EXPECT_EQ(At("B1").Text(), "=A2*10");
  EXPECT_EQ(Num("B1"), 20);
  EXPECT_EQ(Num("B2"), 6);
}

TEST_F(Editing, ShiftSidewaysMovesOnlyTheSelectedRows) {
  Put("A1", "1");
  Put("B1", "2");
  Put("B2", "5");
  Put("D4", "=B1+B2");
  s.InsertCells(Rect{0, 0, 1, 0}, ShiftMode::Sideways);  // two cells right, row 1 only
  EXPECT_TRUE(At("A1").IsEmpty());
  EXPECT_EQ(Num("C1"), 1);
  EXPECT_EQ(Num("D1"), 2);
  EXPECT_EQ(Num("B2"), 5);
  EXPECT_EQ(At("D4").Text(), "=D1+B2");
  s.DeleteCells(Rect{0, 0, 1, 0}, ShiftMode::Sideways);
  EXPECT_EQ(At("D4").Text(), "=B1+B2");
  EXPECT_EQ(Num("D4"), 7);
}

TEST_F(Editing, WholeColumnsMoveWidthsAndFormulasOfOtherSheets) {
  Put("B1", "4");
  s.SetColumnWidth(1, 120);
  book.AppendSheet("Two");
  Cell other = book.GetSheet(1).GetCell(0, 0);
  other.SetText("=Sheet1!B1+1");
  s.InsertCells(Rect{0, 5, 1, 5}, ShiftMode::Columns);  // two columns before A
  EXPECT_EQ(Num("D1"), 4);
  EXPECT_EQ(s.ColumnWidth(3), 120);
  EXPECT_EQ(s.ColumnWidth(1), Sheet::kDefaultColumnWidth);
  EXPECT_EQ(other.Text(), "=Sheet1!D1+1");
  EXPECT_EQ(other.Value().Number, 5);
  book.Undo();
  EXPECT_EQ(other.Text(), "=Sheet1!B1+1");
  EXPECT_EQ(s.ColumnWidth(1), 120);
}

TEST_F(Editing, InsertionThatPushesDataOffTheSheetIsRefused) {
  s.GetCell(0, kMaxRows - 1).SetText("last");
  EXPECT_THROW(s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows), SheetError);
  EXPECT_EQ(s.GetCell(0, kMaxRows - 1).Text(), "last");
  EXPECT_TRUE(book.UndoList().size() == 1);
}

TEST_F(Editing, MergeKeepsTheTopLeftAndSplitUndoes) {
  Put("A1", "a");
  Put("B1", "b");
  Put("A2", "c");
  s.Merge(Rect{0, 0, 1, 1});
  ASSERT_EQ(s.MergedAreas().size(), 1u);
  EXPECT_EQ(s.MergedAreaAt(1, 1), (Rect{0, 0, 1, 1}));
  EXPECT_EQ(At("A1").Text(), "a");
  EXPECT_TRUE(At("B1").IsEmpty());
  EXPECT_TRUE(At("A2").IsEmpty());
  EXPECT_THROW(s.Merge(Rect{1, 1, 2, 2}), SheetError);
  s.Split(Rect{1, 1, 1, 1});
  EXPECT_TRUE(s.MergedAreas().empty());
  book.Undo(2);
  EXPECT_TRUE(s.MergedAreas().empty());
  EXPECT_EQ(At("B1").Text(), "b");
  EXPECT_EQ(At("A2").Text(), "c");
}

TEST_F(Editing, SortPutsNumbersBeforeTextsAndBlanksLast) {
  const char* keys[] = {"pear", "10", "", "Apple", "2", "TRUE"};
  for (int i = 0; i < 6; ++i) {
    s.GetCell(0, i).SetText(keys[i]);
    s.GetCell(1, i).SetText(std::to_string(i));  // row tag
  }
  s.GetCell(2, 0).SetText("=B1*100");  // moves with its row
  s.Sort(Rect{0, 0, 2, 5}, 0, true);
  EXPECT_EQ(Texts(Rect{0, 0, 0, 5}),
            (std::vector<std::string>{"2", "10", "Apple", "pear", "TRUE", ""}));
  EXPECT_EQ(Texts(Rect{1, 0, 1, 5}), (std::vector<std::string>{"4", "1", "3", "0", "5", "2"}));
  EXPECT_EQ(s.GetCell(2, 3).Value().Number, 0);  // "=B4*100" with B4 = 0
  s.Sort(Rect{0, 0, 2, 5}, 0, false);
  EXPECT_EQ(Texts(Rect{0, 0, 0, 5}),
            (std::vector<std::string>{"TRUE", "pear", "Apple", "10", "2", ""}));
  book.Undo(2);
  EXPECT_EQ(Texts(Rect{0, 0, 0, 5}),
            (std::vector<std::string>{"pear", "10", "", "Apple", "2", "TRUE"}));
  EXPECT_EQ(s.GetCell(2, 0).Text(), "=B1*100");
}

TEST_F(Editing, HideAndShowMoveTheSelectionOff) {
  s.SetSelection(Rect{1, 1, 2, 1});
  s.HideColumns(1, 2, true);
  EXPECT_TRUE(s.IsColumnHidden(1));
  EXPECT_TRUE(s.IsColumnHidden(2));
  EXPECT_FALSE(s.IsColumnHidden(3));
  EXPECT_EQ(s.Selection().Left, 3);
  s.HideRows(4, 6, true);
  EXPECT_TRUE(s.IsRowHidden(5));
  s.HideRows(4, 6, false);
  EXPECT_FALSE(s.IsRowHidden(5));
  book.Undo(3);
  EXPECT_FALSE(s.IsColumnHidden(1) || s.IsRowHidden(5));
}

// Undo and redo of hiding, merging and splitting inside one batch give back the flags and
// the merged areas exactly, in their order, whatever else the sheet holds.
TEST_F(Editing, HidingAndMergingUndoAndRedoExactly) {
  s.HideRows(2, 3, true);
  s.Merge(Rect{0, 10, 1, 11});
  s.Merge(Rect{3, 10, 4, 11});
  s.Merge(Rect{0, 20, 1, 21});
  const std::vector<Rect> before = s.MergedAreas();
  auto hiddenRows = [&] {
    std::vector<int> rows;
    for (int r = 0; r < 40; ++r)
      if (s.IsRowHidden(r)) rows.push_back(r);
    return rows;
  };
  {
    UpdateBatch batch(book);
    s.HideRows(3, 5, true);
    s.HideRows(2, 2, false);
    s.HideColumns(7, 7, true);
    s.Merge(Rect{0, 10, 4, 12});  // swallows the first two areas
    s.Split(Rect{1, 21, 1, 21});
  }
  const std::vector<Rect> after = s.MergedAreas();
  EXPECT_EQ(after, (std::vector<Rect>{Rect{0, 10, 4, 12}}));
  EXPECT_EQ(hiddenRows(), (std::vector<int>{3, 4, 5}));
  book.Undo();
  EXPECT_EQ(s.MergedAreas(), before);
  EXPECT_EQ(hiddenRows(), (std::vector<int>{2, 3}));
  EXPECT_FALSE(s.IsColumnHidden(7));
  book.Redo();
  EXPECT_EQ(s.MergedAreas(), after);
  EXPECT_EQ(hiddenRows(), (std::vector<int>{3, 4, 5}));
  EXPECT_TRUE(s.IsColumnHidden(7));
}

TEST_F(Editing, ClearWithAndWithoutFormatting) {
  Put("A1", "5");
  Put("B1", "=A1");
  At("A1").SetFontStyle(fsBold);
  s.ClearCells(Rect{0, 0, 0, 0}, false);
  EXPECT_TRUE(At("A1").IsEmpty());
  EXPECT_EQ(At("A1").Style().FontStyle, fsBold);
  EXPECT_EQ(Num("B1"), 0);
  Put("A1", "6");
  s.ClearCells(Rect{0, 0, 0, 0}, true);
  EXPECT_EQ(At("A1").Style(), book.DefaultStyle());
  // A formula on another sheet that reads the cleared sheet sees it empty.
  Put("A1", "7");
  book.AppendSheet("Totals");
  Cell total = book.GetSheet(1).GetCell(0, 0);
  total.SetText("=Sheet1!A1+Sheet1!B1");
  EXPECT_EQ(total.Value().Number, 14);
  s.ClearSheet();
  EXPECT_EQ(s.UsedRows(), 0);
  EXPECT_EQ(s.UsedColumns(), 0);
  EXPECT_EQ(total.Value().Number, 0);
  book.Undo();
  EXPECT_EQ(At("B1").Text(), "=A1");
  EXPECT_EQ(total.Value().Number, 14);
  At("A1").SetText("8");  // the restored formula is tracked again
  EXPECT_EQ(Num("B1"), 8);
  EXPECT_EQ(total.Value().Number, 16);
}

TEST_F(Editing, CopyPasteMovesRelativeReferences) {
  Put("A1", "1");
  Put("A2", "2");
  Put("B1", "=A1*$A$1");
  At("B1").SetFontStyle(fsItalic);
  s.Copy(Rect{1, 0, 1, 0});
  s.Paste(Rect{1, 1, 1, 1});
  EXPECT_EQ(At("B2").Text(), "=A2*$A$1");
  EXPECT_EQ(Num("B2"), 2);
  EXPECT_EQ(At("B2").Style().FontStyle, fsItalic);
  // A block pasted into a target twice its size is repeated.
  s.Copy(Rect{0, 0, 0, 1});
  s.Paste(Rect{3, 0, 3, 3});
  EXPECT_EQ(Texts(Rect{3, 0, 3, 3}), (std::vector<std::string>{"1", "2", "1", "2"}));
  // A reference moved off the grid becomes #REF!.
  s.Copy(Rect{1, 0, 1, 0});
  s.Paste(Rect{2, 0, 2, 0});
  s.Copy(Rect{2, 0, 2, 0});
  s.Paste(Rect{0, 5, 0, 5});
  EXPECT_EQ(At("A6").Text(), "=#REF!*$A$1");
  EXPECT_EQ(At("A6").Value().Error, ErrorCode::Ref);
}

TEST_F(Editing, CutPasteEmptiesTheSource) {
  Put("A1", "x");
  s.Cut(Rect{0, 0, 0, 0});
  s.Paste(Rect{2, 2, 2, 2});
  EXPECT_TRUE(At("A1").IsEmpty());
  EXPECT_EQ(At("C3").Text(), "x");
  EXPECT_FALSE(book.HasClipboard());
  EXPECT_EQ(book.UndoList().front(), "Paste");
  book.Undo();
  EXPECT_EQ(At("A1").Text(), "x");
  EXPECT_TRUE(At("C3").IsEmpty());
}

TEST_F(Editing, TabSeparatedTextRoundTrips) {
  s.PasteText(Rect{1, 1, 1, 1}, "1\tx\r\n=B2*2\tTRUE\n");
  EXPECT_EQ(Num("B2"), 1);
  EXPECT_EQ(At("C2").Text(), "x");
  EXPECT_EQ(Num("B3"), 2);
  EXPECT_EQ(At("C3").Value().Kind, ValueKind::Boolean);
  EXPECT_EQ(s.CopyText(Rect{1, 1, 2, 2}), "1\tx\r\n2\tTRUE\r\n");
  EXPECT_EQ(book.UndoList().size(), 1u);
  // Quoted fields keep their tabs, line breaks and quotes.
  At("E1").SetTextRaw("two\nlines");
  At("F1").SetTextRaw("a\t\"b\"");
  std::string text = s.CopyText(Rect{4, 0, 5, 0});
  EXPECT_EQ(text, "\"two\nlines\"\t\"a\t\"\"b\"\"\"\r\n");
  s.PasteText(Rect{4, 5, 4, 5}, text);
  EXPECT_EQ(At("E6").Text(), "two\nlines");
  EXPECT_EQ(At("F6").Text(), "a\t\"b\"");
  EXPECT_TRUE(At("E7").IsEmpty());
}

TEST_F(Editing, UndoAndRedoRestoreExactly) {
  const Rect all{0, 0, 3, 3};
  std::vector<std::vector<std::string>> snaps{Texts(all)};
  Put("A1", "1");
  snaps.push_back(Texts(all));
  Put("B2", "=A1+1");
  snaps.push_back(Texts(all));
  s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
  snaps.push_back(Texts(all));
  s.Sort(Rect{0, 0, 0, 3}, 0, false);
  snaps.push_back(Texts(all));
  ASSERT_EQ(book.UndoList(), (std::vector<std::string>{"Sort", "Insert rows", "Typing", "Typing"}));
  for (int i = static_cast<int>(snaps.size()) - 2; i >= 0; --i) {
    book.Undo();
    EXPECT_EQ(Texts(all), snaps[static_cast<size_t>(i)]) << "after undo to state " << i;
  }
  EXPECT_TRUE(book.UndoList().empty());
  book.Redo(4);
  EXPECT_EQ(Texts(all), snaps.back());
  EXPECT_EQ(Num("B3"), 1);  // =A2+1 and the sort moved the 1 from A2 to A1
  book.Undo(2);
  EXPECT_EQ(book.RedoList(), (std::vector<std::string>{"Insert rows", "Sort"}));
  Put("D4", "new");  // a new action drops what could be redone
  EXPECT_TRUE(book.RedoList().empty());
}

TEST_F(Editing, HistoryKeepsAtMostTheLimit) {
  book.SetMaxUndo(25);
  for (int i = 0; i < 30; ++i) s.GetCell(0, i).SetText(std::to_string(i));
  EXPECT_EQ(book.UndoList().size(), 25u);
  book.Undo(100);
  EXPECT_EQ(s.UsedRows(), 5);  // the five oldest entries fell out of the history
}

struct Recorder : WorkbookObserver {
  std::vector<ChangeNotice> Notices;
  void WorkbookChanged(const ChangeNotice& n) override { Notices.push_back(n); }
};

TEST_F(Editing, ABatchNotifiesOnceAndIsOneAction) {
  Recorder rec;
  book.AddObserver(&rec);
  book.BeginUpdate();
  for (int i = 0; i < 100; ++i) s.GetCell(i % 10, i / 10).SetText(std::to_string(i));
  s.GetCell(0, 11).SetText("=SUM(A1:J10)");
  EXPECT_TRUE(rec.Notices.empty());
  book.EndUpdate();
  ASSERT_EQ(rec.Notices.size(), 1u);
  EXPECT_TRUE(rec.Notices[0].What & chCells);
  EXPECT_EQ(rec.Notices[0].Area, (Rect{0, 0, 9, 11}));
  EXPECT_EQ(s.GetCell(0, 11).Value().Number, 4950);
  EXPECT_EQ(book.UndoList().size(), 1u);
  book.Undo();
  EXPECT_EQ(s.UsedRows(), 0);
  book.RemoveObserver(&rec);
}

}  // namespace

// Cut and paste moves the cells; formulas that read them follow them, those that read cells
// the paste overwrites get #REF!, and one undo puts everything back.
struct CutCase {
  const char* Name;
  int ToSheet;
  Rect To;
  std::vector<std::pair<const char*, const char*>> Expected;  // "Sheet!A1" or "A1", text
};

TEST_F(Editing, CutPasteCarriesMergedAreas) {
  Put("A1", "m");
  s.Merge(Rect{0, 0, 1, 1});
  s.Merge(Rect{4, 4, 5, 4});
  s.Cut(Rect{0, 0, 2, 2});
  s.Paste(Rect{3, 4, 3, 4});  // the block covers the merged E5:F5
  EXPECT_EQ(s.MergedAreas(), (std::vector<Rect>{Rect{3, 4, 4, 5}}));
  EXPECT_EQ(At("D5").Text(), "m");
  book.Undo();
  EXPECT_EQ(s.MergedAreas(), (std::vector<Rect>{Rect{0, 0, 1, 1}, Rect{4, 4, 5, 4}}));
  EXPECT_EQ(At("A1").Text(), "m");
}

TEST(CutPaste, FormulasFollowTheCutCells) {
  const std::vector<CutCase> cases = {
      {"down the sheet",
       0,
       Rect{2, 0, 2, 0},
       {{"D1", "=C1+C2"},
        {"D2", "=SUM(C1:C2)"},
        {"D3", "=C1*$B$1"},
        {"D4", "=SUM(A1:B1)"},
        {"C3", "=C1+B1"},
        {"A1", ""},
        {"E1", "=F1"}}},
      {"onto a referenced cell",
       0,
       Rect{5, 0, 5, 0},
       {{"D1", "=F1+F2"}, {"E1", "=#REF!"}, {"F3", "=F1+B1"}, {"F1", "1"}}},
      {"overlapping itself", 0, Rect{0, 1, 0, 1}, {{"D1", "=A2+A3"}, {"A4", "=A2+B1"}, {"A1", ""}}},
      {"to another sheet",
       1,
       Rect{1, 1, 1, 1},
       {{"D1", "=Sheet2!B2+Sheet2!B3"},
        {"D2", "=SUM(Sheet2!B2:B3)"},
        {"Sheet2!B4", "=B2+Sheet1!B1"},
        {"Sheet2!C1", "=#REF!"}}},
  };
  for (const CutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Workbook book;
    book.AppendSheet();
    Sheet& s = book.GetSheet(0);
    auto cell = [&](std::string ref) {
      Sheet* sheet = &s;
      if (size_t bang = ref.find('!'); bang != std::string::npos) {
        sheet = &book.GetSheet(book.FindSheet(ref.substr(0, bang)));
        ref = ref.substr(bang + 1);
      }
      return sheet->GetCell(ref[0] - 'A', std::stoi(ref.substr(1)) - 1);
    };
    const std::vector<std::pair<const char*, const char*>> start = {
        {"A1", "1"},      {"A2", "2"},           {"A3", "=A1+B1"},    {"B1", "10"},
        {"D1", "=A1+A2"}, {"D2", "=SUM(A1:A2)"}, {"D3", "=A1*$B$1"},  {"D4", "=SUM(A1:B1)"},
        {"E1", "=F1"},    {"F1", "5"},           {"Sheet2!C1", "=B2"}};
    for (const auto& [ref, text] : start) cell(ref).SetText(text);
    std::vector<CellValue> before;
    for (const auto& [ref, text] : start) before.push_back(cell(ref).Value());

    size_t actions = book.UndoList().size();
    s.Cut(Rect{0, 0, 0, 2});
    book.GetSheet(c.ToSheet).Paste(c.To);
    for (const auto& [ref, text] : c.Expected) EXPECT_EQ(cell(ref).Text(), text) << ref;
    // Values follow: the moved sum still sees 1 and 2.
    EXPECT_EQ(cell("D1").Value(), CellValue::FromNumber(3));
    EXPECT_EQ(book.UndoList().size(), actions + 1);
    EXPECT_EQ(book.UndoList().front(), "Paste");

    book.Undo();
    for (size_t i = 0; i < start.size(); ++i) {
      EXPECT_EQ(cell(start[i].first).Text(), start[i].second) << start[i].first;
      EXPECT_EQ(cell(start[i].first).Value(), before[i]) << start[i].first;
    }
    book.Redo();
    for (const auto& [ref, text] : c.Expected) EXPECT_EQ(cell(ref).Text(), text) << ref;
  }
}

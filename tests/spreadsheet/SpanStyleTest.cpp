// Formatting whole columns, whole rows and the whole sheet: blank cells there show the
// style, the stored cells change with it, and undo and redo restore every step exactly.

#include <gtest/gtest.h>

#include <functional>

#include "numora/sheet/SheetCommands.h"
#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

const Rect kSheet{0, 0, kMaxColumns - 1, kMaxRows - 1};
Rect Column(int c) {
  return Rect{c, 0, c, kMaxRows - 1};
}
Rect Row(int r) {
  return Rect{0, r, kMaxColumns - 1, r};
}

int StoredCells(const Sheet& s) {
  int n = 0;
  s.VisitCells([&n](int, int) { ++n; });
  return n;
}

class SpanStyles : public ::testing::Test {
 protected:
  Workbook book;
  Sheet& s = book.GetSheet(0);
  // Cells whose styles every step checks: stored ones, blanks in styled columns and rows,
  // and their crossings.
  const std::vector<std::pair<int, int>> probes = {
      {0, 0}, {1, 0}, {1, 2}, {3, 2}, {1, 3}, {1, 99}, {25, 998}, {2, 4}, {1, 4}, {255, 65535}};
  std::vector<CellStyle> Styles() {
    std::vector<CellStyle> out;
    for (auto [c, r] : probes) out.push_back(s.GetCell(c, r).Style());
    return out;
  }
  void Fill(const Rect& r, uint8_t color) {
    s.ModifyStyles(r, [color](CellStyle& st, int, int) {
      st.BrushBackground = color;
      st.Fill = fsSolid;
    });
  }
  void Bold(const Rect& r, uint8_t bit = fsBold) {
    s.ModifyStyles(r, [bit](CellStyle& st, int, int) { st.FontStyle |= bit; });
  }
  uint8_t FontStyle(int c, int r) { return s.GetCell(c, r).Style().FontStyle; }
  uint8_t Brush(int c, int r) { return s.GetCell(c, r).Style().BrushBackground; }
};

TEST_F(SpanStyles, BlankCellsShowTheirColumnRowAndSheetStyles) {
  s.GetCell(0, 0).SetText("1");
  s.GetCell(2, 4).SetText("x");
  Bold(Column(1));
  EXPECT_EQ(FontStyle(1, 0), fsBold);
  EXPECT_EQ(FontStyle(1, 65535), fsBold);
  EXPECT_EQ(FontStyle(0, 0), 0);
  EXPECT_TRUE(s.HasColumnStyle(1));
  EXPECT_FALSE(s.HasColumnStyle(2));

  Fill(Row(2), 5);
  EXPECT_EQ(FontStyle(1, 2), fsBold);  // the crossing keeps the column's bold
  EXPECT_EQ(Brush(1, 2), 5);
  EXPECT_EQ(Brush(3, 2), 5);
  EXPECT_EQ(Brush(1, 3), kColorWindow);
  EXPECT_EQ(s.RowStyle(2).BrushBackground, 5);

  s.GetCell(1, 99).SetText("5");  // typed into a bold column: bold
  EXPECT_EQ(FontStyle(1, 99), fsBold);

  Bold(kSheet, fsItalic);
  EXPECT_EQ(FontStyle(0, 0), fsItalic);
  EXPECT_EQ(FontStyle(1, 2), fsBold | fsItalic);
  EXPECT_EQ(FontStyle(25, 998), fsItalic);
  EXPECT_EQ(FontStyle(255, 65535), fsItalic);
  // Formatting costs records only where a cell shows two spans at once.
  EXPECT_EQ(StoredCells(s), 4);
}

TEST_F(SpanStyles, UndoAndRedoRestoreEveryStep) {
  const std::vector<std::function<void()>> steps = {
      [&] { s.GetCell(0, 0).SetText("1"); },
      [&] { s.GetCell(2, 4).SetText("x"); },
      [&] { Bold(Column(1)); },
      [&] { Fill(Row(2), 5); },
      [&] { s.GetCell(1, 99).SetText("5"); },
      [&] { Bold(kSheet, fsItalic); },
      [&] {
        Fill(Rect{1, 1, 3, 3}, 34);
      },
      [&] { ApplyBorderPreset(s, kSheet, 5); },
      [&] {
        ApplyBorderPreset(s, Rect{2, 0, kMaxColumns - 1, kMaxRows - 1}, 1);
      },
      [&] { s.ClearCells(Column(1), true); },
      [&] { s.InsertCells(Row(0), ShiftMode::Rows); },
      [&] {
        Bold(Rect{0, 5, kMaxColumns - 1, 9}, fsUnderline);
      },
      [&] { s.DeleteCells(Column(0), ShiftMode::Columns); },
  };
  std::vector<std::vector<CellStyle>> seen = {Styles()};
  std::vector<std::string> texts = {s.CopyText(Rect{0, 0, 4, 100})};
  for (const auto& step : steps) {
    step();
    seen.push_back(Styles());
    texts.push_back(s.CopyText(Rect{0, 0, 4, 100}));
  }
  for (size_t i = steps.size(); i > 0; --i) {
    book.Undo();
    EXPECT_EQ(Styles(), seen[i - 1]) << "undo of step " << i;
    EXPECT_EQ(s.CopyText(Rect{0, 0, 4, 100}), texts[i - 1]) << "undo of step " << i;
  }
  EXPECT_EQ(StoredCells(s), 0);
  for (size_t i = 1; i <= steps.size(); ++i) {
    book.Redo();
    EXPECT_EQ(Styles(), seen[i]) << "redo of step " << i;
  }
}

TEST_F(SpanStyles, BorderPresetsOnTheWholeSheetReachEveryBlankCell) {
  s.GetCell(3, 3).SetText("1");
  Fill(Row(7), 5);
  ApplyBorderPreset(s, kSheet, 5);  // thin lines everywhere
  for (auto [c, r] : probes) {
    CellStyle st = s.GetCell(c, r).Style();
    EXPECT_EQ(st.Edges[esLeft].Style, LineStyle::Thin) << c << "," << r;
    EXPECT_EQ(st.Edges[esTop].Style, LineStyle::Thin) << c << "," << r;
  }
  EXPECT_EQ(Brush(100, 7), 5);
  EXPECT_LT(StoredCells(s), 1000);
  ApplyBorderPreset(s, kSheet, 0);  // no lines
  for (auto [c, r] : probes) {
    CellStyle st = s.GetCell(c, r).Style();
    EXPECT_EQ(st.Edges[esLeft].Style, LineStyle::Default) << c << "," << r;
    EXPECT_EQ(st.Edges[esTop].Style, LineStyle::Default) << c << "," << r;
  }
  EXPECT_EQ(Brush(100, 7), 5);
}

TEST_F(SpanStyles, ClearingAWholeColumnUnderASheetStyleShowsTheDefault) {
  Bold(kSheet);
  s.GetCell(1, 7).SetText("7");
  s.ClearCells(Column(1), true);
  EXPECT_EQ(FontStyle(1, 7), 0);
  EXPECT_EQ(FontStyle(1, 100), 0);
  EXPECT_EQ(FontStyle(2, 100), fsBold);
  EXPECT_TRUE(s.GetCell(1, 7).IsEmpty());
  book.Undo();
  EXPECT_EQ(FontStyle(1, 7), fsBold);
  EXPECT_EQ(s.GetCell(1, 7).Text(), "7");
}

TEST_F(SpanStyles, RowAndColumnStylesMoveWithInsertedRowsAndColumns) {
  Fill(Row(2), 5);
  Bold(Column(1));
  s.InsertCells(Row(0), ShiftMode::Rows);
  s.InsertCells(Column(0), ShiftMode::Columns);
  EXPECT_EQ(Brush(0, 3), 5);
  EXPECT_EQ(Brush(0, 2), kColorWindow);
  EXPECT_EQ(FontStyle(2, 0), fsBold);
  EXPECT_EQ(FontStyle(1, 0), 0);
}

}  // namespace

namespace {

// The edges a preset leaves on a block of cells: a selection of whole columns or rows must
// give the cells the same edges as a selection of just those cells (cell by cell).
std::vector<Edge> EdgesOf(Sheet& s, const Rect& r) {
  std::vector<Edge> out;
  for (int c = r.Left; c <= r.Right; ++c) {
    for (int row = r.Top; row <= r.Bottom; ++row) {
      CellStyle st = s.GetCell(c, row).Style();
      out.push_back(st.Edges[esLeft]);
      out.push_back(st.Edges[esTop]);
    }
  }
  return out;
}

TEST(SpanBorders, WholeColumnsAndRowsGetTheEdgesOfACellSelection) {
  struct Case {
    Rect Whole;    // whole columns or rows
    Rect Cells;    // a cell selection of the same start
    Rect Compare;  // cells both must agree on
  };
  const std::vector<Case> cases = {
      {Rect{2, 0, 4, kMaxRows - 1}, Rect{2, 0, 4, 30}, Rect{1, 0, 5, 29}},
      {Rect{0, 3, kMaxColumns - 1, 5}, Rect{0, 3, 20, 5}, Rect{0, 2, 19, 6}},
      {Rect{0, 0, kMaxColumns - 1, kMaxRows - 1}, Rect{0, 0, 20, 30}, Rect{0, 0, 19, 29}},
  };
  for (int preset = 0; preset < kBorderPresetCount; ++preset) {
    for (const Case& c : cases) {
      SCOPED_TRACE("preset " + std::to_string(preset));
      Workbook a, b;
      for (Workbook* book : {&a, &b}) {
        // Edges already there, which presets that keep an edge must keep.
        ApplyBorderPreset(book->GetSheet(0), Rect{0, 0, 8, 8}, 11);
        book->GetSheet(0).GetCell(3, 4).SetText("x");
      }
      ApplyBorderPreset(a.GetSheet(0), c.Whole, preset);
      ApplyBorderPreset(b.GetSheet(0), c.Cells, preset);
      EXPECT_EQ(EdgesOf(a.GetSheet(0), c.Compare), EdgesOf(b.GetSheet(0), c.Compare));
    }
  }
}

}  // namespace

// The window's cell commands on the model: summaries, border presets, formatting, the
// styled writes of the home loan window.

#include <gtest/gtest.h>

#include "numora/sheet/SheetCommands.h"

using namespace numora::sheet;

namespace {

struct SummaryCase {
  Rect Selection;
  int Function;
  int Col, Row;
  const char* Text;
  double Value;
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

// A1:C5 holds row * 10 + column (A1 = 0, B1 = 1, A2 = 10 ...); B2 is text.
TEST_P(Summary, WritesTheFormulaWhereASpreadsheetUserExpects) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 3; ++c) s.GetCell(c, r).SetText(std::to_string(r * 10 + c));
  }
  s.GetCell(1, 1).SetText("text");
  const SummaryCase& p = GetParam();
  Cell target = InsertSummary(s, p.Selection, p.Function);
  EXPECT_EQ(target.Column(), p.Col);
  EXPECT_EQ(target.Row(), p.Row);
  EXPECT_EQ(target.Text(), p.Text);
  EXPECT_DOUBLE_EQ(target.Value().Number, p.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Summary,
    ::testing::Values(SummaryCase{{0, 0, 0, 4}, 0, 0, 5, "=SUM(A1:A5)", 0 + 10 + 20 + 30 + 40},
                      SummaryCase{{0, 0, 2, 0}, 0, 3, 0, "=SUM(A1:C1)", 0 + 1 + 2},
                      // Every number of A1:C5 except the text in B2.
                      SummaryCase{{0, 0, 2, 4}, 0, 2, 5, "=SUM(A1:C5)", 315 - 11},
                      SummaryCase{{1, 1, 1, 1}, 0, 2, 1, "=SUM(B2)", 0},
                      SummaryCase{{0, 0, 0, 2}, 1, 0, 3, "=AVERAGE(A1:A3)", 10},
                      SummaryCase{{1, 0, 1, 4}, 2, 1, 5, "=COUNT(B1:B5)", 4},
                      SummaryCase{{0, 0, 2, 4}, 3, 2, 5, "=MAX(A1:C5)", 42},
                      SummaryCase{{1, 1, 2, 2}, 4, 2, 3, "=MIN(B2:C3)", 12}));

TEST(SummaryR1C1, UsesAReferenceTheR1C1ModeAccepts) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  s.GetCell(0, 1).SetText("3");
  book.SetR1C1ReferenceStyle(true);
  Cell c = InsertSummary(s, Rect{0, 0, 0, 1}, 0);
  EXPECT_EQ(c.Text(), "=SUM(R1C1:R2C1)");
  EXPECT_EQ(c.Value().Number, 5);
}

// The line style of every edge of a block of cells, row by row, as L T R B letters
// ('.' default, 't' thin, 'T' thick, 'd' double).
std::string Edges(Sheet& s, const Rect& r) {
  auto letter = [](LineStyle l) {
    switch (l) {
      case LineStyle::Default:
        return '.';
      case LineStyle::Thin:
        return 't';
      case LineStyle::Thick:
        return 'T';
      case LineStyle::Double:
        return 'd';
      default:
        return '?';
    }
  };
  std::string out;
  for (int row = r.Top; row <= r.Bottom; ++row) {
    for (int col = r.Left; col <= r.Right; ++col) {
      CellStyle st = s.GetCell(col, row).Style();
      out += letter(st.Edges[esLeft].Style);
      out += letter(st.Edges[esTop].Style);
      out += ' ';
    }
    out += '|';
  }
  return out;
}

TEST(BorderPresets, LandOnTheRightEdges) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  const Rect block{1, 1, 2, 2};  // B2:C3
  const Rect around{1, 1, 3, 3};
  ApplyBorderPreset(s, block, 5);
  // Every cell of the block framed thin: left and top edges inside, plus the left edges of
  // D2:D3 and the top edges of B4:C4.
  EXPECT_EQ(Edges(s, around), "tt tt t. |tt tt t. |.t .t .. |");
  EXPECT_EQ(book.UndoList().size(), 1u);
  ApplyBorderPreset(s, block, 3);  // thin bottom, inner lines back to default
  EXPECT_EQ(Edges(s, around), "tt .t t. |t. .. t. |.t .t .. |");
  ApplyBorderPreset(s, block, 0);
  EXPECT_EQ(Edges(s, around), ".. .. .. |.. .. .. |.. .. .. |");
  ApplyBorderPreset(s, block, 10);  // thin top, double bottom
  EXPECT_EQ(Edges(s, around), ".t .t .. |.. .. .. |.d .d .. |");
  ApplyBorderPreset(s, block, 11);
  EXPECT_EQ(Edges(s, around), "TT .T T. |T. .. T. |.T .T .. |");
  book.Undo(5);
  EXPECT_EQ(Edges(s, around), ".. .. .. |.. .. .. |.. .. .. |");
  EXPECT_THROW(ApplyBorderPreset(s, block, 12), std::out_of_range);
}

TEST(BorderPresets, TableMatchesTheirPurpose) {
  // Preset 5 sets every outer edge and the inner lines thin; preset 0 resets all five.
  for (LineStyle l : BorderPreset(5)) EXPECT_EQ(l, LineStyle::Thin);
  for (LineStyle l : BorderPreset(0)) EXPECT_EQ(l, LineStyle::Default);
}

TEST(CellFormat, BoldLeavesItalicAndSizeApplies) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetFontStyle(fsItalic);
  s.GetCell(0, 1).SetFontStyle(fsUnderline | fsBold);
  const Rect sel{0, 0, 0, 1};
  ApplyCellFormat(s, sel, cfBold, HAlign::General, fsBold, "", 0);
  EXPECT_EQ(s.GetCell(0, 0).Style().FontStyle, fsItalic | fsBold);
  EXPECT_EQ(s.GetCell(0, 1).Style().FontStyle, fsUnderline | fsBold);
  ApplyCellFormat(s, sel, cfBold, HAlign::General, 0, "", 0);
  EXPECT_EQ(s.GetCell(0, 0).Style().FontStyle, fsItalic);
  EXPECT_EQ(s.GetCell(0, 1).Style().FontStyle, fsUnderline);
  ApplyCellFormat(s, sel, cfFontSize | cfFontName | cfAlign, HAlign::Justify, 0, "Tahoma", 20);
  for (int r = 0; r < 2; ++r) {
    CellStyle st = s.GetCell(0, r).Style();
    EXPECT_EQ(st.FontPoints(), 20);
    EXPECT_EQ(st.FontName, "Tahoma");
    EXPECT_EQ(st.Align, HAlign::Justify);
  }
  EXPECT_EQ(s.GetCell(1, 0).Style().FontTwips, book.DefaultStyle().FontTwips);
  EXPECT_EQ(book.UndoList().size(), 5u);
}

TEST(StyledWrites, SetCellStyledAndSetCellText) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  SetCellStyled(s, 1, 2, "1234.5", 4, HAlign::Right, true, true, kColorLightYellow);
  Cell c = s.GetCell(1, 2);
  CellStyle st = c.Style();
  EXPECT_EQ(c.Value().Number, 1234.5);
  EXPECT_EQ(c.DisplayText(), "1,234.50");
  EXPECT_EQ(st.Align, HAlign::Right);
  EXPECT_EQ(st.FontStyle, fsBold);
  EXPECT_EQ(st.FontColor, kColorBlack);
  EXPECT_EQ(st.Edges[esBottom].Style, LineStyle::Medium);
  EXPECT_EQ(st.BrushBackground, 18);
  EXPECT_EQ(st.Fill, fsSolid);
  SetCellStyled(s, 0, 0, "Title", kKeepFormat, HAlign::Center, false, false, {}, kColorRed);
  st = s.GetCell(0, 0).Style();
  EXPECT_EQ(st.Align, HAlign::Center);
  EXPECT_EQ(st.FontColor, 2);
  EXPECT_EQ(st.BrushBackground, kColorWindow);
  EXPECT_EQ(st.Fill, fsNone);
  SetCellText(s, 0, 1, "0.075", kColorYellow, kFormatPercent);
  EXPECT_EQ(s.GetCell(0, 1).DisplayText(), "7.50%");
  EXPECT_EQ(s.GetCell(0, 1).Style().FontColor, 5);
  EXPECT_THROW(SetCellStyled(s, 0, 3, "1", 99, HAlign::Left, false, false, {}), SheetError);
  // A number keeps its value whatever its format shows, and the bold it is given.
  SetCellNumber(s, 2, 0, 0.123456, kFormatPercent, true);
  EXPECT_EQ(s.GetCell(2, 0).Value().Number, 0.123456);
  EXPECT_EQ(s.GetCell(2, 0).DisplayText(), "12.35%");
  EXPECT_EQ(s.GetCell(2, 0).Style().FontStyle, fsBold);
  EXPECT_THROW(SetCellNumber(s, 2, 1, 1, 99, false), SheetError);
}

TEST(Positions, NamesOfCellsAndRanges) {
  EXPECT_EQ(ColumnName(0), "A");
  EXPECT_EQ(ColumnName(25), "Z");
  EXPECT_EQ(ColumnName(26), "AA");
  EXPECT_EQ(ColumnName(255), "IV");
  EXPECT_EQ(CellPositionText(Rect{0, 0, 2, 2}), "A1 x C3");
  EXPECT_EQ(CellPositionText(Rect{1, 1, 1, 1}), "B2");
  EXPECT_EQ(RangeReferenceText(Rect{0, 0, 2, 4}), "A1:C5");
}

}  // namespace

// Workbook files through the workbook model: the fixtures recalculated against the values
// their writer computed, and workbooks saved and loaded again.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "XlsTestBook.h"
#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;
using test::Fixture;

std::string StyleText(const CellStyle& s) {
  std::string t = "align " + std::to_string(int(s.Align)) + " valign " +
                  std::to_string(int(s.VerticalAlign)) + " wrap " + std::to_string(s.WordWrap) +
                  " font " + s.FontName + " " + std::to_string(s.FontTwips) + " style " +
                  std::to_string(s.FontStyle) + " color " + std::to_string(s.FontColor) + " edges";
  for (const Edge& e : s.Edges)
    t += " " + std::to_string(int(e.Style)) + "/" + std::to_string(e.Color);
  return t + " brush " + std::to_string(s.BrushBackground) + "/" +
         std::to_string(s.BrushForeground) + " fill " + std::to_string(s.Fill);
}

// Compares the recalculated values of a sheet with the CSV another program computed.
void ExpectSheetLikeCsv(Sheet& sheet, const std::string& csvPath) {
  auto rows = test::ReadDelimited(csvPath);
  ASSERT_FALSE(rows.empty());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& want = rows[r][c];
      CellValue v = sheet.GetCell(int(c), int(r)).Value();
      std::string where = sheet.Name() + "!" + ColumnName(int(c)) + std::to_string(r + 1);
      char* end = nullptr;
      double number = std::strtod(want.c_str(), &end);
      if (want.empty()) {
        EXPECT_EQ(v.Kind, ValueKind::Empty) << where;
      } else if (*end == '\0') {
        ASSERT_EQ(v.Kind, ValueKind::Number) << where;
        EXPECT_NEAR(v.Number, number, std::fabs(number) * 1e-15) << where;
      } else if (want == "TRUE" || want == "FALSE") {
        ASSERT_EQ(v.Kind, ValueKind::Boolean) << where;
        EXPECT_EQ(v.Number != 0, want == "TRUE") << where;
      } else {
        ASSERT_EQ(v.Kind, ValueKind::Text) << where;
        EXPECT_EQ(v.Text, want) << where;
      }
    }
  }
}

class XlsFixtureValues : public testing::TestWithParam<const char*> {};

// xlwt stores no results, so these values come from our own recalculation; gnumeric's
// file carries its results but they are recalculated all the same.
TEST_P(XlsFixtureValues, RecalculatedValuesMatchThePeer) {
  Workbook book;
  LoadWorkbook(Fixture(std::string(GetParam()) + "-basic.xls"), book);
  book.Recalculate();
  ASSERT_EQ(book.SheetCount(), 2);
  ExpectSheetLikeCsv(book.GetSheet(0), Fixture("gnumeric-basic.sheet0.csv"));
  ExpectSheetLikeCsv(book.GetSheet(1), Fixture("gnumeric-basic.sheet1.csv"));
  Sheet& s = book.GetSheet(0);
  EXPECT_EQ(s.GetCell(1, 5).Text(), "=SUM(B2:B5)");
  EXPECT_EQ(book.GetSheet(1).GetCell(0, 1).Text(), "=Numbers!B6*2");
  EXPECT_TRUE(s.IsColumnHidden(3));
  EXPECT_TRUE(s.IsRowHidden(13));
  EXPECT_FALSE(s.IsRowHidden(12));
  EXPECT_EQ(s.RowHeight(0), 32);     // 480 twips
  EXPECT_EQ(s.ColumnWidth(0), 140);  // 5120 / 256 digit widths
  ASSERT_EQ(s.MergedAreas().size(), 1u);
  EXPECT_EQ(s.MergedAreas()[0], (Rect{0, 14, 2, 15}));
  CellStyle a1 = s.GetCell(0, 0).Style();
  EXPECT_EQ(a1.FontStyle & fsBold, fsBold);
  EXPECT_EQ(a1.FontPoints(), 12);
  EXPECT_EQ(a1.Align, HAlign::Center);
  CellStyle a2 = s.GetCell(0, 1).Style();
  EXPECT_EQ(a2.FontStyle & fsItalic, fsItalic);
  EXPECT_EQ(a2.FontColor, 2);  // red
  EXPECT_EQ(a2.Align, HAlign::Right);
  EXPECT_EQ(book.Formats().Code(s.GetCell(1, 1).Style().Format), "_($#,##0.00_);[Red]($#,##0.00)");
  EXPECT_EQ(s.GetCell(2, 1).Style().Format, 10);  // 0.00%
  EXPECT_EQ(s.GetCell(2, 1).DisplayText(), "69.16%");
  CellStyle a6 = s.GetCell(0, 5).Style();
  EXPECT_EQ(a6.Edges[esBottom].Style, LineStyle::Double);
  EXPECT_EQ(a6.Edges[esTop].Style, LineStyle::Thin);
  EXPECT_EQ(a6.Fill, fsSolid);
  EXPECT_TRUE(book.UndoList().empty());  // loading costs no history
}

INSTANTIATE_TEST_SUITE_P(Writers, XlsFixtureValues,
                         testing::Values("xlwt", "gnumeric", "gnumeric-biff7"));

TEST(XlsWorkbook, GridOf3000RowsRecalculates) {
  for (const char* name : {"xlwt-grid-3000x11.xls", "gnumeric-grid-3000x11.xls"}) {
    Workbook book;
    LoadWorkbook(Fixture(name), book);
    book.Recalculate();
    Sheet& s = book.GetSheet(0);
    ASSERT_EQ(s.UsedRows(), 3000) << name;
    for (int r = 0; r < 3000; r += 37) {
      double sum = 0;
      for (int c = 0; c < 10; ++c) sum += s.GetCell(c, r).Value().Number;
      EXPECT_NEAR(s.GetCell(10, r).Value().Number, sum, 1e-9) << name << " row " << r;
    }
  }
}

// Everything the workbook keeps, saved and loaded again.
void ExpectSameWorkbook(Workbook& a, Workbook& b) {
  ASSERT_EQ(a.SheetCount(), b.SheetCount());
  for (int i = 0; i < a.SheetCount(); ++i) {
    Sheet& sa = a.GetSheet(i);
    Sheet& sb = b.GetSheet(i);
    EXPECT_EQ(sa.Name(), sb.Name());
    EXPECT_EQ(sa.UsedColumns(), sb.UsedColumns());
    EXPECT_EQ(sa.UsedRows(), sb.UsedRows());
    EXPECT_EQ(sa.MergedAreas(), sb.MergedAreas());
    EXPECT_EQ(sa.ShowGrid(), sb.ShowGrid());
    for (int c = 0; c < kMaxColumns; ++c) {
      EXPECT_EQ(sa.ColumnWidth(c), sb.ColumnWidth(c)) << c;
      EXPECT_EQ(sa.IsColumnHidden(c), sb.IsColumnHidden(c)) << c;
    }
    for (int r = 0; r < 200; ++r) {
      EXPECT_EQ(sa.RowHeight(r), sb.RowHeight(r)) << r;
      EXPECT_EQ(sa.IsRowHidden(r), sb.IsRowHidden(r)) << r;
    }
    int cells = 0;
    sa.VisitCells([&](int col, int row) {
      ++cells;
      Cell ca = sa.GetCell(col, row);
      Cell cb = sb.GetCell(col, row);
      std::string where = sa.Name() + "!" + ColumnName(col) + std::to_string(row + 1);
      EXPECT_EQ(ca.Text(), cb.Text()) << where;
      EXPECT_EQ(ca.Value(), cb.Value()) << where;
      EXPECT_EQ(ca.DisplayText(), cb.DisplayText()) << where;
      CellStyle x = ca.Style(), y = cb.Style();
      EXPECT_EQ(a.Formats().Code(x.Format), b.Formats().Code(y.Format)) << where;
      x.Format = y.Format = 0;
      EXPECT_TRUE(x == y) << where << "\n" << StyleText(x) << "\n" << StyleText(y);
    });
    int cellsB = 0;
    sb.VisitCells([&](int, int) { ++cellsB; });
    EXPECT_EQ(cells, cellsB);
  }
}

TEST(XlsWorkbook, FixturesSurviveSavingAndLoading) {
  test::TempDir dir;
  for (const char* name : {"xlwt-basic.xls", "gnumeric-basic.xls"}) {
    Workbook a;
    LoadWorkbook(Fixture(name), a);
    a.Recalculate();
    std::vector<std::string> warnings = SaveWorkbook(dir.file("out.xls"), a);
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    Workbook b;
    LoadWorkbook(dir.file("out.xls"), b);
    b.Recalculate();
    ExpectSameWorkbook(a, b);
  }
}

TEST(XlsWorkbook, StyledWorkbookSurvivesSavingAndLoading) {
  Workbook a;
  test::MakeStyledBook(a);
  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(a, warnings);
  EXPECT_TRUE(warnings.empty());
  Workbook b;
  LoadWorkbookStream(stream, b);
  b.Recalculate();
  ExpectSameWorkbook(a, b);
  EXPECT_EQ(b.GetSheet(0).GetCell(1, 5).Value().Number, 12.5 + 25 + 7);
}

TEST(XlsWorkbook, ViewSettingsTravelWithTheFile) {
  Workbook a;
  a.SetShowCaptionBar(false);
  a.SetShowHeaders(false);
  a.SetShowFormulas(true);
  a.SetR1C1ReferenceStyle(true);
  a.AppendSheet("Second");
  a.AppendSheet("Third");
  a.SetActiveSheet(1);
  a.GetSheet(1).SetSelection(Rect{1, 2, 3, 7});
  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(a, warnings);
  Workbook b;
  LoadWorkbookStream(stream, b);
  EXPECT_EQ(b.ActiveSheetIndex(), 1);
  EXPECT_EQ(b.GetSheet(1).Selection(), (Rect{1, 2, 3, 7}));
  EXPECT_FALSE(b.ShowCaptionBar());
  EXPECT_FALSE(b.ShowHeaders());
  EXPECT_TRUE(b.ShowFormulas());
  EXPECT_TRUE(b.R1C1ReferenceStyle());
  Workbook c;
  LoadWorkbook(Fixture("xlwt-basic.xls"), c);
  EXPECT_TRUE(c.ShowCaptionBar());
  EXPECT_TRUE(c.ShowHeaders());
  EXPECT_FALSE(c.ShowFormulas());
  EXPECT_FALSE(c.R1C1ReferenceStyle());
}

TEST(XlsWorkbook, ReferenceStyleDoesNotChangeTheFile) {
  Workbook a;
  test::MakeStyledBook(a);
  a.SetR1C1ReferenceStyle(true);
  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(a, warnings);
  EXPECT_TRUE(a.R1C1ReferenceStyle());
  Workbook b;
  LoadWorkbookStream(stream, b);
  EXPECT_TRUE(b.R1C1ReferenceStyle());
  b.SetR1C1ReferenceStyle(false);
  EXPECT_EQ(b.GetSheet(0).GetCell(1, 1).Text(), "=B1*2");
}

// A palette of the file's own: its colours shown with the nearest standard ones.
TEST(XlsWorkbook, OwnPaletteColoursMapToTheNearestStandardColour) {
  XlsBook xls;
  AddStandardFormats(xls);
  xls.palette = DefaultPalette();
  (*xls.palette)[2] = 0xFA9805;  // red (file colour 10) turned almost orange
  XlsFont font;
  font.color = 10;
  xls.fonts.push_back(font);
  XlsXf xf;
  xf.font = int(xls.fonts.size() - 1);
  xf.pattern = 1;
  xf.patternColor = 10 + 23;  // standard entry 25 (magenta, the same as entry 6)
  xls.xfs.push_back(xf);
  XlsSheet sheet;
  sheet.name = "Colours";
  XlsCell cell;
  cell.xf = int(xls.xfs.size() - 1);
  cell.kind = cell.value.kind = XlsKind::Number;
  sheet.cells.push_back(cell);
  xls.sheets.push_back(sheet);
  Workbook book;
  std::vector<std::string> warnings;
  WorkbookFromBook(xls, book, warnings);
  CellStyle st = book.GetSheet(0).GetCell(0, 0).Style();
  EXPECT_EQ(st.FontColor, 44);  // 0xFF9900
  EXPECT_EQ(st.BrushBackground, 25);
  EXPECT_TRUE(warnings.empty());  // the file's palette is kept for saving

  // A standard orange in use as well: the two oranges show as one and are saved as one.
  XlsFont orange;
  orange.color = 8 + 44;
  xls.fonts.push_back(orange);
  warnings.clear();
  WorkbookFromBook(xls, book, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("saved as one colour"), std::string::npos);
}

// A workbook that counts days from 1904 shows the same dates counted from 1900.
TEST(XlsWorkbook, DatesOfA1904WorkbookKeepTheirDay) {
  XlsBook xls;
  AddStandardFormats(xls);
  xls.date1904 = true;
  XlsXf date;
  date.format = 14;  // m/d/yy
  xls.xfs.push_back(date);
  XlsSheet sheet;
  sheet.name = "Dates";
  XlsCell day;  // 1 January 2000 counted from 1904
  day.xf = int(xls.xfs.size() - 1);
  day.kind = day.value.kind = XlsKind::Number;
  day.value.number = 35064;
  XlsCell plain = day;  // a plain number stays as it is
  plain.col = 1;
  plain.xf = 15;
  sheet.cells = {day, plain};
  xls.sheets.push_back(sheet);
  Workbook book;
  std::vector<std::string> warnings;
  WorkbookFromBook(xls, book, warnings);
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 0).Value().Number, 36526);  // 1 January 2000 from 1900
  EXPECT_EQ(book.GetSheet(0).GetCell(1, 0).Value().Number, 35064);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("dates were moved"), std::string::npos);
}

// Formats of whole columns, rows and sheets reach the blank cells they cover after a reload.
TEST(XlsWorkbook, ColumnRowAndSheetStylesSurviveSavingAndLoading) {
  Workbook a;
  auto addBits = [](uint8_t bits) {
    return [bits](CellStyle& s, int, int) { s.FontStyle |= bits; };
  };
  Sheet& first = a.GetSheet(0);
  first.ModifyStyles(Rect{1, 0, 1, kMaxRows - 1}, addBits(fsBold));       // column B
  first.ModifyStyles(Rect{0, 3, kMaxColumns - 1, 3}, addBits(fsItalic));  // row 4
  first.GetCell(1, 5).SetValue(CellValue::FromNumber(5));
  first.GetCell(1, 6).SetStyle(a.DefaultStyle());  // a plain cell inside the bold column
  Sheet& second = a.AppendSheet("Whole");
  second.ModifyStyles(Rect{0, 0, kMaxColumns - 1, kMaxRows - 1}, addBits(fsBold));
  second.ModifyStyles(Rect{2, 0, 2, kMaxRows - 1},
                      [](CellStyle& s, int, int) { s.FontStyle = fsUnderline; });  // column C

  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(a, warnings);
  EXPECT_TRUE(warnings.empty());
  Workbook b;
  LoadWorkbookStream(stream, b);
  Sheet& s1 = b.GetSheet(0);
  Sheet& s2 = b.GetSheet(1);
  struct Case {
    Sheet* sheet;
    int col, row;
    uint8_t fontStyle;
  } cases[] = {
      {&s1, 1, 40, fsBold}, {&s1, 1, 5, fsBold},       {&s1, 1, 6, 0},
      {&s1, 0, 40, 0},      {&s1, 7, 3, fsItalic},     {&s1, 1, 3, fsBold | fsItalic},
      {&s2, 0, 0, fsBold},  {&s2, 200, 60000, fsBold}, {&s2, 2, 9, fsUnderline},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.sheet->GetCell(c.col, c.row).Style().FontStyle, c.fontStyle)
        << c.sheet->Name() << " " << ColumnName(c.col) << c.row + 1;
  }
  EXPECT_TRUE(s1.HasColumnStyle(1));
  EXPECT_FALSE(s1.HasColumnStyle(0));
  EXPECT_TRUE(s1.HasRowStyle(3));
  EXPECT_FALSE(s1.HasRowStyle(4));
  // The sheet's style comes back as the sheet's, not as 255 column styles.
  EXPECT_FALSE(s2.HasColumnStyle(0));
  EXPECT_TRUE(s2.HasColumnStyle(2));
  EXPECT_EQ(s2.ColumnStyle(100).FontStyle, fsBold);
  ExpectSameWorkbook(a, b);
}

// A sheet's default column width travels with the file; columns of their own keep theirs.
TEST(XlsWorkbook, DefaultColumnWidthSurvivesSavingAndLoading) {
  for (int width : {64, 68, 70, 80, 100, 300}) {
    Workbook a;
    Sheet& s = a.GetSheet(0);
    s.SetDefaultColumnWidth(width);
    s.SetColumnWidth(1, 150);
    EXPECT_EQ(s.ColumnWidth(0), width);
    std::vector<std::string> warnings;
    Bytes stream = SaveWorkbookStream(a, warnings);
    Workbook b;
    LoadWorkbookStream(stream, b);
    Sheet& t = b.GetSheet(0);
    EXPECT_EQ(t.DefaultColumnWidth(), width);
    for (int c : {0, 2, 255}) EXPECT_EQ(t.ColumnWidth(c), width) << width << " column " << c;
    EXPECT_EQ(t.ColumnWidth(1), 150) << width;
  }
  // The record that states the width exactly wins over the count of characters.
  XlsBook xls;
  AddStandardFormats(xls);
  XlsSheet sheet;
  sheet.name = "Wide";
  sheet.defaultColWidth = 8;
  sheet.standardWidth = 14 * 256;
  xls.sheets.push_back(sheet);
  Workbook book;
  std::vector<std::string> warnings;
  WorkbookFromBook(xls, book, warnings);
  EXPECT_EQ(book.GetSheet(0).DefaultColumnWidth(), 98);
  // gnumeric states ten characters and lists the columns at its default width.
  LoadWorkbook(Fixture("gnumeric-basic.xls"), book);
  EXPECT_EQ(book.GetSheet(0).DefaultColumnWidth(), ColumnPixelsFromFile(2961));
  EXPECT_EQ(book.GetSheet(0).ColumnWidth(0), 140);
  EXPECT_EQ(DefaultColumnPixels(10), 80);
  EXPECT_EQ(DefaultColumnPixels(8), Sheet::kDefaultColumnWidth);
}

TEST(XlsWorkbook, WhatTheFileCannotHoldIsDroppedWithAReason) {
  Workbook a;
  a.GetSheet(0).GetCell(0, 0).SetValue(CellValue::FromText(std::string(40000, 'x')));
  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(a, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("cell A1: text cut to 32767 characters"), std::string::npos)
      << warnings[0];
  Workbook b;
  LoadWorkbookStream(stream, b);
  EXPECT_EQ(b.GetSheet(0).GetCell(0, 0).Value().Text.size(), 32767u);
}

TEST(XlsWorkbook, AFileThatCannotBeReadLeavesTheWorkbookAlone) {
  test::TempDir dir;
  { std::ofstream(dir.file("bad.xls")) << "not a workbook"; }
  Workbook book;
  book.GetSheet(0).GetCell(0, 0).SetText("keep me");
  EXPECT_THROW(LoadWorkbook(dir.file("bad.xls"), book), XlsError);
  EXPECT_THROW(LoadWorkbook(dir.file("missing.xls"), book), XlsError);
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 0).Text(), "keep me");
}

}  // namespace
}  // namespace numora::xls

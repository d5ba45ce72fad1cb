// The HTML tables other spreadsheets put on the clipboard, read and pasted: Gnumeric's
// XHTML range (a real one, made by ssconvert) and LibreOffice's sdval/sdnum cells.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "numora/sheet/SheetHtmlPaste.h"

using namespace numora::sheet;

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(NUMORA_FIXTURES_DIR) + "/clipboard/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gnumeric's clipboard for the sheet "Numbers" of gnumeric-basic.xls: the values behind
// the shown texts are those ssconvert wrote to gnumeric-basic.sheet0.csv.
TEST(HtmlPaste, GnumericRangeKeepsValuesAndLooks) {
  const HtmlTable t = ReadHtmlTable(Fixture("gnumeric-basic-range.html"));
  ASSERT_EQ(t.size(), 15u);
  EXPECT_EQ(t[0][0].Text, "Item");
  EXPECT_EQ(t[1][1].Text, "$1,200.50");
  EXPECT_EQ(t[14][0].ColSpan, 3);
  EXPECT_EQ(t[14][0].RowSpan, 2);

  Workbook book;
  Sheet& s = book.GetSheet(0);
  const Rect area = PasteHtmlTable(s, 1, 2, t);
  EXPECT_EQ(area, (Rect{1, 2, 3, 17}));
  struct Expect {
    int Col, Row;
    CellValue Value;
  };
  const Expect cases[] = {
      {1, 2, CellValue::FromText("Item")},
      {1, 3, CellValue::FromText("Rent")},
      {2, 3, CellValue::FromNumber(1200.5)},
      {3, 3, CellValue::FromNumber(0.6916)},  // shown with two decimals of percent
      {2, 5, CellValue::FromNumber(99.99)},
      {2, 6, CellValue::FromNumber(-20)},      // ($20.00)
      {3, 6, CellValue::FromNumber(-0.0115)},  // U+2212 minus
      {2, 11, CellValue::FromNumber(-20)},
      {2, 12, CellValue::FromBoolean(true)},
      {2, 13, CellValue::FromText("big")},
      {1, 16, CellValue::FromText("Merged title")},
  };
  for (const Expect& e : cases) {
    const CellValue v = s.GetCell(e.Col, e.Row).Value();
    EXPECT_EQ(v.Kind, e.Value.Kind) << e.Col << "," << e.Row;
    if (v.Kind == ValueKind::Number)
      EXPECT_NEAR(v.Number, e.Value.Number, 1e-9) << e.Col << "," << e.Row;
    else
      EXPECT_EQ(v, e.Value) << e.Col << "," << e.Row;
  }
  const CellStyle head = s.GetCell(1, 2).Style();
  EXPECT_TRUE(head.FontStyle & fsBold);
  EXPECT_EQ(head.FontPoints(), 12);
  EXPECT_EQ(head.Align, HAlign::Center);
  const CellStyle rent = s.GetCell(1, 3).Style();
  EXPECT_TRUE(rent.FontStyle & fsItalic);
  EXPECT_EQ(rent.FontColor, kColorRed);
  EXPECT_EQ(s.GetCell(1, 7).Style().Fill, fsSolid);  // "Total" on light yellow
  EXPECT_EQ(PaletteRgb(s.GetCell(1, 7).Style().BrushBackground), 0xFFFF99u);
  EXPECT_EQ(s.MergedAreaAt(1, 16), (Rect{1, 16, 3, 17}));
  EXPECT_EQ(book.UndoList(), std::vector<std::string>{"Paste"});
  book.Undo();
  EXPECT_TRUE(s.GetCell(2, 3).IsEmpty());
  EXPECT_EQ(s.MergedAreaAt(1, 16), CellRect(1, 16));
}

// As LibreOffice Calc writes a copied block: exact values in sdval, formats in sdnum, the
// shown text rounded.
TEST(HtmlPaste, LibreOfficeValuesAndFormatsWin) {
  const std::string html =
      "<html><body><table><colgroup><col width=86></colgroup>"
      "<tr><td height=17 align=left><b>Name</b></td><td align=left><i><u>Price</u></i></td></tr>"
      "<tr><td height=17 align=left><font color=\"#0000FF\">Tea &amp; milk</font></td>"
      "<td align=right sdval=\"1.23456\" sdnum=\"1033;0;0.00\">1.23</td></tr>"
      "<tr><td style=\"text-decoration: line-through; font-size: 14pt\">a<br>b</td>"
      "<td align=right sdval=\"45000\" sdnum=\"1033;1033;MM/DD/YY\">03/15/23</td></tr>"
      "<tr><td>&nbsp;</td><td bgcolor=\"#FFFF00\"><table><tr><td>inner</td></tr></table></td></tr>"
      "</table></body></html>";
  const HtmlTable t = ReadHtmlTable(html);
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[1][0].Text, "Tea & milk");
  EXPECT_EQ(t[2][0].Text, "a\nb");
  EXPECT_EQ(t[3][0].Text, "");
  EXPECT_EQ(t[3][1].Text, "");  // the nested table is not a cell of this one
  Workbook book;
  Sheet& s = book.GetSheet(0);
  PasteHtmlTable(s, 0, 0, t);
  EXPECT_EQ(s.GetCell(1, 1).Value(), CellValue::FromNumber(1.23456));
  EXPECT_EQ(s.GetCell(1, 1).DisplayText(), "1.23");
  EXPECT_EQ(s.GetCell(1, 2).Value(), CellValue::FromNumber(45000));
  EXPECT_EQ(s.GetCell(1, 2).DisplayText(), "03/15/23");
  EXPECT_EQ(s.GetCell(1, 0).Style().FontStyle, fsItalic | fsUnderline);
  EXPECT_EQ(s.GetCell(0, 1).Style().FontColor, NearestPaletteColor(0x0000FF));
  EXPECT_EQ(s.GetCell(0, 2).Style().FontStyle, fsStrikeOut);
  EXPECT_EQ(s.GetCell(0, 2).Style().FontPoints(), 14);
  EXPECT_EQ(s.GetCell(1, 3).Style().BrushBackground, kColorYellow);
  EXPECT_TRUE(s.GetCell(0, 3).IsEmpty());
}

TEST(HtmlPaste, NoTableNothingToPasteAndTheEdgeRefuses) {
  EXPECT_TRUE(ReadHtmlTable("<p>just text</p>").empty());
  EXPECT_TRUE(ReadHtmlTable("").empty());
  Workbook book;
  const HtmlTable t = ReadHtmlTable("<table><tr><td>1</td><td>2</td></tr></table>");
  EXPECT_THROW(PasteHtmlTable(book.GetSheet(0), kMaxColumns - 1, 0, t), SheetError);
  EXPECT_TRUE(book.UndoList().empty());
}

}  // namespace

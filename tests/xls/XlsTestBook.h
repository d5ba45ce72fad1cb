#pragma once
// A workbook with every kind of value and the styles the window's commands give, made by
// typing into the model: the subject of the save tests and of the peers.

#include <string>

#include "numora/sheet/Workbook.h"

namespace numora::xls::test {

using namespace numora::sheet;

// A workbook made by typing, with the styles the window's commands give.
inline void MakeStyledBook(Workbook& book) {
  Sheet& s = book.GetSheet(0);
  book.RenameSheet(0, "Budget 2024");
  Sheet& o = book.AppendSheet("Other sheet");
  s.GetCell(0, 0).SetText("Label");
  s.GetCell(1, 0).SetText("12.5");
  s.GetCell(1, 1).SetText("=B1*2");
  s.GetCell(1, 2).SetText("=IF(B2>20,\"high\",\"low\")");
  s.GetCell(1, 3).SetText("TRUE");
  s.GetCell(1, 4).SetText("=1/0");
  s.GetCell(1, 5).SetText("=SUM(B1:B2)+'Other sheet'!A1");
  s.GetCell(2, 0).SetText("caf\xC3\xA9 \xE2\x82\xAC");
  o.GetCell(0, 0).SetText("7");
  s.GetCell(6, 0).SetValue(CellValue::FromNumber(1e300));
  s.GetCell(6, 1).SetValue(CellValue::FromNumber(-0.1));
  s.GetCell(6, 2).SetValue(CellValue::FromNumber(123456789012345.0));
  std::string longText;
  for (int i = 0; i < 6000; ++i) longText += "\xC3\xA9\xCE\xB1";  // wide characters over records
  s.GetCell(6, 3).SetValue(CellValue::FromText(longText));
  s.GetCell(6, 4).SetText("=LEN(A1)&B1");
  Cell styled = s.GetCell(0, 0);
  CellStyle st = styled.Style();
  st.Align = HAlign::Right;
  st.FontName = "Courier New";
  st.FontTwips = 14 * 20;
  st.FontStyle = fsBold | fsItalic | fsUnderline | fsStrikeOut;
  st.FontColor = 5;
  st.Edges[esLeft].Style = LineStyle::Thin;
  st.Edges[esTop].Style = LineStyle::MediumDashDotDot;
  st.Edges[esRight].Style = LineStyle::Double;
  st.Edges[esBottom].Style = LineStyle::Medium;
  st.Edges[esBottom].Color = 2;
  st.BrushBackground = 18;
  st.Fill = fsSolid;
  st.Format = std::uint16_t(book.Formats().Add("0.000;[Red]-0.000"));
  styled.SetStyle(st);
  s.GetCell(1, 0).SetFormat(8);
  s.GetCell(3, 7).SetFontColor(34);  // a styled blank
  s.Merge(Rect{0, 10, 2, 11});
  s.HideColumns(4, 5, true);
  s.HideRows(20, 20, true);
  s.SetColumnWidth(0, 120);
  s.SetRowHeight(2, 30);
  o.SetShowGrid(false);
  book.Recalculate();
}

}  // namespace numora::xls::test

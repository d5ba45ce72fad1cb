#pragma once
// Cells pasted from the HTML table other spreadsheets put on the clipboard (Gnumeric's
// XHTML range, LibreOffice Calc's HTML with its sdval/sdnum values and formats, our own):
// the texts or exact values, bold, italic, underline, strike-out, font size, font and
// background colours, alignment and merged cells.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

struct HtmlCell {
  std::string Text;               // what the cell shows, white space collapsed
  std::optional<double> Value;    // LibreOffice's exact value (sdval)
  std::string FormatCode;         // LibreOffice's number format (the code in sdnum)
  uint8_t FontStyle = 0;          // fsBold | fsItalic | fsUnderline | fsStrikeOut
  std::optional<int> FontSize;    // points
  std::optional<uint32_t> Color;  // 0xRRGGBB
  std::optional<uint32_t> Background;
  std::optional<HAlign> Align;
  int ColSpan = 1, RowSpan = 1;
};
using HtmlTable = std::vector<std::vector<HtmlCell>>;

// The first table of the HTML (tables inside its cells are read as text); empty when there
// is none.
HtmlTable ReadHtmlTable(std::string_view html);

// The palette index nearest to an RGB colour.
uint8_t NearestPaletteColor(uint32_t rgb);

// Puts the table's cells from (Col, Row) on, spans as merged areas, as one undoable action
// "Paste". A text is read as typed (numbers, percentages, currency, dates as the other
// program shows them); a value comes as it is, with its number format. Answers the area
// written; throws SheetError when the table does not fit on the sheet there.
Rect PasteHtmlTable(Sheet& sheet, int col, int row, const HtmlTable& table);

}  // namespace numora::sheet

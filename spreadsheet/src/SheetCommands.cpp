// The cell commands of the spreadsheet window on the model.

#include "numora/sheet/SheetCommands.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace numora::sheet {

namespace {

constexpr LineStyle D = LineStyle::Default;
constexpr LineStyle K = LineStyle::None;  // keep the edge
constexpr LineStyle T = LineStyle::Thin;
constexpr LineStyle B = LineStyle::Thick;
constexpr LineStyle W = LineStyle::Double;

// Left, top, right, bottom, inner lines.
constexpr std::array<std::array<LineStyle, 5>, kBorderPresetCount> kPresets = {{
    {D, D, D, D, D},
    {K, K, K, W, D},
    {K, T, K, B, D},
    {K, K, K, T, D},
    {K, K, K, B, D},
    {T, T, T, T, T},
    {T, K, K, K, D},
    {K, T, K, T, D},
    {T, T, T, T, D},
    {K, K, T, K, D},
    {K, T, K, W, D},
    {B, B, B, B, D},
}};

constexpr const char* kSummary[kSummaryCount] = {"SUM", "AVERAGE", "COUNT", "MAX", "MIN"};

}  // namespace

void ApplyCellFormat(Sheet& sheet, const Rect& selection, uint8_t flags, HAlign align,
                     uint8_t styleBits, std::string_view fontName, int fontSize) {
  std::string name(fontName);
  UpdateBatch batch(sheet.Book());
  // The undo list names the change.
  const char* description = "Format cells";
  for (auto [flag, text] : {std::pair{cfBold, "Bold"}, std::pair{cfItalic, "Italic"},
                            std::pair{cfUnderline, "Underline"},
                            std::pair{cfStrikeOut, "Strikeout"}, std::pair{cfFontName, "Font"},
                            std::pair{cfFontSize, "Font size"}, std::pair{cfAlign, "Alignment"}})
    if (flags == flag) description = text;
  sheet.ModifyStyles(
      selection,
      [&](CellStyle& s, int, int) {
        if (flags & cfFontName) s.FontName = name;
        if (flags & cfFontSize) s.FontTwips = static_cast<uint16_t>(fontSize * 20);
        if (flags & cfAlign) s.Align = align;
        static constexpr std::pair<uint8_t, uint8_t> bits[] = {{cfBold, fsBold},
                                                               {cfItalic, fsItalic},
                                                               {cfUnderline, fsUnderline},
                                                               {cfStrikeOut, fsStrikeOut}};
        for (auto [flag, bit] : bits) {
          if (!(flags & flag)) continue;
          s.FontStyle =
              static_cast<uint8_t>((styleBits & bit) ? (s.FontStyle | bit) : (s.FontStyle & ~bit));
        }
      },
      description);
  // Rows nobody sized grow (or shrink back) with their fonts.
  if (flags & cfFontSize) sheet.FitRowHeights(selection.Top, selection.Bottom);
}

const std::array<LineStyle, 5>& BorderPreset(int preset) {
  if (preset < 0 || preset >= kBorderPresetCount)
    throw std::out_of_range("No border preset " + std::to_string(preset));
  return kPresets[static_cast<size_t>(preset)];
}

void ApplyBorderPreset(Sheet& sheet, const Rect& sel, int preset) {
  const auto& p = BorderPreset(preset);
  UpdateBatch batch(sheet.Book());
  auto edge = [&](const Rect& r, EdgeSide side, LineStyle style) {
    if (style == LineStyle::None || r.Right < r.Left || r.Bottom < r.Top) return;
    if (r.Right >= kMaxColumns || r.Bottom >= kMaxRows) return;
    sheet.ModifyStyles(
        r, [&](CellStyle& s, int, int) { s.Edges[side].Style = style; }, "Borders");
  };
  edge(Rect{sel.Left, sel.Top, sel.Left, sel.Bottom}, esLeft, p[0]);
  edge(Rect{sel.Left, sel.Top, sel.Right, sel.Top}, esTop, p[1]);
  edge(Rect{sel.Right + 1, sel.Top, sel.Right + 1, sel.Bottom}, esLeft, p[2]);
  edge(Rect{sel.Left, sel.Bottom + 1, sel.Right, sel.Bottom + 1}, esTop, p[3]);
  // Inner lines of a selection of whole columns or rows: the whole span takes the line (a
  // span style, cheap) and the first row or column gets its edge back.
  auto inner = [&](EdgeSide side, bool whole) {
    bool alongRows = side == esTop;
    Rect rest = alongRows ? Rect{sel.Left, sel.Top + 1, sel.Right, sel.Bottom}
                          : Rect{sel.Left + 1, sel.Top, sel.Right, sel.Bottom};
    if (!whole || p[4] == LineStyle::None || rest.Right < rest.Left || rest.Bottom < rest.Top) {
      edge(rest, side, p[4]);
      return;
    }
    Rect first = alongRows ? Rect{sel.Left, sel.Top, sel.Right, sel.Top}
                           : Rect{sel.Left, sel.Top, sel.Left, sel.Bottom};
    std::vector<Edge> kept;
    for (int c = first.Left; c <= first.Right; ++c) {
      for (int row = first.Top; row <= first.Bottom; ++row)
        kept.push_back(sheet.GetCell(c, row).Style().Edges[side]);
    }
    bool uniform =
        std::all_of(kept.begin(), kept.end(), [&](const Edge& e) { return e == kept[0]; });
    // A first row or column that is itself a span is restyled per span (positions -1): that
    // needs one edge for all.
    bool firstIsSpan = alongRows ? first.Width() == kMaxColumns : first.Height() == kMaxRows;
    if (firstIsSpan && !uniform) {
      edge(rest, side, p[4]);
      return;
    }
    edge(sel, side, p[4]);
    sheet.ModifyStyles(
        first,
        [&](CellStyle& s, int c, int row) {
          s.Edges[side] =
              uniform
                  ? kept[0]
                  : kept[static_cast<size_t>((c - first.Left) * first.Height() + row - first.Top)];
        },
        "Borders");
  };
  inner(esTop, sel.Top == 0 && sel.Bottom == kMaxRows - 1);
  inner(esLeft, sel.Left == 0 && sel.Right == kMaxColumns - 1);
}

const char* SummaryFunction(int index) {
  if (index < 0 || index >= kSummaryCount)
    throw std::out_of_range("No summary function " + std::to_string(index));
  return kSummary[index];
}

Cell InsertSummary(Sheet& sheet, const Rect& sel, int index) {
  const char* func = SummaryFunction(index);
  bool r1c1 = sheet.Book().R1C1ReferenceStyle();
  std::string ref = r1c1 ? RangeReferenceTextR1C1(sel) : RangeReferenceText(sel);
  int col = sel.Top == sel.Bottom ? sel.Right + 1 : sel.Right;
  int row = sel.Top == sel.Bottom ? sel.Top : sel.Bottom + 1;
  Cell target = sheet.GetCell(col, row);
  target.SetText("=" + std::string(func) + "(" + ref + ")");
  return target;
}

void SetCellStyled(Sheet& sheet, int col, int row, std::string_view text, int format, HAlign align,
                   bool bottomBorder, bool bold, std::optional<uint8_t> fill, uint8_t fontColor) {
  if (format != kKeepFormat && !sheet.Book().Formats().Contains(format))
    throw SheetError("Unknown number format " + std::to_string(format));
  UpdateBatch batch(sheet.Book());
  Cell cell = sheet.GetCell(col, row);
  cell.SetText(text);
  sheet.ModifyStyles(CellRect(col, row), [&](CellStyle& s, int, int) {
    s.Align = align;
    if (format != kKeepFormat) s.Format = static_cast<uint16_t>(format);
    s.FontStyle = bold ? fsBold : 0;
    s.FontColor = fontColor;
    if (bottomBorder) s.Edges[esBottom] = Edge{LineStyle::Medium, kColorBlack};
    if (fill) {
      s.BrushBackground = *fill;
      s.Fill = fsSolid;
    }
  });
}

void SetCellText(Sheet& sheet, int col, int row, std::string_view text,
                 std::optional<uint8_t> fontColor, int format) {
  UpdateBatch batch(sheet.Book());
  Cell cell = sheet.GetCell(col, row);
  if (format != kKeepFormat) cell.SetFormat(format);
  if (fontColor) cell.SetFontColor(*fontColor);
  cell.SetText(text);
}

void SetCellNumber(Sheet& sheet, int col, int row, double value, int format, bool bold) {
  if (format != kKeepFormat && !sheet.Book().Formats().Contains(format))
    throw SheetError("Unknown number format " + std::to_string(format));
  UpdateBatch batch(sheet.Book());
  sheet.GetCell(col, row).SetValue(CellValue::FromNumber(value));
  sheet.ModifyStyles(CellRect(col, row), [&](CellStyle& s, int, int) {
    if (format != kKeepFormat) s.Format = static_cast<uint16_t>(format);
    s.FontStyle = bold ? fsBold : 0;
  });
}

}  // namespace numora::sheet

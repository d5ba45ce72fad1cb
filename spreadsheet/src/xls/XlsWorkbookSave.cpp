// The .xls model of a workbook, to be written: styles mapped onto the file's palette and
// formats, values, formulas, sizes, and the parts kept from the file it was read from.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "SheetInternal.h"
#include "XlsFormula.h"
#include "XlsKeptParts.h"
#include "XlsReader.h"
#include "XlsRules.h"
#include "XlsSavedResults.h"
#include "XlsWorkbookShared.h"
#include "XlsWriter.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {

using namespace numora::sheet;
using detail::ColourDistance;
using detail::kFileAutoColor;
using detail::kFileWindow;
using detail::kFileWindowText;
using detail::kNoEntry;
using detail::MapPalette;
using detail::PaletteMap;
using detail::StyleGuard;

namespace {

// Built-in formats whose codes Excel leaves to the locale: written out with their codes.
constexpr int kLocaleFormats[] = {5, 6, 7, 8, 41, 42, 43, 44};

// The file's colour index of each workbook colour, for a file written with PALETTE (the
// palette a file was loaded with, or the standard one): the entry the workbook colour came
// from, else the entry nearest to it.
class FileColors {
 public:
  explicit FileColors(const detail::KeptPaletteInfo& kept) {
    const PaletteMap shown = MapPalette(kept.rgb);
    const auto& standard = DefaultPalette();
    for (int k = 0; k < kPaletteSize; ++k) {
      int index = kept.source[std::size_t(k)] < kPaletteSize ? kept.source[std::size_t(k)] : -1;
      if (index < 0 && shown[std::size_t(k)] == k) index = k;
      for (int j = 0; index < 0 && j < kPaletteSize; ++j)
        if (shown[std::size_t(j)] == k) index = j;
      long best = -1;
      for (int j = 0; index < 0 && j < kPaletteSize; ++j) {
        const long d = ColourDistance(kept.rgb[std::size_t(j)], standard[std::size_t(k)]);
        if (best < 0 || d < best) best = d, index_[std::size_t(k)] = j;
      }
      if (index >= 0) index_[std::size_t(k)] = index;
    }
  }
  int operator()(std::uint8_t color) const {
    if (color < kPaletteSize) return index_[color] + 8;
    return color == kColorWindow ? kFileWindow : kFileWindowText;
  }

 private:
  std::array<int, kPaletteSize> index_{};
};

XlsValue XlsValueOf(const CellValue& v) {
  XlsValue x;
  switch (v.Kind) {
    case ValueKind::Number:
      x.kind = XlsKind::Number;
      x.number = v.Number;
      break;
    case ValueKind::Text:
      x.kind = XlsKind::Text;
      x.text = v.Text;
      break;
    case ValueKind::Boolean:
      x.kind = XlsKind::Boolean;
      x.boolean = v.Number != 0;
      break;
    case ValueKind::Error:
      x.kind = XlsKind::Error;
      x.error = int(v.Error);
      break;
    default:
      break;
  }
  return x;
}

}  // namespace

XlsBook BookFromWorkbook(Workbook& book) {
  XlsBook xls;
  xls.showTabs = book.ShowCaptionBar();
  xls.r1c1 = book.R1C1ReferenceStyle();
  xls.activeSheet = book.ActiveSheetIndex();
  const BookState& state = BookState::Of(book.GetSheet(0));
  xls.strings = state.Engine->Strings();
  for (const DefinedName& n : state.Names) xls.names.push_back({n.Name, n.Scope, n.Tokens, {}, {}});
  StyleGuard guard(book, false);
  detail::KeptPaletteInfo kept{DefaultPalette(), {}};
  kept.source.fill(kNoEntry);
  if (auto own = detail::KeptPalette(book)) kept = *own;
  xls.palette = kept.rgb;
  const FileColors FileColor(kept);

  // Number formats: the locale-dependent built-in ones and every custom one.
  const NumberFormats& formats = book.Formats();
  for (int index : kLocaleFormats) xls.formats[index] = NumberFormats::BuiltInCode(index);
  for (const auto& [index, code] : formats.Custom()) xls.formats[index] = code;

  const CellStyle& base = book.DefaultStyle();
  auto fontOf = [&](const CellStyle& s) {
    XlsFont f;
    f.name = s.FontName;
    f.heightTwips = s.FontTwips;
    f.bold = s.FontStyle & fsBold;
    f.italic = s.FontStyle & fsItalic;
    f.underline = (s.FontStyle & fsUnderline) ? 1 : 0;
    f.strikeout = s.FontStyle & fsStrikeOut;
    f.color = s.FontColor == kColorBlack ? kFileAutoColor : FileColor(s.FontColor);
    return f;
  };
  auto fontIndex = [&](const XlsFont& f) {
    for (std::size_t i = 0; i < xls.fonts.size(); ++i)
      if (xls.fonts[i] == f) return int(i);
    xls.fonts.push_back(f);
    return int(xls.fonts.size() - 1);
  };
  xls.fonts.push_back(fontOf(base));
  AddStandardFormats(xls);
  // Column widths count the digits of the default font.
  const int digit = DigitPixels(base.FontName, base.FontTwips);

  auto xfOf = [&](const CellStyle& s) {
    XlsXf x;
    x.font = fontIndex(fontOf(s));
    x.format = s.Format;
    x.halign = int(s.Align);
    x.valign = int(s.VerticalAlign);
    x.wrap = s.WordWrap;
    for (int e = 0; e < 4; ++e) {
      LineStyle ls = s.Edges[std::size_t(e)].Style;
      int style = ls == LineStyle::None ? 0 : int(ls);
      x.border[std::size_t(e)] = style;
      x.borderColor[std::size_t(e)] =
          style ? FileColor(s.Edges[std::size_t(e)].Color) : kFileWindowText;
    }
    x.pattern = s.Fill;
    if (s.Fill == fsSolid) {
      x.patternColor = FileColor(s.BrushBackground);
      x.patternBack = FileColor(s.BrushForeground);
    } else if (s.Fill != fsNone) {
      x.patternColor = FileColor(s.BrushForeground);
      x.patternBack = FileColor(s.BrushBackground);
    }
    return x;
  };
  xls.xfs[15] = xfOf(base);
  // Cell formats shared by equal styles.
  std::vector<std::pair<CellStyle, int>> known = {{base, 15}};
  auto styleIndex = [&](const CellStyle& s) {
    if (known.size() > 1 && known.back().first == s) return known.back().second;
    for (auto it = known.rbegin(); it != known.rend(); ++it)
      if (it->first == s) return it->second;
    xls.xfs.push_back(xfOf(s));
    known.push_back({s, int(xls.xfs.size() - 1)});
    return int(xls.xfs.size() - 1);
  };

  for (int si = 0; si < book.SheetCount(); ++si) {
    Sheet& sheet = book.GetSheet(si);
    XlsSheet xs;
    xs.name = sheet.Name();
    xs.showGrid = sheet.ShowGrid();
    xs.visibility = int(sheet.Visibility());
    if (const auto tab = sheet.TabColor()) xs.tabColor = FileColor(*tab);
    xs.showHeaders = book.ShowHeaders();
    xs.showFormulas = book.ShowFormulas();
    xs.defaultRowHeightTwips = RowHeightToTwips(sheet.DefaultRowHeight());
    const SheetViewState& view = sheet.ViewState();
    xs.frozenCols = view.FrozenColumns;
    xs.frozenRows = view.FrozenRows;
    xs.frozenLeftCol = view.FrozenLeftColumn;
    xs.frozenTopRow = view.FrozenTopRow;
    xs.leftCol = view.LeftColumn;
    xs.topRow = view.TopRow;
    xs.zoom = view.Zoom;
    // The file's default width counts whole characters: columns of another width say theirs.
    xs.defaultColWidth = DefaultColumnChars(sheet.DefaultColumnWidth(), digit);
    const int fileDefaultPx = DefaultColumnPixels(xs.defaultColWidth, digit);
    // Cells in the file's row-major order.
    std::vector<std::pair<int, int>> places;
    sheet.VisitCells([&](int col, int row) { places.push_back({row, col}); });
    std::sort(places.begin(), places.end());
    xs.cells.reserve(places.size());
    for (const auto& [row, col] : places) {
      Cell cell = sheet.GetCell(col, row);
      XlsCell c;
      c.row = row;
      c.col = col;
      CellStyle style = cell.Style();
      c.xf = style == base ? 15 : styleIndex(style);
      c.value = XlsValueOf(cell.Value());
      if (cell.IsFormula()) {
        c.kind = XlsKind::Formula;
        const SheetData& data = state.Data(si);
        c.formula = data.Formulas[data.Find(col, row)->Ref].Tokens;
        if (cell.IsArrayFormula()) {
          Rect a = cell.ArrayArea();
          c.array = XlsRange{a.Top, a.Bottom, a.Left, a.Right};
        }
      } else {
        c.kind = c.value.kind;
      }
      xs.cells.push_back(std::move(c));
    }
    // Columns: runs of equal width, visibility and format that differ from the default. The
    // sheet's own style becomes the format of every column without one, as Excel stores it.
    std::array<int, kMaxColumns> colXf;
    for (int c = 0; c < kMaxColumns; ++c) {
      CellStyle s = sheet.ColumnStyle(c);
      colXf[std::size_t(c)] = s == base ? 15 : styleIndex(s);
    }
    auto sameColumn = [&](int a, int b) {
      return sheet.ColumnWidth(a) == sheet.ColumnWidth(b) &&
             sheet.IsColumnHidden(a) == sheet.IsColumnHidden(b) &&
             colXf[std::size_t(a)] == colXf[std::size_t(b)];
    };
    for (int c = 0; c < kMaxColumns;) {
      int px = sheet.ColumnWidth(c);
      bool hidden = sheet.IsColumnHidden(c);
      int end = c;
      while (end + 1 < kMaxColumns && sameColumn(c, end + 1)) ++end;
      if (hidden || px != fileDefaultPx || colXf[std::size_t(c)] != 15) {
        XlsColInfo ci;
        ci.first = c;
        ci.last = end;
        ci.width = ColumnWidthToFile(px, digit);
        ci.xf = colXf[std::size_t(c)];
        ci.hidden = hidden;
        xs.cols.push_back(ci);
      }
      c = end + 1;
    }
    for (int r = 0; r < kMaxRows; ++r) {
      int px = sheet.RowHeight(r);
      bool hidden = sheet.IsRowHidden(r);
      bool styled = sheet.HasRowStyle(r);
      if (!hidden && !styled && px == sheet.DefaultRowHeight()) continue;
      XlsRowInfo info;
      info.hidden = hidden;
      info.customHeight = sheet.IsRowHeightManual(r);
      info.heightTwips = RowHeightToTwips(px > 0 ? px : sheet.DefaultRowHeight());
      if (styled) {
        CellStyle s = sheet.RowStyle(r);
        info.xf = s == base ? 15 : styleIndex(s);
      }
      xs.rows[r] = info;
    }
    Rect sel = sheet.Selection();
    xs.selection = XlsRange{sel.Top, sel.Bottom, sel.Left, sel.Right};
    for (const Rect& m : sheet.MergedAreas())
      xs.merges.push_back(XlsRange{m.Top, m.Bottom, m.Left, m.Right});
    xls.sheets.push_back(std::move(xs));
  }
  detail::RestoreFileParts(book, xls);
  for (XlsSheet& xs : xls.sheets) detail::PlaceTabColor(xs);
  return xls;
}

}  // namespace numora::xls

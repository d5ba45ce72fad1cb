// A workbook filled from the .xls model of a file: styles, values, formulas, sizes and the
// parts the workbook keeps for the file.

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>
#include <unordered_map>

#include "SheetInternal.h"
#include "XlsFormula.h"
#include "XlsKeptParts.h"
#include "XlsReader.h"
#include "XlsRules.h"
#include "XlsSavedResults.h"
#include "XlsWorkbookShared.h"
#include "XlsWriter.h"
#include "formula/FormulaTokens.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {

using namespace numora::sheet;
using detail::kFileWindow;
using detail::kFileWindowText;
using detail::kNoEntry;
using detail::MapPalette;
using detail::PaletteMap;
using detail::StyleGuard;

namespace {

constexpr double kDays1904 = 1462;

// How a file's palette is shown: the workbook colour of each entry, which entry in use each
// workbook colour shows (kNoEntry: none), and whether entries in use that differ show as one.
struct PaletteUse {
  PaletteMap shown;
  std::array<std::uint8_t, kPaletteSize> source;
  bool merged = false;
};

PaletteUse UsePalette(const XlsBook& xls) {
  PaletteUse u{MapPalette(xls.palette), {}, false};
  u.source.fill(kNoEntry);
  auto use = [&](int icv) {
    if (!xls.palette || icv < 8 || icv >= 64) return;
    std::uint8_t& from = u.source[u.shown[std::size_t(icv - 8)]];
    if (from == kNoEntry)
      from = std::uint8_t(icv - 8);
    else if ((*xls.palette)[from] != (*xls.palette)[std::size_t(icv - 8)])
      u.merged = true;
  };
  for (const XlsFont& f : xls.fonts) use(f.color);
  for (const XlsXf& x : xls.xfs) {
    for (int e = 0; e < 4; ++e)
      if (x.border[std::size_t(e)] != 0) use(x.borderColor[std::size_t(e)]);
    if (x.pattern != 0) use(x.patternColor), use(x.patternBack);
  }
  return u;
}

// Palette index of the workbook from a colour index of the file.
std::uint8_t ModelColor(int icv, std::uint8_t automatic, const PaletteMap& palette) {
  if (icv >= 8 && icv < 64) return palette[std::size_t(icv - 8)];
  if (icv >= 0 && icv < 8) return std::uint8_t(icv);  // the eight fixed colours lead the palette
  if (icv == kFileWindowText) return kColorWindowText;
  if (icv == kFileWindow) return kColorWindow;
  return automatic;
}

CellStyle StyleFromXf(const XlsBook& xls, const XlsXf& xf, const std::map<int, int>& formatMap,
                      const PaletteMap& palette, const CellStyle& base) {
  CellStyle s = base;
  s.Align = xf.halign <= 5 ? HAlign(xf.halign) : xf.halign == 6 ? HAlign::Center : HAlign::Justify;
  s.VerticalAlign = xf.valign <= 3 ? VAlign(xf.valign) : VAlign::Justify;
  s.WordWrap = xf.wrap;
  auto fm = formatMap.find(xf.format);
  s.Format = std::uint16_t(fm != formatMap.end() ? fm->second : 0);
  if (xf.font >= 0 && std::size_t(xf.font) < xls.fonts.size()) {
    const XlsFont& f = xls.fonts[std::size_t(xf.font)];
    s.FontName = f.name;
    s.FontTwips = std::uint16_t(std::clamp(f.heightTwips, 20, 409 * 20));
    s.FontStyle = std::uint8_t((f.bold ? fsBold : 0) | (f.italic ? fsItalic : 0) |
                               (f.underline ? fsUnderline : 0) | (f.strikeout ? fsStrikeOut : 0));
    s.FontColor = ModelColor(f.color, kColorBlack, palette);
  }
  for (int e = 0; e < 4; ++e) {
    int style = xf.border[std::size_t(e)];
    s.Edges[std::size_t(e)].Style =
        style >= 1 && style <= 13 ? LineStyle(style) : LineStyle::Default;
    // An edge without a line has no colour; the automatic colour draws black.
    int icv = xf.borderColor[std::size_t(e)];
    s.Edges[std::size_t(e)].Color =
        style == 0 || icv == kFileWindowText ? kColorBlack : ModelColor(icv, kColorBlack, palette);
  }
  s.Fill = std::uint8_t(std::clamp(xf.pattern, 0, 18));
  if (xf.pattern == 0) {
    s.BrushBackground = kColorWindow;
    s.BrushForeground = kColorWindow;
  } else if (xf.pattern == 1) {
    // A solid fill shows the pattern colour: the brush's background in the workbook.
    s.BrushBackground = ModelColor(xf.patternColor, kColorWindow, palette);
    s.BrushForeground = ModelColor(xf.patternBack, kColorWindow, palette);
  } else {
    s.BrushForeground = ModelColor(xf.patternColor, kColorWindowText, palette);
    s.BrushBackground = ModelColor(xf.patternBack, kColorWindow, palette);
  }
  return s;
}

CellValue ValueOf(const XlsValue& v) {
  switch (v.kind) {
    case XlsKind::Number:
      return CellValue::FromNumber(v.number);
    case XlsKind::Text:
      return CellValue::FromText(v.text);
    case XlsKind::Boolean:
      return CellValue::FromBoolean(v.boolean);
    case XlsKind::Error:  // the file and the workbook number errors alike
      return CellValue::FromError(*ErrorText(v.error) ? sheet::ErrorCode(v.error)
                                                      : sheet::ErrorCode::NA);
    default:
      return CellValue{};
  }
}

// The formats of whole columns and rows become the sheet's column and row styles; the format
// most columns share (more than half of them) becomes the sheet's own style, the way a
// formatted sheet comes back from the file. Answers whether the sheet got any.
bool ApplySpanStyles(const XlsSheet& xs, Sheet& sheet, const std::vector<CellStyle>& styles,
                     const std::vector<char>& plain) {
  // A format that changes nothing counts as none.
  auto key = [&](int xf) {
    return xf >= 0 && std::size_t(xf) < styles.size() && !plain[std::size_t(xf)] ? xf : -1;
  };
  std::array<int, kMaxColumns> colXf;
  colXf.fill(-1);
  for (const XlsColInfo& ci : xs.cols)
    for (int c = std::max(ci.first, 0); c <= ci.last && c < kMaxColumns; ++c)
      colXf[std::size_t(c)] = key(ci.xf);
  std::map<int, int> counts;
  for (int xf : colXf) ++counts[xf];
  int sheetXf = -1;
  for (const auto& [xf, n] : counts)
    if (xf >= 0 && n > kMaxColumns / 2) sheetXf = xf;
  auto setTo = [](const CellStyle& style) {
    return [&style](CellStyle& s, int, int) { s = style; };
  };
  const CellStyle plainStyle = sheet.Book().DefaultStyle();
  auto styleOf = [&](int xf) -> const CellStyle& {
    return xf >= 0 ? styles[std::size_t(xf)] : plainStyle;
  };
  bool any = sheetXf >= 0;
  if (sheetXf >= 0)
    sheet.ModifyStyles(Rect{0, 0, kMaxColumns - 1, kMaxRows - 1}, setTo(styleOf(sheetXf)));
  for (int c = 0; c < kMaxColumns;) {
    int end = c;
    while (end + 1 < kMaxColumns && colXf[std::size_t(end + 1)] == colXf[std::size_t(c)]) ++end;
    if (colXf[std::size_t(c)] != sheetXf) {
      sheet.ModifyStyles(Rect{c, 0, end, kMaxRows - 1}, setTo(styleOf(colXf[std::size_t(c)])));
      any = true;
    }
    c = end + 1;
  }
  // Rows: a plain row format matters only where it covers a column or sheet style.
  constexpr int kNone = -2;
  auto rowKey = [&](const XlsRowInfo& info) { return info.xf >= 0 ? key(info.xf) : kNone; };
  bool rows = false;
  for (auto it = xs.rows.begin(); it != xs.rows.end();) {
    int first = it->first, last = first, xf = rowKey(it->second);
    for (++it; it != xs.rows.end() && it->first == last + 1 && rowKey(it->second) == xf; ++it)
      ++last;
    if (xf == kNone || (xf < 0 && !any) || first < 0 || last >= kMaxRows) continue;
    sheet.ModifyStyles(Rect{0, first, kMaxColumns - 1, last}, setTo(styleOf(xf)));
    rows = true;
  }
  return any || rows;
}

// Puts the tokens read from the file into the workbook as they are: every formula equal to
// another shares its tokens, as formulas typed in do.
class FormulaPlacer {
 public:
  explicit FormulaPlacer(Workbook& book) : state_(BookState::Of(book.GetSheet(0))) {}

  formula::FormulaPtr Shared(const XlsFormulaTokens& t) {
    auto [it, added] = shared_.try_emplace(t.get());
    if (added) it->second = state_.Engine->Share(t);
    return it->second;
  }

  void Put(int sheet, int col, int row, const XlsFormulaTokens& t) {
    state_.WriteCell(sheet, col, row, CellKind::Formula, 0, {}, 0, Shared(t));
  }

  // An array formula over AREA, calculated at its first cell, which the other cells show.
  void PutArray(int sheet, const Rect& area, const XlsFormulaTokens& t) {
    const formula::FormulaPtr tokens = Shared(t);
    SheetData& data = state_.Data(sheet);
    for (int c = area.Left; c <= area.Right; ++c) {
      for (int row = area.Top; row <= area.Bottom; ++row) {
        state_.WriteCell(sheet, c, row, CellKind::Formula, 0, {}, 0, tokens);
        data.Formulas[data.Find(c, row)->Ref].Array = area;
        if (c != area.Left || row != area.Top) state_.Engine->Remove(sheet, c, row);
      }
    }
    state_.Engine->NoteFormula(sheet, area.Left, area.Top);
    state_.Notify(chCells, sheet, area);
  }

  void PutName(const std::string& name, int scope, const XlsFormulaTokens& t) {
    state_.PutName(name, scope, t);
    names_ = true;
  }

  // Formulas read names as they are once all are defined.
  void Finish() {
    if (names_) state_.Engine->Rebuild();
  }

 private:
  BookState& state_;
  // The workbook's tokens of each of the book's (the book keeps them alive meanwhile).
  std::unordered_map<const formula::Formula*, formula::FormulaPtr> shared_;
  bool names_ = false;
};

// NUMBERS, when not empty, holds each sheet's number cells kept apart from its cells.
void FillWorkbook(const XlsBook& xls, std::vector<detail::SheetNumbers>& numbers, Workbook& book,
                  std::vector<std::string>& warnings, std::vector<bool>& namesDefined) {
  if (xls.sheets.empty()) throw XlsError("the workbook has no worksheets");
  warnings.insert(warnings.end(), xls.warnings.begin(), xls.warnings.end());
  // The file's palette is kept and written back; the workbook shows each colour with the
  // nearest standard one. Two colours in use that show as one are saved as one.
  const PaletteUse palette = UsePalette(xls);
  if (palette.merged)
    warnings.push_back(
        "some of the workbook's own colours look alike in the standard palette this "
        "workbook shows and are saved as one colour");
  if (xls.date1904)
    warnings.push_back(
        "the workbook counts dates from 1904; its dates were moved to count from 1900 like "
        "this workbook's");

  StyleGuard guard(book, true);
  UpdateBatch batch(book);
  book.Reset();
  // The formulas' texts stay where the reader put them.
  if (xls.strings) BookState::Of(book.GetSheet(0)).Engine->UseStrings(xls.strings);
  FormulaPlacer formulas(book);
  // The workbook's default font is the file's (that of its Normal style): cells without a
  // font of their own show it, and the file's column widths count its digits.
  int digit = DigitPixels(book.DefaultStyle().FontName, book.DefaultStyle().FontTwips);
  if (!xls.fonts.empty() && !xls.fonts[0].name.empty()) {
    CellStyle normal = book.DefaultStyle();
    normal.FontName = xls.fonts[0].name;
    normal.FontTwips = std::uint16_t(std::clamp(xls.fonts[0].heightTwips, 20, 409 * 20));
    book.SetDefaultStyle(normal);
    digit = DigitPixels(normal.FontName, normal.FontTwips);
  }

  // Number formats: built-in codes keep their index, others are registered.
  NumberFormats& formats = book.Formats();
  std::map<int, int> formatMap;
  for (int i = 0; i < NumberFormats::kBuiltInCount; ++i) formatMap[i] = i;
  for (const auto& [index, code] : xls.formats) {
    int found = formats.Find(code);
    if (found >= 0) {
      formatMap[index] = found;
      continue;
    }
    try {
      formatMap[index] = formats.Add(code);
    } catch (const std::invalid_argument& e) {
      warnings.push_back("number format \"" + code +
                         "\" cannot be shown and was replaced by General: " + e.what());
      formatMap[index] = 0;
    }
  }

  std::vector<CellStyle> styles;
  styles.reserve(xls.xfs.size());
  const CellStyle base = book.DefaultStyle();
  for (const XlsXf& xf : xls.xfs)
    styles.push_back(StyleFromXf(xls, xf, formatMap, palette.shown, base));
  std::vector<char> plain(styles.size());  // formats that leave a cell's style as it is
  for (std::size_t i = 0; i < styles.size(); ++i) plain[i] = styles[i] == base;

  for (std::size_t si = 0; si < xls.sheets.size(); ++si) {
    const XlsSheet& xs = xls.sheets[si];
    Sheet& sheet = si == 0 ? book.GetSheet(0) : book.AppendSheet();
    try {
      book.RenameSheet(int(si), xs.name);
    } catch (const std::exception& e) {
      warnings.push_back("sheet '" + xs.name + "' is named '" + sheet.Name() + "': " + e.what());
    }
    sheet.SetShowGrid(xs.showGrid);
  }

  for (std::size_t si = 0; si < xls.sheets.size(); ++si) {
    const XlsSheet& xs = xls.sheets[si];
    Sheet& sheet = book.GetSheet(int(si));
    // The default width: the file's own, or that of a range running to the last column when
    // it is within half the file's 8-pixel step of it (that is how some writers store the
    // default, and how a default between two steps is written).
    int defaultPx = xs.standardWidth > 0 ? ColumnPixelsFromFile(xs.standardWidth, digit)
                                         : DefaultColumnPixels(xs.defaultColWidth, digit);
    for (const XlsColInfo& ci : xs.cols) {
      int px = ColumnPixelsFromFile(ci.width, digit);
      if (ci.last >= kMaxColumns - 1 && !ci.hidden && px > 0 && std::abs(px - defaultPx) <= 4)
        defaultPx = px;
    }
    if (defaultPx > 0 && defaultPx != sheet.DefaultColumnWidth())
      sheet.SetDefaultColumnWidth(defaultPx);
    for (const XlsColInfo& ci : xs.cols) {
      int px = ColumnPixelsFromFile(ci.width, digit);
      for (int c = ci.first; c <= ci.last && c < kMaxColumns; ++c) {
        if (px != sheet.DefaultColumnWidth()) sheet.SetColumnWidth(c, px);
      }
      if (ci.hidden) sheet.HideColumns(ci.first, std::min(ci.last, kMaxColumns - 1), true);
    }
    if (const int px = RowPixelsFromTwips(xs.defaultRowHeightTwips); px > 0)
      sheet.SetDefaultRowHeight(px);
    sheet.FreezePanes(xs.frozenCols, xs.frozenRows, xs.frozenLeftCol, xs.frozenTopRow);
    sheet.SetScrollPosition(xs.leftCol, xs.topRow);
    sheet.SetZoom(xs.zoom);
    for (const auto& [row, info] : xs.rows) {
      if (row < 0 || row >= kMaxRows) continue;
      int px = RowPixelsFromTwips(info.heightTwips);
      if (info.customHeight && px != sheet.DefaultRowHeight() && px > 0)
        sheet.SetRowHeight(row, px);
      else if (px > 0)
        sheet.SetAutoRowHeight(row, px);
      if (info.hidden) sheet.HideRows(row, row, true);
    }

    const bool spanStyles = ApplySpanStyles(xs, sheet, styles, plain);
    auto styleCell = [&](Cell& cell, int xf) {
      // Under a column or row style a plain cell format is a style of its own too.
      if (xf >= 0 && std::size_t(xf) < styles.size() && (spanStyles || !plain[std::size_t(xf)]))
        cell.SetStyle(styles[std::size_t(xf)]);
    };
    auto numberValue = [&](int xf, double number) {
      CellValue v = CellValue::FromNumber(number);
      // Day numbers of a 1904 workbook are 1462 days short of the same dates from 1900.
      if (xls.date1904 && xf >= 0 && std::size_t(xf) < styles.size() &&
          IsDateTimeFormat(book.Formats().Code(styles[std::size_t(xf)].Format)))
        v.Number += kDays1904;
      return v;
    };
    // The number cells kept apart go in among the others in row-major order, which keeps
    // every column's cells added at its end.
    detail::SheetNumbers none;
    detail::SheetNumbers& apart = si < numbers.size() ? numbers[si] : none;
    std::size_t nextNumber = 0;
    auto putNumbersBefore = [&](int row, int col) {
      for (; nextNumber < apart.size(); ++nextNumber) {
        const detail::NumberCell& n = apart[nextNumber];
        if (std::make_pair(int(n.row), int(n.col)) >= std::make_pair(row, col)) break;
        Cell cell = sheet.GetCell(n.col, int(n.row));
        styleCell(cell, n.xf);
        cell.SetValue(numberValue(n.xf, n.number));
      }
    };
    // Each column's records in one piece, taken at once: not grown by copies.
    std::vector<std::size_t> perColumn;
    auto count = [&perColumn](int col) {
      if (col < 0 || col >= kMaxColumns) return;
      if (perColumn.size() <= std::size_t(col)) perColumn.resize(std::size_t(col) + 1);
      ++perColumn[std::size_t(col)];
    };
    for (const XlsCell& c : xs.cells) count(c.col);
    for (const detail::NumberCell& n : apart) count(n.col);
    SheetData& data = BookState::Of(sheet).Data(int(si));
    if (data.Columns.size() < perColumn.size()) data.Columns.resize(perColumn.size());
    for (std::size_t c = 0; c < perColumn.size(); ++c)
      data.Columns[c].Cells.reserve(data.Columns[c].Cells.size() + perColumn[c]);
    std::vector<const XlsCell*> arrays;  // first cells of array formulas
    for (const XlsCell& c : xs.cells) {
      putNumbersBefore(c.row, c.col);
      Cell cell = sheet.GetCell(c.col, c.row);
      styleCell(cell, c.xf);
      if (c.array && c.kind == XlsKind::Formula && c.row == c.array->firstRow &&
          c.col == c.array->firstCol) {
        arrays.push_back(&c);
        cell.SetValue(ValueOf(c.value));
        continue;
      }
      if (c.kind == XlsKind::Formula) {
        try {
          if (!c.formula) throw SheetError("it has no tokens");
          if (c.row >= kMaxRows || c.col >= kMaxColumns) throw SheetError("it lies off the grid");
          formulas.Put(int(si), c.col, c.row, c.formula);
          // Its tokens too, for a formula the workbook calculates but cannot write.
          if (!c.keptTokens.empty()) sheet.KeptParts().push_back(detail::KeptFormula(c));
          continue;
        } catch (const std::exception& e) {
          warnings.push_back(CellPlace(xs.name, c.col, c.row) +
                             ": formula =" + FormulaText(xls, int(si), c.row, c.col, c.formula) +
                             " cannot be calculated here (" + e.what() +
                             "); its last value is kept" +
                             (c.keptTokens.empty() ? "" : ", and the formula for saving"));
        }
        cell.SetValue(ValueOf(c.value));
        if (!c.keptTokens.empty()) sheet.KeptParts().push_back(detail::KeptFormula(c));
      } else if (c.kind != XlsKind::Blank) {
        if (!c.keptTokens.empty()) sheet.KeptParts().push_back(detail::KeptFormula(c));
        cell.SetValue(c.value.kind == XlsKind::Number ? numberValue(c.xf, c.value.number)
                                                      : ValueOf(c.value));
      }
    }
    putNumbersBefore(INT_MAX, 0);
    detail::SheetNumbers().swap(apart);
    for (const XlsCell* c : arrays) {
      const XlsRange& a = *c->array;
      try {
        if (!c->formula) throw SheetError("it has no tokens");
        formulas.PutArray(int(si),
                          Rect{a.firstCol, a.firstRow, std::min(a.lastCol, kMaxColumns - 1),
                               std::min(a.lastRow, kMaxRows - 1)},
                          c->formula);
      } catch (const std::exception& e) {
        warnings.push_back(
            CellPlace(xs.name, c->col, c->row) +
            ": array formula {=" + FormulaText(xls, int(si), c->row, c->col, c->formula) +
            "} cannot be calculated here (" + e.what() + "); its last values are kept");
      }
    }
    for (const XlsRange& m : xs.merges) {
      try {
        // The cells under the area keep what the file holds for them.
        sheet.Merge(Rect{m.firstCol, m.firstRow, m.lastCol, m.lastRow}, true);
      } catch (const std::exception& e) {
        warnings.push_back("sheet '" + xs.name + "': merged range " +
                           RangeReferenceText(Rect{m.firstCol, m.firstRow, m.lastCol, m.lastRow}) +
                           " skipped: " + e.what());
      }
    }
    for (const XlsComment& c : xs.comments)
      sheet.SetComment(c.col, c.row, CellComment{c.author, c.text});
    for (const XlsLink& l : xs.links) {
      const Rect area{l.range.firstCol, l.range.firstRow, l.range.lastCol, l.range.lastRow};
      try {
        sheet.SetLink(area, CellLink{area, l.target, l.location, l.description, l.tooltip});
      } catch (const SheetError&) {
        // Off the grid: kept as the file's record.
      }
    }
    detail::GiveRules(xs, sheet, [&palette](int icv, std::uint8_t automatic) {
      return ModelColor(icv, automatic, palette.shown);
    });
  }
  // Names the workbook cannot calculate stay in the file as they were; a workbook name of
  // another workbook's cell gives formulas the value the file cached for it.
  namesDefined.assign(xls.names.size(), false);
  for (std::size_t i = 0; i < xls.names.size(); ++i) {
    const XlsName& n = xls.names[i];
    if (!n.formula && n.saved && !n.name.empty() && n.sheet < 0) {
      try {
        book.SetLinkedName(n.name, ValueOf(*n.saved));
      } catch (const SheetError&) {
        // A name the workbook cannot spell: formulas cannot name it either.
      }
    }
    if (!n.formula || n.name.empty()) continue;
    try {
      formulas.PutName(n.name, n.sheet >= 0 && n.sheet < book.SheetCount() ? n.sheet : -1,
                       n.formula);
      namesDefined[i] = true;
    } catch (const std::exception& e) {
      warnings.push_back("the defined name " + n.name + " =" +
                         FormulaText(xls, std::max(n.sheet, 0), 0, 0, n.formula, true) +
                         " cannot be calculated here (" + e.what() + "); it is kept for saving");
    }
  }
  formulas.Finish();
  for (std::size_t si = 0; si < xls.sheets.size(); ++si) {
    if (const auto& sel = xls.sheets[si].selection; sel && sel->lastRow < kMaxRows)
      book.GetSheet(int(si)).SetSelection(
          Rect{sel->firstCol, sel->firstRow, sel->lastCol, sel->lastRow});
  }
  book.SetActiveSheet(xls.activeSheet >= 0 && std::size_t(xls.activeSheet) < xls.sheets.size()
                          ? xls.activeSheet
                          : 0);
  // Hidden once all sheets are there: the model keeps one sheet visible, and hiding the
  // active sheet moves on to a visible one.
  for (std::size_t si = 0; si < xls.sheets.size(); ++si) {
    const int v = xls.sheets[si].visibility;
    if (v == 0) continue;
    try {
      // 3 is no state Excel writes; the sheet stays within reach of Unhide.
      book.GetSheet(int(si)).SetVisibility(v == 2 ? SheetVisibility::VeryHidden
                                                  : SheetVisibility::Hidden);
    } catch (const SheetError&) {
      warnings.push_back("sheet '" + xls.sheets[si].name +
                         "' is hidden in the file like every other sheet; it is shown here");
    }
  }
  book.ClearHistory();
}

}  // namespace

void WorkbookFromBook(const XlsBook& xls, Workbook& book, std::vector<std::string>& warnings) {
  std::vector<detail::SheetNumbers> none;
  detail::WorkbookFromBook(xls, none, book, warnings);
}

void detail::WorkbookFromBook(const XlsBook& xls, std::vector<SheetNumbers>& numbers,
                              Workbook& book, std::vector<std::string>& warnings) {
  std::vector<bool> namesDefined;
  FillWorkbook(xls, numbers, book, warnings, namesDefined);
  detail::KeepFileParts(xls, namesDefined, book);
  if (xls.palette && *xls.palette != DefaultPalette())
    detail::KeepPalette({*xls.palette, UsePalette(xls).source}, book);
  // Formulas that read themselves through others show #VALUE!; say where they are.
  if (auto circle = book.CircularReferences(); !circle.empty()) {
    std::string where;
    for (std::size_t i = 0; i < circle.size() && i < 10; ++i)
      where += (i ? ", " : "") +
               CellPlace(book.GetSheet(circle[i].Sheet).Name(), circle[i].Col, circle[i].Row);
    if (circle.size() > 10) where += " and " + std::to_string(circle.size() - 10) + " more";
    warnings.push_back(
        std::to_string(circle.size()) + " formula" + (circle.size() > 1 ? "s refer" : " refers") +
        " to itself through other cells (a circular reference) and shows #VALUE!: " + where);
  }
  // The view as the file left it (the workbook keeps one setting for all its sheets).
  book.SetShowCaptionBar(xls.showTabs);
  book.SetShowHeaders(xls.sheets[0].showHeaders);
  book.SetShowFormulas(xls.sheets[0].showFormulas);
  book.SetR1C1ReferenceStyle(xls.r1c1);
  book.ClearHistory();
}

}  // namespace numora::xls

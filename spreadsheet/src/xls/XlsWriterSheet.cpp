// The .xls writer: a worksheet substream with its rows, cells and formulas.

#include <numeric>

#include "XlsWriterImpl.h"
#include "formula/FormulaTokens.h"

namespace numora::xls::writing {

namespace {

const sheet::formula::Formula& FormulaOf(const XlsCell& c) {
  if (!c.formula) throw XlsError("the cell has no formula tokens");
  return *c.formula;
}

}  // namespace

Bytes Writer::writeSheet(const XlsSheet& s, const std::string& name,
                         const FormulaEncodeContext& ctx, bool first) {
  Bytes out;
  PutBof(out, kBofWorksheet);
  Put16(out, rec::kCalcMode, 1);
  Put16(out, rec::kCalcCount, 100);
  Put16(out, rec::kRefMode, book_.r1c1 ? 0 : 1);
  Put16(out, rec::kIteration, 0);
  {
    RecordBuilder b;
    b.f64(0.001);
    Put(out, rec::kDelta, b);
  }
  Put16(out, rec::kSaveRecalc, 1);
  // The file's own print settings and protection, where it had them.
  const Bytes& page = s.keptPage;
  if (!HasRecord(page, rec::kPrintHeaders)) Put16(out, rec::kPrintHeaders, 0);
  if (!HasRecord(page, rec::kPrintGridlines)) Put16(out, rec::kPrintGridlines, 0);
  if (!HasRecord(page, rec::kGridSet)) Put16(out, rec::kGridSet, 1);
  if (!HasRecord(page, rec::kGuts)) {
    RecordBuilder b;
    b.u16(0).u16(0).u16(0).u16(0);
    Put(out, rec::kGuts, b);
  }
  {
    RecordBuilder b;
    b.u16(0).u16(std::uint16_t(std::clamp(s.defaultRowHeightTwips, 1, 0x7FFF)));
    Put(out, rec::kDefaultRowHeight, b);
  }
  if (!HasRecord(page, rec::kWsBool)) Put16(out, rec::kWsBool, 0x04C1);
  out.insert(out.end(), page.begin(), page.end());
  Put16(out, rec::kDefColWidth, std::uint16_t(std::clamp(s.defaultColWidth, 0, 255)));
  for (const XlsColInfo& ci : s.cols) {
    if (ci.first < 0 || ci.first >= kFileCols || ci.last < ci.first) continue;
    RecordBuilder b;
    b.u16(std::uint16_t(ci.first))
        .u16(std::uint16_t(std::min(ci.last, kFileCols - 1)))
        .u16(std::uint16_t(std::clamp(ci.width, 0, 0xFFFF)))
        .u16(std::uint16_t(ci.xf >= 0 && std::size_t(ci.xf) < xfCount_ ? ci.xf : 15))
        .u16(ci.hidden ? 1 : 0)
        .u16(0);
    Put(out, rec::kColInfo, b);
  }

  // Cells inside the grid, in row-major order.
  std::vector<const XlsCell*> cells;
  cells.reserve(s.cells.size());
  std::size_t outside = 0;
  for (const XlsCell& c : s.cells) {
    if (c.row < 0 || c.row >= kFileRows || c.col < 0 || c.col >= kFileCols)
      ++outside;
    else
      cells.push_back(&c);
  }
  if (outside)
    warn("sheet '" + name + "': " + std::to_string(outside) +
         " cells beyond row 65536 or column IV were dropped");
  if (!std::is_sorted(cells.begin(), cells.end(), RowMajor))
    std::stable_sort(cells.begin(), cells.end(), RowMajor);

  // Dimensions and rows.
  std::map<int, std::pair<int, int>> rowSpan;  // row: first column, last column + 1
  int r0 = kFileRows, r1 = -1, c0 = kFileCols, c1 = -1;
  for (const XlsCell* c : cells) {
    r0 = std::min(r0, c->row), r1 = std::max(r1, c->row);
    c0 = std::min(c0, c->col), c1 = std::max(c1, c->col);
    auto [it, added] = rowSpan.try_emplace(c->row, c->col, c->col + 1);
    if (!added) it->second.second = std::max(it->second.second, c->col + 1);
  }
  {
    RecordBuilder b;
    if (r1 < 0)
      b.u32(0).u32(0).u16(0).u16(0).u16(0);
    else
      b.u32(std::uint32_t(r0))
          .u32(std::uint32_t(r1 + 1))
          .u16(std::uint16_t(c0))
          .u16(std::uint16_t(c1 + 1))
          .u16(0);
    Put(out, rec::kDimensions, b);
  }
  for (const auto& [row, info] : s.rows)
    if (row >= 0 && row < kFileRows) rowSpan.try_emplace(row, 0, 0);
  for (const auto& [row, span] : rowSpan) {
    auto it = s.rows.find(row);
    XlsRowInfo info = it != s.rows.end() ? it->second : XlsRowInfo{};
    if (it == s.rows.end()) info.heightTwips = s.defaultRowHeightTwips;
    std::uint32_t flags = 0x100;
    if (info.hidden) flags |= 0x20;
    if (info.customHeight) flags |= 0x40;
    if (info.xf >= 0 && std::size_t(info.xf) < xfCount_)
      flags |= 0x80 | std::uint32_t(info.xf) << 16;
    RecordBuilder b;
    b.u16(std::uint16_t(row))
        .u16(std::uint16_t(span.first))
        .u16(std::uint16_t(span.second))
        .u16(std::uint16_t(std::clamp(info.heightTwips, 0, 0x7FFF)))
        .u16(0)
        .u16(0)
        .u32(flags);
    Put(out, rec::kRow, b);
  }

  for (const XlsCell* c : cells) writeCell(out, *c, name, ctx);
  if (!s.unmoved.empty()) {
    std::string what;
    for (std::size_t i = 0; i < s.unmoved.size(); ++i)
      what += (i == 0 ? "" : i + 1 == s.unmoved.size() ? " and " : ", ") + s.unmoved[i];
    warn("sheet '" + name + "': cells were inserted or deleted since the file was opened; its " +
         what + " keep their former places");
  }
  out.insert(out.end(), s.keptObjects.begin(), s.keptObjects.end());

  // The window: the file's own WINDOW2 (grid colour and what else it holds) with the flags,
  // first cell and zoom the workbook keeps itself; then zoom, panes and selection.
  const bool frozen = s.frozenCols > 0 || s.frozenRows > 0;
  const int zoom = std::clamp(s.zoom, 10, 400);
  Bytes w = s.window2;
  if (w.size() < 10) {
    RecordBuilder b;
    b.u16(0x00B0).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0);
    w = b.data();
  }
  auto put16 = [&w](std::size_t at, int v) {
    w[at] = std::uint8_t(v);
    w[at + 1] = std::uint8_t(v >> 8);
  };
  std::uint16_t grbit = std::uint16_t(w[0] | (w[1] << 8));
  grbit &= ~std::uint16_t(0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0100 | 0x0200 | 0x0400);
  grbit |= (s.showFormulas ? 0x0001 : 0) | (s.showGrid ? 0x0002 : 0) |
           (s.showHeaders ? 0x0004 : 0) | (frozen ? 0x0108 : 0) | (first ? 0x0600 : 0);
  put16(0, grbit);
  // Frozen, the top-left pane begins where the frozen part does.
  const int frozenTop = std::clamp(s.frozenTopRow, 0, std::max(s.frozenRows - 1, 0));
  const int frozenLeft = std::clamp(s.frozenLeftCol, 0, std::max(s.frozenCols - 1, 0));
  put16(2, s.frozenRows > 0 ? frozenTop : std::clamp(s.topRow, 0, kFileRows - 1));
  put16(4, s.frozenCols > 0 ? frozenLeft : std::clamp(s.leftCol, 0, kFileCols - 1));
  if (w.size() >= 14) put16(12, zoom == 100 ? 0 : zoom);
  AppendRecord(out, rec::kWindow2, w);
  if (zoom != 100) {
    const int d = std::gcd(zoom, 100);
    RecordBuilder b;
    b.u16(std::uint16_t(zoom / d)).u16(std::uint16_t(100 / d));
    Put(out, rec::kScl, b);
  }
  // The pane that has the selection: bottom-right (0), right (1), bottom (2) or the only one (3).
  int activePane = 3;
  if (frozen) {
    activePane = s.frozenCols > 0 && s.frozenRows > 0 ? 0 : s.frozenCols > 0 ? 1 : 2;
    RecordBuilder b;
    // The split counts the frozen columns and rows in sight.
    b.u16(std::uint16_t(s.frozenCols > 0 ? s.frozenCols - frozenLeft : 0))
        .u16(std::uint16_t(s.frozenRows > 0 ? s.frozenRows - frozenTop : 0))
        .u16(std::uint16_t(std::clamp(s.topRow, s.frozenRows, kFileRows - 1)))
        .u16(std::uint16_t(std::clamp(s.leftCol, s.frozenCols, kFileCols - 1)))
        .u8(std::uint8_t(activePane))
        .u8(0);
    Put(out, rec::kPane, b);
  } else {
    out.insert(out.end(), s.keptView.begin(), s.keptView.end());
  }
  if (s.selection) {
    const XlsRange& r = *s.selection;
    RecordBuilder b;
    b.u8(std::uint8_t(activePane))
        .u16(std::uint16_t(r.firstRow))
        .u16(std::uint16_t(r.firstCol))
        .u16(0)
        .u16(1);
    b.u16(std::uint16_t(r.firstRow)).u16(std::uint16_t(r.lastRow));
    b.u8(std::uint8_t(r.firstCol)).u8(std::uint8_t(r.lastCol));
    Put(out, rec::kSelection, b);
  }
  std::vector<XlsRange> merges;
  for (const XlsRange& m : s.merges)
    if (m.firstRow >= 0 && m.firstRow <= m.lastRow && m.lastRow < kFileRows && m.firstCol >= 0 &&
        m.firstCol <= m.lastCol && m.lastCol < kFileCols)
      merges.push_back(m);
  for (std::size_t i = 0; i < merges.size(); i += 1026) {
    std::size_t n = std::min<std::size_t>(1026, merges.size() - i);
    RecordBuilder b;
    b.u16(std::uint16_t(n));
    for (std::size_t k = i; k < i + n; ++k)
      b.u16(std::uint16_t(merges[k].firstRow))
          .u16(std::uint16_t(merges[k].lastRow))
          .u16(std::uint16_t(merges[k].firstCol))
          .u16(std::uint16_t(merges[k].lastCol));
    Put(out, rec::kMergedCells, b);
  }
  out.insert(out.end(), s.keptTail.begin(), s.keptTail.end());
  AppendRecord(out, rec::kEof, {});
  return out;
}

void Writer::writeValue(Bytes& out, const XlsCell& c, const XlsValue& v, const std::string& sheet) {
  RecordBuilder& b = scratch_;
  b.clear();
  b.u16(std::uint16_t(c.row)).u16(std::uint16_t(c.col)).u16(std::uint16_t(xfOf(c)));
  switch (v.kind) {
    case XlsKind::Number: {
      std::uint32_t rk;
      if (EncodeRk(v.number, rk)) {
        b.u32(rk);
        Put(out, rec::kRk, b);
      } else {
        b.f64(v.number);
        Put(out, rec::kNumber, b);
      }
      break;
    }
    case XlsKind::Text: {
      if (v.text.size() > kMaxCellText && Utf8ToUtf16(v.text).size() > kMaxCellText) {
        warn(CellPlace(sheet, c.col, c.row) + ": text cut to 32767 characters");
        b.u32(sstIndex(CutText(v.text, kMaxCellText)));
      } else {
        b.u32(sstIndex(v.text, c.runs));
      }
      Put(out, rec::kLabelSst, b);
      break;
    }
    case XlsKind::Boolean:
      b.u8(v.boolean ? 1 : 0).u8(0);
      Put(out, rec::kBoolErr, b);
      break;
    case XlsKind::Error:
      b.u8(std::uint8_t(*ErrorText(v.error) ? v.error : kErrNA)).u8(1);
      Put(out, rec::kBoolErr, b);
      break;
    default:
      Put(out, rec::kBlank, b);
      break;
  }
}

void Writer::writeCell(Bytes& out, const XlsCell& c, const std::string& sheet,
                       const FormulaEncodeContext& ctx) {
  const bool kept =
      c.kind != XlsKind::Formula && c.keptTokens.size() >= 2 && c.value.kind != XlsKind::Blank;
  if (c.kind != XlsKind::Formula && !kept) {
    writeValue(out, c, c.value, sheet);
    return;
  }
  EncodedFormula f;
  EncodedFormula arrayTokens;
  const bool master = c.array && c.row == c.array->firstRow && c.col == c.array->firstCol;
  try {
    if (kept) {  // the file's own tokens, for a formula the workbook holds as its value
      f = KeptTokens(c);
    } else if (c.array) {
      // Every cell of an array formula points at its first cell (tExp); that one is
      // followed by the ARRAY record with the tokens.
      if (master)
        arrayTokens = EncodeFormula(FormulaOf(c), encodingSheet_, c.row, c.col, ctx, true);
      RecordBuilder exp;
      exp.u8(0x01).u16(std::uint16_t(c.array->firstRow)).u16(std::uint16_t(c.array->firstCol));
      f.tokens = exp.data();
    } else {
      f = EncodeFormula(FormulaOf(c), encodingSheet_, c.row, c.col, ctx);
    }
  } catch (const XlsError& e) {
    if (c.keptTokens.size() >= 2 && !c.array) {
      f = KeptTokens(c);  // the file's own tokens of the unchanged formula
    } else {
      warn(CellPlace(sheet, c.col, c.row) + ": " + e.what() + "; its value is stored instead");
      writeValue(out, c, c.value, sheet);
      return;
    }
  }
  RecordBuilder& b = scratch_;
  b.clear();
  b.u16(std::uint16_t(c.row)).u16(std::uint16_t(c.col)).u16(std::uint16_t(xfOf(c)));
  const XlsValue& v = c.value;
  bool stringFollows = false;
  switch (v.kind) {
    case XlsKind::Number:
      b.f64(v.number);
      break;
    case XlsKind::Text:
      stringFollows = !v.text.empty();
      b.u8(stringFollows ? 0 : 3).zeros(5).u16(0xFFFF);
      break;
    case XlsKind::Boolean:
      b.u8(1).u8(0).u8(v.boolean ? 1 : 0).zeros(3).u16(0xFFFF);
      break;
    case XlsKind::Error:
      b.u8(2).u8(0).u8(std::uint8_t(*ErrorText(v.error) ? v.error : kErrNA)).zeros(3).u16(0xFFFF);
      break;
    default:
      b.u8(3).zeros(5).u16(0xFFFF);
      break;
  }
  b.u16(0).u32(0).u16(std::uint16_t(f.tokens.size()));
  b.bytes(f.tokens.data(), f.tokens.size());
  b.bytes(f.extra.data(), f.extra.size());
  Put(out, rec::kFormula, b);
  if (master) {
    const XlsRange& a = *c.array;
    RecordBuilder ar;
    ar.u16(std::uint16_t(a.firstRow))
        .u16(std::uint16_t(a.lastRow))
        .u8(std::uint8_t(a.firstCol))
        .u8(std::uint8_t(a.lastCol));
    ar.u16(0).u32(0).u16(std::uint16_t(arrayTokens.tokens.size()));
    ar.bytes(arrayTokens.tokens.data(), arrayTokens.tokens.size());
    ar.bytes(arrayTokens.extra.data(), arrayTokens.extra.size());
    Put(out, rec::kArray, ar);
  }
  if (stringFollows) AppendStringRecord(out, rec::kString, CutText(v.text, kMaxCellText));
}

}  // namespace numora::xls::writing

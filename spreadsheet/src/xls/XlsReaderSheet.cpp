// The workbook reader: the records of a worksheet substream, one reader function each.
#include <algorithm>
#include <cstring>

#include "XlsFormula.h"
#include "XlsReaderImpl.h"
#include "formula/FormulaTokens.h"
#include "numora/xls/XlsError.h"

namespace numora::xls::detail {

namespace {

constexpr std::size_t kMaxMerges = 16384;

double DecodeRk(std::uint32_t rk) {
  double v;
  if (rk & 0x02) {
    v = double(std::int32_t(rk) >> 2);
  } else {
    std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&v, &bits, sizeof v);
  }
  return (rk & 0x01) ? v / 100 : v;
}

void SetNumber(XlsCell& c, double v) {
  c.kind = XlsKind::Number;
  c.value.kind = XlsKind::Number;
  c.value.number = v;
}

void SetText(XlsCell& c, std::string s) {
  c.kind = XlsKind::Text;
  c.value.kind = XlsKind::Text;
  c.value.text = std::move(s);
}

std::string CellName(const SheetState& s, const XlsCell& c) {
  return CellPlace(s.sheet.name, c.col, c.row);
}

}  // namespace

Reader::SheetRecordReader Reader::SheetReaderFor(std::uint16_t code) {
  switch (code) {
    case rec::kEof:
      return &Reader::readSheetEof;
    case rec::kBof:
      return &Reader::readEmbeddedBof;
    case rec::kNumber:
      return &Reader::readNumber;
    case rec::kRk:
      return &Reader::readRk;
    case rec::kMulRk:
      return &Reader::readMulRk;
    case rec::kLabelSst:
      return &Reader::readLabelSst;
    case rec::kLabel:
    case rec::kRString:
      return &Reader::readLabel;
    case rec::kBlank:
      return &Reader::readBlank;
    case rec::kMulBlank:
      return &Reader::readMulBlank;
    case rec::kBoolErr:
      return &Reader::readBoolErr;
    case rec::kFormula:
    case rec::kFormula3:
    case rec::kFormula4:
      return &Reader::readFormula;
    case rec::kString:
      return &Reader::readString;
    case rec::kShrFmla:
      return &Reader::readSharedFormula;
    case rec::kArray:
      return &Reader::readArray;
    case rec::kRow:
      return &Reader::readRow;
    case rec::kColInfo:
      return &Reader::readColInfo;
    case rec::kDefColWidth:
      return &Reader::readDefColWidth;
    case rec::kStandardWidth:
      return &Reader::readStandardWidth;
    case rec::kDefaultRowHeight:
      return &Reader::readDefaultRowHeight;
    case rec::kMergedCells:
      return &Reader::readMergedCells;
    case rec::kSelection:
      return &Reader::readSelection;
    case rec::kSxView:
      return &Reader::readPivot;
    case rec::kWindow2:
      return &Reader::readWindow2;
    case rec::kRefMode:
      return &Reader::readRefMode;
    case rec::kPane:
      return &Reader::readPane;
    case rec::kScl:
      return &Reader::readScl;
    case rec::kObj:
      return &Reader::readObj;
    case rec::kTxo:
      return &Reader::readTxo;
    case rec::kNote:
      return &Reader::readNote;
    case rec::kHlink:
      return &Reader::readHlink;
    case rec::kHlinkTooltip:
      return &Reader::readHlinkTooltip;
    case rec::kCondFmt:
      return &Reader::readCondFmt;
    case rec::kCf:
      return &Reader::readCf;
    case rec::kCondFmt12:
      return &Reader::readCondFmt12;
    case rec::kCfEx:
      return &Reader::readCfEx;
    case rec::kCf12:
      return &Reader::readCf12;
    case rec::kDv:
      return &Reader::readDv;
    case rec::kSheetExt:
      return &Reader::readSheetExt;
    case rec::kSetup:
      return &Reader::readSetup;
    case rec::kLeftMargin:
    case rec::kRightMargin:
    case rec::kTopMargin:
    case rec::kBottomMargin:
      return &Reader::readMargin;
    case rec::kHeader:
    case rec::kFooter:
      return &Reader::readHeaderFooter;
    case rec::kWsBool:
      return &Reader::readWsBool;
    default:
      return nullptr;
  }
}

bool Reader::admitCell(Record& r, SheetState& s, int row, int col, int& xf) {
  // A new cell ends the wait for the previous formula's STRING record.
  s.stringFor = SIZE_MAX;
  s.lastFormula.reset();
  if (col >= kFileCols) {
    warn("sheet '" + s.sheet.name + "': a cell beyond the last column was skipped (at byte " +
         std::to_string(r.offset) + ")");
    return false;
  }
  if (xf < 0 || std::size_t(xf) >= book_.xfs.size()) {
    warn("sheet '" + s.sheet.name + "': cell " + ColumnName(col) + std::to_string(row + 1) +
         " has an unknown format; the default is used");
    xf = book_.xfs.size() > 15 ? 15 : 0;
  }
  // Out of order, the cells are sorted at the sheet's end, where a later record for a cell
  // wins: that needs them all in one list.
  const CellKey at{row, col};
  if (s.apart && !(s.last < at)) mergeNumbers(s);
  s.last = at;
  return true;
}

void Reader::mergeNumbers(SheetState& s) {
  s.apart = false;
  if (s.numbers.empty()) return;
  // Until now every cell came after the one before, so the order of places is the order
  // of the records; cells found by their index move up by the numbers before them.
  std::vector<XlsCell>& cells = s.sheet.cells;
  std::vector<std::size_t> moved(cells.size());
  std::vector<XlsCell> all;
  all.reserve(cells.size() + s.numbers.size() + (cells.capacity() - cells.size()));
  std::size_t n = 0;
  auto before = [](const NumberCell& a, const XlsCell& b) {
    return CellKey(int(a.row), int(a.col)) < CellKey(b.row, b.col);
  };
  auto take = [&](const NumberCell& num) {
    XlsCell c;
    c.row = int(num.row);
    c.col = num.col;
    c.xf = num.xf;
    SetNumber(c, num.number);
    all.push_back(std::move(c));
  };
  for (std::size_t k = 0; k < cells.size(); ++k) {
    while (n < s.numbers.size() && before(s.numbers[n], cells[k])) take(s.numbers[n++]);
    moved[k] = all.size();
    all.push_back(std::move(cells[k]));
  }
  while (n < s.numbers.size()) take(s.numbers[n++]);
  for (PendingFormula& p : s.pending) p.cell = moved[p.cell];
  if (s.stringFor < moved.size()) s.stringFor = moved[s.stringFor];
  cells = std::move(all);
  SheetNumbers().swap(s.numbers);
}

void Reader::addNumber(Record& r, SheetState& s, int row, int col, int xf, double v) {
  if (!s.apart) {
    if (XlsCell* c = addCell(r, s, row, col, xf)) SetNumber(*c, v);
    return;
  }
  if (!admitCell(r, s, row, col, xf)) return;
  if (s.apart) {
    s.numbers.push_back({std::uint32_t(row), std::uint16_t(col), std::uint16_t(xf), v});
    return;
  }
  XlsCell c;
  c.row = row;
  c.col = col;
  c.xf = xf;
  SetNumber(c, v);
  s.sheet.cells.push_back(std::move(c));
}

XlsCell* Reader::addCell(Record& r, SheetState& s, int row, int col, int xf) {
  if (!admitCell(r, s, row, col, xf)) return nullptr;
  XlsCell c;
  c.row = row;
  c.col = col;
  c.xf = xf;
  s.sheet.cells.push_back(std::move(c));
  return &s.sheet.cells.back();
}

void Reader::keepValue(XlsCell& c, const std::string& why) {
  c.kind = c.value.kind;
  c.formula.reset();
  if (!why.empty()) warn(why + "; its last value is kept");
}

void Reader::readSheetEof(Record&, SheetState& s) {
  s.ended = true;
}

// An embedded chart: carried through with the drawings.
void Reader::readEmbeddedBof(Record&, SheetState& s) {
  s.depth = 1;
}

void Reader::readNumber(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  double v = r.f64();
  addNumber(r, s, row, col, xf, v);
}

void Reader::readRk(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  double v = DecodeRk(r.u32());
  addNumber(r, s, row, col, xf, v);
}

void Reader::readMulRk(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16();
  if (r.size() < 6) r.fail("record too short");
  std::size_t n = (r.size() - 6) / 6;
  for (std::size_t i = 0; i < n; ++i) {
    int xf = r.u16();
    double v = DecodeRk(r.u32());
    addNumber(r, s, row, col + int(i), xf, v);
  }
}

void Reader::readLabelSst(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  std::uint32_t index = r.u32();
  XlsCell* c = addCell(r, s, row, col, xf);
  if (!c) return;
  if (index >= sst_.size()) {
    warn(CellName(s, *c) + " refers to string " + std::to_string(index) + " of " +
         std::to_string(sst_.size()) + " in the shared string table; left empty");
    return;
  }
  SetText(*c, sst_[index]);
  if (auto runs = sstRuns_.find(index); runs != sstRuns_.end()) c->runs = runs->second;
}

void Reader::readLabel(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  std::string text = text16(r);
  if (XlsCell* c = addCell(r, s, row, col, xf)) SetText(*c, std::move(text));
}

void Reader::readBlank(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  addCell(r, s, row, col, xf);
}

void Reader::readMulBlank(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16();
  if (r.size() < 6) r.fail("record too short");
  std::size_t n = (r.size() - 6) / 2;
  for (std::size_t i = 0; i < n; ++i) addCell(r, s, row, col + int(i), r.u16());
}

void Reader::readBoolErr(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  int v = r.u8();
  bool isError = r.u8() != 0;
  XlsCell* c = addCell(r, s, row, col, xf);
  if (!c) return;
  c->kind = isError ? XlsKind::Error : XlsKind::Boolean;
  c->value.kind = c->kind;
  c->value.boolean = v != 0;
  c->value.error = v;
}

void Reader::readFormula(Record& r, SheetState& s) {
  int row = r.u16(), col = r.u16(), xf = r.u16();
  const std::uint8_t* res = r.bytes(8);
  r.skip(2 + 4);  // flags, reserved
  std::size_t cce = r.u16();
  const std::uint8_t* rgce = r.bytes(cce);
  std::size_t extraLen = r.remaining();
  const std::uint8_t* extra = r.bytes(extraLen);
  XlsCell* c = addCell(r, s, row, col, xf);
  if (!c) return;
  const std::size_t index = s.sheet.cells.size() - 1;
  s.lastFormula = CellKey{row, col};
  c->kind = XlsKind::Formula;
  if (res[6] == 0xFF && res[7] == 0xFF) {
    switch (res[0]) {
      case 0:
        c->value.kind = XlsKind::Text;
        s.stringFor = index;
        break;
      case 1:
        c->value.kind = XlsKind::Boolean;
        c->value.boolean = res[2] != 0;
        break;
      case 2:
        c->value.kind = XlsKind::Error;
        c->value.error = res[2];
        break;
      default:
        c->value.kind = XlsKind::Text;  // an empty text
        break;
    }
  } else {
    c->value.kind = XlsKind::Number;
    c->value.number = DoubleAt(res);
  }
  if (cce == 5 && rgce[0] == 0x01) {
    s.pending.push_back({index, rgce[1] | (rgce[2] << 8), rgce[3] | (rgce[4] << 8)});
    return;
  }
  // Its tokens, for a formula the workbook ends up holding as its value.
  c->keptTokens.reserve(2 + cce + extraLen);
  c->keptTokens = {std::uint8_t(cce), std::uint8_t(cce >> 8)};
  c->keptTokens.insert(c->keptTokens.end(), rgce, rgce + cce);
  c->keptTokens.insert(c->keptTokens.end(), extra, extra + extraLen);
  try {
    c->formula = readFormulaTokens(rgce, cce, extra, extraLen, s.index, row, col);
  } catch (const XlsError& err) {
    keepValue(*c,
              CellName(s, *c) + ": " + err.what() + " (at byte " + std::to_string(r.offset) + ")");
  }
}

void Reader::readString(Record& r, SheetState& s) {
  if (s.stringFor < s.sheet.cells.size()) s.sheet.cells[s.stringFor].value.text = text16(r);
  s.stringFor = SIZE_MAX;
}

SharedTokens Reader::readSharedTokens(Record& r, std::size_t reserved) {
  SharedTokens t;
  t.range.firstRow = r.u16();
  t.range.lastRow = r.u16();
  t.range.firstCol = r.u8();
  t.range.lastCol = r.u8();
  r.skip(reserved);
  std::size_t cce = r.u16();
  const std::uint8_t* p = r.bytes(cce);
  t.rgce.assign(p, p + cce);
  std::size_t rest = r.remaining();
  p = r.bytes(rest);
  t.extra.assign(p, p + rest);
  return t;
}

namespace {
// Files mostly point cells at the range's first cell, which holds the formula; some point
// at the first cell holding the formula elsewhere. Both keys find the tokens.
void KeepShared(std::map<CellKey, SharedTokens>& table, const std::optional<CellKey>& owner,
                SharedTokens t) {
  CellKey corner{t.range.firstRow, t.range.firstCol};
  if (owner && *owner != corner) table.try_emplace(corner, t);
  table[owner ? *owner : corner] = std::move(t);
}
}  // namespace

void Reader::readSharedFormula(Record& r, SheetState& s) {
  KeepShared(s.shared, s.lastFormula, readSharedTokens(r, 2));
}

void Reader::readArray(Record& r, SheetState& s) {
  KeepShared(s.arrays, s.lastFormula, readSharedTokens(r, 6));
}

namespace {
// Do the references of tokens shared by several cells stay on the grid from this cell?
// (Where they would not, the cell reads the file's tokens itself, which wrap as Excel's do.)
bool ReadsInGrid(const sheet::formula::Formula& f, int sheet, int row, int col) {
  const sheet::formula::abs_address_t at(sheet, row, col);
  for (const sheet::formula::Token& t : f) {
    if (!t.IsReference()) continue;
    const sheet::formula::abs_range_t a = t.Ref().to_abs(at);
    if (a.first.row < 0 || a.first.column < 0 || a.last.row >= kFileRows ||
        a.last.column >= kFileCols)
      return false;
  }
  return true;
}
}  // namespace

void Reader::resolvePending(SheetState& s) {
  for (const PendingFormula& p : s.pending) {
    XlsCell& c = s.sheet.cells[p.cell];
    CellKey key{p.anchorRow, p.anchorCol};
    SharedTokens* t = nullptr;
    bool isArray = false;
    if (auto it = s.shared.find(key); it != s.shared.end()) {
      t = &it->second;
    } else if (auto at = s.arrays.find(key); at != s.arrays.end()) {
      t = &at->second;
      isArray = true;
    }
    if (!t) {
      keepValue(c, CellName(s, c) + ": its shared formula is missing");
      continue;
    }
    if (isArray) c.array = t->range;
    if (isArray && (c.row != p.anchorRow || c.col != p.anchorCol)) {
      keepValue(c, "");  // the array formula lives in its first cell
      continue;
    }
    try {
      // The cells of a shared formula share its tokens: their relative parts are offsets.
      if (t->decoded && ReadsInGrid(*t->decoded, s.index, c.row, c.col)) {
        c.formula = t->decoded;
        continue;
      }
      bool own = false;
      c.formula = readFormulaTokens(t->rgce.data(), t->rgce.size(), t->extra.data(),
                                    t->extra.size(), s.index, c.row, c.col, &own);
      if (!own && !t->decoded) t->decoded = c.formula;
    } catch (const XlsError& err) {
      keepValue(c, CellName(s, c) + ": " + err.what());
    }
  }
}

void Reader::readRow(Record& r, SheetState& s) {
  int row = r.u16();
  r.skip(4);
  int height = r.u16() & 0x7FFF;
  r.skip(4);
  std::uint32_t flags = r.u32();
  XlsRowInfo info;
  info.heightTwips = height;
  info.hidden = (flags & 0x20) != 0;
  info.customHeight = (flags & 0x40) != 0;
  if (flags & 0x80) info.xf = int((flags >> 16) & 0x0FFF);
  // Heights other than the sheet's default are kept, also the automatic ones Excel stores
  // (for larger fonts or wrapped text).
  if (info.hidden || info.customHeight || info.xf >= 0 ||
      info.heightTwips != s.sheet.defaultRowHeightTwips)
    s.sheet.rows[row] = info;
}

void Reader::readColInfo(Record& r, SheetState& s) {
  XlsColInfo ci;
  ci.first = r.u16();
  ci.last = r.u16();
  ci.width = r.u16();
  ci.xf = r.u16();
  ci.hidden = (r.u16() & 0x01) != 0;
  if (ci.first <= ci.last && ci.first < kFileCols) {
    ci.last = std::min(ci.last, kFileCols - 1);
    s.sheet.cols.push_back(ci);
  }
}

void Reader::readDefColWidth(Record& r, SheetState& s) {
  s.sheet.defaultColWidth = r.u16();
}

void Reader::readStandardWidth(Record& r, SheetState& s) {
  s.sheet.standardWidth = r.u16();
}

void Reader::readDefaultRowHeight(Record& r, SheetState& s) {
  r.skip(2);
  s.sheet.defaultRowHeightTwips = r.u16();
}

void Reader::readMergedCells(Record& r, SheetState& s) {
  int n = r.u16();
  for (int i = 0; i < n; ++i) {
    XlsRange m;
    m.firstRow = r.u16();
    m.lastRow = r.u16();
    m.firstCol = r.u16();
    m.lastCol = r.u16();
    if (m.firstRow > m.lastRow || m.firstCol > m.lastCol || m.lastCol >= kFileCols ||
        (m.firstRow == m.lastRow && m.firstCol == m.lastCol))
      continue;
    if (s.sheet.merges.size() < kMaxMerges)
      s.sheet.merges.push_back(m);
    else if (s.sheet.merges.size() == kMaxMerges && ++s.droppedMerges == 1)
      warn("sheet '" + s.sheet.name + "': merged ranges beyond the first " +
           std::to_string(kMaxMerges) + " were skipped");
  }
}

void Reader::readSelection(Record& r, SheetState& s) {
  r.skip(7);  // pane, active cell, its index in the list
  if (r.u16() == 0) return;
  XlsRange sel;
  sel.firstRow = r.u16();
  sel.lastRow = r.u16();
  sel.firstCol = r.u8();
  sel.lastCol = r.u8();
  if (sel.firstRow <= sel.lastRow && sel.firstCol <= sel.lastCol) s.sheet.selection = sel;
}

void Reader::readPivot(Record&, SheetState&) {
  if (pivotWarned_) return;
  warn("pivot tables are not supported and were skipped; their cells keep their values");
  book_.lost.push_back("pivot tables");
  pivotWarned_ = true;
}

void Reader::readWindow2(Record& r, SheetState& s) {
  s.sheet.window2 = r.data;
  std::uint16_t grbit = r.u16();
  s.sheet.showFormulas = (grbit & 0x0001) != 0;
  s.sheet.showGrid = (grbit & 0x0002) != 0;
  s.sheet.showHeaders = (grbit & 0x0004) != 0;
  s.frozen = (grbit & 0x0008) != 0;
  if (r.remaining() < 4) return;
  // The first row and column shown; the PANE record that follows frozen panes says where
  // the part that scrolls begins instead.
  s.sheet.topRow = std::min(int(r.u16()), kFileRows - 1);
  s.sheet.leftCol = std::min(int(r.u16()), kFileCols - 1);
}

void Reader::readPane(Record& r, SheetState& s) {
  if (!s.frozen) {
    // A split the user may drag, measured in twips: carried through as it is.
    appendRaw(r, s.sheet.keptView);
    return;
  }
  // The frozen part begins at WINDOW2's first cell and holds as many columns and rows as
  // the pane's split says (a view frozen while scrolled shows no A1).
  const int cols = r.u16(), rows = r.u16(), top = r.u16(), left = r.u16();
  const int firstCol = cols > 0 ? s.sheet.leftCol : 0, firstRow = rows > 0 ? s.sheet.topRow : 0;
  s.sheet.frozenCols = std::min(firstCol + cols, kFileCols - 1);
  s.sheet.frozenRows = std::min(firstRow + rows, kFileRows - 1);
  s.sheet.frozenLeftCol = std::min(firstCol, std::max(s.sheet.frozenCols - 1, 0));
  s.sheet.frozenTopRow = std::min(firstRow, std::max(s.sheet.frozenRows - 1, 0));
  s.sheet.topRow = std::clamp(top, s.sheet.frozenRows, kFileRows - 1);
  s.sheet.leftCol = std::clamp(left, s.sheet.frozenCols, kFileCols - 1);
}

void Reader::readScl(Record& r, SheetState& s) {
  const int num = r.u16(), den = r.u16();
  if (num > 0 && den > 0) s.sheet.zoom = std::clamp((num * 100 + den / 2) / den, 10, 400);
}

void Reader::readRefMode(Record& r, SheetState&) {
  if (book_.sheets.empty()) book_.r1c1 = r.u16() == 0;
}

}  // namespace numora::xls::detail

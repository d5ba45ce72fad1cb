#include "numora/xls/XlsReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "numora/xls/XlsError.h"
#include "numora/xls/XlsFormula.h"
#include "numora/xls/XlsRecords.h"

namespace numora::xls {

namespace {

// Limits that keep a hostile file from costing unbounded work in the workbook.
constexpr std::size_t kMaxSheets = 4096;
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

struct SheetEntry {
  std::uint32_t offset;
  int type;
  bool hidden;
  std::string name;
};

struct Shared {
  XlsRange range;
  std::vector<std::uint8_t> rgce, extra;
};

struct PendingFormula {
  std::size_t cell;  // index in the sheet's cells
  int anchorRow, anchorCol;
};

class Reader {
 public:
  explicit Reader(const Bytes& stream) : stream_(stream), cursor_(stream) {}

  XlsBook read() {
    readGlobals();
    for (const SheetEntry& e : entries_) {
      if (e.type != 0) {
        book_.warnings.push_back("sheet '" + e.name + "' skipped: " +
                                 (e.type == 2   ? "chart sheets"
                                  : e.type == 6 ? "macro modules"
                                                : "macro sheets") +
                                 " are not supported");
        continue;
      }
      if (&e - entries_.data() == activeEntry_) book_.activeSheet = int(book_.sheets.size());
      readSheet(e);
    }
    return std::move(book_);
  }

 private:
  void warn(const std::string& s) {
    if (book_.warnings.size() < 1000) book_.warnings.push_back(s);
  }

  void checkBof(Record& r, int expectType) {
    if (r.code != rec::kBof) r.fail("expected the start of a substream (BOF)");
    std::uint16_t version = r.u16();
    std::uint16_t type = r.u16();
    if (version != kBiff8Version)
      throw XlsError("not an Excel 97 workbook: BOF version 0x" + Hex(version) +
                         " (only Excel 97 and later files can be read)",
                     r.offset);
    if (type != expectType) throw XlsError("unexpected substream type 0x" + Hex(type), r.offset);
  }

  static std::string Hex(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04X", v);
    return b;
  }

  void readGlobals() {
    Record r;
    if (!cursor_.next(r)) throw XlsError("the workbook stream is empty", 0);
    checkBof(r, kBofGlobals);
    std::vector<std::pair<int, std::pair<int, int>>> xti;  // supbook, first, last
    std::vector<bool> supbookSelf;
    bool ended = false;
    while (!ended && cursor_.next(r)) {
      switch (r.code) {
        case rec::kEof:
          ended = true;
          break;
        case rec::kFilePass:
          throw XlsError("the workbook is encrypted; encrypted workbooks cannot be read", r.offset);
        case rec::kWindow1:
          r.skip(8);
          book_.showTabs = (r.u16() & 0x0020) != 0;
          activeEntry_ = r.u16();
          break;
        case rec::kDateMode:
          book_.date1904 = r.u16() != 0;
          break;
        case rec::kFont: {
          XlsFont f;
          f.heightTwips = r.u16();
          std::uint16_t grbit = r.u16();
          f.italic = grbit & 0x02;
          f.strikeout = grbit & 0x08;
          f.color = r.u16();
          f.bold = r.u16() >= 600;
          r.skip(2);  // super- and subscript
          f.underline = r.u8();
          r.skip(3);  // family, character set, reserved
          f.name = r.unicodeString8();
          if (book_.fonts.size() < 0x10000) book_.fonts.push_back(f);
          break;
        }
        case rec::kFormat: {
          int index = r.u16();
          book_.formats[index] = r.unicodeString16();
          break;
        }
        case rec::kXf:
          if (book_.xfs.size() < 0x10000) book_.xfs.push_back(readXf(r));
          break;
        case rec::kPalette: {
          int n = r.u16();
          std::array<std::uint32_t, 56> pal = DefaultPalette();
          for (int i = 0; i < n; ++i) {
            std::uint32_t rgb = r.u32();
            if (i < 56)
              pal[std::size_t(i)] = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
          }
          book_.palette = pal;
          break;
        }
        case rec::kBoundSheet: {
          SheetEntry e;
          e.offset = r.u32();
          e.hidden = (r.u8() & 0x03) != 0;
          e.type = r.u8();
          e.name = r.unicodeString8();
          if (entries_.size() >= kMaxSheets)
            throw XlsError(
                "the workbook declares more than " + std::to_string(kMaxSheets) + " sheets",
                r.offset);
          entries_.push_back(e);
          break;
        }
        case rec::kSst:
          readSst(r);
          break;
        case rec::kSupBook: {
          r.skip(2);                                 // count of sheets
          supbookSelf.push_back(r.u16() == 0x0401);  // this workbook's own entry
          break;
        }
        case rec::kExternSheet: {
          int n = r.u16();
          for (int i = 0; i < n; ++i) {
            int sb = r.u16();
            int first = std::int16_t(r.u16());
            int last = std::int16_t(r.u16());
            xti.push_back({sb, {first, last}});
          }
          break;
        }
        case rec::kName:
          // Built-in names (print areas and the like) mean nothing to the model.
          if (!(r.u16() & 0x0020) && !namesWarned_) {
            warn("defined names are not supported and were skipped");
            namesWarned_ = true;
          }
          break;
        case rec::kObProj:
          warn("macros are not supported and were skipped");
          break;
        case rec::kBof:
          throw XlsError("a substream begins inside the workbook globals", r.offset);
        default:
          break;
      }
    }
    if (!ended) throw XlsError("the workbook globals end without an EOF record", r.offset);
    // Names of the sheets that formulas refer to.
    for (const auto& [sb, range] : xti) {
      std::string name;
      bool self = sb >= 0 && std::size_t(sb) < supbookSelf.size() && supbookSelf[std::size_t(sb)];
      if (self && range.first == range.second && range.first >= 0 &&
          std::size_t(range.first) < entries_.size())
        name = entries_[std::size_t(range.first)].name;
      refSheets_.push_back(name);
    }
    if (book_.fonts.empty()) book_.fonts.push_back(XlsFont{});
    if (book_.xfs.empty()) AddStandardFormats(book_);
  }

  XlsXf readXf(Record& r) {
    XlsXf x;
    int font = r.u16();
    x.font = font >= 4 ? font - 1 : font;  // the file has no font 4
    x.format = r.u16();
    x.style = (r.u16() & 0x0004) != 0;
    std::uint8_t align = r.u8();
    x.halign = align & 0x07;
    x.wrap = (align & 0x08) != 0;
    x.valign = (align >> 4) & 0x07;
    r.skip(3);  // rotation, indent, used-attribute flags
    std::uint32_t b1 = r.u32();
    std::uint32_t b2 = r.u32();
    std::uint16_t fill = r.u16();
    x.border[kLeft] = b1 & 0x0F;
    x.border[kRight] = (b1 >> 4) & 0x0F;
    x.border[kTop] = (b1 >> 8) & 0x0F;
    x.border[kBottom] = (b1 >> 12) & 0x0F;
    x.borderColor[kLeft] = (b1 >> 16) & 0x7F;
    x.borderColor[kRight] = (b1 >> 23) & 0x7F;
    x.borderColor[kTop] = b2 & 0x7F;
    x.borderColor[kBottom] = (b2 >> 7) & 0x7F;
    x.pattern = (b2 >> 26) & 0x3F;
    x.patternColor = fill & 0x7F;
    x.patternBack = (fill >> 7) & 0x7F;
    return x;
  }

  void readSst(Record& r) {
    r.skip(4);  // total count
    std::uint32_t unique = r.u32();
    sst_.reserve(std::min<std::size_t>(unique, r.remaining() / 3 + 1));
    for (std::uint32_t i = 0; i < unique && r.remaining() > 0; ++i)
      sst_.push_back(r.unicodeString16());
    if (sst_.size() < unique)
      warn("the shared string table holds " + std::to_string(sst_.size()) + " of " +
           std::to_string(unique) + " strings");
  }

  void readSheet(const SheetEntry& e) {
    if (e.offset >= stream_.size())
      throw XlsError("sheet '" + e.name + "' starts outside the workbook stream",
                     std::int64_t(e.offset));
    cursor_.seek(e.offset);
    Record r;
    if (!cursor_.next(r)) throw XlsError("sheet '" + e.name + "' is missing", e.offset);
    checkBof(r, kBofWorksheet);
    XlsSheet sheet;
    sheet.name = e.name;
    sheet.hidden = e.hidden;
    std::map<std::pair<int, int>, Shared> shared, arrays;
    std::vector<PendingFormula> pending;
    std::size_t stringFor = SIZE_MAX;  // formula cell waiting for its STRING record
    int depth = 0;
    bool ended = false;
    std::size_t droppedMerges = 0;

    auto cellAt = [&](Record& rr, int row, int col, int xf) -> XlsCell* {
      if (col >= kFileCols) {
        warn("sheet '" + e.name + "': a cell beyond the last column was skipped (at byte " +
             std::to_string(rr.offset) + ")");
        return nullptr;
      }
      if (xf < 0 || std::size_t(xf) >= book_.xfs.size()) {
        warn("sheet '" + e.name + "': cell " + ColumnName(col) + std::to_string(row + 1) +
             " has an unknown format; the default is used");
        xf = book_.xfs.size() > 15 ? 15 : 0;
      }
      XlsCell c;
      c.row = row;
      c.col = col;
      c.xf = xf;
      sheet.cells.push_back(c);
      return &sheet.cells.back();
    };
    auto cellName = [&](const XlsCell& c) { return CellPlace(e.name, c.col, c.row); };

    while (!ended && cursor_.next(r)) {
      if (depth > 0) {  // an embedded chart or other substream: skipped whole
        if (r.code == rec::kBof) ++depth;
        if (r.code == rec::kEof) --depth;
        continue;
      }
      if (r.code != rec::kString) stringFor = SIZE_MAX;
      switch (r.code) {
        case rec::kEof:
          ended = true;
          break;
        case rec::kBof:
          depth = 1;
          if (!embeddedWarned_) {
            warn("charts, pictures and other embedded objects are not supported and were skipped");
            embeddedWarned_ = true;
          }
          break;
        case rec::kNumber: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          double v = r.f64();
          if (XlsCell* c = cellAt(r, row, col, xf)) setNumber(*c, v);
          break;
        }
        case rec::kRk: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          double v = DecodeRk(r.u32());
          if (XlsCell* c = cellAt(r, row, col, xf)) setNumber(*c, v);
          break;
        }
        case rec::kMulRk: {
          int row = r.u16(), col = r.u16();
          if (r.size() < 6) r.fail("record too short");
          std::size_t n = (r.size() - 6) / 6;
          for (std::size_t i = 0; i < n; ++i) {
            int xf = r.u16();
            double v = DecodeRk(r.u32());
            if (XlsCell* c = cellAt(r, row, col + int(i), xf)) setNumber(*c, v);
          }
          break;
        }
        case rec::kLabelSst: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          std::uint32_t index = r.u32();
          XlsCell* c = cellAt(r, row, col, xf);
          if (!c) break;
          if (index >= sst_.size()) {
            warn(cellName(*c) + " refers to string " + std::to_string(index) + " of " +
                 std::to_string(sst_.size()) + " in the shared string table; left empty");
            break;
          }
          setText(*c, sst_[index]);
          break;
        }
        case rec::kLabel:
        case rec::kRString: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          std::string s = r.unicodeString16();
          if (XlsCell* c = cellAt(r, row, col, xf)) setText(*c, std::move(s));
          break;
        }
        case rec::kBlank: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          cellAt(r, row, col, xf);
          break;
        }
        case rec::kMulBlank: {
          int row = r.u16(), col = r.u16();
          if (r.size() < 6) r.fail("record too short");
          std::size_t n = (r.size() - 6) / 2;
          for (std::size_t i = 0; i < n; ++i) cellAt(r, row, col + int(i), r.u16());
          break;
        }
        case rec::kBoolErr: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          int v = r.u8();
          bool isError = r.u8() != 0;
          XlsCell* c = cellAt(r, row, col, xf);
          if (!c) break;
          c->kind = isError ? XlsKind::Error : XlsKind::Boolean;
          c->value.kind = c->kind;
          c->value.boolean = v != 0;
          c->value.error = v;
          break;
        }
        case rec::kFormula: {
          int row = r.u16(), col = r.u16(), xf = r.u16();
          const std::uint8_t* res = r.bytes(8);
          r.skip(2 + 4);  // flags, reserved
          std::size_t cce = r.u16();
          const std::uint8_t* rgce = r.bytes(cce);
          std::size_t extraLen = r.remaining();
          const std::uint8_t* extra = r.bytes(extraLen);
          XlsCell* c = cellAt(r, row, col, xf);
          if (!c) break;
          c->kind = XlsKind::Formula;
          if (res[6] == 0xFF && res[7] == 0xFF) {
            switch (res[0]) {
              case 0:
                c->value.kind = XlsKind::Text;
                stringFor = sheet.cells.size() - 1;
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
            pending.push_back(
                {sheet.cells.size() - 1, rgce[1] | (rgce[2] << 8), rgce[3] | (rgce[4] << 8)});
            break;
          }
          FormulaDecodeContext ctx{row, col, &refSheets_};
          try {
            c->formula = DecodeFormula(rgce, cce, extra, extraLen, ctx);
          } catch (const XlsError& err) {
            keepValue(*c, cellName(*c) + ": " + err.what() + " (at byte " +
                              std::to_string(r.offset) + ")");
          }
          break;
        }
        case rec::kString:
          if (stringFor < sheet.cells.size())
            sheet.cells[stringFor].value.text = r.unicodeString16();
          stringFor = SIZE_MAX;
          break;
        case rec::kShrFmla:
        case rec::kArray: {
          Shared s;
          s.range.firstRow = r.u16();
          s.range.lastRow = r.u16();
          s.range.firstCol = r.u8();
          s.range.lastCol = r.u8();
          r.skip(r.code == rec::kShrFmla ? 2 : 6);
          std::size_t cce = r.u16();
          const std::uint8_t* p = r.bytes(cce);
          s.rgce.assign(p, p + cce);
          std::size_t rest = r.remaining();
          p = r.bytes(rest);
          s.extra.assign(p, p + rest);
          auto key = std::make_pair(s.range.firstRow, s.range.firstCol);
          (r.code == rec::kShrFmla ? shared : arrays)[key] = std::move(s);
          break;
        }
        case rec::kRow: {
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
          if (info.hidden || info.customHeight || info.xf >= 0) sheet.rows[row] = info;
          break;
        }
        case rec::kColInfo: {
          XlsColInfo ci;
          ci.first = r.u16();
          ci.last = r.u16();
          ci.width = r.u16();
          ci.xf = r.u16();
          ci.hidden = (r.u16() & 0x01) != 0;
          if (ci.first <= ci.last && ci.first < kFileCols) {
            ci.last = std::min(ci.last, kFileCols - 1);
            sheet.cols.push_back(ci);
          }
          break;
        }
        case rec::kDefColWidth:
          sheet.defaultColWidth = r.u16();
          break;
        case rec::kStandardWidth:
          sheet.standardWidth = r.u16();
          break;
        case rec::kDefaultRowHeight:
          r.skip(2);
          sheet.defaultRowHeightTwips = r.u16();
          break;
        case rec::kMergedCells: {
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
            if (sheet.merges.size() < kMaxMerges)
              sheet.merges.push_back(m);
            else if (sheet.merges.size() == kMaxMerges && ++droppedMerges == 1)
              warn("sheet '" + e.name + "': merged ranges beyond the first " +
                   std::to_string(kMaxMerges) + " were skipped");
          }
          break;
        }
        case rec::kSelection: {
          r.skip(7);  // pane, active cell, its index in the list
          if (r.u16() == 0) break;
          XlsRange sel;
          sel.firstRow = r.u16();
          sel.lastRow = r.u16();
          sel.firstCol = r.u8();
          sel.lastCol = r.u8();
          if (sel.firstRow <= sel.lastRow && sel.firstCol <= sel.lastCol) sheet.selection = sel;
          break;
        }
        case rec::kMsoDrawing:
        case rec::kObj:
          if (!drawingsWarned_) {
            warn(
                "pictures, drawings and other objects on sheets are not supported and were "
                "skipped");
            drawingsWarned_ = true;
          }
          break;
        case rec::kSxView:
          if (!pivotWarned_) {
            warn("pivot tables are not supported and were skipped; their cells keep their values");
            pivotWarned_ = true;
          }
          break;
        case rec::kWindow2: {
          std::uint16_t grbit = r.u16();
          sheet.showFormulas = (grbit & 0x0001) != 0;
          sheet.showGrid = (grbit & 0x0002) != 0;
          sheet.showHeaders = (grbit & 0x0004) != 0;
          break;
        }
        case rec::kRefMode:
          if (book_.sheets.empty()) book_.r1c1 = r.u16() == 0;
          break;
        default:
          break;
      }
    }
    if (!ended) warn("sheet '" + e.name + "' ends without an EOF record");
    // Substreams must not overlap: a hostile file could otherwise have one region read
    // again for every sheet entry.
    std::size_t end = cursor_.pos();
    auto after = read_.upper_bound(e.offset);
    if ((after != read_.begin() && std::prev(after)->second > e.offset) ||
        (after != read_.end() && after->first < end))
      throw XlsError("sheet '" + e.name + "' overlaps another sheet", std::int64_t(e.offset));
    read_[e.offset] = end;

    for (const PendingFormula& p : pending) {
      XlsCell& c = sheet.cells[p.cell];
      auto key = std::make_pair(p.anchorRow, p.anchorCol);
      auto it = shared.find(key);
      bool isArray = false;
      if (it == shared.end()) {
        it = arrays.find(key);
        isArray = true;
      }
      const Shared* s = it != (isArray ? arrays.end() : shared.end()) ? &it->second : nullptr;
      if (!s) {
        keepValue(c, cellName(c) + ": its shared formula is missing");
        continue;
      }
      if (isArray && (c.row != p.anchorRow || c.col != p.anchorCol)) {
        keepValue(c, "");  // the array formula lives in its first cell
        continue;
      }
      FormulaDecodeContext ctx{c.row, c.col, &refSheets_};
      try {
        c.formula =
            DecodeFormula(s->rgce.data(), s->rgce.size(), s->extra.data(), s->extra.size(), ctx);
      } catch (const XlsError& err) {
        keepValue(c, cellName(c) + ": " + err.what());
      }
    }

    // Row-major order; a later record for the same cell wins. Most files are in order.
    auto before = [](const XlsCell& a, const XlsCell& b) {
      return a.row != b.row ? a.row < b.row : a.col < b.col;
    };
    bool ordered = std::adjacent_find(sheet.cells.begin(), sheet.cells.end(),
                                      [&](const XlsCell& a, const XlsCell& b) {
                                        return !before(a, b);
                                      }) == sheet.cells.end();
    if (ordered) {
      book_.sheets.push_back(std::move(sheet));
      return;
    }
    std::stable_sort(sheet.cells.begin(), sheet.cells.end(), before);
    std::vector<XlsCell> unique;
    unique.reserve(sheet.cells.size());
    for (XlsCell& c : sheet.cells) {
      if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
        unique.back() = std::move(c);
      else
        unique.push_back(std::move(c));
    }
    sheet.cells = std::move(unique);
    book_.sheets.push_back(std::move(sheet));
  }

  static void setNumber(XlsCell& c, double v) {
    c.kind = XlsKind::Number;
    c.value.kind = XlsKind::Number;
    c.value.number = v;
  }
  static void setText(XlsCell& c, std::string s) {
    c.kind = XlsKind::Text;
    c.value.kind = XlsKind::Text;
    c.value.text = std::move(s);
  }
  // A formula that cannot be read keeps its last value.
  void keepValue(XlsCell& c, const std::string& why) {
    c.kind = c.value.kind;
    c.formula.clear();
    if (!why.empty()) warn(why + "; its last value is kept");
  }

  const Bytes& stream_;
  RecordCursor cursor_;
  XlsBook book_;
  std::vector<SheetEntry> entries_;
  std::vector<std::string> sst_;
  std::vector<std::string> refSheets_;
  std::map<std::size_t, std::size_t> read_;  // substreams already read: start, end
  int activeEntry_ = 0;                      // the sheet entry shown when the file was saved
  bool namesWarned_ = false;
  bool embeddedWarned_ = false;
  bool drawingsWarned_ = false;
  bool pivotWarned_ = false;
};

}  // namespace

XlsBook ReadBook(const Bytes& workbookStream) {
  return Reader(workbookStream).read();
}

XlsBook ReadBookFile(const std::string& path) {
  return ReadBook(ReadWorkbookStream(path));
}

}  // namespace numora::xls

#include "numora/xls/XlsWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>

#include "numora/xls/XlsError.h"
#include "numora/xls/XlsFormula.h"
#include "numora/xls/XlsRecords.h"

namespace numora::xls {

namespace {

constexpr std::size_t kMaxCellText = 32767;
constexpr std::size_t kMaxSheetName = 31;

void Put(Bytes& out, std::uint16_t code, RecordBuilder& b) {
  AppendRecord(out, code, b);
}

void Put16(Bytes& out, std::uint16_t code, std::uint16_t v) {
  RecordBuilder b;
  b.u16(v);
  AppendRecord(out, code, b);
}

void PutBof(Bytes& out, std::uint16_t type) {
  RecordBuilder b;
  b.u16(kBiff8Version).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
  AppendRecord(out, rec::kBof, b);
}

// An RK value when V fits one exactly.
bool EncodeRk(double v, std::uint32_t& rk) {
  if (v == std::floor(v) && v >= -(1 << 29) && v < (1 << 29) && !(v == 0 && std::signbit(v))) {
    rk = (std::uint32_t(std::int32_t(v)) << 2) | 0x02;
    return true;
  }
  return false;
}

std::string CutText(const std::string& s, std::size_t units) {
  if (s.size() <= units) return s;  // UTF-8 has at least one byte per UTF-16 unit
  std::u16string u = Utf8ToUtf16(s);
  if (u.size() <= units) return s;
  // Never split a surrogate pair.
  if (units > 0 && u[units - 1] >= 0xD800 && u[units - 1] < 0xDC00) --units;
  std::string out;
  AppendUtf16AsUtf8(out, std::u16string_view(u).substr(0, units));
  return out;
}

// The tokens a cell kept from its file (a 2-byte count, the tokens, their extra data).
EncodedFormula KeptTokens(const XlsCell& c) {
  EncodedFormula f;
  const auto& k = c.keptTokens;
  std::size_t cce = std::min(std::size_t(k[0] | (k[1] << 8)), k.size() - 2);
  f.tokens.assign(k.begin() + 2, k.begin() + 2 + std::ptrdiff_t(cce));
  f.extra.assign(k.begin() + 2 + std::ptrdiff_t(cce), k.end());
  return f;
}

// Whether a block of whole records holds one with that code.
bool HasRecord(const Bytes& block, std::uint16_t code) {
  for (std::size_t at = 0; at + 4 <= block.size();) {
    if (std::uint16_t(block[at] | (block[at + 1] << 8)) == code) return true;
    at += 4 + std::size_t(block[at + 2] | (block[at + 3] << 8));
  }
  return false;
}

class Writer {
 public:
  Writer(const XlsBook& book, std::vector<std::string>* warnings)
      : book_(book), warnings_(warnings) {}

  Bytes write() {
    if (book_.sheets.empty()) throw XlsError("a workbook needs at least one sheet");
    std::vector<std::string> names = sheetNames();
    for (const XlsChartSheet& c : book_.chartSheets) {
      bool clash = false;
      for (const std::string& n : names) clash |= SameName(n, c.name);
      if (clash)
        warn("the chart sheet '" + c.name + "' is left out: a worksheet has its name now");
      else
        charts_.push_back(&c);
    }
    setUpLinks(names);
    // Names kept as the file's records belong to the sheet they were read with, wherever it
    // is now; a sheet's own name goes with its sheet.
    for (const XlsName& n : book_.names) {
      XlsName copy = n;
      if (!n.record.empty() && n.sheet >= 0) {
        copy.sheet = -1;
        for (std::size_t k = 0; k < book_.sheets.size(); ++k)
          if (book_.sheets[k].readIndex == n.sheet) copy.sheet = int(k);
        if (copy.sheet < 0) continue;
      }
      names_.push_back(std::move(copy));
    }
    FormulaEncodeContext ctx;
    auto sheetIndex = [&names](const std::string& sheet) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (SameName(names[i], sheet)) return int(i);
      return -1;
    };
    ctx.sheetRef = [this, sheetIndex](const std::string& sheet) {
      int one = sheetIndex(sheet);
      if (one >= 0) return entry(selfBook_, one, one);
      std::size_t colon = sheet.find(':');
      if (colon == std::string::npos) return -1;
      int a = sheetIndex(sheet.substr(0, colon)), b = sheetIndex(sheet.substr(colon + 1));
      if (a < 0 || b < 0) return -1;
      return entry(selfBook_, std::min(a, b), std::max(a, b));
    };
    // A name seen from a sheet is that sheet's own name when it has one, else the
    // workbook's: several names may share a text, one per sheet and one for the workbook.
    ctx.nameRef = [this](const std::string& name) {
      int global = -1;
      for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i].name.empty() || !SameName(names_[i].name, name)) continue;
        if (encodingSheet_ >= 0 && names_[i].sheet == encodingSheet_) return int(i + 1);
        if (names_[i].sheet < 0 && global < 0) global = int(i + 1);
      }
      return global;
    };
    ctx.addInRef = [this](const std::string& function, int& ixti, int& index) {
      // Functions newer than the file format carry the _xlfn. prefix Excel 2007 gives them.
      static constexpr const char* kLater[] = {"IFERROR", "SUMIFS", "COUNTIFS", "AVERAGEIF",
                                               "AVERAGEIFS"};
      std::string stored = function;
      for (const char* l : kLater)
        if (function == l) stored = "_xlfn." + function;
      auto it = std::find(addIns_.begin(), addIns_.end(), stored);
      if (it == addIns_.end()) it = addIns_.insert(addIns_.end(), stored);
      index = int(it - addIns_.begin()) + 1;
      if (addInBook_ < 0) {
        addInBook_ = int(supBooks_.size());
        supBooks_.push_back({false, true, {}, {}});
      }
      ixti = entry(addInBook_, 0xFFFE, 0xFFFE);
      return true;
    };
    xfCount_ = book_.xfs.empty() ? 16 : book_.xfs.size();
    std::vector<Bytes> sheets;
    for (std::size_t i = 0; i < book_.sheets.size(); ++i) {
      encodingSheet_ = int(i);
      sheets.push_back(writeSheet(book_.sheets[i], names[i], ctx, int(i) == active()));
    }

    // Names' formulas, before the globals, so that their reference entries are known.
    for (const XlsName& n : names_) {
      encodingSheet_ = n.sheet;
      if (!n.record.empty()) {  // written back as it came
        nameTokens_.emplace_back();
        continue;
      }
      try {
        nameTokens_.push_back(EncodeFormula(n.formula, ctx));
      } catch (const XlsError& e) {
        warn("the defined name " + n.name + ": " + e.what() + "; it is stored as #REF!");
        EncodedFormula ref;
        ref.tokens = {0x1C, kErrRef};
        nameTokens_.push_back(ref);
      }
    }

    Bytes out;
    std::vector<std::size_t> boundSheetAt;
    writeGlobals(out, names, boundSheetAt);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      std::uint32_t at = std::uint32_t(out.size());
      for (int k = 0; k < 4; ++k)
        out[boundSheetAt[i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
      out.insert(out.end(), sheets[i].begin(), sheets[i].end());
    }
    for (std::size_t i = 0; i < charts_.size(); ++i) {
      std::uint32_t at = std::uint32_t(out.size());
      for (int k = 0; k < 4; ++k)
        out[boundSheetAt[sheets.size() + i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
      out.insert(out.end(), charts_[i]->records.begin(), charts_[i]->records.end());
    }
    // Excel wants the stream in the compound file's big sectors, not its short-stream
    // container: at least 4096 bytes, padded with zeros after the last record.
    if (out.size() < 4096) out.resize(4096, 0);
    return out;
  }

 private:
  int active() const {
    return book_.activeSheet >= 0 && std::size_t(book_.activeSheet) < book_.sheets.size()
               ? book_.activeSheet
               : 0;
  }

  void warn(const std::string& s) {
    if (warnings_ && warnings_->size() < 1000) warnings_->push_back(s);
  }

  // The books and reference entries of the file the workbook came from, in its order, so
  // that what is carried through still points where it pointed; this workbook's own
  // entries follow their sheets by name (-1 where the sheet is gone).
  void setUpLinks(const std::vector<std::string>& names) {
    supBooks_ = book_.supBooks;
    for (std::size_t i = 0; i < supBooks_.size(); ++i) {
      if (supBooks_[i].self && selfBook_ < 0) selfBook_ = int(i);
      if (supBooks_[i].addIn && addInBook_ < 0) {
        addInBook_ = int(i);
        addIns_ = supBooks_[i].addInNames;
      }
    }
    const int fileSelf = selfBook_;
    if (selfBook_ < 0) {
      selfBook_ = int(supBooks_.size());
      supBooks_.push_back({true, false, {}, {}});
    }
    // A sheet of the file: found by where it stood, else by its name; gone: 0xFFFF.
    auto sheetAt = [&](const std::string& name, int original) {
      if (original == -2 || original < 0 || original >= 0xFFFE) return original & 0xFFFF;
      for (std::size_t i = 0; i < book_.sheets.size(); ++i)
        if (book_.sheets[i].fileEntry == original) return int(i);
      for (std::size_t i = 0; i < charts_.size(); ++i)
        if (charts_[i]->fileEntry == original) return int(names.size() + i);
      for (std::size_t i = 0; i < names.size(); ++i)
        if (book_.sheets[i].fileEntry < 0 &&
            (SameName(names[i], name) || SameName(book_.sheets[i].name, name)))
          return int(i);
      return 0xFFFF;
    };
    // Without a file's table, sheet i is entry i, as formulas ask for them.
    if (book_.xti.empty())
      for (std::size_t i = 0; i < names.size(); ++i) xti_.push_back({selfBook_, int(i), int(i)});
    for (const XlsXti& x : book_.xti) {
      if (x.supBook == fileSelf && fileSelf >= 0)
        xti_.push_back({selfBook_, sheetAt(x.firstName, x.first), sheetAt(x.lastName, x.last)});
      else
        xti_.push_back({x.supBook, x.first & 0xFFFF, x.last & 0xFFFF});
    }
  }

  // The reference entry of a supporting book's sheets FIRST to LAST, added when new.
  int entry(int book, int first, int last) {
    std::array<int, 3> e{book, first, last};
    auto it = std::find(xti_.begin(), xti_.end(), e);
    if (it == xti_.end()) it = xti_.insert(xti_.end(), e);
    return int(it - xti_.begin());
  }

  // A name as NAME and EXTERNNAME records store it: a flags byte, then the characters.
  static void NameChars(RecordBuilder& b, const std::string& utf8) {
    std::u16string u = Utf8ToUtf16(utf8);
    bool wide = false;
    for (char16_t c : u) wide |= c > 0xFF;
    b.u8(wide ? 1 : 0);
    for (char16_t c : u) wide ? (void)b.u16(c) : (void)b.u8(std::uint8_t(c));
  }

  static bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  }

  // Sheet names as Excel accepts them: 1 to 31 characters, none of []:*?/\ .
  std::vector<std::string> sheetNames() {
    std::vector<std::string> names;
    for (const XlsSheet& s : book_.sheets) {
      std::string n = s.name;
      for (char& c : n)
        if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
      n = CutText(n, kMaxSheetName);
      if (n.empty()) n = "Sheet" + std::to_string(names.size() + 1);
      if (n != s.name) warn("sheet '" + s.name + "' is stored as '" + n + "'");
      for (const std::string& other : names)
        if (SameName(other, n)) throw XlsError("two sheets are named '" + n + "'");
      names.push_back(n);
    }
    return names;
  }

  std::uint32_t sstIndex(const std::string& s) {
    ++sstTotal_;
    auto [it, added] = sstIndex_.try_emplace(s, std::uint32_t(sst_.size()));
    if (added) sst_.push_back(&it->first);
    return it->second;
  }

  int xfOf(const XlsCell& c) const { return c.xf >= 0 && std::size_t(c.xf) < xfCount_ ? c.xf : 15; }

  Bytes writeSheet(const XlsSheet& s, const std::string& name, const FormulaEncodeContext& ctx,
                   bool first) {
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
    if (s.cellsShifted && !(s.keptObjects.empty() && s.keptTail.empty() && s.keptView.empty()))
      warn("sheet '" + name +
           "': cells were inserted or deleted since the file was opened; its comments, "
           "drawings, hyperlinks, conditional formats, validation and panes keep their "
           "former places");
    out.insert(out.end(), s.keptObjects.begin(), s.keptObjects.end());

    if (s.window2.size() >= 10) {
      // The file's window (frozen panes, first row and column shown, grid colour) with the
      // flags the workbook keeps itself.
      Bytes w = s.window2;
      std::uint16_t grbit = std::uint16_t(w[0] | (w[1] << 8));
      grbit &= ~std::uint16_t(0x0001 | 0x0002 | 0x0004 | 0x0200 | 0x0400);
      grbit |= (s.showFormulas ? 0x0001 : 0) | (s.showGrid ? 0x0002 : 0) |
               (s.showHeaders ? 0x0004 : 0) | (first ? 0x0600 : 0);
      w[0] = std::uint8_t(grbit);
      w[1] = std::uint8_t(grbit >> 8);
      AppendRecord(out, rec::kWindow2, w);
    } else {
      RecordBuilder b;
      std::uint16_t grbit = 0x00B0 | (s.showFormulas ? 0x0001 : 0) | (s.showGrid ? 0x0002 : 0) |
                            (s.showHeaders ? 0x0004 : 0) | (first ? 0x0600 : 0);
      b.u16(grbit).u16(0).u16(0).u16(0x40).u16(0).u16(0).u16(0).u32(0);
      Put(out, rec::kWindow2, b);
    }
    out.insert(out.end(), s.keptView.begin(), s.keptView.end());
    if (s.selection) {
      const XlsRange& r = *s.selection;
      RecordBuilder b;
      b.u8(3).u16(std::uint16_t(r.firstRow)).u16(std::uint16_t(r.firstCol)).u16(0).u16(1);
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

  static bool RowMajor(const XlsCell* a, const XlsCell* b) {
    return a->row != b->row ? a->row < b->row : a->col < b->col;
  }

  void writeValue(Bytes& out, const XlsCell& c, const XlsValue& v, const std::string& sheet) {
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
          b.u32(sstIndex(v.text));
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

  void writeCell(Bytes& out, const XlsCell& c, const std::string& sheet,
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
        if (master) arrayTokens = EncodeFormula(c.formula, ctx, true);
        RecordBuilder exp;
        exp.u8(0x01).u16(std::uint16_t(c.array->firstRow)).u16(std::uint16_t(c.array->firstCol));
        f.tokens = exp.data();
      } else {
        f = EncodeFormula(c.formula, ctx);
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

  void writeGlobals(Bytes& out, const std::vector<std::string>& names,
                    std::vector<std::size_t>& boundSheetAt) {
    PutBof(out, kBofGlobals);
    Put16(out, rec::kInterfaceHdr, 0x04B0);
    Put16(out, rec::kMms, 0);
    AppendRecord(out, rec::kInterfaceEnd, {});
    {
      RecordBuilder b;
      b.unicodeString16("Numora Pro");
      b.data().resize(112, ' ');
      Put(out, rec::kWriteAccess, b);
    }
    Put16(out, rec::kCodePage, 0x04B0);
    Put16(out, rec::kDsf, 0);
    {
      RecordBuilder b;
      for (std::size_t i = 0; i < names.size() + charts_.size(); ++i) b.u16(std::uint16_t(i + 1));
      Put(out, rec::kTabId, b);
    }
    Put16(out, rec::kFnGroupCount, 0x0E);
    Put16(out, rec::kWindowProtect, 0);
    Put16(out, rec::kProtect, 0);
    Put16(out, rec::kPassword, 0);
    Put16(out, rec::kProt4Rev, 0);
    Put16(out, rec::kProt4RevPass, 0);
    Put16(out, rec::kBackup, 0);
    Put16(out, rec::kHideObj, 0);
    {
      RecordBuilder b;
      b.u16(0x0168)
          .u16(0x001E)
          .u16(0x3A5C)
          .u16(0x2B5C)
          .u16(book_.showTabs ? 0x0038 : 0x0018)
          .u16(std::uint16_t(active()))  // the sheet shown
          .u16(0)
          .u16(1)
          .u16(0x0258);
      Put(out, rec::kWindow1, b);
    }
    Put16(out, rec::kDateMode, book_.date1904 ? 1 : 0);
    Put16(out, rec::kPrecision, 1);
    Put16(out, rec::kRefreshAll, 0);
    Put16(out, rec::kBookBool, 0);

    // Fonts: the file numbers them without a font 4, and wants at least four before it.
    std::vector<XlsFont> fonts = book_.fonts;
    if (fonts.empty()) fonts.push_back(XlsFont{});
    while (fonts.size() < 4) fonts.push_back(fonts[0]);
    for (std::size_t i = 0; i < fonts.size(); ++i) {
      const XlsFont& f = fonts[i];
      RecordBuilder b;
      b.u16(std::uint16_t(std::clamp(f.heightTwips, 20, 8191)))
          .u16(
              std::uint16_t((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) | (f.strikeout ? 0x08 : 0)))
          .u16(std::uint16_t(f.color))
          .u16(f.bold ? 700 : 400)
          .u16(0)
          .u8(std::uint8_t(f.underline))
          .u8(0)
          .u8(0)
          .u8(0)
          .unicodeString8(f.name.empty() ? "Arial" : f.name);
      Put(out, rec::kFont, b);
    }
    for (const auto& [index, code] : book_.formats) {
      if (index < 0 || index > 0xFFFF) continue;
      RecordBuilder b;
      b.u16(std::uint16_t(index)).unicodeString16(CutText(code, 255));
      Put(out, rec::kFormat, b);
    }
    XlsBook standard;
    const std::vector<XlsXf>* xfs = &book_.xfs;
    if (xfs->empty()) {
      AddStandardFormats(standard);
      xfs = &standard.xfs;
    }
    for (const XlsXf& x : *xfs) writeXf(out, x, fonts.size());
    {
      RecordBuilder b;  // the built-in Normal style
      b.u16(0x8000).u8(0).u8(0xFF);
      Put(out, rec::kStyle, b);
    }
    if (book_.palette) {
      RecordBuilder b;
      b.u16(56);
      for (std::uint32_t rgb : *book_.palette)
        b.u8(std::uint8_t(rgb >> 16)).u8(std::uint8_t(rgb >> 8)).u8(std::uint8_t(rgb)).u8(0);
      Put(out, rec::kPalette, b);
    }
    Put16(out, rec::kUsesElfs, 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
      RecordBuilder b;
      const XlsSheet& sheet = book_.sheets[i];
      b.u32(0)
          .u8(std::uint8_t(sheet.visibility ? sheet.visibility
                           : sheet.hidden   ? 1
                                            : 0))
          .u8(0)
          .unicodeString8(names[i]);
      boundSheetAt.push_back(out.size() + 4);
      Put(out, rec::kBoundSheet, b);
    }
    for (const XlsChartSheet* c : charts_) {
      RecordBuilder b;
      b.u32(0).u8(std::uint8_t(c->visibility)).u8(2).unicodeString8(c->name);
      boundSheetAt.push_back(out.size() + 4);
      Put(out, rec::kBoundSheet, b);
    }
    {
      RecordBuilder b;
      b.u16(1).u16(1);
      Put(out, rec::kCountry, b);
    }
    {
      // Formulas refer to sheet i through reference entry i; spans of sheets and add-in
      // functions have entries after those.
      for (const XlsSupBook& book : supBooks_) {
        if (!book.self && !book.addIn) {  // another workbook: as the file had it
          out.insert(out.end(), book.records.begin(), book.records.end());
        } else if (book.self) {
          RecordBuilder sb;
          sb.u16(std::uint16_t(names.size() + charts_.size())).u16(0x0401);
          Put(out, rec::kSupBook, sb);
        } else {
          RecordBuilder ab;
          ab.u16(1).u16(0x3A01);  // the add-in functions' book
          Put(out, rec::kSupBook, ab);
          for (const std::string& f : addIns_) {
            RecordBuilder en;
            en.u16(0).u16(0).u16(0).u8(std::uint8_t(Utf8ToUtf16(f).size()));
            NameChars(en, f);
            en.u16(2).u8(0x1C).u8(kErrRef);  // an add-in name's formula is #REF!
            Put(out, rec::kExternName, en);
          }
        }
      }
      RecordBuilder xs;
      xs.u16(std::uint16_t(xti_.size()));
      for (const auto& e : xti_)
        xs.u16(std::uint16_t(e[0])).u16(std::uint16_t(e[1])).u16(std::uint16_t(e[2]));
      Put(out, rec::kExternSheet, xs);
      for (std::size_t i = 0; i < names_.size(); ++i) {
        const XlsName& n = names_[i];
        if (!n.record.empty()) {
          // The record as it came, on its sheet where that is now.
          Bytes r = n.record;
          if (r.size() >= 14) {
            std::uint16_t itab = std::uint16_t(n.sheet + 1);
            r[12] = std::uint8_t(itab);
            r[13] = std::uint8_t(itab >> 8);
          }
          out.insert(out.end(), r.begin(), r.end());
          continue;
        }
        const EncodedFormula& f = nameTokens_[i];
        RecordBuilder nb;
        nb.u16(0)
            .u8(0)
            .u8(std::uint8_t(Utf8ToUtf16(n.name).size()))
            .u16(std::uint16_t(f.tokens.size()));
        nb.u16(0).u16(std::uint16_t(n.sheet >= 0 ? n.sheet + 1 : 0)).u8(0).u8(0).u8(0).u8(0);
        NameChars(nb, n.name);
        nb.bytes(f.tokens.data(), f.tokens.size()).bytes(f.extra.data(), f.extra.size());
        Put(out, rec::kName, nb);
      }
    }
    out.insert(out.end(), book_.keptGlobals.begin(), book_.keptGlobals.end());
    writeSst(out);
    AppendRecord(out, rec::kEof, {});
  }

  void writeXf(Bytes& out, const XlsXf& x, std::size_t fontCount) {
    int font = x.font >= 0 && std::size_t(x.font) < fontCount ? x.font : 0;
    RecordBuilder b;
    b.u16(std::uint16_t(font >= 4 ? font + 1 : font)).u16(std::uint16_t(x.format));
    b.u16(x.style ? 0xFFF5 : 0x0001);  // style: locked, parent none; cell: locked, parent 0
    b.u8(std::uint8_t((x.halign & 7) | (x.wrap ? 0x08 : 0) | ((x.valign & 7) << 4)));
    b.u8(0).u8(0);
    b.u8(x.style ? 0 : 0xFC);  // a cell format sets all its attributes itself
    auto style = [&](int e) { return std::uint32_t(std::clamp(x.border[std::size_t(e)], 0, 13)); };
    auto color = [&](int e) { return std::uint32_t(x.borderColor[std::size_t(e)] & 0x7F); };
    std::uint32_t b1 = style(kLeft) | (style(kRight) << 4) | (style(kTop) << 8) |
                       (style(kBottom) << 12) | (color(kLeft) << 16) | (color(kRight) << 23);
    std::uint32_t b2 =
        color(kTop) | (color(kBottom) << 7) | (std::uint32_t(x.pattern & 0x3F) << 26);
    b.u32(b1).u32(b2);
    b.u16(std::uint16_t((x.patternColor & 0x7F) | ((x.patternBack & 0x7F) << 7)));
    Put(out, rec::kXf, b);
  }

  // The shared string table, split over CONTINUE records where a string crosses the
  // record size, with its index (EXTSST) of every eighth string.
  void writeSst(Bytes& out) {
    // Excel keeps at most 128 index entries.
    const std::size_t kBucket = std::max<std::size_t>(8, (sst_.size() + 127) / 128);
    std::vector<std::pair<std::uint32_t, std::uint16_t>> index;
    std::vector<std::uint8_t> cur;
    std::uint16_t code = rec::kSst;
    auto put = [&](std::uint8_t v) { cur.push_back(v); };
    auto put16 = [&](std::uint16_t v) { put(std::uint8_t(v)), put(std::uint8_t(v >> 8)); };
    auto put32 = [&](std::uint32_t v) { put16(std::uint16_t(v)), put16(std::uint16_t(v >> 16)); };
    auto flush = [&]() {
      AppendRecord(out, code, cur);
      cur.clear();
      code = rec::kContinue;
    };
    put32(sstTotal_);
    put32(std::uint32_t(sst_.size()));
    for (std::size_t i = 0; i < sst_.size(); ++i) {
      std::u16string u = Utf8ToUtf16(*sst_[i]);
      bool wide = std::any_of(u.begin(), u.end(), [](char16_t c) { return c > 0xFF; });
      std::size_t unit = wide ? 2 : 1;
      if (cur.size() + 3 + (u.empty() ? 0 : unit) > kMaxRecordData) flush();
      if (i % kBucket == 0)
        index.push_back(
            {std::uint32_t(out.size() + 4 + cur.size()), std::uint16_t(4 + cur.size())});
      put16(std::uint16_t(u.size()));
      put(wide ? 1 : 0);
      std::size_t done = 0;
      while (done < u.size()) {
        std::size_t n = std::min((kMaxRecordData - cur.size()) / unit, u.size() - done);
        if (n == 0) {
          flush();
          put(wide ? 1 : 0);  // the string goes on with its flag byte
          continue;
        }
        for (std::size_t k = done; k < done + n; ++k) {
          if (wide)
            put16(u[k]);
          else
            put(std::uint8_t(u[k]));
        }
        done += n;
      }
    }
    flush();
    RecordBuilder b;
    b.u16(std::uint16_t(kBucket));
    for (const auto& [pos, off] : index) b.u32(pos).u16(off).u16(0);
    AppendRecord(out, rec::kExtSst, b);
  }

  const XlsBook& book_;
  std::vector<std::array<int, 3>> xti_;  // reference entries: supporting book, first, last sheet
  std::vector<XlsSupBook> supBooks_;
  int selfBook_ = -1;                // this workbook's own entry among the supporting books
  int addInBook_ = -1;               // the add-in functions' entry, -1 while none is needed
  std::vector<std::string> addIns_;  // add-in functions by external name index - 1
  std::vector<EncodedFormula> nameTokens_;
  std::vector<XlsName> names_;                // the names written, in order
  std::vector<const XlsChartSheet*> charts_;  // chart sheets written after the worksheets
  int encodingSheet_ = -1;  // the sheet whose formulas are being encoded; -1 the workbook's
  std::vector<std::string>* warnings_;
  std::size_t xfCount_ = 16;
  RecordBuilder scratch_;  // one cell record at a time, without an allocation each
  std::unordered_map<std::string, std::uint32_t> sstIndex_;
  std::vector<const std::string*> sst_;
  std::uint32_t sstTotal_ = 0;
};

}  // namespace

Bytes WriteBook(const XlsBook& book, std::vector<std::string>* warnings) {
  return Writer(book, warnings).write();
}

void WriteBookFile(const std::string& path, const XlsBook& book,
                   std::vector<std::string>* warnings) {
  WriteFileAtomically(path, MakeCompoundFile(WriteBook(book, warnings)));
}

}  // namespace numora::xls

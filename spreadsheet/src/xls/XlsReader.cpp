// The workbook reader: the loops over the records and the records of the workbook globals.
#include "XlsReader.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string_view>

#include "XlsReaderImpl.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaTokens.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

namespace detail {

namespace {

// Limits that keep a hostile file from costing unbounded work in the workbook.
constexpr std::size_t kMaxSheets = 4096;

std::string Hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v & 0xFFFF);
  return b;
}

// Where a sheet's record that is carried through unchanged goes, or nullptr.
std::vector<std::uint8_t>* keptPlace(XlsSheet& s, std::uint16_t code) {
  switch (code) {
    case rec::kHorizontalPageBreaks:
    case rec::kVerticalPageBreaks:
    case rec::kHeader:
    case rec::kFooter:
    case rec::kHCenter:
    case rec::kVCenter:
    case rec::kLeftMargin:
    case rec::kRightMargin:
    case rec::kTopMargin:
    case rec::kBottomMargin:
    case rec::kPls:
    case rec::kSetup:
    case rec::kPrintHeaders:
    case rec::kPrintGridlines:
    case rec::kGridSet:
    case rec::kGuts:
    case rec::kWsBool:
    case rec::kProtect:
    case rec::kPassword:
    case rec::kScenProtect:
    case rec::kObjProtect:
    case rec::kBackgroundBitmap:
      return &s.keptPage;
    case rec::kMsoDrawing:
    case rec::kMsoDrawingSelection:
    case rec::kObj:
    case rec::kTxo:
    case rec::kNote:
    case rec::kBof:  // an embedded chart's substream
      return &s.keptObjects;
    case rec::kCondFmt:
    case rec::kCf:
    case rec::kHlink:
    case rec::kHlinkTooltip:
    case rec::kDval:
    case rec::kDv:
    case rec::kSheetExt:
    case rec::kCodeName:
    case rec::kPhoneticPr:
    case rec::kLabelRanges:
    case rec::kFeatHeader:
    case rec::kFeat:
    case rec::kCondFmt12:
    case rec::kCf12:
    case rec::kCfEx:
      return &s.keptTail;
    default:
      return nullptr;
  }
}

}  // namespace

Reader::GlobalsRecordReader Reader::GlobalsReaderFor(std::uint16_t code) {
  switch (code) {
    case rec::kFilePass:
      return &Reader::readFilePass;
    case rec::kCodePage:
      return &Reader::readCodePage;
    case rec::kWindow1:
      return &Reader::readWindow1;
    case rec::kDateMode:
      return &Reader::readDateMode;
    case rec::kFont:
      return &Reader::readFont;
    case rec::kFormat:
      return &Reader::readFormat;
    case rec::kXf:
      return &Reader::readXf;
    case rec::kPalette:
      return &Reader::readPalette;
    case rec::kStyle:
      return &Reader::readStyle;
    case rec::kStyleExt:
      return &Reader::readStyleExt;
    case rec::kBoundSheet:
      return &Reader::readBoundSheet;
    case rec::kSst:
      return &Reader::readSst;
    case rec::kSupBook:
      return &Reader::readSupBook;
    case rec::kExternSheet:
      return &Reader::readExternSheet;
    case rec::kName:
      return &Reader::readName;
    case rec::kExternName:
      return &Reader::readExternName;
    case rec::kObProj:
      return &Reader::readObProj;
    case rec::kXct:
    case rec::kCrn:
      return &Reader::readExternRecord;
    default:
      return nullptr;
  }
}

void Reader::appendRaw(const Record& r, std::vector<std::uint8_t>& to) const {
  to.insert(to.end(), stream_.begin() + r.offset, stream_.begin() + std::ptrdiff_t(cursor_.pos()));
}

void Reader::warn(const std::string& s) {
  if (book_.warnings.size() < 1000) book_.warnings.push_back(s);
}

void Reader::checkBof(Record& r, int expectType) {
  if (r.code != rec::kBof) r.fail("expected the start of a substream (BOF)");
  std::uint16_t version = r.u16();
  std::uint16_t type = r.u16();
  // The globals say which version the workbook is; its sheets follow it.
  if (expectType == kBofGlobals && version == kBiff5Version) biff5_ = true;
  if (version != (biff5_ ? kBiff5Version : kBiff8Version))
    throw XlsError("not an Excel workbook that can be read: BOF version 0x" + Hex(version) +
                       " (Excel 5.0, 95, 97 and later files can be read, not Excel 4.0 and "
                       "older)",
                   r.offset);
  if (type != expectType) throw XlsError("unexpected substream type 0x" + Hex(type), r.offset);
}

std::string Reader::bytesText(Record& r, std::size_t n) {
  const std::uint8_t* p = r.bytes(n);
  return codePage_->decode(p, n);
}

std::string Reader::text8(Record& r) {
  if (biff5_) return bytesText(r, r.u8());
  return r.unicodeString8();
}

std::string Reader::text16(Record& r) {
  if (biff5_) return bytesText(r, r.u16());
  return r.unicodeString16();
}

FormulaDecodeContext Reader::formulaContext(int sheet, int row, int col) const {
  FormulaDecodeContext ctx;
  ctx.sheet = sheet;
  ctx.row = row;
  ctx.col = col;
  ctx.strings = book_.strings.get();
  ctx.sheetRefs = &refSheets_;
  if (biff5_) {
    ctx.biff5 = true;
    const CodePageText* codePage = codePage_.get();
    ctx.bytesText = [codePage](const std::uint8_t* p, std::size_t n) {
      return codePage->decode(p, n);
    };
    ctx.sheetsInOrder = &sheetsInOrder_;
  }
  ctx.names = &nameTexts_;
  ctx.externName = [this](int ixti, int index) -> std::string {
    if (ixti < 0 || std::size_t(ixti) >= xti_.size()) return {};
    int sb = xti_[std::size_t(ixti)].first;
    // Through this workbook's own entry, a name of its own (by its NAME record).
    if (sb >= 0 && std::size_t(sb) < supbookSelf_.size() && supbookSelf_[std::size_t(sb)])
      return index >= 1 && std::size_t(index) <= nameTexts_.size()
                 ? nameTexts_[std::size_t(index) - 1]
                 : std::string();
    // Another workbook's names, and DDE and OLE links, are not this workbook's to calculate:
    // read as plain names they would find a name of its own, or none. The formula keeps the
    // value Excel saved for it instead.
    if (sb < 0 || std::size_t(sb) >= externNames_.size() ||
        std::size_t(sb) >= book_.supBooks.size() || !book_.supBooks[std::size_t(sb)].addIn)
      return {};
    const auto& names = externNames_[std::size_t(sb)];
    if (index < 1 || std::size_t(index) > names.size()) return {};
    return names[std::size_t(index) - 1];
  };
  return ctx;
}

XlsFormulaTokens Reader::readFormulaTokens(const std::uint8_t* rgce, std::size_t cce,
                                           const std::uint8_t* extra, std::size_t extraLen,
                                           int sheet, int row, int col, bool* positionDependent) {
  XlsFormulaTokens f =
      DecodeFormula(rgce, cce, extra, extraLen, formulaContext(sheet, row, col), positionDependent);
  if (!f->Arrays.empty()) return f;  // not worth comparing
  const auto bytes = [](const sheet::formula::Formula& x) {
    return std::string_view(reinterpret_cast<const char*>(x.Tokens.data()),
                            x.Tokens.size() * sizeof(sheet::formula::Token));
  };
  std::size_t hash = std::hash<std::string_view>()(bytes(*f));
  for (const std::string& n : f->Names) hash = hash * 31 + std::hash<std::string>()(n);
  for (auto [it, end] = formulas_.equal_range(hash); it != end; ++it)
    if (bytes(*it->second) == bytes(*f) && it->second->Names == f->Names) return it->second;
  formulas_.emplace(hash, f);
  return f;
}

std::string Reader::formulaText(const std::uint8_t* rgce, std::size_t cce, int sheet, int row,
                                int col) const {
  const XlsFormulaTokens f = DecodeFormula(rgce, cce, nullptr, 0, formulaContext(sheet, row, col));
  return FormulaText(*f, worksheetNames_, book_.strings, sheet, row, col);
}

void Reader::readCodePage(Record& r) {
  int page = r.u16();
  // Excel 97 texts are Unicode whatever the code page says.
  if (!biff5_) return;
  codePage_ = std::make_unique<CodePageText>(page);
  if (!codePage_->known())
    warn("the workbook's code page " + std::to_string(page) +
         " is unknown; its texts were read as Windows Latin 1 (code page 1252)");
}

XlsBook Reader::read() {
  book_.strings = std::make_shared<sheet::formula::StringPool>();
  readGlobals();
  for (const SheetEntry& e : entries_) {
    if (e.type == 2 && !biff5_) {
      readChartSheet(e);
      continue;
    }
    if (e.type != 0) {
      std::string what = e.type == 2 ? "chart sheet" : e.type == 6 ? "macro module" : "macro sheet";
      book_.warnings.push_back("sheet '" + e.name + "' skipped: " + what + "s are not supported");
      book_.lost.push_back("the " + what + " '" + e.name + "'");
      continue;
    }
    if (&e - entries_.data() == activeEntry_) book_.activeSheet = int(book_.sheets.size());
    readSheet(e);
  }
  return std::move(book_);
}

void Reader::readGlobals() {
  Record r;
  if (!cursor_.next(r)) throw XlsError("the workbook stream is empty", 0);
  checkBof(r, kBofGlobals);
  bool ended = false;
  while (cursor_.next(r)) {
    if (r.code == rec::kEof) {
      ended = true;
      break;
    }
    if (r.code == rec::kBof)
      throw XlsError("a substream begins inside the workbook globals", r.offset);
    // The drawing group of the sheets' pictures and the macro project's marker and names
    // go back as they came.
    if (r.code == rec::kMsoDrawingGroup || r.code == rec::kObProj || r.code == rec::kCodeName ||
        r.code == rec::kOleSize)
      appendRaw(r, book_.keptGlobals);
    if (r.code != rec::kStyle && r.code != rec::kStyleExt) lastStyle_ = LastStyle::None;
    GlobalsRecordReader reader = GlobalsReaderFor(r.code);
    if (!reader) continue;
    try {
      (this->*reader)(r);
    } catch (const XlsRecordFault& fault) {
      warn(std::string("a damaged record was skipped: ") + fault.what());
    }
  }
  if (!ended) throw XlsError("the workbook globals end without an EOF record", r.offset);
  resolveSheetNames();
  resolveNames();
  if (book_.fonts.empty()) book_.fonts.push_back(XlsFont{});
  if (book_.xfs.empty()) AddStandardFormats(book_);
}

// Names of the sheets that formulas refer to, by their index in the reference table.
void Reader::resolveSheetNames() {
  for (const auto& [sb, range] : xti_) {
    XlsXti x;
    x.supBook = sb;
    x.first = range.first;
    x.last = range.second;
    auto entryName = [&](int i) {
      return i >= 0 && std::size_t(i) < entries_.size() ? entries_[std::size_t(i)].name
                                                        : std::string();
    };
    x.firstName = entryName(range.first);
    x.lastName = entryName(range.second);
    book_.xti.push_back(x);
    std::string name;
    bool self = sb >= 0 && std::size_t(sb) < supbookSelf_.size() && supbookSelf_[std::size_t(sb)];
    if (self && range.first == range.second && range.first >= 0 &&
        std::size_t(range.first) < entries_.size())
      name = entries_[std::size_t(range.first)].name;
    // A span of sheets (Sheet1:Sheet3!A1).
    if (self && range.first < range.second && range.first >= 0 &&
        std::size_t(range.second) < entries_.size())
      name =
          entries_[std::size_t(range.first)].name + ":" + entries_[std::size_t(range.second)].name;
    // The worksheets of this workbook it spans; a span over other sheets is not read.
    auto worksheet = [&](int i) {
      return i >= 0 && std::size_t(i) < sheetsInOrder_.size() ? sheetsInOrder_[std::size_t(i)] : -1;
    };
    if (self && (range.first < 0 || range.second < 0))
      refSheets_.push_back({kDeletedSheets, kDeletedSheets});
    else if (self)
      refSheets_.push_back({worksheet(range.first), worksheet(range.second)});
    else
      refSheets_.push_back({-1, -1});
  }
}

// The names and cached values of another workbook follow its SUPBOOK record.
void Reader::readExternRecord(Record& r) {
  if (book_.supBooks.empty() || book_.supBooks.back().self || book_.supBooks.back().addIn) return;
  appendRaw(r, book_.supBooks.back().records);
  if (r.code == rec::kXct || r.code == rec::kCrn) {
    try {
      readCachedCells(r);
    } catch (const XlsRecordFault&) {
      // A damaged cache: those cells are not known; the records still go back as they came.
    }
  }
}

// XCT: the count of CRN records that follow and the sheet they are of. CRN: a run of cells
// of one row (last and first column, row), each value with its type byte.
void Reader::readCachedCells(Record& r) {
  if (r.code == rec::kXct) {
    r.skip(2);
    externSheet_ = std::int16_t(r.u16());
    return;
  }
  const int lastCol = r.u8(), firstCol = r.u8(), row = r.u16();
  const int book = int(book_.supBooks.size()) - 1;
  for (int col = firstCol; col <= lastCol && r.remaining() > 0; ++col) {
    XlsValue v;
    switch (r.u8()) {
      case 0x01:
        v.kind = XlsKind::Number;
        v.number = r.f64();
        break;
      case 0x02:
        v.kind = XlsKind::Text;
        v.text = r.unicodeString16();
        break;
      case 0x04:
        v.kind = XlsKind::Boolean;
        v.boolean = r.u8() != 0;
        r.skip(7);
        break;
      case 0x10:
        v.kind = XlsKind::Error;
        v.error = r.u8();
        r.skip(7);
        break;
      default:  // empty
        r.skip(8);
        break;
    }
    externCells_[{book, externSheet_, row, col}] = std::move(v);
  }
}

// The value another workbook's cell had when the file was saved, for a name that is that one
// cell (a 3-D reference through a reference entry of another workbook); none when the file
// cached none.
std::optional<XlsValue> Reader::cachedValueOf(const std::vector<std::uint8_t>& rgce) const {
  if (rgce.size() != 7 || (rgce[0] != 0x3A && rgce[0] != 0x5A && rgce[0] != 0x7A)) return {};
  const int ixti = rgce[1] | rgce[2] << 8, row = rgce[3] | rgce[4] << 8, col = rgce[5];
  if (std::size_t(ixti) >= xti_.size()) return {};
  const auto& [book, sheets] = xti_[std::size_t(ixti)];
  if (book < 0 || std::size_t(book) >= book_.supBooks.size() || sheets.first != sheets.second)
    return {};
  const XlsSupBook& b = book_.supBooks[std::size_t(book)];
  if (b.self || b.addIn) return {};
  auto it = externCells_.find({book, sheets.first, row, col});
  if (it == externCells_.end()) return {};
  return it->second;
}

void Reader::readFilePass(Record& r) {
  throw XlsError("the workbook is encrypted; encrypted workbooks cannot be read", r.offset);
}

void Reader::readWindow1(Record& r) {
  r.skip(8);
  book_.showTabs = (r.u16() & 0x0020) != 0;
  activeEntry_ = r.u16();
}

void Reader::readDateMode(Record& r) {
  book_.date1904 = r.u16() != 0;
}

void Reader::readFont(Record& r) {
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
  f.name = text8(r);
  if (book_.fonts.size() < 0x10000) book_.fonts.push_back(f);
}

void Reader::readFormat(Record& r) {
  int index = r.u16();
  if (biff5_) {
    std::size_t count = r.u8();
    book_.formats[index] = bytesText(r, std::min(count, r.remaining()));
    return;
  }
  std::size_t start = r.pos();
  try {
    book_.formats[index] = r.unicodeString16();
  } catch (const XlsRecordFault&) {
    // Some writers count one character more than they store: keep the characters there.
    r.seek(start);
    std::size_t count = r.u16();
    bool wide = (r.u8() & 0x01) != 0;
    std::size_t present = std::min(count, r.remaining() / (wide ? 2 : 1));
    book_.formats[index] = r.chars(present, wide);
    warn("number format " + std::to_string(index) + " \"" + book_.formats[index] +
         "\" is shorter than its record says; the characters present were kept (at byte " +
         std::to_string(r.offset) + ")");
  }
}

void Reader::readStyle(Record& r) {
  lastStyle_ = LastStyle::Dropped;
  if (biff5_) return;
  const std::uint16_t word = r.u16();
  XlsStyle s;
  s.xf = word & 0x0FFF;
  s.builtIn = (word & 0x8000) != 0;
  const std::size_t n = r.remaining();
  const std::uint8_t* p = r.bytes(n);
  // Normal is every workbook's own (the writer writes it); a style without a format is of
  // no use.
  if (s.builtIn && n >= 1 && p[0] == 0) {
    lastStyle_ = LastStyle::Normal;
    return;
  }
  if (std::size_t(s.xf) >= book_.xfs.size()) return;
  s.record.assign(p, p + n);
  book_.styles.push_back(std::move(s));
  lastStyle_ = LastStyle::Kept;
}

void Reader::readStyleExt(Record& r) {
  // It follows its STYLE record, or comes in a block of its own further on (some writers
  // move them): then it goes back where it was.
  if (lastStyle_ == LastStyle::Kept && book_.styles.back().ext.empty())
    appendRaw(r, book_.styles.back().ext);
  else if (lastStyle_ == LastStyle::Normal && book_.normalStyleExt.empty())
    appendRaw(r, book_.normalStyleExt);
  else if (lastStyle_ == LastStyle::None)
    appendRaw(r, book_.keptGlobals);
  lastStyle_ = LastStyle::None;
}

void Reader::readXf(Record& r) {
  if (book_.xfs.size() >= 0x10000) return;
  XlsXf x;
  int font = r.u16();
  x.font = font >= 4 ? font - 1 : font;  // the file has no font 4
  x.format = r.u16();
  x.style = (r.u16() & 0x0004) != 0;
  std::uint8_t align = r.u8();
  x.halign = align & 0x07;
  x.wrap = (align & 0x08) != 0;
  x.valign = (align >> 4) & 0x07;
  if (biff5_) {
    // Excel 5 and 95 pack fill and lines otherwise.
    r.skip(1);  // orientation, used-attribute flags
    std::uint32_t fillAndBottom = r.u32();
    std::uint32_t lines = r.u32();
    x.patternColor = fillAndBottom & 0x7F;
    x.patternBack = (fillAndBottom >> 7) & 0x7F;
    x.pattern = (fillAndBottom >> 16) & 0x3F;
    x.border[kBottom] = (fillAndBottom >> 22) & 0x07;
    x.borderColor[kBottom] = (fillAndBottom >> 25) & 0x7F;
    x.border[kTop] = lines & 0x07;
    x.border[kLeft] = (lines >> 3) & 0x07;
    x.border[kRight] = (lines >> 6) & 0x07;
    x.borderColor[kTop] = (lines >> 9) & 0x7F;
    x.borderColor[kLeft] = (lines >> 16) & 0x7F;
    x.borderColor[kRight] = (lines >> 23) & 0x7F;
    book_.xfs.push_back(x);
    return;
  }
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
  book_.xfs.push_back(x);
}

void Reader::readPalette(Record& r) {
  int n = r.u16();
  std::array<std::uint32_t, 56> pal = DefaultPalette();
  for (int i = 0; i < n; ++i) {
    std::uint32_t rgb = r.u32();
    if (i < 56) pal[std::size_t(i)] = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  book_.palette = pal;
}

void Reader::readBoundSheet(Record& r) {
  SheetEntry e;
  e.offset = r.u32();
  e.visibility = r.u8() & 0x03;
  e.type = r.u8();
  e.name = text8(r);
  if (entries_.size() >= kMaxSheets)
    throw XlsError("the workbook declares more than " + std::to_string(kMaxSheets) + " sheets",
                   r.offset);
  sheetsInOrder_.push_back(e.type == 0 ? int(worksheetNames_.size()) : -1);
  if (e.type == 0) worksheetNames_.push_back(e.name);
  entries_.push_back(std::move(e));
}

void Reader::readSst(Record& r) {
  r.skip(4);  // total count
  std::uint32_t unique = r.u32();
  sst_.reserve(std::min<std::size_t>(unique, r.remaining() / 3 + 1));
  std::vector<std::pair<int, int>> runs;
  for (std::uint32_t i = 0; i < unique && r.remaining() > 0; ++i) {
    sst_.push_back(r.unicodeString16(runs));
    // Font records are counted without the missing font 4.
    for (auto& run : runs) run.second -= run.second >= 4 ? 1 : 0;
    if (!runs.empty()) sstRuns_[i] = runs;
  }
  if (sst_.size() < unique)
    warn("the shared string table holds " + std::to_string(sst_.size()) + " of " +
         std::to_string(unique) + " strings");
}

void Reader::readSupBook(Record& r) {
  r.skip(2);  // count of sheets
  std::uint16_t kind = r.u16();
  supbookSelf_.push_back(kind == 0x0401);  // this workbook's own entry
  externNames_.emplace_back();
  XlsSupBook b;
  b.self = kind == 0x0401;
  b.addIn = kind == 0x3A01;
  if (!b.self && !b.addIn) appendRaw(r, b.records);
  book_.supBooks.push_back(std::move(b));
}

// The names of a supporting book (add-in functions for an add-in book).
void Reader::readExternName(Record& r) {
  if (biff5_ || externNames_.empty()) return;
  readExternRecord(r);
  r.skip(6);  // options, reserved
  externNames_.back().push_back(text8(r));
  if (!book_.supBooks.empty() && book_.supBooks.back().addIn)
    book_.supBooks.back().addInNames.push_back(externNames_.back().back());
}

void Reader::readExternSheet(Record& r) {
  if (biff5_) return;  // Excel 5 formulas name this workbook's sheets by their order
  int n = r.u16();
  for (int i = 0; i < n; ++i) {
    int sb = r.u16();
    int first = std::int16_t(r.u16());
    int last = std::int16_t(r.u16());
    xti_.push_back({sb, {first, last}});
  }
}

void Reader::readName(Record& r) {
  NameRecord n;
  std::uint16_t options = r.u16();
  r.skip(1);  // keyboard shortcut
  std::size_t length = r.u8();
  std::size_t cce = r.u16();
  r.skip(2);
  int itab = r.u16();  // 1-based sheet of a sheet's own name, 0 for the workbook's
  r.skip(4);           // lengths of the menu, description, help and status texts
  std::string name;
  if (biff5_) {
    name = bytesText(r, length);
  } else {
    bool wide = (r.u8() & 0x01) != 0;
    name = r.chars(length, wide);
  }
  const std::uint8_t* p = r.bytes(cce);
  n.rgce.assign(p, p + cce);
  std::size_t rest = r.remaining();
  const std::uint8_t* x = r.bytes(rest);
  n.extra.assign(x, x + rest);
  // Built-in names (print areas and the like) mean nothing to the model; hidden names
  // (functions newer than the format, "_xlfn.IFERROR", and other programs' names) are only
  // called by formulas.
  if (!(options & 0x0020)) n.name = name;
  n.builtIn = (options & 0x0020) != 0;
  n.hidden = (options & 0x0001) || (options & 0x0002) || name.rfind("_xlfn.", 0) == 0;
  n.entry = itab - 1;
  appendRaw(r, n.record);
  nameRecords_.push_back(std::move(n));
}

// Every name is kept, in the file's order (formulas call names by their place): those the
// workbook can calculate with their formulas, the others (built-in names such as print
// areas, hidden names, names into other workbooks or to deleted sheets) as their records.
void Reader::resolveNames() {
  // Sheets are numbered among the worksheets the book keeps.
  auto scopeOf = [this](const NameRecord& n) {
    if (n.entry < 0) return -1;
    int kept = 0;
    for (int i = 0; i < n.entry && std::size_t(i) < entries_.size(); ++i)
      kept += entries_[std::size_t(i)].type == 0;
    return kept;
  };
  for (const NameRecord& n : nameRecords_) nameTexts_.push_back(n.name);
  // A name the workbook cannot hold (one into another workbook, or a DDE link) is unknown
  // to the formulas that use it: they keep the values Excel saved for them. A name made of
  // such a name is unknown in turn, hence the rounds. A name of one cell of another workbook
  // whose value the file cached stays known: formulas read that value.
  std::vector<XlsFormulaTokens> formulas(nameRecords_.size());
  for (bool dropped = !biff5_; dropped;) {
    dropped = false;
    for (std::size_t i = 0; i < nameRecords_.size(); ++i) {
      const NameRecord& n = nameRecords_[i];
      // A name without a formula (a macro's, or none given) stays known: it reads #NAME?.
      if (n.name.empty() || n.hidden || n.rgce.empty() || nameTexts_[i].empty()) continue;
      try {
        FormulaDecodeContext ctx = formulaContext(std::max(scopeOf(n), 0), 0, 0);
        ctx.name = true;
        formulas[i] =
            DecodeFormula(n.rgce.data(), n.rgce.size(), n.extra.data(), n.extra.size(), ctx);
      } catch (const XlsError&) {
        formulas[i].reset();  // kept as its record
        if (!cachedValueOf(n.rgce)) {
          nameTexts_[i].clear();
          dropped = true;
        }
      }
    }
  }
  for (std::size_t i = 0; i < nameRecords_.size(); ++i) {
    const NameRecord& n = nameRecords_[i];
    if (biff5_) {
      if (!n.name.empty() && !n.hidden && !namesWarned_) {
        warn("defined names of Excel 5 files are not supported and were skipped");
        book_.lost.push_back("defined names of an Excel 5 workbook");
        namesWarned_ = true;
      }
      continue;
    }
    XlsName x;
    x.name = n.name;
    x.sheet = scopeOf(n);
    x.formula = formulas[i];
    if (!x.formula) x.saved = cachedValueOf(n.rgce);
    x.record = n.record;
    book_.names.push_back(std::move(x));
  }
}

void Reader::readObProj(Record&) {
  warn("the workbook's macros are kept but cannot be run or edited here");
}

// Moves to a sheet's substream.
void Reader::seekSheet(const SheetEntry& e) {
  if (e.offset >= stream_.size())
    throw XlsError("sheet '" + e.name + "' starts outside the workbook stream",
                   std::int64_t(e.offset));
  cursor_.seek(e.offset);
}

// Marks a sheet's substream, from its entry to the cursor, as read. Substreams must not
// overlap: a hostile file could otherwise have one region read again for every entry.
void Reader::claimSpan(const SheetEntry& e) {
  std::size_t end = cursor_.pos();
  auto after = read_.upper_bound(e.offset);
  if ((after != read_.begin() && std::prev(after)->second > e.offset) ||
      (after != read_.end() && after->first < end))
    throw XlsError("sheet '" + e.name + "' overlaps another sheet", std::int64_t(e.offset));
  read_[e.offset] = end;
}

// A chart sheet: its substream kept whole.
void Reader::readChartSheet(const SheetEntry& e) {
  seekSheet(e);
  XlsChartSheet chart;
  chart.name = e.name;
  chart.visibility = e.visibility;
  chart.fileEntry = int(&e - entries_.data());
  Record r;
  int depth = 0;
  while (cursor_.next(r)) {
    appendRaw(r, chart.records);
    if (r.code == rec::kBof) ++depth;
    if (r.code == rec::kEof && --depth <= 0) break;
  }
  if (depth > 0) {
    warn("chart sheet '" + e.name + "' ends without an EOF record and was skipped");
    book_.lost.push_back("the chart sheet '" + e.name + "'");
    return;
  }
  claimSpan(e);
  book_.chartSheets.push_back(std::move(chart));
  warn("chart sheet '" + e.name + "' is kept but not shown; it is saved after the worksheets");
}

// How many cells the records of a sheet's substream hold, read from their headers: the cells
// are stored without growing their vectors by copies (a large sheet's cells twice over).
std::pair<std::size_t, std::size_t> Reader::countCells(const SheetEntry& e) const {
  std::size_t numbers = 0, others = 0;
  int depth = 0;
  for (std::size_t at = e.offset; at + 4 <= stream_.size();) {
    const std::uint16_t code = std::uint16_t(stream_[at] | (stream_[at + 1] << 8));
    const std::size_t size = std::size_t(stream_[at + 2] | (stream_[at + 3] << 8));
    at += 4 + size;
    if (code == rec::kBof) ++depth;
    if (code == rec::kEof && --depth <= 0) break;
    if (depth != 1) continue;
    switch (code) {
      case rec::kNumber:
      case rec::kRk:
        ++numbers;
        break;
      case rec::kLabelSst:
      case rec::kLabel:
      case rec::kRString:
      case rec::kBlank:
      case rec::kBoolErr:
      case rec::kFormula:
      case rec::kFormula4:
        ++others;
        break;
      case rec::kMulRk:
        numbers += size >= 6 ? (size - 6) / 6 : 0;
        break;
      case rec::kMulBlank:
        others += size >= 6 ? (size - 6) / 2 : 0;
        break;
      default:
        break;
    }
  }
  return {numbers, others};
}

void Reader::readSheet(const SheetEntry& e) {
  seekSheet(e);
  Record r;
  if (!cursor_.next(r)) throw XlsError("sheet '" + e.name + "' is missing", e.offset);
  checkBof(r, kBofWorksheet);
  SheetState s;
  s.entry = &e;
  s.index = int(book_.sheets.size());
  s.sheet.name = e.name;
  s.sheet.visibility = e.visibility;
  s.sheet.fileEntry = int(&e - entries_.data());
  s.sheet.readIndex = int(book_.sheets.size());
  const auto [numbers, others] = countCells(e);
  s.apart = numbers_ != nullptr;
  if (s.apart) s.numbers.reserve(numbers);
  s.sheet.cells.reserve(s.apart ? others : numbers + others);
  while (!s.ended && cursor_.next(r)) {
    if (s.depth > 0) {  // an embedded chart or other substream: carried through whole
      if (r.code == rec::kBof) ++s.depth;
      if (r.code == rec::kEof) --s.depth;
      appendRaw(r, s.sheet.keptObjects);
      continue;
    }
    if (std::vector<std::uint8_t>* kept = keptPlace(s.sheet, r.code)) appendRaw(r, *kept);
    SheetRecordReader reader = SheetReaderFor(r.code);
    if (!reader) continue;
    try {
      (this->*reader)(r, s);
    } catch (const XlsRecordFault& fault) {
      warn("sheet '" + e.name + "': a damaged record was skipped: " + fault.what());
    }
  }
  if (!s.ended) warn("sheet '" + e.name + "' ends without an EOF record");
  claimSpan(e);
  resolvePending(s);
  finishComments(s);
  finishSheet(s);
}

// Row-major order; a later record for the same cell wins. Most files are in order.
void Reader::finishSheet(SheetState& s) {
  XlsSheet& sheet = s.sheet;
  auto before = [](const XlsCell& a, const XlsCell& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  };
  bool ordered = std::adjacent_find(sheet.cells.begin(), sheet.cells.end(),
                                    [&](const XlsCell& a, const XlsCell& b) {
                                      return !before(a, b);
                                    }) == sheet.cells.end();
  if (!ordered) {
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
  }
  if (numbers_) numbers_->push_back(std::move(s.numbers));
  book_.sheets.push_back(std::move(sheet));
}

}  // namespace detail

XlsBook ReadBook(const Bytes& workbookStream) {
  return detail::Reader(workbookStream).read();
}

XlsBook detail::ReadBookApart(const Bytes& workbookStream, std::vector<SheetNumbers>& numbers) {
  numbers.clear();
  return detail::Reader(workbookStream, &numbers).read();
}

XlsBook ReadBookFile(const std::string& path) {
  return ReadBook(ReadWorkbookStream(path));
}

}  // namespace numora::xls

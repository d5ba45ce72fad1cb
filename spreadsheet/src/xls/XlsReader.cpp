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

#pragma once
// The record layer of the workbook stream: record codes, a cursor over the records that
// joins CONTINUE records to the record they continue, a reader that checks every length
// against what the record holds, and a writer that builds records.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numora/engine/NmUtf8.h"  // texts of records: Utf8ToUtf16, AppendUtf16AsUtf8
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsOle.h"

namespace numora::xls {

namespace rec {
// Record codes of the Excel 97 workbook stream.
enum : std::uint16_t {
  kFormula = 0x0006,
  kFormula3 = 0x0206,  // the formula record ids of older versions, which some writers
  kFormula4 = 0x0406,  // still use in Excel 97 files; laid out as kFormula there
  kEof = 0x000A,
  kCalcCount = 0x000C,
  kCalcMode = 0x000D,
  kPrecision = 0x000E,
  kRefMode = 0x000F,
  kDelta = 0x0010,
  kIteration = 0x0011,
  kProtect = 0x0012,
  kPassword = 0x0013,
  kHeader = 0x0014,
  kFooter = 0x0015,
  kExternSheet = 0x0017,
  kName = 0x0018,
  kWindowProtect = 0x0019,
  kSelection = 0x001D,
  kDateMode = 0x0022,
  kExternName = 0x0023,
  kLeftMargin = 0x0026,
  kRightMargin = 0x0027,
  kTopMargin = 0x0028,
  kBottomMargin = 0x0029,
  kPrintHeaders = 0x002A,
  kPrintGridlines = 0x002B,
  kFilePass = 0x002F,
  kFont = 0x0031,
  kContinue = 0x003C,
  kWindow1 = 0x003D,
  kBackup = 0x0040,
  kCodePage = 0x0042,
  kDefColWidth = 0x0055,
  kWriteAccess = 0x005C,
  kObj = 0x005D,
  kSaveRecalc = 0x005F,
  kColInfo = 0x007D,
  kGuts = 0x0080,
  kWsBool = 0x0081,
  kGridSet = 0x0082,
  kHCenter = 0x0083,
  kVCenter = 0x0084,
  kBoundSheet = 0x0085,
  kCountry = 0x008C,
  kHideObj = 0x008D,
  kPalette = 0x0092,
  kFnGroupCount = 0x009C,
  kStandardWidth = 0x0099,
  kSetup = 0x00A1,
  kMulRk = 0x00BD,
  kMulBlank = 0x00BE,
  kMms = 0x00C1,
  kRString = 0x00D6,
  kSxView = 0x00B0,
  kObProj = 0x00D3,
  kBookBool = 0x00DA,
  kXf = 0x00E0,
  kInterfaceHdr = 0x00E1,
  kInterfaceEnd = 0x00E2,
  kMergedCells = 0x00E5,
  kMsoDrawing = 0x00EC,
  kSst = 0x00FC,
  kLabelSst = 0x00FD,
  kExtSst = 0x00FF,
  kTabId = 0x013D,
  kUsesElfs = 0x0160,
  kDsf = 0x0161,
  kSupBook = 0x01AE,
  kProt4Rev = 0x01AF,
  kRefreshAll = 0x01B7,
  kProt4RevPass = 0x01BC,
  kDimensions = 0x0200,
  kBlank = 0x0201,
  kNumber = 0x0203,
  kLabel = 0x0204,
  kBoolErr = 0x0205,
  kString = 0x0207,
  kRow = 0x0208,
  kIndex = 0x020B,
  kArray = 0x0221,
  kDefaultRowHeight = 0x0225,
  kWindow2 = 0x023E,
  kRk = 0x027E,
  kStyle = 0x0293,
  kStyleExt = 0x0892,
  kFormat = 0x041E,
  kShrFmla = 0x04BC,
  kBof = 0x0809,
  // Carried through unchanged.
  kVerticalPageBreaks = 0x001A,
  kHorizontalPageBreaks = 0x001B,
  kNote = 0x001C,
  kPane = 0x0041,
  kPls = 0x004D,
  kXct = 0x0059,
  kCrn = 0x005A,
  kObjProtect = 0x0063,
  kScl = 0x00A0,
  kScenProtect = 0x00DD,
  kOleSize = 0x00DE,
  kBackgroundBitmap = 0x00E9,
  kMsoDrawingGroup = 0x00EB,
  kMsoDrawingSelection = 0x00ED,
  kPhoneticPr = 0x00EF,
  kLabelRanges = 0x015F,
  kCondFmt = 0x01B0,
  kCf = 0x01B1,
  kDval = 0x01B2,
  kTxo = 0x01B6,
  kHlink = 0x01B8,
  kCodeName = 0x01BA,
  kDv = 0x01BE,
  kHlinkTooltip = 0x0800,
  kSheetExt = 0x0862,
  kFeatHeader = 0x0867,
  kFeat = 0x0868,
  kCondFmt12 = 0x0879,
  kCfEx = 0x087B,
  kCf12 = 0x087A,
};
}  // namespace rec

// Substream types of a BOF record.
enum : std::uint16_t {
  kBofGlobals = 0x0005,
  kBofWorksheet = 0x0010,
  kBofChart = 0x0020,
  kBofMacroSheet = 0x0040,
};

constexpr std::uint16_t kBiff8Version = 0x0600;
constexpr std::uint16_t kBiff5Version = 0x0500;  // Excel 5.0 and 95
// Largest payload of one record; longer data goes on in CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
// The grid of an Excel 97 sheet.
constexpr int kFileRows = 65536;
constexpr int kFileCols = 256;

// A record whose content does not fit its type (too short, a string running past its end):
// the reader skips such a record with a warning, where a broken stream ends the import.
class XlsRecordFault : public XlsError {
 public:
  using XlsError::XlsError;
};

// One record with its CONTINUE records joined on, read through checked accessors.
class Record {
 public:
  std::uint16_t code = 0;
  std::int64_t offset = 0;          // of the record header in the stream
  std::vector<std::uint8_t> data;   // the payload, continuations appended
  std::vector<std::size_t> breaks;  // payload positions where a CONTINUE began

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return data.size(); }
  std::size_t remaining() const { return data.size() - pos_; }
  void seek(std::size_t p);
  void skip(std::size_t n);
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int32_t i32() { return std::int32_t(u32()); }
  double f64();
  const std::uint8_t* bytes(std::size_t n);
  // Characters of an Excel Unicode string whose header (and flag byte) has been read;
  // a CONTINUE inside the characters brings a fresh flag byte. Returns UTF-8.
  std::string chars(std::size_t count, bool wide);
  // Unicode strings with a 2-byte or 1-byte character count (rich text and phonetic
  // data are skipped).
  std::string unicodeString16();
  // The same, with the formatting runs of a rich text: (first character, font record).
  std::string unicodeString16(std::vector<std::pair<int, int>>& runs);
  std::string unicodeString8();
  // Where a fault lies in the stream, for messages.
  std::int64_t where() const;
  [[noreturn]] void fail(const std::string& what) const;

 private:
  void need(std::size_t n) const;
  std::size_t pos_ = 0;
};

// Walks the records of a workbook stream.
class RecordCursor {
 public:
  explicit RecordCursor(const Bytes& stream) : stream_(stream) {}
  // Reads the record at the current position (with its continuations) into R; false at
  // the end of the stream. A truncated header or payload throws XlsError.
  bool next(Record& r);
  void seek(std::size_t offset);
  std::size_t pos() const { return pos_; }

 private:
  const Bytes& stream_;
  std::size_t pos_ = 0;
};

// Builds a record payload in little-endian order.
class RecordBuilder {
 public:
  RecordBuilder& u8(std::uint8_t v);
  RecordBuilder& u16(std::uint16_t v);
  RecordBuilder& u32(std::uint32_t v);
  RecordBuilder& f64(double v);
  RecordBuilder& bytes(const std::uint8_t* p, std::size_t n);
  RecordBuilder& zeros(std::size_t n);
  // Excel Unicode strings from UTF-8: with a 2-byte or 1-byte character count.
  RecordBuilder& unicodeString16(const std::string& utf8);
  RecordBuilder& unicodeString8(const std::string& utf8);
  void patch16(std::size_t at, std::uint16_t v);
  void patch32(std::size_t at, std::uint32_t v);
  void clear() { data_.clear(); }
  std::vector<std::uint8_t>& data() { return data_; }
  std::size_t size() const { return data_.size(); }

 private:
  std::vector<std::uint8_t> data_;
};

// Appends a record (header and payload) to a stream; payloads longer than one record
// are split into CONTINUE records.
void AppendRecord(Bytes& stream, std::uint16_t code, const std::vector<std::uint8_t>& data);
void AppendRecord(Bytes& stream, std::uint16_t code, RecordBuilder& b);
// Appends a record holding one Unicode string with a 2-byte count (STRING): characters past
// the record's end go on in CONTINUE records, each beginning with its flag byte.
void AppendStringRecord(Bytes& stream, std::uint16_t code, const std::string& utf8);

// The little-endian IEEE double at P (8 bytes).
double DoubleAt(const std::uint8_t* p);

}  // namespace numora::xls

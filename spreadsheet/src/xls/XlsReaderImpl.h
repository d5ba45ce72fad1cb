#pragma once
// Inside of the workbook reader: one reader function per record type, called from a short
// loop over the globals and one over each sheet. A record whose content does not fit its
// type is skipped with a warning; only a broken stream structure ends the import.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "XlsCodePage.h"
#include "XlsFormula.h"
#include "XlsReader.h"
#include "XlsRecords.h"
#include "numora/xls/XlsBook.h"

namespace numora::xls::detail {

struct SheetEntry {
  std::uint32_t offset = 0;
  int type = 0;        // 0 worksheet, 2 chart, 1 or 6 macros
  int visibility = 0;  // 0 shown, 1 hidden, 2 very hidden
  std::string name;
};

// A shared or array formula: tokens that several cells refer to, and what they read as
// once read (for every cell of the range, unless they hold only for the cell read at).
struct SharedTokens {
  XlsRange range;
  std::vector<std::uint8_t> rgce, extra;
  XlsFormulaTokens decoded;
};

// A cell whose formula lives in a shared or array formula; resolved at the sheet's end.
struct PendingFormula {
  std::size_t cell;  // index in the sheet's cells
  int anchorRow, anchorCol;
};

using CellKey = std::pair<int, int>;  // row, column

// What the reader knows while it walks one sheet's records.
struct SheetState {
  const SheetEntry* entry = nullptr;
  int index = 0;  // among the book's worksheets
  XlsSheet sheet;
  // Shared and array formulas by the cell their cells point at: the first cell holding
  // the formula, which is the FORMULA record right before the SHRFMLA or ARRAY record.
  std::map<CellKey, SharedTokens> shared, arrays;
  std::vector<PendingFormula> pending;
  // The last formula record: its cell (for a SHRFMLA or ARRAY that follows) and, when its
  // cached result is a text, the cell waiting for the STRING record. Records other than
  // cells may come between (SHRFMLA, ARRAY, TABLE and others writers put there).
  std::optional<CellKey> lastFormula;
  std::size_t stringFor = SIZE_MAX;
  int depth = 0;  // nesting of embedded substreams (charts) being skipped
  bool ended = false;
  bool frozen = false;  // WINDOW2 says the panes are frozen
  std::size_t droppedMerges = 0;
  // The last drawing object: its kind and id (-1 when none), and the texts of comment boxes
  // by object id.
  int objKind = -1;
  int objId = -1;
  std::map<int, std::string> commentTexts;
  int hlinks = 0;  // HLINK records so far
  int cfLeft = 0;  // CF records the last CONDFMT record announced that are still to come
  // Excel 2007's conditions (CF12) still to come, and the format they belong to (its place in
  // the sheet's formats): those its CONDFMT12 announced, or the one a CFEX adds to a format.
  int cf12Left = 0;
  std::size_t cf12Format = 0;
  std::map<int, std::size_t> cfById;  // formats by the id their CONDFMT or CONDFMT12 gives
  // Number cells kept apart from the others while the cells come in row-major order (see
  // ReadBookApart), and the last cell read.
  bool apart = false;
  SheetNumbers numbers;
  CellKey last{-1, -1};
};

class Reader {
 public:
  // NUMBERS, when given, receives each worksheet's number cells (see ReadBookApart).
  explicit Reader(const Bytes& stream, std::vector<SheetNumbers>* numbers = nullptr)
      : stream_(stream), cursor_(stream), numbers_(numbers) {}
  XlsBook read();

 private:
  using GlobalsRecordReader = void (Reader::*)(Record&);
  using SheetRecordReader = void (Reader::*)(Record&, SheetState&);
  static GlobalsRecordReader GlobalsReaderFor(std::uint16_t code);
  static SheetRecordReader SheetReaderFor(std::uint16_t code);

  void warn(const std::string& s);
  void checkBof(Record& r, int expectType);
  void readGlobals();
  void resolveSheetNames();
  void readSheet(const SheetEntry& e);
  void readChartSheet(const SheetEntry& e);
  void seekSheet(const SheetEntry& e);
  // The number cells and the other cells of a sheet's substream, from its records' headers.
  std::pair<std::size_t, std::size_t> countCells(const SheetEntry& e) const;
  void claimSpan(const SheetEntry& e);
  void resolvePending(SheetState& s);
  void finishSheet(SheetState& s);

  // Texts: Excel 97 Unicode strings, or bytes in the workbook's code page in Excel 5 and 95
  // (a 1-byte or 2-byte count first).
  std::string text8(Record& r);
  std::string text16(Record& r);
  std::string bytesText(Record& r, std::size_t n);
  // The formula of tokens RGCE (and EXTRA) read at (SHEET, ROW, COL), shared with every
  // formula read before with the same tokens; POSITIONDEPENDENT as DecodeFormula says.
  XlsFormulaTokens readFormulaTokens(const std::uint8_t* rgce, std::size_t cce,
                                     const std::uint8_t* extra, std::size_t extraLen, int sheet,
                                     int row, int col, bool* positionDependent = nullptr);
  // What formulas at (SHEET, ROW, COL) are read against.
  FormulaDecodeContext formulaContext(int sheet, int row, int col) const;
  // The text of a formula of sheet SHEET read at (ROW, COL), for the rules the workbook keeps
  // as text; throws XlsError.
  std::string formulaText(const std::uint8_t* rgce, std::size_t cce, int sheet, int row,
                          int col) const;

  // Globals records.
  void readCodePage(Record& r);
  void readWindow1(Record& r);
  void readDateMode(Record& r);
  void readFont(Record& r);
  void readFormat(Record& r);
  void readXf(Record& r);
  void readPalette(Record& r);
  void readStyle(Record& r);
  void readStyleExt(Record& r);
  void readBoundSheet(Record& r);
  void readSst(Record& r);
  void readSupBook(Record& r);
  void readExternSheet(Record& r);
  void readExternName(Record& r);
  void readName(Record& r);
  void resolveNames();
  void readObProj(Record& r);
  void readExternRecord(Record& r);
  // The record just read as the stream held it, header and CONTINUE records included.
  void appendRaw(const Record& r, std::vector<std::uint8_t>& to) const;
  void readFilePass(Record& r);

  // Sheet records.
  void readNumber(Record& r, SheetState& s);
  void readRk(Record& r, SheetState& s);
  void readMulRk(Record& r, SheetState& s);
  void readLabelSst(Record& r, SheetState& s);
  void readLabel(Record& r, SheetState& s);
  void readBlank(Record& r, SheetState& s);
  void readMulBlank(Record& r, SheetState& s);
  void readBoolErr(Record& r, SheetState& s);
  void readFormula(Record& r, SheetState& s);
  void readString(Record& r, SheetState& s);
  void readSharedFormula(Record& r, SheetState& s);
  void readArray(Record& r, SheetState& s);
  void readRow(Record& r, SheetState& s);
  void readColInfo(Record& r, SheetState& s);
  void readDefColWidth(Record& r, SheetState& s);
  void readStandardWidth(Record& r, SheetState& s);
  void readDefaultRowHeight(Record& r, SheetState& s);
  void readMergedCells(Record& r, SheetState& s);
  void readSelection(Record& r, SheetState& s);
  void readPivot(Record& r, SheetState& s);
  void readWindow2(Record& r, SheetState& s);
  void readRefMode(Record& r, SheetState& s);
  void readEmbeddedBof(Record& r, SheetState& s);
  void readSheetEof(Record& r, SheetState& s);
  void readPane(Record& r, SheetState& s);
  void readScl(Record& r, SheetState& s);
  // Comments: the object record says which drawing object the text record that follows
  // belongs to; the note record ties a cell to an object.
  void readObj(Record& r, SheetState& s);
  void readTxo(Record& r, SheetState& s);
  void readNote(Record& r, SheetState& s);
  void finishComments(SheetState& s);
  void readHlink(Record& r, SheetState& s);
  void readHlinkTooltip(Record& r, SheetState& s);
  // Conditional formats, data validation and the tab colour (XlsReaderFormats.cpp).
  void readCondFmt(Record& r, SheetState& s);
  void readCf(Record& r, SheetState& s);
  void readCondFmt12(Record& r, SheetState& s);
  void readCfEx(Record& r, SheetState& s);
  void readCf12(Record& r, SheetState& s);
  // A condition's formulas (CCE1 and CCE2 bytes from FORMULAS on) read at the top-left cell
  // of format F, and the rule added to F when it is one the sheet shows.
  void addCfRule(Record& r, SheetState& s, XlsCondFormat& f, XlsCfRule rule, std::size_t formulas,
                 std::size_t cce1, std::size_t cce2);
  void readDv(Record& r, SheetState& s);
  void readSheetExt(Record& r, SheetState& s);
  // The page set-up (XlsReaderPage.cpp).
  void readSetup(Record& r, SheetState& s);
  void readMargin(Record& r, SheetState& s);
  void readHeaderFooter(Record& r, SheetState& s);
  void readWsBool(Record& r, SheetState& s);

  // A new cell at (row, col), or nullptr (with a warning) when it lies off the grid.
  XlsCell* addCell(Record& r, SheetState& s, int row, int col, int xf);
  void addNumber(Record& r, SheetState& s, int row, int col, int xf, double v);
  // Whether a cell at (row, col) can be added (with a warning when not), its format made
  // one the book has; ends keeping numbers apart when the cell comes out of order.
  bool admitCell(Record& r, SheetState& s, int row, int col, int& xf);
  // Puts the numbers kept apart back among the cells, in place.
  static void mergeNumbers(SheetState& s);
  SharedTokens readSharedTokens(Record& r, std::size_t reserved);
  // A formula that cannot be read keeps its last value.
  void keepValue(XlsCell& c, const std::string& why);

  const Bytes& stream_;
  RecordCursor cursor_;
  std::vector<SheetNumbers>* numbers_ = nullptr;
  bool biff5_ = false;  // an Excel 5 or 95 workbook
  // Whether the record before was a STYLE record, kept or not (its STYLEEXT goes with it).
  enum class LastStyle { None, Kept, Normal, Dropped } lastStyle_ = LastStyle::None;
  std::unique_ptr<CodePageText> codePage_ = std::make_unique<CodePageText>(1252);
  // By sheet entry: its index among the worksheets, -1 for other sheets.
  std::vector<int> sheetsInOrder_;
  std::vector<std::string> worksheetNames_;
  XlsBook book_;
  std::vector<SheetEntry> entries_;
  std::vector<std::string> sst_;
  std::map<std::uint32_t, std::vector<std::pair<int, int>>> sstRuns_;  // of the rich texts
  // By reference entry: the worksheets it spans (see FormulaDecodeContext::sheetRefs).
  std::vector<std::pair<int, int>> refSheets_;
  std::vector<std::pair<int, std::pair<int, int>>> xti_;  // supporting book, first, last sheet
  std::vector<bool> supbookSelf_;
  std::vector<std::vector<std::string>> externNames_;  // by supporting book, from index 1
  // The cell values another workbook's CRN records cached, by supporting book, sheet (its
  // place in that book), row and column; the XCT record before them names the sheet.
  std::map<std::tuple<int, int, int, int>, XlsValue> externCells_;
  int externSheet_ = -1;
  void readCachedCells(Record& r);
  std::optional<XlsValue> cachedValueOf(const std::vector<std::uint8_t>& rgce) const;
  // NAME records in order (formulas call them by index): the name ("" for a built-in one),
  // its sheet (BOUNDSHEET index, -1 for the workbook) and its tokens.
  struct NameRecord {
    std::string name;
    bool hidden = false;
    bool builtIn = false;
    int entry = -1;
    std::vector<std::uint8_t> rgce, extra;
    std::vector<std::uint8_t> record;  // the whole NAME record as the stream held it
  };
  std::vector<NameRecord> nameRecords_;
  std::vector<std::string> nameTexts_;
  std::map<std::size_t, std::size_t> read_;  // substreams already read: start, end
  int activeEntry_ = 0;                      // the sheet entry shown when the file was saved
  bool namesWarned_ = false;
  bool pivotWarned_ = false;
  // Formulas by their tokens: cells that hold the same formula (a fill-down stored cell by
  // cell) share one.
  std::unordered_multimap<std::size_t, XlsFormulaTokens> formulas_;
};

}  // namespace numora::xls::detail

#pragma once
// An Excel 97 workbook as its records describe it: the codec's own view, between the
// record stream and the workbook model. Indices are those of the file: cell formats
// (xfs) keep the file's numbering, style formats included; font numbers skip nothing
// (the file's gap at font 4 is closed on reading and reopened on writing).

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numora/sheet/PageSettings.h"

namespace numora::sheet::formula {
struct Formula;
class StringPool;
}  // namespace numora::sheet::formula

namespace numora::xls {

// A formula in the workbook's own tokens: relative parts are offsets from the cell it is
// read at, texts are ids in the book's string pool. Cells of one shared formula share it.
using XlsFormulaTokens = std::shared_ptr<const sheet::formula::Formula>;

struct XlsFont {
  std::string name = "Arial";
  int heightTwips = 200;  // 1/20 point
  bool bold = false;
  bool italic = false;
  bool strikeout = false;
  int underline = 0;   // 0 none, 1 single, 2 double, 0x21, 0x22 accounting
  int color = 0x7FFF;  // colour index; 0x7FFF automatic
  bool operator==(const XlsFont&) const = default;
};

// Edges in the order left, top, right, bottom.
enum XlsEdge { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

struct XlsXf {
  int font = 0;
  int format = 0;
  bool style = false;  // a style format rather than a cell format
  int halign = 0;      // 0 general, 1 left, 2 centre, 3 right, 4 fill, 5 justify, ...
  int valign = 2;      // 0 top, 1 centre, 2 bottom, ...
  bool wrap = false;
  std::array<int, 4> border{};       // line styles 0 (none) to 13
  std::array<int, 4> borderColor{};  // colour indices
  int pattern = 0;                   // 0 none, 1 solid, ...
  int patternColor = 64;             // foreground colour of the pattern
  int patternBack = 65;
  bool operator==(const XlsXf&) const = default;
};

enum class XlsKind { Blank, Number, Text, Boolean, Error, Formula };

struct XlsRange {
  int firstRow = 0, lastRow = 0, firstCol = 0, lastCol = 0;
  bool operator==(const XlsRange&) const = default;
};

struct XlsValue {
  XlsKind kind = XlsKind::Blank;  // Blank, Number, Text, Boolean or Error
  double number = 0;
  std::string text;
  bool boolean = false;
  int error = 0;
  bool operator==(const XlsValue&) const = default;
};

// A defined name: a formula known by a name in the workbook (sheet -1) or on one sheet
// (its index in the book's sheets).
// A name the workbook cannot hold (a built-in name such as a print area, a name of another
// program, one that points into another workbook) keeps its NAME record whole in `record`,
// written back as it was; `formula` is then empty.
struct XlsName {
  std::string name;
  int sheet = -1;
  XlsFormulaTokens formula;  // read at A1 of its sheet (of the first sheet for the workbook's)
  // A name of one cell of another workbook, which the workbook cannot calculate: the value
  // Excel cached for that cell.
  std::optional<XlsValue> saved;
  std::vector<std::uint8_t> record;
  bool operator==(const XlsName&) const = default;
};

// A book that formulas refer to: this workbook's own sheets, the add-in functions, or
// another workbook, whose records (SUPBOOK with its EXTERNNAME, XCT and CRN records: its
// names and cached values) are carried through unchanged.
struct XlsSupBook {
  bool self = false;
  bool addIn = false;
  std::vector<std::uint8_t> records;  // another workbook's records as the stream held them
  std::vector<std::string> addInNames;
};

// An entry of the reference table (EXTERNSHEET): sheets FIRST to LAST of a supporting book;
// for this workbook the sheets' names, so that the entry follows its sheets.
struct XlsXti {
  int supBook = 0;
  int first = 0;
  int last = 0;
  std::string firstName, lastName;
};

// Error values as the file codes them.
enum XlsErrorCode : std::uint8_t {
  kErrNull = 0x00,
  kErrDiv0 = 0x07,
  kErrValue = 0x0F,
  kErrRef = 0x17,
  kErrName = 0x1D,
  kErrNum = 0x24,
  kErrNA = 0x2A,
};
// "#DIV/0!" and the others; "" for an unknown code.
const char* ErrorText(int code);
// The code of an error text, or -1.
int ErrorCode(const std::string& text);

// "sheet 'Data' cell B3", where warnings place a cell (COL and ROW 0-based).
std::string CellPlace(const std::string& sheet, int col, int row);

struct XlsCell {
  int row = 0;
  int col = 0;
  int xf = 15;
  XlsKind kind = XlsKind::Blank;
  XlsValue value;            // the cell's value; for a formula its cached result
  XlsFormulaTokens formula;  // read at this cell
  // An array formula: the area it was entered over. Its first cell carries the formula;
  // the other cells of the area keep their cached values and the same area.
  std::optional<XlsRange> array;
  // A formula the workbook holds as its last value (one it cannot read or calculate): its
  // tokens as the file had them (2-byte count, tokens, extra data), written back as a
  // formula with the cell's value as its result.
  std::vector<std::uint8_t> keptTokens;
  // A rich text: its formatting runs, (first character, index in fonts), each on to the next.
  std::vector<std::pair<int, int>> runs;
};

struct XlsColInfo {
  int first = 0;
  int last = 0;
  int width = 2340;  // 1/256 of the width of the digit zero
  int xf = 15;
  bool hidden = false;
};

struct XlsRowInfo {
  int heightTwips = 255;
  bool hidden = false;
  bool customHeight = false;
  int xf = -1;  // the cell format of the row's blank cells; -1 when the row has none
};

// A cell's comment: its author and text, and the drawing object that shows it.
struct XlsComment {
  int row = 0;
  int col = 0;
  int objId = -1;
  std::string author;
  std::string text;
};

// A hyperlink over cells: its target (a URL or a file), the place it opens at, its text and
// its tip.
struct XlsLink {
  XlsRange range;
  std::string target, location, description, tooltip;
  int ordinal = 0;  // among the sheet's HLINK records
};

// A rule of a conditional format (CF record): a comparison of the cell's value (type 1,
// operators 1 between to 8 less or equal as the file numbers them) or a formula (type 2),
// and what its format changes: colours are the file's indices, -1 where left as it is.
struct XlsCfRule {
  int type = 1;
  int op = 0;
  std::string formula1, formula2;  // read at the top-left cell of the first range
  int fontColor = -1;
  int fontStyleMask = 0;  // the model's font style bits the rule sets, and their values
  int fontStyle = 0;
  std::array<int, 4> border{-1, -1, -1, -1};  // line styles by XlsEdge, -1 unchanged
  std::array<int, 4> borderColor{};
  int pattern = -1, patternColor = -1, patternBack = -1;
};

// Conditional formats (CONDFMT and its CF records) over ranges.
struct XlsCondFormat {
  std::vector<XlsRange> ranges;
  std::vector<XlsCfRule> rules;
};

// A data validation (DV record): its type (0 any value to 7 custom), operator (0 between
// to 7 less or equal), error style (0 stop, 1 warning, 2 information), formulas (read at the
// top-left cell of the first range; a written-out list as one text of comma-separated
// items), texts and flags.
struct XlsValidation {
  std::vector<XlsRange> ranges;
  int type = 0, op = 0, errorStyle = 0;
  std::string formula1, formula2;
  std::string promptTitle, errorTitle, prompt, error;
  bool allowBlank = true, showPrompt = true, showError = true, dropDown = true;
};

struct XlsSheet {
  std::string name;
  std::vector<XlsCell> cells;  // row-major order
  std::vector<XlsColInfo> cols;
  std::map<int, XlsRowInfo> rows;
  std::vector<XlsRange> merges;
  int defaultColWidth = 8;  // characters
  int standardWidth = 0;    // 1/256 of the digit zero; 0 when the file gives none
  int defaultRowHeightTwips = 255;
  bool showGrid = true;
  bool showHeaders = true;
  bool showFormulas = false;
  std::optional<XlsRange> selection;
  // How the sheet is shown: the columns and rows frozen (WINDOW2's flag and PANE), the first
  // column and row of the part that scrolls (of the whole sheet when nothing is frozen), the
  // zoom in percent (SCL). A split that is not frozen is carried through with keptView.
  int frozenCols = 0, frozenRows = 0;
  // The first column and row shown in the frozen part (WINDOW2's first cell when frozen):
  // the frozen columns are frozenLeftCol up to frozenCols, the rows likewise.
  int frozenLeftCol = 0, frozenTopRow = 0;
  int leftCol = 0, topRow = 0;
  int zoom = 100;
  std::vector<XlsComment> comments;
  std::vector<XlsLink> links;
  // Read for showing only: their records are carried through in keptTail.
  std::vector<XlsCondFormat> condFormats;
  std::vector<XlsValidation> validations;
  int tabColor = -1;  // the tab's colour index (SHEETEXT), -1 for none
  // The page set-up (SETUP, the margins, HEADER, FOOTER and WSBOOL's fit flag), read for
  // printing; none when the sheet has no SETUP record.
  std::optional<sheet::PageSettings> page;
  int visibility = 0;  // 0 shown, 1 hidden, 2 hidden so that only macros show it
  // Records carried through unchanged, as the stream held them (with their CONTINUE
  // records), by where they go: print settings and protection before the column formats;
  // drawings, comments and embedded charts after the cells; zoom and panes after WINDOW2;
  // conditional formats, validation, hyperlinks and the tab colour at the end.
  std::vector<std::uint8_t> keptPage, keptObjects, keptView, keptTail;
  std::vector<std::uint8_t> window2;  // the file's WINDOW2 payload (frozen panes, first cell)
  // Where the sheet stood when it was read: among the file's sheet entries (chart sheets
  // counted) and among the sheets read; -1 for a sheet made since. What is carried through
  // finds its sheet by these, whatever it is called now and wherever it moved.
  int fileEntry = -1;
  int readIndex = -1;
  // Kept records tied to cell positions that stand where they stood though cells were
  // inserted or deleted since the sheet was read (what they are, for the warning).
  std::vector<std::string> unmoved;
};

// A chart sheet, carried through whole: its substream as the stream held it.
struct XlsChartSheet {
  std::string name;
  int visibility = 0;
  int fileEntry = -1;  // among the file's sheet entries
  std::vector<std::uint8_t> records;
};

// A cell style of the workbook other than Normal (built-in ones such as Comma or Hyperlink,
// and the user's own): its style format and its record, with the STYLEEXT record that
// follows it in newer files, carried through.
struct XlsStyle {
  int xf = 0;  // the style format, in xfs
  bool builtIn = false;
  std::vector<std::uint8_t> record;  // the STYLE record after its format index
  std::vector<std::uint8_t> ext;     // the STYLEEXT record that follows it, whole
};

struct XlsBook {
  std::vector<XlsSheet> sheets;
  // The texts the formulas' tokens hold (shared with the workbook the book is made from).
  std::shared_ptr<sheet::formula::StringPool> strings;
  std::vector<XlsChartSheet> chartSheets;  // written after the worksheets
  std::vector<XlsFont> fonts;
  std::map<int, std::string> formats;  // custom number formats by index
  std::vector<XlsXf> xfs;
  std::vector<XlsStyle> styles;
  std::vector<std::uint8_t> normalStyleExt;              // the STYLEEXT record of Normal, whole
  std::optional<std::array<std::uint32_t, 56>> palette;  // 0xRRGGBB for indices 8 to 63
  bool date1904 = false;
  bool showTabs = true;
  int activeSheet = 0;  // index in sheets
  bool r1c1 = false;    // references shown in R1C1 style
  std::vector<XlsName> names;
  // The reference table, when it is read from a file: books and entries in the file's
  // order, so that what is carried through (charts, names) points where it pointed.
  std::vector<XlsSupBook> supBooks;
  std::vector<XlsXti> xti;
  // Workbook records carried through unchanged (the drawing group, the macro project's
  // marker), and what the file held that is lost (named in one warning when saving).
  std::vector<std::uint8_t> keptGlobals;
  std::vector<std::string> lost;
  // What the reader skipped or could not take, for the caller to show.
  std::vector<std::string> warnings;
};

// The 56 colours of the default palette (indices 8 to 63), 0xRRGGBB.
const std::array<std::uint32_t, 56>& DefaultPalette();

// Gives BOOK the fonts and the 16 formats that every workbook starts with (the style
// formats 0 to 14 and the default cell format 15), when it has none.
void AddStandardFormats(XlsBook& book);

}  // namespace numora::xls

#pragma once
// The spreadsheet component without windows: a workbook of sheets of cells with values,
// formulas and their calculation, styles and number formats, the editing operations of
// a spreadsheet, each undoable with a description, and a batch mode that notifies the
// observers once for a whole command.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/FileParts.h"
#include "numora/sheet/NumberFormat.h"
#include "numora/sheet/PageSettings.h"
#include "numora/sheet/SheetRules.h"
#include "numora/sheet/SheetStyle.h"

namespace numora::sheet {

class Workbook;
class Sheet;
struct SheetData;
struct BookState;

// A formula the calculation library does not accept, or an operation the grid cannot do
// (an insertion that pushes data off the sheet, a merge across merged areas, ...).
class SheetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A cell of a workbook: sheet index, column and row (0-based).
struct CellPos {
  int Sheet = 0;
  int Col = 0;
  int Row = 0;
  auto operator<=>(const CellPos&) const = default;
};

// The four ways of inserting and deleting cells: 0 shift the neighbouring cells sideways,
// 1 shift them vertically, 2 whole columns, 3 whole rows.
enum class ShiftMode : uint8_t { Sideways = 0, Vertically = 1, Columns = 2, Rows = 3 };

// One insertion or deletion of cells on a sheet: the cells whose column (Vertical) or row
// lies in [Lo, Hi] move along the other axis, from At on, by N (inserted) or with N of them
// gone (deleted). What a file held at cell positions follows cells through these.
struct CellShift {
  bool Vertical = true;
  bool Insert = true;
  int Lo = 0;
  int Hi = 0;
  int At = 0;
  int N = 0;
  // Moves a cell; false when it is deleted or pushed off the grid.
  bool Move(int& col, int& row) const;
  // Moves a range; false when it disappears. A range only partly beside the moving band
  // stays where it is.
  bool MoveRange(int& c1, int& r1, int& c2, int& r2) const;
  // Where the cell that stands at (col, row) after the shift stood before it; unchanged when
  // the shift did not bring a cell there.
  void Unmove(int& col, int& row) const;
  bool operator==(const CellShift&) const = default;
};

// A cell's comment: who wrote it and what it says (lines end in "\n").
struct CellComment {
  std::string Author;
  std::string Text;
  bool operator==(const CellComment&) const = default;
};
// Comments by (row, column).
using CommentMap = std::map<std::pair<int, int>, CellComment>;

// A hyperlink over an area of cells: where it leads (a web or mail address, a file), the
// place in the workbook or the file it opens at ("Sheet2!A1"), its own text and its tip.
struct CellLink {
  Rect Area;
  std::string Target;
  std::string Location;
  std::string Description;
  std::string Tooltip;
  bool operator==(const CellLink&) const = default;
};

// What a notice reports (bits may combine; a batch sends one notice with all of them).
enum ChangeBits : uint32_t {
  chCells = 1u << 0,         // contents of cells changed (typed, pasted, recalculated)
  chCleared = 1u << 1,       // cells cleared
  chFormat = 1u << 2,        // styles of cells changed
  chStructure = 1u << 3,     // cells inserted, deleted, moved, merged or sorted
  chSheets = 1u << 4,        // a sheet was added, renamed or moved
  chSheetDeleted = 1u << 5,  // a sheet was deleted
  chSelection = 1u << 6,     // the selection of a sheet changed
  chActiveSheet = 1u << 7,   // another sheet became active
  chView = 1u << 8,          // a view flag (captions, headers, formulas, R1C1, grid)
  chLayout = 1u << 9,        // column widths, row heights, hidden columns or rows
  chHistory = 1u << 10,      // the undo or redo list changed
  chValues = 1u << 11,       // formula results changed by a recalculation
};

struct ChangeNotice {
  uint32_t What = 0;        // ChangeBits
  int SheetIndex = -1;      // the sheet concerned; -1 when several or none
  Rect Area{0, 0, -1, -1};  // union of the cells concerned (empty when Right < Left)
};

class WorkbookObserver {
 public:
  virtual ~WorkbookObserver() = default;
  virtual void WorkbookChanged(const ChangeNotice& notice) = 0;
};

// A light handle on one cell of a sheet; cheap to copy, valid while the sheet exists.
class Cell {
 public:
  int Column() const { return col_; }
  int Row() const { return row_; }
  Sheet& GetSheet() const { return *sheet_; }

  bool IsEmpty() const;  // no value and no formula (it may still have a style)
  bool IsFormula() const;
  // The text as typed: a formula as "=..." in the workbook's reference style, a number in
  // general form with the locale's decimal separator (a percentage as "12.5%").
  std::string Text() const;
  // The formula without its "=" in A1 or R1C1 style, whatever the workbook shows; empty
  // when the cell holds no formula (for file writers).
  std::string FormulaText(bool r1c1 = false) const;
  // Sets the text as if typed: a leading "=" makes a formula, numbers, percentages and
  // TRUE/FALSE are recognised with the locale's separators, anything else is text. Throws
  // SheetError for a formula that cannot be read.
  void SetText(std::string_view text);
  // Sets the text without interpretation: it stays plain text.
  void SetTextRaw(std::string_view text);
  // Sets a constant value (files, pasting); an empty value empties the cell.
  void SetValue(const CellValue& value);
  // The value: a constant, or a formula's result.
  CellValue Value() const;
  // A cell of a formula entered over an area as one (Ctrl+Shift+Enter); its text shows
  // "{=...}". ArrayArea is the area (empty when the cell holds no array formula).
  bool IsArrayFormula() const;
  Rect ArrayArea() const;
  // The text the cell shows: its value through its number format, or its formula text
  // when the workbook shows formulas. `color` receives the format's colour or -1.
  std::string DisplayText(int* color = nullptr) const;

  CellStyle Style() const;
  // The style the cell is shown with: its own, changed by the first conditional format rule
  // that holds for it.
  CellStyle ShownStyle() const;
  void SetStyle(const CellStyle& style);
  void SetAlign(HAlign align);
  void SetFormat(int formatIndex);
  void SetFontName(std::string_view name);
  void SetFontSize(double points);  // 1 to 409, to a twentieth of a point
  void SetFontStyle(uint8_t styleBits);
  void SetFontColor(uint8_t color);
  void SetEdge(EdgeSide side, LineStyle style, uint8_t color = kColorBlack);
  void SetBrush(uint8_t background, uint8_t fill);

 private:
  friend class Sheet;
  Cell(Sheet* sheet, int col, int row) : sheet_(sheet), col_(col), row_(row) {}
  Sheet* sheet_;
  int col_;
  int row_;
};

// How a sheet is shown, kept with it and in its file: the columns at the left and the rows
// at the top that stay put while the rest scrolls (none when 0), the first column and row
// shown in the part that scrolls, and the size it is drawn at. Frozen while scrolled, the
// frozen part begins at FrozenLeftColumn and FrozenTopRow (what was in sight), the columns
// and rows before them out of sight until the panes are unfrozen.
struct SheetViewState {
  int FrozenColumns = 0;     // the first column of the part that scrolls (0: none frozen)
  int FrozenRows = 0;        // the first row of the part that scrolls (0: none frozen)
  int LeftColumn = 0;        // never left of FrozenColumns
  int TopRow = 0;            // never above FrozenRows
  int Zoom = 100;            // percent, 10 to 400
  int FrozenLeftColumn = 0;  // the first column of the frozen part, below FrozenColumns
  int FrozenTopRow = 0;      // the first row of the frozen part, below FrozenRows
  bool operator==(const SheetViewState&) const = default;
};

// Whether a sheet has a tab, as the file's flag stores it: a hidden sheet is offered by
// Unhide, a very hidden one only by a program that sets it back.
enum class SheetVisibility : uint8_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

class Sheet {
 public:
  ~Sheet();
  Sheet(const Sheet&) = delete;
  Sheet& operator=(const Sheet&) = delete;

  Workbook& Book() const { return *book_; }
  int Index() const;
  const std::string& Name() const;

  // The cell at (column, row); throws std::out_of_range outside the grid.
  Cell GetCell(int col, int row);

  Rect Selection() const;
  void SetSelection(const Rect& r);
  // Columns and rows up to the last one holding a value or formula (0 for an empty sheet).
  int UsedColumns() const;
  int UsedRows() const;
  bool ShowGrid() const;
  void SetShowGrid(bool show);
  // Hidden sheets still calculate and are read by formulas; they only show no tab. One
  // undoable action; throws SheetError when it would hide the last visible sheet. Hiding
  // the active sheet activates the nearest visible one.
  SheetVisibility Visibility() const;
  void SetVisibility(SheetVisibility visibility);

  // Frozen panes and zoom. Freezing at (cols, rows) keeps the columns left of cols and the
  // rows above rows in place (0, 0 unfreezes), shown from (firstCol, firstRow): the view's
  // first cell when it was frozen while scrolled. Both change the sheet as a layout change
  // does, with no entry in the history, as in the peers. SetScrollPosition only records
  // where the scrolling part begins (for the file), without a notice.
  const SheetViewState& ViewState() const;
  void FreezePanes(int cols, int rows, int firstCol = 0, int firstRow = 0);
  void SetZoom(int percent);  // clamped to 10 to 400
  void SetScrollPosition(int leftCol, int topRow);

  // Sizes in pixels at 96 dpi; 0 means the sheet's default.
  static constexpr int kDefaultColumnWidth = 64;
  static constexpr int kDefaultRowHeight = 17;
  int ColumnWidth(int col) const;
  // The width of columns that have none of their own (kDefaultColumnWidth unless changed).
  int DefaultColumnWidth() const;
  void SetDefaultColumnWidth(int pixels);
  void SetColumnWidth(int col, int pixels);
  int RowHeight(int row) const;
  // The height of rows that have none of their own (kDefaultRowHeight unless changed).
  int DefaultRowHeight() const;
  void SetDefaultRowHeight(int pixels);
  // A height set by hand: it stays whatever the row's fonts.
  void SetRowHeight(int row, int pixels);
  // An automatic height (what a file stores for rows nobody sized): it follows the fonts.
  void SetAutoRowHeight(int row, int pixels);
  bool IsRowHeightManual(int row) const;
  // The automatic rows from first to last made as tall as their largest font needs (never
  // lower than the sheet's default); rows sized by hand are left alone.
  void FitRowHeights(int first, int last);
  // The height a row needs for a font of that many points (17 pixels for 10 points).
  static int RowHeightForFont(double points);
  bool IsColumnHidden(int col) const;
  bool IsRowHidden(int row) const;
  void HideColumns(int first, int last, bool hide);
  void HideRows(int first, int last, bool hide);

  // Editing operations; each is one undoable action.
  void ClearCells(const Rect& r, bool withFormatting);
  void ClearSheet();
  void InsertCells(const Rect& r, ShiftMode mode);
  void DeleteCells(const Rect& r, ShiftMode mode);
  // Merging keeps the top-left cell's contents and empties the others, unless keepCovered
  // (as files hold them: the covered cells keep their contents out of sight, and splitting
  // shows them again); throws SheetError when the rectangle cuts through a merged area.
  void Merge(const Rect& r, bool keepCovered = false);
  void Split(const Rect& r);  // splits every merged area that meets the rectangle
  const std::vector<Rect>& MergedAreas() const;
  // The merged area that holds a cell, or the cell alone.
  Rect MergedAreaAt(int col, int row) const;
  // Sorts the rows of the rectangle by the values in column keyColumn: numbers before
  // texts before booleans before errors, blanks last in both directions.
  void Sort(const Rect& r, int keyColumn, bool ascending);
  // Copies the first row of r over its other rows (down) or its first column over its other
  // columns, formulas moved as a paste moves them: "Fill Down" and "Fill Right".
  void Fill(const Rect& r, bool down);
  // Changes the style of every cell of the rectangle in one action. Where the rectangle
  // spans whole columns, whole rows or the whole sheet, their own style changes too (fn
  // then sees -1 for the row, the column or both) and blank cells there show it.
  void ModifyStyles(const Rect& r, const std::function<void(CellStyle&, int col, int row)>& fn,
                    std::string_view description = "Format cells");
  // The style blank cells of a column or row show unless a row style covers them: the
  // column's or row's own, else the whole sheet's (or the default).
  bool HasColumnStyle(int col) const;
  bool HasRowStyle(int row) const;
  CellStyle ColumnStyle(int col) const;
  CellStyle RowStyle(int row) const;

  // Clipboard inside the workbook; paste also accepts tab-separated text from elsewhere.
  void Copy(const Rect& r);
  void Cut(const Rect& r);
  // Pastes the workbook's clipboard at the top-left cell of the rectangle (repeated to fill
  // it when it is a multiple of the copied block). Does nothing when the clipboard is empty.
  void Paste(const Rect& r);
  // The rectangle as tab-separated lines of displayed texts.
  std::string CopyText(const Rect& r) const;
  // Every field of tab-separated lines set as if typed, from the top-left cell.
  void PasteText(const Rect& r, std::string_view text);

  // Enters a formula ("=..." as typed) over an area as one array formula: it is calculated
  // element by element where functions expect single values and its result array fills
  // the area. One undoable action; throws SheetError for a formula that cannot be read.
  void SetArrayFormula(const Rect& area, std::string_view text);

  // Comments of cells. A comment moves with its cell when cells are inserted or deleted
  // and goes when its cell is deleted.
  const CellComment* Comment(int col, int row) const;
  const CommentMap& Comments() const;
  // Gives a cell a comment, or takes it away (nullopt); one undoable action.
  void SetComment(int col, int row, std::optional<CellComment> comment);

  // Hyperlinks, in the order they were made. A link moves with its cells when cells are
  // inserted or deleted and goes when all its cells are deleted.
  const std::vector<CellLink>& Links() const;
  const CellLink* LinkAt(int col, int row) const;  // the last made, where links overlap
  // Takes away the links that meet the link's area and adds it (or, with nullopt, only
  // takes away those that meet AREA); one undoable action.
  void SetLink(const Rect& area, std::optional<CellLink> link);

  // Conditional formats and data validation, as the sheet's file gives them (no history:
  // they are not edited here). Their areas move with their cells when cells are inserted
  // or deleted; a rule whose cells are all deleted goes.
  const std::vector<ConditionalFormat>& ConditionalFormats() const;
  void SetConditionalFormats(std::vector<ConditionalFormat> formats);
  // The format of the first rule that holds for the cell, its formulas calculated there.
  std::optional<ConditionalStyle> ConditionalStyleAt(int col, int row) const;
  const std::vector<Validation>& Validations() const;
  void SetValidations(std::vector<Validation> validations);
  const Validation* ValidationAt(int col, int row) const;  // the first that covers the cell
  // Whether the cell's value keeps to its validation (true when it has none); a blank cell
  // does when the rule allows blanks.
  bool ValueAllowed(int col, int row) const;
  // The items a list validation of the cell offers: the texts of its list, or of the cells
  // its reference covers (empty ones left out); empty when the cell has no list.
  std::vector<std::string> ValidationList(int col, int row) const;

  // How the sheet's file sets its pages up (none for a sheet that no file set up); printing
  // follows it. Set as read, with no history.
  const std::optional<PageSettings>& PageSetup() const;
  void SetPageSetup(std::optional<PageSettings> settings);

  // The colour of the sheet's tab (palette index), or none.
  std::optional<uint8_t> TabColor() const;
  void SetTabColor(std::optional<uint8_t> color);

  // What the sheet's file held that the workbook keeps without showing it (for the codec).
  FileParts& KeptParts();
  const FileParts& KeptParts() const;
  // The insertions and deletions of cells made on the sheet, oldest first (an undone one is
  // taken off, a redone one put back): the kept parts tied to cell positions follow them.
  const std::vector<CellShift>& CellShifts() const;

  // Calls fn for every cell that holds a value, a formula or a style other than the one
  // its row, column or sheet gives it, column by column and top to bottom in each column.
  void VisitCells(const std::function<void(int col, int row)>& fn) const;

 private:
  friend class Workbook;
  friend class Cell;
  friend struct BookState;
  Sheet(Workbook& book, std::string name);
  Workbook* book_;
  std::unique_ptr<SheetData> data_;  // all the sheet holds, so that it travels whole
};

// A defined name: a formula (usually a reference such as Sheet1!$A$1:$A$9) known by a
// name in the whole workbook (Scope -1) or on one sheet (its index).
struct NameDefinition {
  std::string Name;
  int Scope = -1;
  std::string Formula;  // without "=", A1 style
  bool operator==(const NameDefinition&) const = default;
};

class Workbook {
 public:
  Workbook();  // one empty sheet "Sheet1"
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // Sheets.
  int SheetCount() const;
  // Raising the count appends empty sheets; lowering it deletes sheets from the end.
  void SetSheetCount(int count);
  Sheet& GetSheet(int index);
  const Sheet& GetSheet(int index) const;
  Sheet& AppendSheet(std::string_view name = {});  // default "SheetN"
  void DeleteSheet(int index);  // SheetError for the last sheet or the last visible one
  void RenameSheet(int index, std::string_view name);  // SheetError for a clash or bad name
  int FindSheet(std::string_view name) const;          // -1 when absent (case-insensitive)
  // name itself when no sheet has it, else name cut to leave room for " (2)", " (3)", ...
  // and the first of those that is free; always cut to the 31 characters a name may have.
  std::string UniqueSheetName(std::string_view name) const;
  // Moves sheet `from` so that `to` is its index afterwards and makes it the active sheet;
  // one undoable action. Formulas keep reading what they read: references name sheets, not
  // places; a 3-D reference (Sheet1:Sheet3!A1) keeps its two end sheets and reads the
  // sheets between them wherever they now stand.
  void MoveSheet(int from, int to);
  // Copies sheet `index` with all it holds (cells, formulas, styles, sizes, merges, comments,
  // links, panes, zoom, defined names of its own and what its file held) under
  // UniqueSheetName of its name ("Sheet1 (2)"; a copy of that, "Sheet1 (3)"), as sheet `to`
  // (0 to SheetCount()), and makes
  // the copy the active sheet; one undoable action. The copy's references to the sheet it
  // was copied from read the copy itself, as in the peers. Returns the copy.
  Sheet& CopySheet(int index, int to);
  int ActiveSheetIndex() const;
  void SetActiveSheet(int index);
  Sheet& ActiveSheet();
  // Back to one empty sheet "Sheet1", no history, no custom formats.
  void Reset();

  // Calculation.
  bool AutoRecalc() const;
  void SetAutoRecalc(bool on);
  void Recalculate();
  // Defined names. Defining a name that exists (same name and scope) replaces it; throws
  // SheetError for a name that is no valid name or a formula that cannot be read.
  void DefineName(std::string_view name, std::string_view formula, int scope = -1);
  void DeleteName(std::string_view name, int scope = -1);
  std::vector<NameDefinition> Names() const;
  // A workbook name of a cell of another workbook, known from a file that linked to it:
  // formulas read the value the file cached for that cell (a defined name of the same name
  // comes first). Not listed among Names(); the file keeps the link itself for saving.
  void SetLinkedName(std::string_view name, const CellValue& value);

  // The formulas the last calculation found reading each other in a circle; they show
  // #VALUE! until the circle is broken.
  std::vector<CellPos> CircularReferences() const;

  // View flags.
  bool ShowCaptionBar() const;
  void SetShowCaptionBar(bool on);
  bool ShowHeaders() const;
  void SetShowHeaders(bool on);
  bool ShowFormulas() const;
  void SetShowFormulas(bool on);
  bool R1C1ReferenceStyle() const;
  void SetR1C1ReferenceStyle(bool on);

  // The style of a cell that was never formatted.
  const CellStyle& DefaultStyle() const;
  void SetDefaultStyle(const CellStyle& style);
  NumberFormats& Formats();
  const NumberFormats& Formats() const;

  // Batches: notices and recalculation wait for the outermost EndUpdate, and the actions
  // done inside become one entry of the history (described by the first of them).
  void BeginUpdate();
  // A batch whose actions become one history entry with this description ("Replace").
  void BeginUpdate(std::string_view description);
  void EndUpdate();
  bool InUpdate() const;

  // Undo history.
  int MaxUndo() const;
  void SetMaxUndo(int count);
  std::vector<std::string> UndoList() const;  // most recent first
  std::vector<std::string> RedoList() const;  // next to redo first
  void Undo(int count = 1);
  void Redo(int count = 1);
  void ClearHistory();
  // Undoes the most recent action and forgets it, leaving nothing to redo: an entry the
  // sheet refused once it was made (its validation).
  void Withdraw();
  // Loading a file switches recording off so that it costs no history.
  void SetRecording(bool on);
  bool Recording() const;

  // Observers are not owned; remove them before they die.
  void AddObserver(WorkbookObserver* observer);
  void RemoveObserver(WorkbookObserver* observer);

  bool HasClipboard() const;
  void ClearClipboard();

  // What the workbook's file held that the workbook keeps without showing it (for the
  // codec); emptied by Reset.
  FileParts& KeptParts();
  const FileParts& KeptParts() const;

 private:
  friend class Sheet;
  friend class Cell;
  friend struct BookState;
  std::unique_ptr<BookState> state_;
};

// RAII batch.
class UpdateBatch {
 public:
  explicit UpdateBatch(Workbook& book) : book_(book) { book_.BeginUpdate(); }
  UpdateBatch(Workbook& book, std::string_view description) : book_(book) {
    book_.BeginUpdate(description);
  }
  ~UpdateBatch() { book_.EndUpdate(); }
  UpdateBatch(const UpdateBatch&) = delete;
  UpdateBatch& operator=(const UpdateBatch&) = delete;

 private:
  Workbook& book_;
};

}  // namespace numora::sheet

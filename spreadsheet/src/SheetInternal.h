#pragma once
// Inside of the workbook: the sparse cell store, the style table, the undo history and the
// formula engine (libixion parses and prints; we track dependencies and evaluate).

#include <algorithm>
#include <deque>
#include <ixion/address.hpp>
#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_tokens.hpp>
#include <ixion/model_context.hpp>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "numora/Workbook.h"

namespace numora::sheet {

// ASCII case mapping for names, booleans and texts compared without case; the bytes of other
// UTF-8 characters stay as they are.
inline std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}
inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A rectangle with its corners in order and inside the grid.
inline Rect ClipToGrid(const Rect& r) {
  return Rect{std::max(0, std::min(r.Left, r.Right)), std::max(0, std::min(r.Top, r.Bottom)),
              std::min(kMaxColumns - 1, std::max(r.Left, r.Right)),
              std::min(kMaxRows - 1, std::max(r.Top, r.Bottom))};
}

enum class CellKind : uint8_t { Empty = 0, Number, Text, Boolean, Error, Formula };

// One stored cell: 16 bytes. Text and formula payloads live in the sheet's pools.
struct CellRec {
  uint32_t Row = 0;
  uint16_t Style = 0;
  CellKind Kind = CellKind::Empty;
  uint8_t Small = 0;  // boolean value or error code
  union {
    double Num = 0;
    uint32_t Ref;  // index in Texts or Formulas
  };
};
static_assert(sizeof(CellRec) == 16);

struct FormulaRec {
  ixion::formula_tokens_store_ptr_t Tokens;
  CellValue Result;
};

struct Column {
  std::vector<CellRec> Cells;  // sorted by Row
};

// A self-contained copy of one cell, for snapshots and the clipboard.
struct CellCopy {
  int Col = 0;
  int Row = 0;
  CellRec Rec;
  std::string Text;
  FormulaRec Formula;
};

struct SheetData {
  std::string Name;
  std::vector<Column> Columns;  // grows on demand up to kMaxColumns
  std::vector<std::string> Texts;
  std::vector<uint32_t> FreeTexts;
  std::vector<FormulaRec> Formulas;
  std::vector<uint32_t> FreeFormulas;
  Rect Selection{0, 0, 0, 0};
  bool ShowGrid = true;
  std::vector<uint16_t> ColumnWidths;  // empty or kMaxColumns, 0 = default
  uint16_t DefaultColumnWidth = 0;     // 0 = Sheet::kDefaultColumnWidth
  std::vector<uint8_t> ColumnHidden;   // empty or kMaxColumns
  std::vector<uint16_t> RowHeights;    // empty or kMaxRows
  std::vector<uint8_t> RowHidden;      // empty or kMaxRows
  std::vector<Rect> Merges;
  // Styles of whole columns, whole rows and the whole sheet, so that formatting them costs
  // what the stored cells cost: style id + 1, 0 for none. A cell without a record shows its
  // row's style, else its column's, else the sheet's, else the default.
  std::vector<uint16_t> ColumnStyles;  // empty or kMaxColumns
  std::vector<uint16_t> RowStyles;     // empty or kMaxRows
  uint16_t SheetStyle = 0;

  // The style id a cell without a record shows.
  uint16_t BaseStyle(int col, int row) const;
  // The style id under a column or row style (the sheet's or the default).
  uint16_t SheetBase() const { return SheetStyle ? SheetStyle - 1 : 0; }
  bool HasSpanStyles() const {
    auto any = [](const std::vector<uint16_t>& v) {
      return std::any_of(v.begin(), v.end(), [](uint16_t x) { return x != 0; });
    };
    return SheetStyle != 0 || any(ColumnStyles) || any(RowStyles);
  }

  const CellRec* Find(int col, int row) const;
  CellRec* Find(int col, int row);
  // A new record takes the style the cell showed without one.
  CellRec& Ensure(int col, int row);
  // Drops the payload of a record and makes it Empty (keeps its style).
  void ReleasePayload(CellRec& rec);
  // Removes records that hold nothing (Empty with the style the cell shows without one).
  void Compact(int col);
  // The same for the rows top to bottom only: what a change there can have emptied.
  void Compact(int col, int top, int bottom);
  uint32_t AddText(std::string text);
  uint32_t AddFormula(FormulaRec f);

  CellCopy CopyOut(int col, const CellRec& rec) const;
  // Writes a copy at (col,row) replacing what is there (the payload is duplicated).
  void PutCopy(int col, int row, const CellCopy& copy);
  // All stored cells in the rectangle, column by column.
  std::vector<CellCopy> Extract(const Rect& r) const;
  // Empties the rectangle (records removed) and writes the copies back.
  void Replace(const Rect& r, const std::vector<CellCopy>& cells);
  void EraseRect(const Rect& r);
};

// The tokens a formula had before a change rewrote them.
struct FormerTokens {
  int Sheet, Col, Row;
  ixion::formula_tokens_store_ptr_t Tokens;
};

// One reversible step: applying it swaps the stored state with the live one.
struct Snapshot {
  virtual ~Snapshot() = default;
  virtual void Swap(BookState& book) = 0;
};

// Column widths, row heights, hidden columns and rows, merged areas of a sheet.
struct LayoutSnapshot : Snapshot {
  int SheetIndex;
  std::vector<uint16_t> ColumnWidths;
  std::vector<uint8_t> ColumnHidden;
  std::vector<uint16_t> RowHeights;
  std::vector<uint8_t> RowHidden;
  std::vector<Rect> Merges;
  std::vector<uint16_t> ColumnStyles;
  std::vector<uint16_t> RowStyles;
  uint16_t SheetStyle;
  LayoutSnapshot(BookState& book, int sheet);
  void Swap(BookState& book) override;
};

// Hidden flags of a run of rows or columns: what a hide or show changes, not the sheet.
struct HiddenSnapshot : Snapshot {
  int SheetIndex;
  bool Rows;
  int First;
  std::vector<uint8_t> Flags;  // of First, First + 1, ...
  HiddenSnapshot(BookState& book, int sheet, bool rows, int first, int last);
  void Swap(BookState& book) override;
};

// The merged areas a merge or split removed and the one a merge added, at their places in
// the sheet's list, so that a merge costs its own areas and not the whole list.
struct MergesSnapshot : Snapshot {
  int SheetIndex;
  std::vector<std::pair<size_t, Rect>> Removed;  // ascending places
  std::optional<Rect> Added;                     // at the end of the list
  bool Applied = false;
  // Applies the change: the areas meeting R go; ADDED (when given) joins at the end.
  MergesSnapshot(BookState& book, int sheet, const Rect& r, std::optional<Rect> added);
  void Swap(BookState& book) override;
};

struct Action {
  std::string Description;
  std::vector<std::unique_ptr<Snapshot>> Parts;
};

struct StyleHash {
  size_t operator()(const CellStyle& s) const;
};

// How a structural change moves cells: along rows (vertical) or columns, for the cells
// whose other coordinate lies in [Lo, Hi], from At on by N (insert) or removing N.
struct Shift {
  int Sheet = 0;
  bool Vertical = true;
  bool Insert = true;
  int Lo = 0;
  int Hi = 0;
  int At = 0;
  int N = 0;
  // Moves a cell; false when it is deleted or pushed off the grid.
  bool Move(int sheet, int& col, int& row) const;
  // Moves a range; false when it disappears.
  bool MoveRange(int sheet, int& c1, int& r1, int& c2, int& r2) const;
};

// Moves the records of a sheet as a shift says; what is deleted or pushed off goes.
void MoveCells(SheetData& d, const Shift& s);

// An insertion or deletion of cells, undone by moving the cells back.
struct ShiftSnapshot : Snapshot {
  ShiftSnapshot(const Shift& shift, ShiftMode mode);
  void Apply(BookState& book);
  void Revert(BookState& book);
  void Swap(BookState& book) override;
  void Notify(BookState& book) const;

  Shift S;
  ShiftMode Mode;
  bool Applied = false;
  std::vector<CellCopy> Removed;
  std::vector<FormerTokens> Former;
  std::unique_ptr<LayoutSnapshot> Layout;  // the layout of the other state
};

// A block of cells cut and pasted: the cells of `From` on FromSheet go by (DCol, DRow) to
// ToSheet; what stood in the target and did not come from the block is overwritten.
struct BlockMove {
  int FromSheet = 0;
  Rect From;
  int ToSheet = 0;
  int DCol = 0;
  int DRow = 0;
  Rect To() const {
    return Rect{From.Left + DCol, From.Top + DRow, From.Right + DCol, From.Bottom + DRow};
  }
  bool Moves(int sheet, int col, int row) const {
    return sheet == FromSheet && From.Contains(col, row);
  }
  // Where a referenced cell is now; false when it was overwritten.
  bool MoveCell(int& sheet, int& col, int& row) const;
  // A range follows only when it lies wholly in the block; false when wholly overwritten.
  bool MoveRange(int& sheet, int& c1, int& r1, int& c2, int& r2) const;
};

class FormulaEngine {
 public:
  explicit FormulaEngine(BookState& book);
  ~FormulaEngine();

  // Parses "=..." text without the "=" at a position; throws SheetError.
  ixion::formula_tokens_store_ptr_t Parse(int sheet, int col, int row, std::string_view text,
                                          bool r1c1);
  std::string Print(int sheet, int col, int row, const ixion::formula_tokens_t& tokens,
                    bool r1c1) const;

  // Registration of formula cells in the dependency tracker.
  void Add(int sheet, int col, int row, const ixion::formula_tokens_store_ptr_t& tokens);
  void Remove(int sheet, int col, int row);
  // A constant or formula changed here.
  void NoteModified(int sheet, const Rect& r);
  void NoteFormula(int sheet, int col, int row);
  // A new dependency context from the sheets as they are (after structural changes and
  // their undo), every formula calculated again.
  // `recalculate` false keeps the results: for changes that move formulas together with
  // their data (what Adjust reports as dirty must then be noted).
  void Rebuild(bool recalculate = true);
  // Sheets renamed or one added at the end: no formula moves or reads anything else, only
  // the names formulas are read and printed with change.
  void SheetNamesChanged();
  // Rebuild with every formula rewritten for a change of cell positions. `shift` moves
  // cells; `deletedSheet` (or -1) turns references to that sheet into #REF!. Must be called
  // before the cells move; answers the new tokens by (sheet, old col, old row).
  // A formula whose value may change: new tokens (or null when they stay) and where the
  // formula will stand.
  struct Rewrite {
    int Sheet, Col, Row;
    ixion::formula_tokens_store_ptr_t Tokens;
    int NewSheet, NewCol, NewRow;
  };
  std::vector<Rewrite> Adjust(const Shift* shift, int deletedSheet);
  // Formulas whose references change when a block is cut and pasted (references into the
  // block follow it, references to overwritten cells become #REF!), and those in the block,
  // which move; tokens are for the new position. Call before the cells move.
  std::vector<Rewrite> Relocate(const BlockMove& move);
  // Tokens copied into another position as a copy-paste does (relative parts move).
  ixion::formula_tokens_store_ptr_t Move(int sheet, int col, int row, int toSheet, int toCol,
                                         int toRow, const ixion::formula_tokens_store_ptr_t& t);

  // Calculates what is dirty (everything after Rebuild).
  void Calculate();
  bool HasPending() const;
  void CalculateAll();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

struct BookState {
  Workbook* Self = nullptr;
  std::vector<std::unique_ptr<Sheet>> Sheets;
  int Active = 0;
  bool AutoRecalc = true;
  bool ShowCaptionBar = true;
  bool ShowHeaders = true;
  bool ShowFormulas = false;
  bool R1C1 = false;
  std::vector<CellStyle> Styles;  // [0] is the default style
  std::unordered_map<CellStyle, uint16_t, StyleHash> StyleIndex;
  NumberFormats Formats;
  std::unique_ptr<FormulaEngine> Engine;

  int UpdateDepth = 0;
  ChangeNotice Pending;
  std::vector<WorkbookObserver*> Observers;

  std::deque<Action> UndoStack;  // back is the most recent
  std::deque<Action> RedoStack;  // back is the next to redo
  std::optional<Action> Open;    // the action of the running batch
  int MaxUndo = 100;
  bool Recording = true;
  bool Replaying = false;

  // The workbook's clipboard.
  bool HasClip = false;
  bool ClipCut = false;
  int ClipSheet = 0;
  Rect ClipArea;
  std::vector<CellCopy> ClipCells;

  explicit BookState(Workbook* self);
  static BookState& Of(const Sheet& s);
  SheetData& Data(int sheet) { return *Sheets[static_cast<size_t>(sheet)]->data_; }
  const SheetData& Data(int sheet) const { return *Sheets[static_cast<size_t>(sheet)]->data_; }
  int IndexOf(const Sheet* sheet) const;
  uint16_t StyleId(const CellStyle& s);

  // Starts an action (or joins the running batch's); `part` is captured before the change.
  void Record(std::string_view description, std::unique_ptr<Snapshot> part);
  void RecordCells(std::string_view description, int sheet, const Rect& r);
  void RecordSheet(std::string_view description, int sheet);
  void RecordLayout(std::string_view description, int sheet);
  void Notify(uint32_t what, int sheet, const Rect& area);
  void Flush();
  void AfterEdit();  // recalculation when automatic and not in a batch

  // Puts the cells of a rectangle back into the dependency tracker after they changed
  // wholesale (undo of a cell snapshot).
  void UnregisterFormulas(int sheet, const Rect& r);
  void RegisterFormulas(int sheet, const Rect& r);
  // Sets the content of one cell, keeping the dependency tracker in step.
  void WriteCell(int sheet, int col, int row, CellKind kind, double num, std::string text,
                 uint8_t small, ixion::formula_tokens_store_ptr_t tokens);
  CellValue ValueAt(int sheet, int col, int row) const;
  // Puts the new tokens of rewritten formulas in place and answers the former ones, which
  // RestoreTokens puts back (and empties).
  std::vector<FormerTokens> PutTokens(const std::vector<FormulaEngine::Rewrite>& rewrites);
  void RestoreTokens(std::vector<FormerTokens>& former);
  // Takes a sheet out of the book (references to it become #REF!) and answers the former
  // tokens of the formulas that changed; PutBackSheet undoes that.
  std::vector<FormerTokens> TakeOutSheet(int index, std::unique_ptr<SheetData>& held);
  void PutBackSheet(int index, std::unique_ptr<SheetData> held, std::vector<FormerTokens> former);
};

// Recognition of typed text (numbers, percentages, booleans) with the locale's separators.
struct TypedValue {
  CellKind Kind = CellKind::Text;
  double Number = 0;
  bool Percent = false;
  bool HasDecimals = false;
  bool Currency = false;  // typed with a "$" sign
  std::string DateCode;   // a date or time: the format code that shows it
};
TypedValue RecogniseTyped(std::string_view text);
// A typed date, time or both as a day serial with the format code that shows it as typed.
bool RecogniseDate(std::string_view text, double& serial, std::string& code);
// The text a date-formatted number is edited as (reads back with RecogniseDate).
std::string DateEditText(double serial);
std::string EditText(double value, bool percent);

}  // namespace numora::sheet

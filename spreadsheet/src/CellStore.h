#pragma once
// The sparse cell store of a sheet: 16-byte records per column, sorted by row, with the
// texts and formulas in pools, and whole-column, whole-row and sheet styles.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formula/FormulaTokens.h"
#include "numora/sheet/Workbook.h"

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

// Orders a column's records by row, for binary searches.
inline constexpr auto RowLess = [](const CellRec& r, uint32_t row) { return r.Row < row; };

struct FormulaRec {
  formula::FormulaPtr Tokens;
  CellValue Result;
  // The area of the array formula the cell belongs to; empty (Right < Left) for a plain
  // formula. Its top-left cell (the master) is calculated and fills the others.
  Rect Array{0, 0, -1, -1};
  bool InArray() const { return Array.Right >= Array.Left; }
};

struct Column {
  std::vector<CellRec> Cells;  // sorted by Row
  // Where Find met a cell last: a sheet is mostly read row after row (a CSV, a screen, a
  // save), so the next cell asked for is mostly this one or the next. A workbook is used
  // from one thread.
  mutable size_t Last = 0;
};

// A self-contained copy of one cell, for snapshots and the clipboard.
struct CellCopy {
  int Col = 0;
  int Row = 0;
  CellRec Rec;
  std::string Text;
  FormulaRec Formula;
};

// Turns a copied formula cell into a constant holding its result.
void FormulaToValue(CellCopy& c);

struct SheetData {
  std::string Name;
  std::vector<Column> Columns;  // grows on demand up to kMaxColumns
  std::vector<std::string> Texts;
  std::vector<uint32_t> FreeTexts;
  std::vector<FormulaRec> Formulas;
  std::vector<uint32_t> FreeFormulas;
  Rect Selection{0, 0, 0, 0};
  SheetViewState View;  // frozen panes, scroll position, zoom
  bool ShowGrid = true;
  SheetVisibility Visibility = SheetVisibility::Visible;
  std::vector<uint16_t> ColumnWidths;  // empty or kMaxColumns, 0 = default
  uint16_t DefaultColumnWidth = 0;     // 0 = Sheet::kDefaultColumnWidth
  int DefaultRowHeight = Sheet::kDefaultRowHeight;
  std::vector<uint8_t> ColumnHidden;  // empty or kMaxColumns
  std::vector<uint16_t> RowHeights;   // empty or kMaxRows
  std::vector<uint8_t> RowHidden;     // empty or kMaxRows
  std::vector<Rect> Merges;
  // Styles of whole columns, whole rows and the whole sheet, so that formatting them costs
  // what the stored cells cost: style id + 1, 0 for none. A cell without a record shows its
  // row's style, else its column's, else the sheet's, else the default.
  std::vector<uint16_t> ColumnStyles;  // empty or kMaxColumns
  std::vector<uint16_t> RowStyles;     // empty or kMaxRows
  uint16_t SheetStyle = 0;
  FileParts Kept;                     // what the sheet's file held that the workbook only carries
  std::vector<CellShift> CellShifts;  // cells inserted or deleted, oldest first
  CommentMap Comments;
  std::vector<CellLink> Links;
  std::vector<ConditionalFormat> CondFormats;
  std::vector<Validation> Validations;
  std::optional<uint8_t> TabColor;
  std::optional<PageSettings> PageSetup;
  // The rules' formulas read once, by rule (conditional formats' rules one after another,
  // then the validations): Formula1 and Formula2, null where empty or unreadable.
  mutable std::vector<std::array<formula::FormulaPtr, 2>> RuleTokens;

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
  // The cells of each array formula take the tokens of its first cell (after its tokens
  // were rewritten for a move).
  void SyncArrays();
};

}  // namespace numora::sheet

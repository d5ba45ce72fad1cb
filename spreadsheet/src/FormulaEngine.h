#pragma once
// The formula engine of a workbook (FormulaEngine.cpp) and the defined names it reads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "SheetGeometry.h"
#include "formula/FormulaTokens.h"

namespace numora::sheet::formula {
class CalcPass;
class StringPool;
}  // namespace numora::sheet::formula

namespace numora::sheet {
struct BookState;
}

namespace numora::sheet {

class FormulaEngine {
 public:
  explicit FormulaEngine(BookState& book);
  ~FormulaEngine();

  // Parses "=..." text without the "=" at a position; throws SheetError.
  formula::FormulaPtr Parse(int sheet, int col, int row, std::string_view text, bool r1c1);
  // `sheetNames` writes the sheet of every reference (names, which belong to no sheet).
  std::string Print(int sheet, int col, int row, const formula::Formula& tokens, bool r1c1,
                    bool sheetNames = false) const;

  // The pool of the formulas' texts.
  const std::shared_ptr<formula::StringPool>& Strings() const;
  // Takes STRINGS as the pool of the formulas' texts: for a workbook filled with tokens
  // read elsewhere over that pool. Only while the workbook holds no formula.
  void UseStrings(std::shared_ptr<formula::StringPool> strings);
  // The tokens every formula equal to T shares (T itself when it is the first).
  formula::FormulaPtr Share(const formula::FormulaPtr& t);

  // Registration of formula cells in the dependency tracker.
  void Add(int sheet, int col, int row, const formula::FormulaPtr& tokens);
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
    formula::FormulaPtr Tokens;
    int NewSheet, NewCol, NewRow;
  };
  std::vector<Rewrite> Adjust(const Shift* shift, int deletedSheet);
  // Formulas whose references change when a block is cut and pasted (references into the
  // block follow it, references to overwritten cells become #REF!), and those in the block,
  // which move; tokens are for the new position. Call before the cells move.
  std::vector<Rewrite> Relocate(const BlockMove& move);
  // Tokens copied into another position as a copy-paste does (relative parts move).
  formula::FormulaPtr Move(int sheet, int col, int row, int toSheet, int toCol, int toRow,
                           const formula::FormulaPtr& t);

  // Tokens read at (sheet, col, row) printed (A1 style) for (toCol, toRow) once the shift
  // has moved cells: their targets move as a cell formula's do (a rule's formula).
  std::string PrintShifted(int sheet, int col, int row, int toCol, int toRow, const Shift& shift,
                           const formula::Formula& tokens) const;

  // The value of tokens calculated at (sheet, col, row) without a cell there: relative
  // references count from that cell (the rules of conditional formats and validation).
  CellValue Evaluate(int sheet, int col, int row, const formula::Formula& tokens);
  // Every value the tokens give there, row by row: the cells of a reference, the elements
  // of an array, or the single value.
  std::vector<CellValue> EvaluateAll(int sheet, int col, int row, const formula::Formula& tokens);
  // The order of two values as the comparison operators see it: -1, 0 or 1 (texts without
  // case; numbers before texts before booleans; an empty value as the other's kind's 0).
  static int Compare(const CellValue& a, const CellValue& b);

  // Calculates what is dirty (everything after Rebuild).
  void Calculate();
  bool HasPending() const;
  void CalculateAll();
  std::vector<CellPos> CircularCells() const;
  // Does the formula use a function calculated at every recalculation (RAND, NOW, ...)?
  static bool IsVolatile(const formula::Formula& tokens);

 private:
  // Calculates the formula at KEY (a dependency index key) or gives it the circle's #VALUE!.
  void CalculateOne(uint64_t key, bool circular, formula::CalcPass& pass);
  // Calculates an array formula at its master cell and puts its results into its area.
  void FillArray(int sheet, const Rect& area, const formula::Formula& tokens,
                 formula::CalcPass& pass);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A defined name: a formula (usually a reference) known by a name in the whole workbook
// or on one sheet.
struct DefinedName {
  std::string Name;
  int Scope = -1;              // the sheet the name belongs to, -1 for the workbook
  formula::FormulaPtr Tokens;  // read at A1 of the first sheet
};

// A workbook name of a cell of another workbook, which this one cannot calculate: the value
// the file cached for it.
struct LinkedName {
  std::string Name;
  CellValue Value;
};

}  // namespace numora::sheet

#pragma once
// The state of a workbook behind its public face: sheets, styles, formats, the formula
// engine, observers, the undo history and the clipboard.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CellStore.h"
#include "FormulaEngine.h"
#include "History.h"
#include "SheetNotes.h"

namespace numora::sheet {

struct StyleHash {
  size_t operator()(const CellStyle& s) const;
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
  std::vector<DefinedName> Names;
  std::vector<LinkedName> LinkedNames;
  FileParts Kept;  // what the file held that the workbook only carries
  // Defines NAME (checked) for SCOPE (-1 the workbook) as TOKENS, read at A1 of the scope's
  // sheet, replacing a name of that text there; the caller rebuilds the engine.
  void PutName(std::string_view name, int scope, formula::FormulaPtr tokens);
  // The name seen from a sheet: its own name first, else the workbook's; null when none.
  const DefinedName* FindName(std::string_view name, int sheet) const;
  const LinkedName* FindLinkedName(std::string_view name) const;
  // The names once sheet `index` goes: its own names go with it, the names of the sheets
  // after it move up, and references into it read #REF!, as Excel rewrites them.
  void NamesWithoutSheet(int index);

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
  NotesCopy ClipNotes;  // the comments and links of the copied cells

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
                 uint8_t small, formula::FormulaPtr tokens);
  CellValue ValueAt(int sheet, int col, int row) const;
  // Puts the new tokens of rewritten formulas in place and answers the former ones, which
  // RestoreTokens puts back (and empties).
  std::vector<FormerTokens> PutTokens(const std::vector<FormulaEngine::Rewrite>& rewrites);
  void RestoreTokens(std::vector<FormerTokens>& former);
  // Takes a sheet out of the book (references to it become #REF!) and answers the former
  // tokens of the formulas that changed; PutBackSheet undoes that.
  std::vector<FormerTokens> TakeOutSheet(int index, std::unique_ptr<SheetData>& held);
  void PutBackSheet(int index, std::unique_ptr<SheetData> held, std::vector<FormerTokens> former);
  // A sheet of this book holding `data` (not yet among its sheets).
  std::unique_ptr<Sheet> NewSheet(std::unique_ptr<SheetData> data);
};

}  // namespace numora::sheet

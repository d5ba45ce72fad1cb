#pragma once
// Find and Replace over a workbook: in the cells' texts as typed (formulas) or as shown
// (values), with or without matching case, the whole cell or any part of it, on the active
// sheet or in all sheets. Cells are searched row by row, left to right.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

enum class FindIn : uint8_t {
  Formulas,  // the text as typed: a formula's text, a number as it is edited
  Values,    // the text the cell shows: values through their number formats
};

struct FindOptions {
  std::string What;
  FindIn In = FindIn::Formulas;
  bool MatchCase = false;
  bool WholeCell = false;  // the cell's whole text, not a part of it
  bool AllSheets = false;
};

// Whether text holds What (or is What, for a whole-cell search). Without MatchCase letters
// compare by their Unicode case folding ("Straße" and "STRASSE" stay apart; "É" finds "é").
bool TextMatches(std::string_view text, const FindOptions& options);
// Replaces every match in text with With; answers how many were replaced.
int ReplaceInText(std::string& text, const FindOptions& options, std::string_view with);

// The text of a cell that a search looks at; empty for an empty cell.
std::string SearchedText(const Cell& cell, FindIn in);

// The first matching cell after From (before it when Backwards), wrapping round the sheet
// and, with AllSheets, through the other sheets; From itself comes last. None when no cell
// matches or What is empty.
std::optional<CellPos> FindNext(Workbook& book, const FindOptions& options, CellPos from,
                                bool backwards = false);
// Every matching cell of sheet (of every sheet with AllSheets), in search order.
std::vector<CellPos> FindAll(Workbook& book, const FindOptions& options, int sheet);

// Whether Replace may change the cell: it matches, and its match is no calculated value
// (a search in values finds a formula's result, which only its formula can change).
bool CanReplace(Workbook& book, const FindOptions& options, CellPos at);
// Replaces the matches in one cell's text as typed and sets it as if typed; one undoable
// action "Replace". False when CanReplace is false. Throws SheetError when the new text is
// a formula that cannot be read (the cell is left as it was).
bool ReplaceCell(Workbook& book, const FindOptions& options, CellPos at, std::string_view with);
// Replaces in every cell CanReplace allows on sheet (every sheet with AllSheets) as one
// undoable action "Replace"; cells whose new formula cannot be read are left as they were
// and counted in Failed. Answers the number of cells changed.
int ReplaceAll(Workbook& book, const FindOptions& options, std::string_view with, int sheet,
               int* failed = nullptr);

}  // namespace numora::sheet

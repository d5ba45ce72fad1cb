#pragma once
// The workbook audit: each formula's value as this workbook calculates it against the value
// the program that saved the file had calculated (a file keeps both the formula and its
// last result). Cells whose values differ are listed with the likely reason, so that a user
// can tell how far a recalculation can be trusted.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

// A formula cell as its file held it: where it is, its formula and the value saved with it.
struct SavedResult {
  CellPos Pos;
  std::string Formula;  // without "="; empty when the file's formula could not be read
  CellValue Value;      // the result the saving program had calculated
  std::string Note;     // why the formula could not be read, when it could not
};

// Why a formula's value may differ from the saved one, where that can be told.
enum class CheckReason {
  Unknown,              // nothing known explains it
  Volatile,             // calls RAND, NOW, TODAY, OFFSET, INDIRECT, ... (new at each run)
  ExternalReference,    // reads another workbook, whose cells are not here
  FunctionUnavailable,  // calls a function this workbook does not calculate
  Circular,             // takes part in a circle of formulas
  NotCalculated,        // the file's formula could not be read; its saved value is shown
};

// "volatile function", "external reference", "function not available", "circular" ...;
// empty for Unknown.
std::string_view CheckReasonText(CheckReason reason);

// Numbers agree when they are equal rounded to 15 significant digits (all Excel shows);
// texts, booleans and errors when they are the same. Kinds must match.
bool ValuesAgree(const CellValue& saved, const CellValue& ours);

struct CheckFinding {
  CellPos Pos;
  std::string Sheet;    // the sheet's name
  std::string Formula;  // "=..." as the workbook holds it (the file's text when not calculated)
  CellValue Saved;
  CellValue Ours;  // equals Saved where the formula was not calculated
  bool Calculated = true;
  CheckReason Reason = CheckReason::Unknown;
  std::string Note;  // the reader's words on a formula it could not read
};

struct CheckReport {
  std::size_t Checked = 0;  // formula cells compared
  std::size_t Agreeing = 0;
  std::vector<CheckFinding> Findings;  // sheet by sheet, column by column, top to bottom
  bool AllAgree() const { return Findings.empty(); }
};

// Compares every saved result (of sheet SHEET only when it is 0 or more) with the value of
// its cell in BOOK, which must have been calculated. A cell that no longer holds a formula
// where the file held one is listed as not calculated.
CheckReport CheckWorkbook(Workbook& book, const std::vector<SavedResult>& saved, int sheet = -1);

// A value as the audit writes it: numbers with 15 significant digits, texts in quotes,
// TRUE/FALSE, error texts; "(empty)" for no value.
std::string CheckValueText(const CellValue& value);

}  // namespace numora::sheet

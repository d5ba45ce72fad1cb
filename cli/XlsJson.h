#pragma once
// The workbook a JSON text describes (the input of `numora-cli xls build`, and what
// `numora-cli xls dump` writes): sheets with their cells, styles, merges, hidden columns
// and rows, and sizes.

#include <stdexcept>
#include <string_view>

#include "Json.h"
#include "numora/sheet/Workbook.h"

namespace numora::cli {

// What is wrong with the input: where the JSON cannot be read (line and column), or which
// part does not describe a workbook (the sheet and cell where it is a cell).
struct JsonInputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Fills BOOK (a new workbook) from JSON; its formulas are calculated when this returns.
// Throws JsonInputError.
void BuildWorkbookFromJson(std::string_view json, sheet::Workbook& book);

// A value's kind as the JSON of `xls dump` and `xls check` names it.
const char* ValueKindName(const sheet::CellValue& v);
// A value as that JSON writes it: a number (infinities and NaN, which JSON has no number
// for, as their text), a text, true or false, an error's text, or null.
void WriteCellValue(JsonWriter& w, const sheet::CellValue& v);

}  // namespace numora::cli

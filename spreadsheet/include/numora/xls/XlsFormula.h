#pragma once
// Formulas as Excel stores them: parsed tokens in reverse Polish order. One table of the
// built-in functions, by their Excel numbers, serves reading and writing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/SheetStyle.h"

namespace numora::xls {

struct XlsFunction {
  int number;        // Excel's function number
  const char* name;  // upper case
  int minArgs;
  int maxArgs;          // minArgs == maxArgs: a fixed count, stored without the count
  const char* classes;  // operand class per argument, the last one repeating: V value,
                        // R reference, A array
};

// The function with that number or name (case-insensitive), or nullptr.
const XlsFunction* FindFunction(int number);
const XlsFunction* FindFunction(std::string_view name);

// Sheet names for references to other sheets, by their index in the workbook's
// reference table.
struct FormulaDecodeContext {
  int row = 0;  // the cell the formula belongs to, for shared formulas
  int col = 0;
  const std::vector<std::string>* sheets = nullptr;  // "" where the entry is not a sheet
  // Excel 5 and 95 tokens: their own sizes, texts in the workbook's code page (BYTESTEXT
  // turns them into UTF-8), references to this workbook's sheets by the sheets' order.
  bool biff5 = false;
  std::function<std::string(const std::uint8_t*, std::size_t)> bytesText = {};
  const std::vector<std::string>* sheetsInOrder = nullptr;
};

// The formula text (without "=") of the tokens RGCE; EXTRA holds the data that follows
// the tokens (constant arrays). Throws XlsError on tokens that are damaged or unknown.
std::string DecodeFormula(const std::uint8_t* rgce, std::size_t cce, const std::uint8_t* extra,
                          std::size_t extraLen, const FormulaDecodeContext& ctx);

struct FormulaEncodeContext {
  // The reference-table index for a sheet named so, or -1 when there is no such sheet.
  std::function<int(const std::string& sheet)> sheetRef;
};

struct EncodedFormula {
  std::vector<std::uint8_t> tokens;
  std::vector<std::uint8_t> extra;  // constant arrays, stored after the tokens
};

// The tokens of formula TEXT (with or without the leading "="). Throws XlsError with the
// position in the text when it cannot be written (syntax, unknown function, bad count of
// arguments, unknown sheet).
EncodedFormula EncodeFormula(std::string_view text, const FormulaEncodeContext& ctx);

// "A", "Z", "AA", ... for a 0-based column.
using sheet::ColumnName;

}  // namespace numora::xls

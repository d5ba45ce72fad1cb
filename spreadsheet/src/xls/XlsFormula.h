#pragma once
// Formulas as Excel stores them: parsed tokens in reverse Polish order. One table of the
// built-in functions, by their Excel numbers, serves reading and writing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/SheetStyle.h"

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
  // The entries into this workbook's sheets that were deleted: references through them read
  // #REF!, as Excel shows them.
  const std::vector<bool>* deletedSheets = nullptr;
  // Excel 5 and 95 tokens: their own sizes, texts in the workbook's code page (BYTESTEXT
  // turns them into UTF-8), references to this workbook's sheets by the sheets' order.
  bool biff5 = false;
  std::function<std::string(const std::uint8_t*, std::size_t)> bytesText = {};
  const std::vector<std::string>* sheetsInOrder = nullptr;
  // Defined names by their NAME record (index 1 first; "" for a built-in name), and the
  // name of an external name (add-in functions) by reference entry and index.
  const std::vector<std::string>* names = nullptr;
  std::function<std::string(int ixti, int index)> externName = {};
};

// The formula text (without "=") of the tokens RGCE; EXTRA holds the data that follows
// the tokens (constant arrays). Throws XlsError on tokens that are damaged or unknown.
std::string DecodeFormula(const std::uint8_t* rgce, std::size_t cce, const std::uint8_t* extra,
                          std::size_t extraLen, const FormulaDecodeContext& ctx);

struct FormulaEncodeContext {
  // The reference-table index for a sheet named so (or a span "First:Last" of sheets), or
  // -1 when there is no such sheet.
  std::function<int(const std::string& sheet)> sheetRef;
  // The NAME record index (from 1) of a defined name, or -1.
  std::function<int(const std::string& name)> nameRef = {};
  // The reference entry and external name index of an add-in function (registered on
  // first use); false when add-ins cannot be stored.
  std::function<bool(const std::string& function, int& ixti, int& index)> addInRef = {};
};

struct EncodedFormula {
  std::vector<std::uint8_t> tokens;
  std::vector<std::uint8_t> extra;  // constant arrays, stored after the tokens
};

// The tokens of formula TEXT (with or without the leading "="). Throws XlsError with the
// position in the text when it cannot be written (syntax, unknown function, bad count of
// arguments, unknown sheet).
// `arrayFormula`: the tokens of an array formula (ARRAY record), whose operands are arrays.
EncodedFormula EncodeFormula(std::string_view text, const FormulaEncodeContext& ctx,
                             bool arrayFormula = false);

// "A", "Z", "AA", ... for a 0-based column.
using sheet::ColumnName;

}  // namespace numora::xls

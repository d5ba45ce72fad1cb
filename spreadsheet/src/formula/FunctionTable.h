#pragma once
// The one table of spreadsheet functions: name, Excel's function number (built-in) or none
// (an add-in, stored by name), argument counts and kinds, volatility and implementation.
// The evaluator, the check of typed formulas and the Excel 97 codec all read it.

#include <cstdint>
#include <span>
#include <string_view>

#include "formula/Evaluator.h"

namespace numora::sheet::formula {

using FunctionImpl = Val (*)(Evaluator& ev, const Args& a);

enum FunctionFlags : uint8_t {
  ffVolatile = 1,  // calculated again at every recalculation (RAND, NOW, OFFSET, ...)
  ffLiftAll = 2,   // element by element over every array argument, not only value ones (IF)
  ffAddIn = 4,     // not in Excel 97's built-in table: stored by name in files
  // Its result depends only on the values its arguments hold (SUM, COUNT, ...): within a
  // calculation pass the same areas give the same result.
  ffAggregate = 8,
  // Newer than the Excel 97 file format: stored by name with the "_xlfn." prefix later Excel
  // versions give it (IFERROR, IFNA, CONCAT, ...), where the add-ins have their plain name.
  ffLater = 16,
};

constexpr int kVarArgs = 30;  // most arguments a variable-count function takes

struct FunctionInfo {
  const char* Name;  // upper case
  int Number;        // Excel's built-in function number; -1 for an add-in
  int MinArgs;
  int MaxArgs;
  // Operand class per argument, the last one repeating: V a single value (references are
  // reduced to one cell, arrays calculated element by element in array formulas), R a
  // reference kept as it is, A an array (evaluated element by element).
  const char* Classes;
  uint8_t Flags;
  FunctionImpl Impl;
};

std::span<const FunctionInfo> AllFunctions();
// The function of a name (case-insensitive) or of an Excel number; nullptr when none.
const FunctionInfo* FindFunction(std::string_view name);
const FunctionInfo* FindFunctionByNumber(int number);
char ArgClass(const FunctionInfo& f, size_t index);

}  // namespace numora::sheet::formula

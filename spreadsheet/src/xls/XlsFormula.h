#pragma once
// Formulas as Excel stores them: parsed tokens in reverse Polish order, read straight into
// the workbook's own formula tokens and written straight from them, with no formula text in
// between. One table of the built-in functions, by their Excel numbers, serves both ways.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numora/sheet/SheetStyle.h"
#include "numora/xls/XlsBook.h"

namespace numora::sheet {
struct CellShift;
}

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

// A reference entry into sheets that were deleted: references through it read #REF!.
constexpr int kDeletedSheets = -2;

// What the tokens of one formula are read against.
struct FormulaDecodeContext {
  // Where the formula is read: its relative parts become offsets from this cell (for a
  // shared formula, any of its cells; for a name, A1 of its sheet).
  int sheet = 0;
  int row = 0;
  int col = 0;
  // The worksheets (first, last; indices among the book's worksheets) each reference entry
  // spans: first -1 where the entry is not this workbook's worksheets, kDeletedSheets where
  // they were deleted.
  const std::vector<std::pair<int, int>>* sheetRefs = nullptr;
  // Excel 5 and 95 tokens: their own sizes, texts in the workbook's code page (BYTESTEXT
  // turns them into UTF-8), references to this workbook's sheets by the sheets' order
  // (SHEETSINORDER: the worksheet index of each sheet entry, -1 for other sheets).
  bool biff5 = false;
  std::function<std::string(const std::uint8_t*, std::size_t)> bytesText = {};
  const std::vector<int>* sheetsInOrder = nullptr;
  // Defined names by their NAME record (index 1 first; "" for a built-in name), and the
  // name of an external name (add-in functions) by reference entry and index.
  const std::vector<std::string>* names = nullptr;
  std::function<std::string(int ixti, int index)> externName = {};
  // The pool the texts of the tokens go to; required.
  sheet::formula::StringPool* strings = nullptr;
  // A defined name: a list of areas (a union at the top) stays a bare list, as names hold it.
  bool name = false;
};

// The tokens of a formula from the file's tokens RGCE; EXTRA holds the data that follows
// them (constant arrays). `positionDependent` (when given) says whether the tokens hold only
// for the cell they were read at: references stored as cells rather than as offsets, read
// relative. Throws XlsError on tokens that are damaged or unknown.
XlsFormulaTokens DecodeFormula(const std::uint8_t* rgce, std::size_t cce, const std::uint8_t* extra,
                               std::size_t extraLen, const FormulaDecodeContext& ctx,
                               bool* positionDependent = nullptr);

struct FormulaEncodeContext {
  // The reference-table index for worksheets FIRST to LAST (indices among the book's
  // worksheets), or -1 when there is no such entry.
  std::function<int(int first, int last)> sheetRef;
  // The NAME record index (from 1) of a defined name, or -1.
  std::function<int(const std::string& name)> nameRef = {};
  // The reference entry and external name index of an add-in function (registered on
  // first use); false when add-ins cannot be stored.
  std::function<bool(const std::string& function, int& ixti, int& index)> addInRef = {};
  // The pool the text tokens' ids belong to.
  const sheet::formula::StringPool* strings = nullptr;
};

struct EncodedFormula {
  std::vector<std::uint8_t> tokens;
  std::vector<std::uint8_t> extra;  // constant arrays, stored after the tokens
};

// The file's tokens of formula F read at (SHEET, ROW, COL); a reference whose cells or
// sheets are not there is written as #REF!, as the workbook shows it. Throws XlsError saying
// what cannot be written (a function or name the file cannot refer to, a text longer than
// 255 characters, too many tokens).
// `arrayFormula`: the tokens of an array formula (ARRAY record), whose operands are arrays.
// `name`: a defined name's tokens, which name the sheet of every reference.
EncodedFormula EncodeFormula(const sheet::formula::Formula& f, int sheet, int row, int col,
                             const FormulaEncodeContext& ctx, bool arrayFormula = false,
                             bool name = false);

// How the references of stored tokens move: the tokens were stored for the cell (WASCOL,
// WASROW) (a cell token holds its relative parts as cells, an offset token as offsets), are
// read at (FROMCOL, FROMROW) and written for (TOCOL, TOROW), while SHIFT (when given) moves
// the cells of the formula's own sheet they name, as it moves a cell formula's.
struct FormulaMove {
  int wasCol = 0;
  int wasRow = 0;
  int fromCol = 0;
  int fromRow = 0;
  int toCol = 0;
  int toRow = 0;
  const sheet::CellShift* shift = nullptr;
};

// Moves the references of Excel 97 tokens RGCE in place: a reference into cells that went
// becomes #REF!, whole rows and columns and references to other sheets stay. False, with the
// tokens left as they were, when they hold what cannot be walked (constant arrays, cached
// areas, tokens of other kinds of formulas) or are damaged.
bool MoveFormulaReferences(std::uint8_t* rgce, std::size_t cce, const FormulaMove& move);

// The text of formula tokens (without "="), as the workbook writes it, for messages, rules
// that the workbook keeps as text, and tests: SHEETNAMES are the worksheets' names, STRINGS
// the pool of the tokens' texts. `allSheets` names the sheet of every reference.
std::string FormulaText(const sheet::formula::Formula& f,
                        const std::vector<std::string>& sheetNames,
                        const std::shared_ptr<sheet::formula::StringPool>& strings, int sheet,
                        int row, int col, bool allSheets = false);
// The same for a formula of BOOK read at (SHEET, ROW, COL); "" for none.
std::string FormulaText(const XlsBook& book, int sheet, int row, int col, const XlsFormulaTokens& f,
                        bool allSheets = false);
// A new pool for the texts of formulas.
std::shared_ptr<sheet::formula::StringPool> NewFormulaStrings();
// The tokens of formula TEXT (with or without "=") at (SHEET, ROW, COL) of BOOK, read with
// the workbook's own formula reader: to build a book by hand. Throws on text that cannot
// be read.
XlsFormulaTokens ReadFormulaText(XlsBook& book, int sheet, int row, int col, std::string_view text);

// "A", "Z", "AA", ... for a 0-based column.
using sheet::ColumnName;

}  // namespace numora::xls

#pragma once
// The interpreter of formula tokens, and the services it offers the function library:
// coercion of arguments the way a spreadsheet does it, walking references and arrays, and
// the workbook the formula lives in.

#include <functional>
#include <string>
#include <vector>

#include "formula/FormulaContext.h"
#include "formula/FormulaTokens.h"
#include "formula/Value.h"

namespace numora::sheet {
struct BookState;
struct CellRec;
struct SheetData;
}  // namespace numora::sheet

namespace numora::sheet::formula {

struct FunctionInfo;
class CalcPass;
struct NotYetCalculated;
using Args = std::vector<Val>;

class Evaluator {
 public:
  Evaluator(const BookState& book, const FormulaContext& cxt, const abs_address_t& pos,
            const Formula& tokens, CalcPass* cache = nullptr);

  // The value of the formula; `arrayFormula` evaluates it as one entered over an area
  // (element by element where functions expect single values) and answers the array.
  Val Run(bool arrayFormula = false);
  // The value of another token list (a defined name) in this evaluation.
  Val Evaluate(const Formula& tokens);

  // ---- services for the function library; those that can meet an error answer Expected ----
  const abs_address_t& Pos() const { return pos_; }
  const BookState& Book() const { return book_; }
  const FormulaContext& Context() const { return cxt_; }
  bool ArrayMode() const { return arrayMode_ > 0; }
  // What the calculation pass keeps between formulas (lookup indexes); may be null.
  CalcPass* Cache() const { return cache_; }
  // A random number in [0, 1) from the pass's generator.
  double Random() const;
  // The cells of a reference as arrays, one per area, with the cells that hold SUBTOTAL
  // formulas left blank (SUBTOTAL does not count other subtotals).
  Expected<std::vector<Val>> WithoutSubtotals(const Val& ref) const;

  // One value: a reference gives the cell where the formula's row or column crosses it
  // (#VALUE! when none does), an array its first element.
  Val Scalar(const Val& v) const;
  // Coercions of one value (references and arrays are made scalar first). Texts read as
  // numbers when they look like one ("5", "$5", "1e3", dates); blanks are 0, "" or FALSE.
  Expected<double> Num(const Val& v) const;
  Expected<std::string> Str(const Val& v) const;
  Expected<bool> Bool(const Val& v) const;
  // Whole numbers: the number truncated toward zero.
  Expected<double> Int(const Val& v) const;
  // The argument i, or `fallback` when it is left out or beyond the arguments given.
  Expected<double> Num(const Args& a, size_t i, double fallback) const;
  Expected<double> Int(const Args& a, size_t i, double fallback) const;
  Expected<bool> Bool(const Args& a, size_t i, bool fallback) const;
  static bool Given(const Args& a, size_t i) { return i < a.size() && a[i].T != Val::Omitted; }

  // The value of a cell.
  Val CellAt(int sheet, int col, int row) const;
  // Every stored value of a reference (empty cells skipped), area by area, column by
  // column; a reference to other sheets or beyond the grid is #REF!.
  Expected<void> EachCell(
      const Val& ref, const std::function<void(const Val&, int sheet, int col, int row)>& fn) const;
  // Walks the values an aggregate sees: stored values of references, elements of arrays
  // (fromRef true for both), and plain arguments (fromRef false). Errors met are passed on.
  Expected<void> EachValue(const Args& a,
                           const std::function<void(const Val&, bool fromRef)>& fn) const;
  // The numbers of an aggregate: in references and arrays only numbers count (with `all`,
  // texts count 0 and booleans 1 or 0 too); plain arguments are coerced. The first error
  // met is the answer.
  Expected<std::vector<double>> Numbers(const Args& a, bool all = false) const;
  // A reference, an array or a single value as a grid of values (blanks as Empty).
  Expected<Matrix> ToMatrix(const Val& v) const;
  // The shape of a value as an array (1 x 1 for a single value).
  static void Shape(const Val& v, int& rows, int& cols);

  // Comparison of two single values as the = and < operators do: -1, 0 or 1. Texts compare
  // without case; numbers < texts < booleans.
  static int Compare(const Val& a, const Val& b);
  // The text of a number as a formula converts it: up to 15 significant digits.
  static std::string NumberText(double v);

 private:
  Val Walk(const Formula& f, int arrayBase);
  Val CallFunction(const FunctionInfo& f, Args& args);
  Val ApplyScalar(const FunctionInfo& f, Args& args);
  Val Binary(Op op, const Val& a, const Val& b);
  Val BinaryScalar(Op op, const Val& a, const Val& b) const;
  template <typename Fn>
  Val Elementwise(const Val& a, const Val& b, Fn fn);
  Val Intersect(const Val& a, const Val& b) const;
  Val Union(const Val& a, const Val& b) const;
  Val Span(const Val& a, const Val& b) const;
  Val Name(const std::string& name);
  // A stored cell's value; a formula of the pass not calculated yet throws AREA, the cells
  // being read.
  Val Read(const SheetData& d, const CellRec& rec, const NotYetCalculated& area) const;

  const BookState& book_;
  const FormulaContext& cxt_;
  abs_address_t pos_;
  const Formula* t_;
  int arrayMode_ = 0;
  int nameDepth_ = 0;
  CalcPass* cache_;
};

// A cell's value as a formula sees it (an empty cell is Empty).
Val FromCell(const CellValue& v);

// "$5", "1e3", " 12 ", "50%", dates and times as typed: the number a text stands for.
bool TextToNumber(const std::string& s, double& out);

}  // namespace numora::sheet::formula

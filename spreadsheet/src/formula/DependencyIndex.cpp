#include "formula/DependencyIndex.h"

#include <string_view>

#include "SheetInternal.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"

namespace numora::sheet::formula {

namespace {

// Arguments whose reference is taken as a place, not read for its values: any argument of
// ROW, COLUMN, ROWS, COLUMNS, AREAS and ISREF, the starting reference of OFFSET and the
// reference of CELL. OFFSET and CELL are calculated at every recalculation anyway; a
// dependency on their reference would only make =SUM(OFFSET(B2,-1,-1)) in B2 circular.
// The cells OFFSET (and INDIRECT) then read are found when calculated.
bool ReferenceOnly(const Token& function, int arg) {
  if (function.Kind != Op::Function) return false;
  std::string_view n = function.Function().Name;
  if (n == "ROW" || n == "COLUMN" || n == "ROWS" || n == "COLUMNS" || n == "AREAS" || n == "ISREF")
    return true;
  return (n == "OFFSET" && arg == 0) || (n == "CELL" && arg == 1);
}

// INDEX's area: the cell it gives is chosen when calculated.
bool ChoosesFrom(const Token& function, int arg) {
  return arg == 0 && function.Kind == Op::Function &&
         std::string_view(function.Function().Name) == "INDEX";
}

// Does any function of the formula take some argument only for its place, or choose from it?
bool TakesPlaces(const Formula& tokens) {
  for (const Token& t : tokens) {
    if (t.Kind == Op::Function && (ReferenceOnly(t, 0) || ReferenceOnly(t, 1) || ChoosesFrom(t, 0)))
      return true;
  }
  return false;
}

enum class Use : uint8_t { Value, Place, Choice };

void Collect(const BookState& book, const abs_address_t& pos, const Formula& tokens,
             FormulaReads& out, int depth) {
  // How each reference is used: read for its values, unless it is the whole argument of a
  // function that takes only the place (ROW(A1+B1) reads A1 and B1) or chooses a cell from
  // it. The stack holds, per value, the reference token it is (or -1).
  std::vector<int> stack;
  std::vector<Use> use;
  if (TakesPlaces(tokens)) use.assign(tokens.size(), Use::Value);
  for (size_t i = 0; i < tokens.size() && !use.empty(); ++i) {
    const Token& tok = tokens[i];
    const size_t n = std::min(static_cast<size_t>(tok.Operands()), stack.size());
    if (tok.Kind == Op::Function) {
      for (size_t k = 0; k < n; ++k) {
        const int ref = stack[stack.size() - n + k];
        if (ref < 0) continue;
        if (ReferenceOnly(tok, static_cast<int>(k))) use[static_cast<size_t>(ref)] = Use::Place;
        if (ChoosesFrom(tok, static_cast<int>(k))) use[static_cast<size_t>(ref)] = Use::Choice;
      }
    }
    stack.resize(stack.size() - n);
    stack.push_back(tok.IsReference() ? static_cast<int>(i) : -1);
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& tok = tokens[i];
    if (ChoosesFrom(tok, 0)) out.Chooses = true;
    if (tok.Kind == Op::Name && depth < 16) {
      if (const DefinedName* d = book.FindName(tokens.NameOf(tok), pos.sheet))
        Collect(book, pos, *d->Tokens, out, depth + 1);
      continue;
    }
    const Use u = use.empty() ? Use::Value : use[i];
    if (!tok.IsReference() || u == Use::Place) continue;
    const abs_range_t t = tok.Ref().to_abs(pos);
    Rect rect{t.first.column, t.first.row, t.last.column, t.last.row};
    if (rect.Left >= kMaxColumns || rect.Right < 0 || rect.Top >= kMaxRows || rect.Bottom < 0)
      continue;
    rect.Left = std::clamp(rect.Left, 0, kMaxColumns - 1);
    rect.Right = std::clamp(rect.Right, 0, kMaxColumns - 1);
    rect.Top = std::clamp(rect.Top, 0, kMaxRows - 1);
    rect.Bottom = std::clamp(rect.Bottom, 0, kMaxRows - 1);
    for (int s = t.first.sheet; s <= t.last.sheet; ++s)
      (u == Use::Choice ? out.Choices : out.Values).push_back({s, rect});
  }
}

}  // namespace

FormulaReads ReadAreas(const BookState& book, const abs_address_t& pos, const Formula& tokens) {
  FormulaReads out;
  Collect(book, pos, tokens, out, 0);
  return out;
}

}  // namespace numora::sheet::formula

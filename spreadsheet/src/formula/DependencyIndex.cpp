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
bool ReferenceOnly(const Token* function, int arg) {
  if (!function || function->Kind != Op::Function) return false;
  std::string_view n = function->Function().Name;
  if (n == "ROW" || n == "COLUMN" || n == "ROWS" || n == "COLUMNS" || n == "AREAS" || n == "ISREF")
    return true;
  return (n == "OFFSET" && arg == 0) || (n == "CELL" && arg == 1);
}

void Collect(const BookState& book, const abs_address_t& pos, const Formula& tokens,
             std::vector<DependencyIndex::Area>& out, int depth) {
  // For each open bracket: the function it opens the arguments of (or null), and the
  // argument being read.
  struct Frame {
    const Token* Function;
    int Arg;
  };
  std::vector<Frame> frames;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& tok = tokens[i];
    const Op op = tok.Kind;
    if (op == Op::Open) {
      frames.push_back({i > 0 ? &tokens[i - 1] : nullptr, 0});
      continue;
    }
    if (op == Op::Close) {
      if (!frames.empty()) frames.pop_back();
      continue;
    }
    if (op == Op::Sep) {
      if (!frames.empty()) ++frames.back().Arg;
      continue;
    }
    if (op == Op::Name && depth < 16) {
      if (const DefinedName* d = book.FindName(tokens.NameOf(tok), pos.sheet))
        Collect(book, pos, *d->Tokens, out, depth + 1);
      continue;
    }
    if (!tok.IsReference()) continue;
    if (!frames.empty() && ReferenceOnly(frames.back().Function, frames.back().Arg)) {
      // Only a reference that is the whole argument: ROW(A1+B1) reads A1 and B1.
      const Op before = tokens[i - 1].Kind;
      const Op after = i + 1 < tokens.size() ? tokens[i + 1].Kind : Op::None;
      if ((before == Op::Open || before == Op::Sep) && (after == Op::Close || after == Op::Sep))
        continue;
    }
    const abs_range_t t = tok.Ref().to_abs(pos);
    Rect rect{t.first.column, t.first.row, t.last.column, t.last.row};
    if (rect.Left >= kMaxColumns || rect.Right < 0 || rect.Top >= kMaxRows || rect.Bottom < 0)
      continue;
    rect.Left = std::clamp(rect.Left, 0, kMaxColumns - 1);
    rect.Right = std::clamp(rect.Right, 0, kMaxColumns - 1);
    rect.Top = std::clamp(rect.Top, 0, kMaxRows - 1);
    rect.Bottom = std::clamp(rect.Bottom, 0, kMaxRows - 1);
    for (int s = t.first.sheet; s <= t.last.sheet; ++s) out.push_back({s, rect});
  }
}

}  // namespace

std::vector<DependencyIndex::Area> ReadAreas(const BookState& book, const abs_address_t& pos,
                                             const Formula& tokens) {
  std::vector<DependencyIndex::Area> out;
  Collect(book, pos, tokens, out, 0);
  return out;
}

}  // namespace numora::sheet::formula

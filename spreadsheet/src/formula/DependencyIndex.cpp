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
bool ReferenceOnly(const ixion::formula_token* function, int arg) {
  const FunctionToken* f = function ? AsFunction(*function) : nullptr;
  if (!f) return false;
  std::string_view n = f->Function().Name;
  if (n == "ROW" || n == "COLUMN" || n == "ROWS" || n == "COLUMNS" || n == "AREAS" || n == "ISREF")
    return true;
  return (n == "OFFSET" && arg == 0) || (n == "CELL" && arg == 1);
}

void Collect(const BookState& book, const abs_address_t& pos, const ixion::formula_tokens_t& tokens,
             std::vector<DependencyIndex::Area>& out, int depth) {
  // For each open bracket: the function it opens the arguments of (or null), and the
  // argument being read.
  struct Frame {
    const ixion::formula_token* Function;
    int Arg;
  };
  std::vector<Frame> frames;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const ixion::formula_token& tok = *tokens[i];
    auto op = tok.get_opcode();
    if (op == ixion::fop_open) {
      frames.push_back({i > 0 ? tokens[i - 1].get() : nullptr, 0});
      continue;
    }
    if (op == ixion::fop_close) {
      if (!frames.empty()) frames.pop_back();
      continue;
    }
    if (op == ixion::fop_sep) {
      if (!frames.empty()) ++frames.back().Arg;
      continue;
    }
    if (op == ixion::fop_named_expression && depth < 16) {
      if (const NameToken* n = AsName(tok)) {
        if (const DefinedName* d = book.FindName(n->get_name(), pos.sheet))
          Collect(book, pos, d->Tokens->get(), out, depth + 1);
      }
      continue;
    }
    if (op != ixion::fop_single_ref && op != ixion::fop_range_ref) continue;
    if (!frames.empty() && ReferenceOnly(frames.back().Function, frames.back().Arg)) {
      // Only a reference that is the whole argument: ROW(A1+B1) reads A1 and B1.
      auto before = tokens[i - 1]->get_opcode();
      auto after = i + 1 < tokens.size() ? tokens[i + 1]->get_opcode() : ixion::fop_unknown;
      if ((before == ixion::fop_open || before == ixion::fop_sep) &&
          (after == ixion::fop_close || after == ixion::fop_sep))
        continue;
    }
    ixion::range_t r = op == ixion::fop_single_ref
                           ? ixion::range_t(tok.get_single_ref(), tok.get_single_ref())
                           : tok.get_range_ref();
    abs_range_t t = r.to_abs(pos);
    Rect rect{t.first.column, t.first.row, t.last.column, t.last.row};
    if (r.all_rows()) {
      rect.Top = 0;
      rect.Bottom = kMaxRows - 1;
    }
    if (r.all_columns()) {
      rect.Left = 0;
      rect.Right = kMaxColumns - 1;
    }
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
                                             const ixion::formula_tokens_t& tokens) {
  std::vector<DependencyIndex::Area> out;
  Collect(book, pos, tokens, out, 0);
  return out;
}

}  // namespace numora::sheet::formula

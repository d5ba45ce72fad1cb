// Formulas rewritten when cells move: rows and columns inserted or deleted, a sheet deleted,
// a block of cells moved, a formula copied elsewhere.

#include "FormulaEngineImpl.h"
#include "formula/FunctionTable.h"

namespace numora::sheet {

std::vector<FormulaEngine::Rewrite> FormulaEngine::Adjust(const Shift* shift, int deletedSheet) {
  impl_->Next = impl_->NewContext(impl_->Names(deletedSheet));
  std::vector<Rewrite> out;
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    int sheet = static_cast<int>(s);
    if (sheet == deletedSheet) continue;
    int newSheet = deletedSheet >= 0 && sheet > deletedSheet ? sheet - 1 : sheet;
    SheetData& d = impl_->Book.Data(sheet);
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        // The other cells of an array formula take its first cell's new tokens.
        if (const FormulaRec& fr = d.Formulas[rec.Ref];
            fr.InArray() && (fr.Array.Left != col || fr.Array.Top != row))
          continue;
        int ncol = col, nrow = row;
        if (shift && !shift->Move(sheet, ncol, nrow)) continue;  // the cell goes away
        abs_address_t from(sheet, row, col);
        abs_address_t to(newSheet, nrow, ncol);
        const Formula& tokens = *d.Formulas[rec.Ref].Tokens;
        bool change = deletedSheet >= 0;
        // Value may change without the tokens changing: a range that only partly lies in
        // the moving band, or a position function on a moved formula.
        bool dirty = false;
        bool moved = ncol != col || nrow != row || newSheet != sheet;
        for (size_t k = 0; k < tokens.size() && !change; ++k) {
          const Token& tok = tokens[k];
          if (tok.Kind == Op::Cell) {
            formula::address_t a = tok.Corner();
            abs_address_t t = a.to_abs(from);
            int tc = t.column, tr = t.row;
            if (shift && !shift->Move(t.sheet, tc, tr)) {
              change = true;
              break;
            }
            int oc = a.abs_column ? tc : tc - ncol, orow = a.abs_row ? tr : tr - nrow;
            change = oc != a.column || orow != a.row;
          } else if (tok.Kind == Op::Area) {
            formula::range_t r = tok.Ref();
            abs_range_t t = r.to_abs(from);
            if (shift && t.first.sheet == shift->Sheet) {
              int lo = shift->Vertical ? t.first.column : t.first.row;
              int hi = shift->Vertical ? t.last.column : t.last.row;
              int end = shift->Vertical ? t.last.row : t.last.column;
              bool whole = r.all_rows() || r.all_columns();
              if ((whole || lo < shift->Lo || hi > shift->Hi) && hi >= shift->Lo &&
                  lo <= shift->Hi && (whole || end >= shift->At))
                dirty = true;
            }
            if (r.all_rows() || r.all_columns()) continue;
            int c1 = t.first.column, r1 = t.first.row, c2 = t.last.column, r2 = t.last.row;
            if (shift && !shift->MoveRange(t.first.sheet, c1, r1, c2, r2)) {
              change = true;
              break;
            }
            auto stored = [&](const formula::address_t& a, int tc, int tr) {
              return (a.abs_column ? tc : tc - ncol) != a.column ||
                     (a.abs_row ? tr : tr - nrow) != a.row;
            };
            change = stored(r.first, c1, r1) || stored(r.last, c2, r2);
          } else if (moved && tok.Kind == Op::Function) {
            std::string_view name = tok.Function().Name;
            if (name == "ROW" || name == "COLUMN" || name == "CELL") dirty = true;
          }
        }
        if (!change) {
          if (dirty) out.push_back({sheet, col, row, nullptr, newSheet, ncol, nrow});
          continue;
        }
        std::string text = formula::PrintMoved(*impl_->Cxt, from, to, shift, deletedSheet, tokens);
        out.push_back(
            {sheet, col, row, Impl::Reread(*impl_->Next, to, text), newSheet, ncol, nrow});
      }
    }
  }
  return out;
}

std::vector<FormulaEngine::Rewrite> FormulaEngine::Relocate(const BlockMove& m) {
  std::vector<Rewrite> out;
  const Rect to = m.To();
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    int sheet = static_cast<int>(s);
    SheetData& d = impl_->Book.Data(sheet);
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        bool moves = m.Moves(sheet, col, row);
        if (!moves && sheet == m.ToSheet && to.Contains(col, row)) continue;  // overwritten
        abs_address_t from(sheet, row, col);
        abs_address_t dest = moves ? abs_address_t(m.ToSheet, row + m.DRow, col + m.DCol) : from;
        const Formula& tokens = *d.Formulas[rec.Ref].Tokens;
        bool change = moves;
        for (size_t k = 0; k < tokens.size() && !change; ++k) {
          const Token& tok = tokens[k];
          if (tok.Kind == Op::Cell) {
            abs_address_t t = tok.Corner().to_abs(from);
            int ts = t.sheet, tc = t.column, tr = t.row;
            change = !m.MoveCell(ts, tc, tr) || ts != t.sheet || tc != t.column || tr != t.row;
          } else if (tok.Kind == Op::Area) {
            formula::range_t r = tok.Ref();
            if (r.all_rows() || r.all_columns()) continue;
            abs_range_t t = r.to_abs(from);
            int ts = t.first.sheet, c1 = t.first.column, r1 = t.first.row, c2 = t.last.column,
                r2 = t.last.row;
            change = !m.MoveRange(ts, c1, r1, c2, r2) || ts != t.first.sheet ||
                     c1 != t.first.column || r1 != t.first.row;
          }
        }
        if (!change) continue;
        std::string text = formula::PrintMoved(*impl_->Cxt, from, dest, nullptr, -1, tokens, &m);
        out.push_back({sheet, col, row, Impl::Reread(*impl_->Cxt, dest, text),
                       static_cast<int>(dest.sheet), static_cast<int>(dest.column),
                       static_cast<int>(dest.row)});
      }
    }
  }
  return out;
}

FormulaPtr FormulaEngine::Move(int sheet, int col, int row, int toSheet, int toCol, int toRow,
                               const FormulaPtr& t) {
  abs_address_t from(sheet, row, col), to(toSheet, toRow, toCol);
  bool ok = true;
  for (const Token& tok : *t) {
    if (tok.Kind == Op::Cell) {
      abs_address_t x = tok.Corner().to_abs(to);
      ok = ok && InGrid(x.column, x.row);
    } else if (tok.Kind == Op::Area) {
      formula::range_t r = tok.Ref();
      if (r.all_rows() || r.all_columns()) continue;
      abs_range_t x = r.to_abs(to);
      ok = ok && InGrid(x.first.column, x.first.row) && InGrid(x.last.column, x.last.row);
    }
  }
  if (ok) return t;  // relative parts are offsets: the same tokens read right at `to`
  return Impl::Reread(*impl_->Cxt, to, formula::PrintMoved(*impl_->Cxt, from, to, nullptr, -1, *t));
}

std::string FormulaEngine::PrintShifted(int sheet, int col, int row, int toCol, int toRow,
                                        const Shift& shift, const Formula& tokens) const {
  return formula::PrintMoved(*impl_->Cxt, abs_address_t(sheet, row, col),
                             abs_address_t(sheet, toRow, toCol), &shift, -1, tokens);
}

}  // namespace numora::sheet

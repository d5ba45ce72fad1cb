// Sheet geometry: how insertions, deletions and cut-and-paste move cells and ranges.
#include <algorithm>

#include "SheetInternal.h"

namespace numora::sheet {

// ---- CellShift ----

bool CellShift::Move(int& col, int& row) const {
  int& along = Vertical ? row : col;
  int cross = Vertical ? col : row;
  if (cross < Lo || cross > Hi) return true;
  int limit = Vertical ? kMaxRows : kMaxColumns;
  if (Insert) {
    if (along >= At) along += N;
    return along < limit;
  }
  if (along >= At && along < At + N) return false;
  if (along >= At + N) along -= N;
  return true;
}

bool CellShift::MoveRange(int& c1, int& r1, int& c2, int& r2) const {
  int crossLo = Vertical ? c1 : r1;
  int crossHi = Vertical ? c2 : r2;
  if (crossLo < Lo || crossHi > Hi) return true;  // only part of the range moves: keep it
  int& a = Vertical ? r1 : c1;
  int& b = Vertical ? r2 : c2;
  int limit = Vertical ? kMaxRows : kMaxColumns;
  if (Insert) {
    if (a >= At) a += N;
    if (b >= At) b += N;
    if (a >= limit) return false;
    b = std::min(b, limit - 1);
    return true;
  }
  int end = At + N;  // first index after the deleted band
  int na = a >= end ? a - N : a >= At ? At : a;
  int nb = b >= end ? b - N : b >= At ? At - 1 : b;
  if (na > nb) return false;
  a = na;
  b = nb;
  return true;
}

void CellShift::Unmove(int& col, int& row) const {
  int c = col, r = row;
  int& along = Vertical ? r : c;
  const int across = Vertical ? c : r;
  if (across < Lo || across > Hi || along < At) return;
  if (!Insert)
    along += N;
  else if (along >= At + N)
    along -= N;
  int mc = c, mr = r;
  if (Move(mc, mr) && mc == col && mr == row) {
    col = c;
    row = r;
  }
}

// ---- BlockMove ----

bool BlockMove::MoveCell(int& sheet, int& col, int& row) const {
  if (Moves(sheet, col, row)) {
    sheet = ToSheet;
    col += DCol;
    row += DRow;
    return true;
  }
  return !(sheet == ToSheet && To().Contains(col, row));
}

bool BlockMove::MoveRange(int& sheet, int& c1, int& r1, int& c2, int& r2) const {
  if (Moves(sheet, c1, r1) && Moves(sheet, c2, r2)) {
    sheet = ToSheet;
    c1 += DCol;
    c2 += DCol;
    r1 += DRow;
    r2 += DRow;
    return true;
  }
  Rect to = To();
  return !(sheet == ToSheet && to.Contains(c1, r1) && to.Contains(c2, r2));
}

// ---- array formulas ----

void SheetData::SyncArrays() {
  for (size_t c = 0; c < Columns.size(); ++c) {
    for (CellRec& rec : Columns[c].Cells) {
      if (rec.Kind != CellKind::Formula) continue;
      FormulaRec& f = Formulas[rec.Ref];
      if (!f.InArray() ||
          (f.Array.Left == static_cast<int>(c) && f.Array.Top == static_cast<int>(rec.Row)))
        continue;
      const CellRec* master = Find(f.Array.Left, f.Array.Top);
      if (master && master->Kind == CellKind::Formula) f.Tokens = Formulas[master->Ref].Tokens;
    }
  }
}

}  // namespace numora::sheet

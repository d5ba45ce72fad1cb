// The cell store of a sheet: its records, text and formula pools, and style hashing.

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

namespace numora::sheet {

const CellRec* SheetData::Find(int col, int row) const {
  if (col < 0 || static_cast<size_t>(col) >= Columns.size()) return nullptr;
  const Column& column = Columns[static_cast<size_t>(col)];
  const auto& cells = column.Cells;
  const auto r = static_cast<uint32_t>(row);
  // Cells are mostly written row after row (a file read, a fill): the last one first.
  if (cells.empty() || cells.back().Row < r) return nullptr;
  if (cells.back().Row == r) return &cells.back();
  for (size_t i = column.Last; i < column.Last + 2 && i < cells.size(); ++i) {
    if (cells[i].Row == r) {
      column.Last = i;
      return &cells[i];
    }
  }
  auto it = std::lower_bound(cells.begin(), cells.end(), r, RowLess);
  if (it == cells.end() || it->Row != r) return nullptr;
  column.Last = static_cast<size_t>(it - cells.begin());
  return &*it;
}

CellRec* SheetData::Find(int col, int row) {
  return const_cast<CellRec*>(static_cast<const SheetData*>(this)->Find(col, row));
}

uint16_t SheetData::BaseStyle(int col, int row) const {
  if (!RowStyles.empty() && RowStyles[static_cast<size_t>(row)])
    return RowStyles[static_cast<size_t>(row)] - 1;
  if (!ColumnStyles.empty() && ColumnStyles[static_cast<size_t>(col)])
    return ColumnStyles[static_cast<size_t>(col)] - 1;
  return SheetBase();
}

CellRec& SheetData::Ensure(int col, int row) {
  if (static_cast<size_t>(col) >= Columns.size()) Columns.resize(static_cast<size_t>(col) + 1);
  auto& cells = Columns[static_cast<size_t>(col)].Cells;
  auto it = !cells.empty() && cells.back().Row < static_cast<uint32_t>(row)
                ? cells.end()
                : std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(row), RowLess);
  if (it != cells.end() && it->Row == static_cast<uint32_t>(row)) return *it;
  CellRec rec;
  rec.Row = static_cast<uint32_t>(row);
  rec.Style = BaseStyle(col, row);
  return *cells.insert(it, rec);
}

void SheetData::ReleasePayload(CellRec& rec) {
  if (rec.Kind == CellKind::Text) {
    Texts[rec.Ref].clear();
    Texts[rec.Ref].shrink_to_fit();
    FreeTexts.push_back(rec.Ref);
  } else if (rec.Kind == CellKind::Formula) {
    Formulas[rec.Ref] = FormulaRec{};
    FreeFormulas.push_back(rec.Ref);
  }
  rec.Kind = CellKind::Empty;
  rec.Small = 0;
  rec.Num = 0;
}

void SheetData::Compact(int col) {
  if (col < 0 || static_cast<size_t>(col) >= Columns.size()) return;
  auto& cells = Columns[static_cast<size_t>(col)].Cells;
  cells.erase(std::remove_if(cells.begin(), cells.end(),
                             [&](const CellRec& r) {
                               return r.Kind == CellKind::Empty &&
                                      r.Style == BaseStyle(col, static_cast<int>(r.Row));
                             }),
              cells.end());
}

void SheetData::Compact(int col, int top, int bottom) {
  if (col < 0 || static_cast<size_t>(col) >= Columns.size()) return;
  auto& cells = Columns[static_cast<size_t>(col)].Cells;
  auto first = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(top), RowLess);
  auto last = first;
  while (last != cells.end() && last->Row <= static_cast<uint32_t>(bottom)) ++last;
  auto kept = std::remove_if(first, last, [&](const CellRec& r) {
    return r.Kind == CellKind::Empty && r.Style == BaseStyle(col, static_cast<int>(r.Row));
  });
  cells.erase(kept, last);
}

uint32_t SheetData::AddText(std::string text) {
  if (!FreeTexts.empty()) {
    uint32_t id = FreeTexts.back();
    FreeTexts.pop_back();
    Texts[id] = std::move(text);
    return id;
  }
  Texts.push_back(std::move(text));
  return static_cast<uint32_t>(Texts.size() - 1);
}

uint32_t SheetData::AddFormula(FormulaRec f) {
  if (!FreeFormulas.empty()) {
    uint32_t id = FreeFormulas.back();
    FreeFormulas.pop_back();
    Formulas[id] = std::move(f);
    return id;
  }
  Formulas.push_back(std::move(f));
  return static_cast<uint32_t>(Formulas.size() - 1);
}

CellCopy SheetData::CopyOut(int col, const CellRec& rec) const {
  CellCopy copy;
  copy.Col = col;
  copy.Row = static_cast<int>(rec.Row);
  copy.Rec = rec;
  if (rec.Kind == CellKind::Text) copy.Text = Texts[rec.Ref];
  if (rec.Kind == CellKind::Formula) copy.Formula = Formulas[rec.Ref];
  return copy;
}

void SheetData::PutCopy(int col, int row, const CellCopy& copy) {
  CellRec& rec = Ensure(col, row);
  ReleasePayload(rec);
  rec = copy.Rec;
  rec.Row = static_cast<uint32_t>(row);
  if (copy.Rec.Kind == CellKind::Text) rec.Ref = AddText(copy.Text);
  if (copy.Rec.Kind == CellKind::Formula) rec.Ref = AddFormula(copy.Formula);
}

std::vector<CellCopy> SheetData::Extract(const Rect& r) const {
  std::vector<CellCopy> out;
  int right = std::min(r.Right, static_cast<int>(Columns.size()) - 1);
  for (int c = r.Left; c <= right; ++c) {
    const auto& cells = Columns[static_cast<size_t>(c)].Cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.Top), RowLess);
    for (; it != cells.end() && it->Row <= static_cast<uint32_t>(r.Bottom); ++it)
      out.push_back(CopyOut(c, *it));
  }
  return out;
}

void SheetData::EraseRect(const Rect& r) {
  int right = std::min(r.Right, static_cast<int>(Columns.size()) - 1);
  for (int c = r.Left; c <= right; ++c) {
    auto& cells = Columns[static_cast<size_t>(c)].Cells;
    auto first =
        std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.Top), RowLess);
    auto last = first;
    while (last != cells.end() && last->Row <= static_cast<uint32_t>(r.Bottom)) {
      ReleasePayload(*last);
      ++last;
    }
    cells.erase(first, last);
  }
}

void SheetData::Replace(const Rect& r, const std::vector<CellCopy>& copies) {
  EraseRect(r);
  for (const CellCopy& c : copies) PutCopy(c.Col, c.Row, c);
}

// ---- styles ----

size_t StyleHash::operator()(const CellStyle& s) const {
  size_t h = std::hash<std::string>()(s.FontName);
  auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
  mix(static_cast<size_t>(s.Align) | static_cast<size_t>(s.VerticalAlign) << 4 |
      static_cast<size_t>(s.WordWrap) << 8 | static_cast<size_t>(s.Format) << 16);
  mix(static_cast<size_t>(s.FontTwips) | static_cast<size_t>(s.FontStyle) << 16 |
      static_cast<size_t>(s.FontColor) << 24);
  for (const Edge& e : s.Edges) mix(static_cast<size_t>(e.Style) << 8 | e.Color);
  mix(static_cast<size_t>(s.BrushBackground) | static_cast<size_t>(s.BrushForeground) << 8 |
      static_cast<size_t>(s.Fill) << 16);
  return h;
}

}  // namespace numora::sheet

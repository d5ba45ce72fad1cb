// Editing operations of a sheet: clearing, inserting and deleting cells, merging, sorting,
// hiding, and the clipboard.

#include <algorithm>
#include <numeric>

#include "SheetInternal.h"

namespace numora::sheet {

namespace {

const Rect kWholeSheet{0, 0, kMaxColumns - 1, kMaxRows - 1};

template <typename T>
void ShiftVector(std::vector<T>& v, bool insert, int at, int n) {
  if (v.empty()) return;
  size_t size = v.size();
  if (insert) {
    v.insert(v.begin() + at, static_cast<size_t>(n), T{});
  } else {
    v.erase(v.begin() + at, v.begin() + std::min<size_t>(size, static_cast<size_t>(at + n)));
  }
  v.resize(size, T{});
}

Shift MakeShift(int sheet, const Rect& r, ShiftMode mode, bool insert) {
  Shift s;
  s.Sheet = sheet;
  s.Insert = insert;
  s.Vertical = mode == ShiftMode::Vertically || mode == ShiftMode::Rows;
  // Whole columns or rows move every cell across the grid, not only those beside `r`.
  const bool whole = mode == ShiftMode::Columns || mode == ShiftMode::Rows;
  if (s.Vertical) {
    s.Lo = whole ? 0 : r.Left;
    s.Hi = whole ? kMaxColumns - 1 : r.Right;
    s.At = r.Top;
    s.N = r.Height();
  } else {
    s.Lo = whole ? 0 : r.Top;
    s.Hi = whole ? kMaxRows - 1 : r.Bottom;
    s.At = r.Left;
    s.N = r.Width();
  }
  return s;
}

// Sort keys: numbers, texts, booleans, errors; blanks always last.
struct SortKey {
  int Rank = 4;  // 0 number, 1 text, 2 boolean, 3 error, 4 blank
  double Number = 0;
  std::string Text;
};

}  // namespace

// ---- layout snapshot ----

LayoutSnapshot::LayoutSnapshot(BookState& book, int sheet) : SheetIndex(sheet) {
  SheetData& d = book.Data(sheet);
  ColumnWidths = d.ColumnWidths;
  ColumnHidden = d.ColumnHidden;
  RowHeights = d.RowHeights;
  RowHidden = d.RowHidden;
  Merges = d.Merges;
  ColumnStyles = d.ColumnStyles;
  RowStyles = d.RowStyles;
  SheetStyle = d.SheetStyle;
}

void LayoutSnapshot::Swap(BookState& book) {
  SheetData& d = book.Data(SheetIndex);
  std::swap(ColumnWidths, d.ColumnWidths);
  std::swap(ColumnHidden, d.ColumnHidden);
  std::swap(RowHeights, d.RowHeights);
  std::swap(RowHidden, d.RowHidden);
  std::swap(Merges, d.Merges);
  std::swap(ColumnStyles, d.ColumnStyles);
  std::swap(RowStyles, d.RowStyles);
  std::swap(SheetStyle, d.SheetStyle);
  book.Notify(chLayout | chStructure | chFormat, SheetIndex, kWholeSheet);
}

HiddenSnapshot::HiddenSnapshot(BookState& book, int sheet, bool rows, int first, int last)
    : SheetIndex(sheet), Rows(rows), First(first) {
  const std::vector<uint8_t>& live =
      rows ? book.Data(sheet).RowHidden : book.Data(sheet).ColumnHidden;
  for (int i = first; i <= last; ++i)
    Flags.push_back(live.empty() ? 0 : live[static_cast<size_t>(i)]);
}

void HiddenSnapshot::Swap(BookState& book) {
  SheetData& d = book.Data(SheetIndex);
  std::vector<uint8_t>& live = Rows ? d.RowHidden : d.ColumnHidden;
  if (live.empty()) live.assign(Rows ? kMaxRows : kMaxColumns, 0);
  for (size_t i = 0; i < Flags.size(); ++i) std::swap(Flags[i], live[First + i]);
  int last = First + static_cast<int>(Flags.size()) - 1;
  book.Notify(chLayout, SheetIndex,
              Rows ? Rect{0, First, kMaxColumns - 1, last} : Rect{First, 0, last, kMaxRows - 1});
}

MergesSnapshot::MergesSnapshot(BookState& book, int sheet, const Rect& r, std::optional<Rect> added)
    : SheetIndex(sheet), Added(added) {
  const std::vector<Rect>& m = book.Data(sheet).Merges;
  for (size_t i = 0; i < m.size(); ++i)
    if (m[i].Intersects(r)) Removed.push_back({i, m[i]});
  Swap(book);
}

void MergesSnapshot::Swap(BookState& book) {
  std::vector<Rect>& m = book.Data(SheetIndex).Merges;
  if (!Applied) {
    for (auto it = Removed.rbegin(); it != Removed.rend(); ++it)
      m.erase(m.begin() + static_cast<std::ptrdiff_t>(it->first));
    if (Added) m.push_back(*Added);
  } else {
    if (Added) m.pop_back();
    for (const auto& [at, rect] : Removed)
      m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), rect);
  }
  Applied = !Applied;
  book.Notify(chStructure, SheetIndex, kWholeSheet);
}

void BookState::RecordLayout(std::string_view description, int sheet) {
  if (!Recording || Replaying) return;
  Record(description, std::make_unique<LayoutSnapshot>(*this, sheet));
}

// ---- clearing ----

void Sheet::ClearCells(const Rect& area, bool withFormatting) {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  Rect r = ClipToGrid(area);
  const char* what = withFormatting ? "Clear cells" : "Delete contents";
  // Under column, row or sheet styles a cell cleared of its formatting needs a record that
  // says so; restyling to the default does that.
  bool spans = withFormatting && data_->HasSpanStyles();
  UpdateBatch batch(Book());
  book.RecordCells(what, sheet, r);
  book.UnregisterFormulas(sheet, r);
  if (withFormatting && !spans) {
    data_->EraseRect(r);
  } else {
    int right = std::min(r.Right, static_cast<int>(data_->Columns.size()) - 1);
    for (int c = r.Left; c <= right; ++c) {
      for (CellRec& rec : data_->Columns[static_cast<size_t>(c)].Cells) {
        if (rec.Row >= static_cast<uint32_t>(r.Top) && rec.Row <= static_cast<uint32_t>(r.Bottom))
          data_->ReleasePayload(rec);
      }
      data_->Compact(c);
    }
  }
  book.Engine->NoteModified(sheet, r);
  book.Notify(chCleared | chCells | (withFormatting ? chFormat : 0u), sheet, r);
  if (spans) {
    const CellStyle plain = book.Styles[0];
    ModifyStyles(
        r, [&plain](CellStyle& s, int, int) { s = plain; }, what);
  }
}

void Sheet::ClearSheet() {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  book.RecordSheet("Clear sheet", sheet);
  book.UnregisterFormulas(sheet, kWholeSheet);
  SheetData fresh;
  fresh.Name = data_->Name;
  fresh.ShowGrid = data_->ShowGrid;
  fresh.ColumnWidths = std::move(data_->ColumnWidths);
  fresh.DefaultColumnWidth = data_->DefaultColumnWidth;
  fresh.ColumnHidden = std::move(data_->ColumnHidden);
  fresh.RowHeights = std::move(data_->RowHeights);
  fresh.RowHidden = std::move(data_->RowHidden);
  *data_ = std::move(fresh);
  // Only what reads this sheet is calculated again, not the whole book.
  book.Engine->NoteModified(sheet, kWholeSheet);
  book.Notify(chCleared | chCells | chFormat | chStructure, sheet, kWholeSheet);
  book.AfterEdit();
}

// ---- inserting and deleting ----

void MoveCells(SheetData& d, const Shift& s) {
  // Array formulas move their area with their cells.
  for (FormulaRec& f : d.Formulas) {
    Rect a = f.Array;
    if (f.InArray() && s.MoveRange(s.Sheet, a.Left, a.Top, a.Right, a.Bottom)) f.Array = a;
  }
  int limit = s.Vertical ? kMaxRows : kMaxColumns;
  if (s.Vertical) {
    int hi = std::min(s.Hi, static_cast<int>(d.Columns.size()) - 1);
    for (int c = s.Lo; c <= hi; ++c) {
      auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
      std::vector<CellRec> out;
      out.reserve(cells.size());
      for (CellRec& rec : cells) {
        int row = static_cast<int>(rec.Row);
        int col = c;
        if (!s.Move(s.Sheet, col, row) || row >= limit) {
          d.ReleasePayload(rec);
          continue;
        }
        rec.Row = static_cast<uint32_t>(row);
        out.push_back(rec);
      }
      cells = std::move(out);
    }
    return;
  }
  // Sideways: records of the band change columns.
  struct Moved {
    int Col;
    CellRec Rec;
  };
  std::vector<Moved> moved;
  for (size_t c = 0; c < d.Columns.size(); ++c) {
    auto& cells = d.Columns[c].Cells;
    if (static_cast<int>(c) < s.At) continue;
    std::vector<CellRec> keep;
    keep.reserve(cells.size());
    for (CellRec& rec : cells) {
      int row = static_cast<int>(rec.Row);
      if (row < s.Lo || row > s.Hi) {
        keep.push_back(rec);
        continue;
      }
      int col = static_cast<int>(c);
      if (!s.Move(s.Sheet, col, row) || col >= limit) {
        d.ReleasePayload(rec);
        continue;
      }
      moved.push_back({col, rec});
    }
    cells = std::move(keep);
  }
  for (const Moved& m : moved) {
    if (static_cast<size_t>(m.Col) >= d.Columns.size())
      d.Columns.resize(static_cast<size_t>(m.Col) + 1);
    d.Columns[static_cast<size_t>(m.Col)].Cells.push_back(m.Rec);
  }
  for (Column& col : d.Columns) {
    std::sort(col.Cells.begin(), col.Cells.end(),
              [](const CellRec& a, const CellRec& b) { return a.Row < b.Row; });
  }
}

static void ChangeCells(Sheet& self, SheetData& data, const Rect& area, ShiftMode mode,
                        bool insert) {
  BookState& book = BookState::Of(self);
  int sheet = self.Index();
  Rect r = ClipToGrid(area);
  Shift s = MakeShift(sheet, r, mode, insert);
  const char* what = insert ? "Insert cells" : "Delete cells";
  if (mode == ShiftMode::Rows) what = insert ? "Insert rows" : "Delete rows";
  if (mode == ShiftMode::Columns) what = insert ? "Insert columns" : "Delete columns";

  if (insert) {
    // Data pushed off the grid would be lost: refuse.
    Rect edge = s.Vertical ? Rect{s.Lo, kMaxRows - s.N, s.Hi, kMaxRows - 1}
                           : Rect{kMaxColumns - s.N, s.Lo, kMaxColumns - 1, s.Hi};
    for (const CellCopy& c : data.Extract(edge)) {
      if (c.Rec.Kind != CellKind::Empty)
        throw SheetError("Cannot shift non-blank cells off the sheet");
    }
  }
  for (const Rect& m : data.Merges) {
    // A merged area cut by the moving band's side would tear apart.
    int mlo = s.Vertical ? m.Left : m.Top, mhi = s.Vertical ? m.Right : m.Bottom;
    bool crossPartly = (mlo < s.Lo && mhi >= s.Lo) || (mlo <= s.Hi && mhi > s.Hi);
    int along2 = s.Vertical ? m.Bottom : m.Right;
    bool affected = along2 >= s.At;
    if (crossPartly && affected) throw SheetError("Cannot change part of a merged cell");
  }

  auto change = std::make_unique<ShiftSnapshot>(s, mode);
  UpdateBatch batch(self.Book());
  change->Apply(book);
  book.Record(what, std::move(change));
}

// ---- undo of inserting and deleting ----

// What an insertion or deletion changed, and nothing more: the cells it deleted (or pushed
// off the grid), the former tokens of the formulas it rewrote, and the layout. Undo moves
// the cells back; redo does the change again.
ShiftSnapshot::ShiftSnapshot(const Shift& shift, ShiftMode mode) : S(shift), Mode(mode) {}

void ShiftSnapshot::Apply(BookState& book) {
  SheetData& data = book.Data(S.Sheet);
  auto rewrites = book.Engine->Adjust(&S, -1);
  Former = book.PutTokens(rewrites);
  int limit = S.Vertical ? kMaxRows : kMaxColumns;
  int from = S.Insert ? limit - S.N : S.At;  // what goes: the band, or what is pushed off
  Rect gone =
      S.Vertical ? Rect{S.Lo, from, S.Hi, from + S.N - 1} : Rect{from, S.Lo, from + S.N - 1, S.Hi};
  Removed = data.Extract(gone);
  bool first = !Layout;
  if (first) Layout = std::make_unique<LayoutSnapshot>(book, S.Sheet);
  MoveCells(data, S);
  data.SyncArrays();
  if (first) {
    std::vector<Rect> merges;
    for (Rect m : data.Merges) {
      if (S.MoveRange(S.Sheet, m.Left, m.Top, m.Right, m.Bottom)) merges.push_back(m);
    }
    data.Merges = std::move(merges);
    if (Mode == ShiftMode::Rows) {
      ShiftVector(data.RowHeights, S.Insert, S.At, S.N);
      ShiftVector(data.RowHidden, S.Insert, S.At, S.N);
      ShiftVector(data.RowStyles, S.Insert, S.At, S.N);
    } else if (Mode == ShiftMode::Columns) {
      ShiftVector(data.ColumnWidths, S.Insert, S.At, S.N);
      ShiftVector(data.ColumnHidden, S.Insert, S.At, S.N);
      ShiftVector(data.ColumnStyles, S.Insert, S.At, S.N);
    }
  } else {
    Layout->Swap(book);
  }
  // Formulas moved together with their data keep their values; only those Adjust reported
  // are calculated again, with what depends on them.
  book.Engine->Rebuild(false);
  for (const auto& w : rewrites) book.Engine->NoteFormula(w.NewSheet, w.NewCol, w.NewRow);
  Applied = true;
  Notify(book);
}

void ShiftSnapshot::Revert(BookState& book) {
  SheetData& data = book.Data(S.Sheet);
  Shift back = S;
  back.Insert = !S.Insert;
  MoveCells(data, back);
  for (const CellCopy& c : Removed) data.PutCopy(c.Col, c.Row, c);
  book.RestoreTokens(Former);
  data.SyncArrays();
  Removed.clear();
  Layout->Swap(book);
  book.Engine->Rebuild();
  Applied = false;
  Notify(book);
}

void ShiftSnapshot::Swap(BookState& book) {
  if (Applied) {
    Revert(book);
  } else {
    Apply(book);
  }
}

void ShiftSnapshot::Notify(BookState& book) const {
  Rect changed =
      S.Vertical ? Rect{S.Lo, S.At, S.Hi, kMaxRows - 1} : Rect{S.At, S.Lo, kMaxColumns - 1, S.Hi};
  book.Notify(chStructure | chCells, S.Sheet, changed);
}

void Sheet::InsertCells(const Rect& r, ShiftMode mode) {
  ChangeCells(*this, *data_, r, mode, true);
}
void Sheet::DeleteCells(const Rect& r, ShiftMode mode) {
  ChangeCells(*this, *data_, r, mode, false);
}

// ---- merging ----

void Sheet::Merge(const Rect& area) {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  Rect r = ClipToGrid(area);
  if (r.IsSingleCell()) return;
  for (const Rect& m : data_->Merges) {
    bool inside = m.Left >= r.Left && m.Right <= r.Right && m.Top >= r.Top && m.Bottom <= r.Bottom;
    if (m.Intersects(r) && !inside) throw SheetError("Cannot merge across a merged cell");
  }
  UpdateBatch batch(Book());
  // Only the top-left cell keeps its contents.
  if (r.Width() > 1) {
    Rect rest{r.Left + 1, r.Top, r.Right, r.Bottom};
    book.RecordCells("Merge cells", sheet, rest);
    book.UnregisterFormulas(sheet, rest);
    for (const CellCopy& c : data_->Extract(rest)) {
      CellRec* rec = data_->Find(c.Col, c.Row);
      data_->ReleasePayload(*rec);
    }
    book.Engine->NoteModified(sheet, rest);
  }
  if (r.Height() > 1) {
    Rect below{r.Left, r.Top + 1, r.Left, r.Bottom};
    book.RecordCells("Merge cells", sheet, below);
    book.UnregisterFormulas(sheet, below);
    for (const CellCopy& c : data_->Extract(below)) {
      CellRec* rec = data_->Find(c.Col, c.Row);
      data_->ReleasePayload(*rec);
    }
    book.Engine->NoteModified(sheet, below);
  }
  for (int c = r.Left; c <= r.Right; ++c) data_->Compact(c);
  auto change = std::make_unique<MergesSnapshot>(book, sheet, r, r);
  book.Record("Merge cells", std::move(change));
  book.Notify(chStructure | chCells, sheet, r);
}

void Sheet::Split(const Rect& area) {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  Rect r = ClipToGrid(area);
  auto& m = data_->Merges;
  if (std::none_of(m.begin(), m.end(), [&](const Rect& x) { return x.Intersects(r); })) return;
  auto change = std::make_unique<MergesSnapshot>(book, sheet, r, std::nullopt);
  book.Record("Split cells", std::move(change));
  book.Notify(chStructure, sheet, r);
}

// ---- sorting ----

void Sheet::Sort(const Rect& area, int keyColumn, bool ascending) {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  Rect r = ClipToGrid(area);
  if (keyColumn < r.Left || keyColumn > r.Right)
    throw SheetError("The sort key lies outside the range");
  for (const Rect& m : data_->Merges) {
    if (m.Intersects(r)) throw SheetError("Cannot sort a range that holds merged cells");
  }
  int rows = r.Height();
  std::vector<SortKey> keys(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) {
    CellValue v = book.ValueAt(sheet, keyColumn, r.Top + i);
    SortKey& k = keys[static_cast<size_t>(i)];
    switch (v.Kind) {
      case ValueKind::Number:
        k.Rank = 0;
        k.Number = v.Number;
        break;
      case ValueKind::Text:
        k.Rank = v.Text.empty() ? 4 : 1;
        k.Text = AsciiLower(v.Text);
        break;
      case ValueKind::Boolean:
        k.Rank = 2;
        k.Number = v.Number;
        break;
      case ValueKind::Error:
        k.Rank = 3;
        break;
      case ValueKind::Empty:
        k.Rank = 4;
        break;
    }
  }
  std::vector<int> order(static_cast<size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  auto less = [&](int a, int b) {
    const SortKey& x = keys[static_cast<size_t>(a)];
    const SortKey& y = keys[static_cast<size_t>(b)];
    if (x.Rank == 4 || y.Rank == 4) return x.Rank != 4 && y.Rank == 4;
    bool lt, gt;
    if (x.Rank != y.Rank) {
      lt = x.Rank < y.Rank;
      gt = x.Rank > y.Rank;
    } else if (x.Rank == 1) {
      lt = x.Text < y.Text;
      gt = y.Text < x.Text;
    } else {
      lt = x.Number < y.Number;
      gt = x.Number > y.Number;
    }
    return ascending ? lt : gt;
  };
  std::stable_sort(order.begin(), order.end(), less);
  // newRow[old] = where the row goes.
  std::vector<int> newRow(static_cast<size_t>(rows));
  for (int i = 0; i < rows; ++i) newRow[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;

  book.RecordCells("Sort", sheet, r);
  book.UnregisterFormulas(sheet, r);
  int right = std::min(r.Right, static_cast<int>(data_->Columns.size()) - 1);
  for (int c = r.Left; c <= right; ++c) {
    auto& cells = data_->Columns[static_cast<size_t>(c)].Cells;
    auto first = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.Top),
                                  [](const CellRec& x, uint32_t row) { return x.Row < row; });
    auto last = first;
    while (last != cells.end() && last->Row <= static_cast<uint32_t>(r.Bottom)) ++last;
    for (auto it = first; it != last; ++it) {
      int oldRow = static_cast<int>(it->Row);
      int to = r.Top + newRow[static_cast<size_t>(oldRow - r.Top)];
      if (it->Kind == CellKind::Formula && to != oldRow) {
        FormulaRec& f = data_->Formulas[it->Ref];
        f.Tokens = book.Engine->Move(sheet, c, oldRow, sheet, c, to, f.Tokens);
      }
      it->Row = static_cast<uint32_t>(to);
    }
    std::sort(first, last, [](const CellRec& a, const CellRec& b) { return a.Row < b.Row; });
  }
  book.RegisterFormulas(sheet, r);
  book.Engine->NoteModified(sheet, r);
  book.Notify(chStructure | chCells, sheet, r);
  book.AfterEdit();
}

// ---- hiding ----

static void MoveSelectionOffHidden(SheetData& d) {
  Rect& s = d.Selection;
  auto hiddenCol = [&](int c) {
    return !d.ColumnHidden.empty() && d.ColumnHidden[static_cast<size_t>(c)];
  };
  auto hiddenRow = [&](int r) {
    return !d.RowHidden.empty() && d.RowHidden[static_cast<size_t>(r)];
  };
  bool allCols = true, allRows = true;
  for (int c = s.Left; c <= s.Right && allCols; ++c) allCols = hiddenCol(c);
  for (int r = s.Top; r <= s.Bottom && allRows; ++r) allRows = hiddenRow(r);
  if (allCols) {
    int c = s.Right + 1;
    while (c < kMaxColumns && hiddenCol(c)) ++c;
    if (c >= kMaxColumns) {
      c = s.Left - 1;
      while (c >= 0 && hiddenCol(c)) --c;
    }
    if (c >= 0 && c < kMaxColumns) s.Left = s.Right = c;
  }
  if (allRows) {
    int r = s.Bottom + 1;
    while (r < kMaxRows && hiddenRow(r)) ++r;
    if (r >= kMaxRows) {
      r = s.Top - 1;
      while (r >= 0 && hiddenRow(r)) --r;
    }
    if (r >= 0 && r < kMaxRows) s.Top = s.Bottom = r;
  }
}

void Sheet::HideColumns(int first, int last, bool hide) {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  Rect r = ClipToGrid(Rect{first, 0, last, 0});
  if (book.Recording && !book.Replaying)
    book.Record(hide ? "Hide columns" : "Show columns",
                std::make_unique<HiddenSnapshot>(book, sheet, false, r.Left, r.Right));
  if (data_->ColumnHidden.empty()) data_->ColumnHidden.assign(kMaxColumns, 0);
  for (int c = r.Left; c <= r.Right; ++c) data_->ColumnHidden[static_cast<size_t>(c)] = hide;
  Rect before = data_->Selection;
  MoveSelectionOffHidden(*data_);
  book.Notify(chLayout | (before == data_->Selection ? 0u : chSelection), sheet,
              Rect{r.Left, 0, r.Right, kMaxRows - 1});
}

void Sheet::HideRows(int first, int last, bool hide) {
  BookState& book = BookState::Of(*this);
  int sheet = Index();
  Rect r = ClipToGrid(Rect{0, first, 0, last});
  if (book.Recording && !book.Replaying)
    book.Record(hide ? "Hide rows" : "Show rows",
                std::make_unique<HiddenSnapshot>(book, sheet, true, r.Top, r.Bottom));
  if (data_->RowHidden.empty()) data_->RowHidden.assign(kMaxRows, 0);
  for (int row = r.Top; row <= r.Bottom; ++row) data_->RowHidden[static_cast<size_t>(row)] = hide;
  Rect before = data_->Selection;
  MoveSelectionOffHidden(*data_);
  book.Notify(chLayout | (before == data_->Selection ? 0u : chSelection), sheet,
              Rect{0, r.Top, kMaxColumns - 1, r.Bottom});
}

// ---- clipboard ----

void Sheet::Copy(const Rect& area) {
  BookState& book = BookState::Of(*this);
  Rect r = ClipToGrid(area);
  book.HasClip = true;
  book.ClipCut = false;
  book.ClipSheet = Index();
  book.ClipArea = r;
  book.ClipCells = data_->Extract(r);
}

void Sheet::Cut(const Rect& area) {
  Copy(area);
  BookState::Of(*this).ClipCut = true;
}

// Moves the cut cells as they are now, and makes formulas that read them follow them.
static void PasteCut(BookState& book, int srcSheet, const Rect& src, int sheet, const Rect& dest) {
  BlockMove move{srcSheet, src, sheet, dest.Left - src.Left, dest.Top - src.Top};
  std::vector<FormulaEngine::Rewrite> rewrites = book.Engine->Relocate(move);
  UpdateBatch batch(*book.Self);
  book.RecordCells("Paste", srcSheet, src);
  book.RecordCells("Paste", sheet, dest);
  SheetData& from = book.Data(srcSheet);
  SheetData& to = book.Data(sheet);
  // Formulas elsewhere that read the block or the overwritten cells.
  std::unordered_map<uint64_t, ixion::formula_tokens_store_ptr_t> moving;
  auto key = [](int col, int row) {
    return static_cast<uint64_t>(col) << 32 | static_cast<uint32_t>(row);
  };
  for (const auto& w : rewrites) {
    if (move.Moves(w.Sheet, w.Col, w.Row)) {
      moving.emplace(key(w.Col, w.Row), w.Tokens);
      continue;
    }
    book.RecordCells("Paste", w.Sheet, CellRect(w.Col, w.Row));
    book.Engine->Remove(w.Sheet, w.Col, w.Row);
    SheetData& d = book.Data(w.Sheet);
    d.Formulas[d.Find(w.Col, w.Row)->Ref].Tokens = w.Tokens;
    book.Engine->Add(w.Sheet, w.Col, w.Row, w.Tokens);
  }
  std::vector<CellCopy> cells = from.Extract(src);
  for (CellCopy& c : cells) {
    auto it = moving.find(key(c.Col, c.Row));
    if (c.Rec.Kind == CellKind::Formula && it != moving.end()) c.Formula.Tokens = it->second;
  }
  book.UnregisterFormulas(srcSheet, src);
  from.EraseRect(src);
  book.UnregisterFormulas(sheet, dest);
  to.EraseRect(dest);
  for (const CellCopy& c : cells) to.PutCopy(c.Col + move.DCol, c.Row + move.DRow, c);
  book.RegisterFormulas(sheet, dest);
  book.Engine->NoteModified(srcSheet, src);
  book.Engine->NoteModified(sheet, dest);
  // Merged areas inside the block go with it; those the block covers in the target go.
  auto inside = [](const Rect& m, const Rect& r) {
    return m.Left >= r.Left && m.Right <= r.Right && m.Top >= r.Top && m.Bottom <= r.Bottom;
  };
  bool carried = std::any_of(from.Merges.begin(), from.Merges.end(),
                             [&](const Rect& m) { return inside(m, src); });
  bool covered = std::any_of(to.Merges.begin(), to.Merges.end(),
                             [&](const Rect& m) { return inside(m, dest); });
  if (carried || covered) {
    book.RecordLayout("Paste", srcSheet);
    if (sheet != srcSheet) book.RecordLayout("Paste", sheet);
    std::vector<Rect> moved;
    for (auto it = from.Merges.begin(); it != from.Merges.end();) {
      if (!inside(*it, src)) {
        ++it;
        continue;
      }
      moved.push_back(Rect{it->Left + move.DCol, it->Top + move.DRow, it->Right + move.DCol,
                           it->Bottom + move.DRow});
      it = from.Merges.erase(it);
    }
    auto& target = to.Merges;
    target.erase(std::remove_if(target.begin(), target.end(),
                                [&](const Rect& m) { return inside(m, dest); }),
                 target.end());
    target.insert(target.end(), moved.begin(), moved.end());
  }
  book.HasClip = false;
  book.ClipCells.clear();
  book.Notify(chCells | chCleared, srcSheet, src);
  book.Notify(chCells | chFormat | (carried || covered ? chStructure : 0u), sheet, dest);
}

// Turns a copied formula cell into a constant holding its result.
static void PasteValueOf(CellCopy& c) {
  const CellValue v = c.Formula.Result;
  c.Formula = FormulaRec{};
  switch (v.Kind) {
    case ValueKind::Number:
      c.Rec.Kind = CellKind::Number;
      c.Rec.Num = v.Number;
      break;
    case ValueKind::Text:
      c.Rec.Kind = CellKind::Text;
      c.Text = v.Text;
      break;
    case ValueKind::Boolean:
      c.Rec.Kind = CellKind::Boolean;
      c.Rec.Small = v.Number != 0;
      break;
    case ValueKind::Error:
      c.Rec.Kind = CellKind::Error;
      c.Rec.Small = static_cast<uint8_t>(v.Error);
      break;
    case ValueKind::Empty:
      c.Rec.Kind = CellKind::Empty;
      break;
  }
}

void Sheet::Paste(const Rect& area) {
  BookState& book = BookState::Of(*this);
  if (!book.HasClip) return;
  if (book.ClipSheet >= static_cast<int>(book.Sheets.size())) {
    book.HasClip = false;
    return;
  }
  int sheet = Index();
  Rect r = ClipToGrid(area);
  const Rect src = book.ClipArea;
  int w = src.Width(), h = src.Height();
  // Repeat the block when the target is a multiple of it, else paste it once.
  int tilesX = r.Width() % w == 0 ? r.Width() / w : 1;
  int tilesY = r.Height() % h == 0 ? r.Height() / h : 1;
  if (book.ClipCut) tilesX = tilesY = 1;
  Rect dest{r.Left, r.Top, r.Left + w * tilesX - 1, r.Top + h * tilesY - 1};
  if (dest.Right >= kMaxColumns || dest.Bottom >= kMaxRows)
    throw SheetError("The copied cells do not fit on the sheet there");

  int srcSheet = book.ClipSheet;
  if (book.ClipCut) {
    PasteCut(book, srcSheet, src, sheet, dest);
    return;
  }
  std::vector<CellCopy> cells = book.ClipCells;  // the source may be overwritten
  UpdateBatch batch(Book());
  book.RecordCells("Paste", sheet, dest);
  book.UnregisterFormulas(sheet, dest);
  data_->EraseRect(dest);
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      for (CellCopy c : cells) {
        int col = dest.Left + tx * w + (c.Col - src.Left);
        int row = dest.Top + ty * h + (c.Row - src.Top);
        if (c.Rec.Kind == CellKind::Formula && c.Formula.InArray()) {
          const Rect a = c.Formula.Array;
          if (src.Contains(a.Left, a.Top) && src.Contains(a.Right, a.Bottom)) {
            // The whole array formula comes along: its area moves with it.
            int dc = col - c.Col, dr = row - c.Row;
            c.Formula.Array = Rect{a.Left + dc, a.Top + dr, a.Right + dc, a.Bottom + dr};
          } else {
            // A part of an array formula is pasted as the value it shows.
            PasteValueOf(c);
          }
        }
        if (c.Rec.Kind == CellKind::Formula) {
          c.Formula.Tokens =
              book.Engine->Move(srcSheet, c.Col, c.Row, sheet, col, row, c.Formula.Tokens);
        }
        data_->PutCopy(col, row, c);
      }
    }
  }
  book.RegisterFormulas(sheet, dest);
  book.Engine->NoteModified(sheet, dest);
  book.Notify(chCells | chFormat, sheet, dest);
}

std::string Sheet::CopyText(const Rect& area) const {
  Rect r = ClipToGrid(area);
  Sheet& self = const_cast<Sheet&>(*this);
  std::string out;
  for (int row = r.Top; row <= r.Bottom; ++row) {
    for (int col = r.Left; col <= r.Right; ++col) {
      if (col > r.Left) out += '\t';
      std::string text = self.GetCell(col, row).DisplayText();
      // Fields holding a tab, a line break or a leading quote are quoted, as other
      // spreadsheets read them.
      if (text.find_first_of("\t\r\n") != std::string::npos || (!text.empty() && text[0] == '"')) {
        std::string quoted = "\"";
        for (char c : text) {
          quoted += c;
          if (c == '"') quoted += '"';
        }
        text = quoted + "\"";
      }
      out += text;
    }
    out += "\r\n";
  }
  return out;
}

void Sheet::PasteText(const Rect& area, std::string_view text) {
  Rect r = ClipToGrid(area);
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> fields;
  std::string field;
  size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"' && field.empty()) {
      // A quoted field: "" is a quote, tabs and line breaks are part of it.
      size_t j = i + 1;
      std::string q;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            q += '"';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        q += text[j++];
      }
      if (closed && (j == text.size() || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
        field = std::move(q);
        i = j;
        any = true;
        continue;
      }
    }
    if (c == '\t') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      fields.push_back(std::move(field));
      field.clear();
      lines.push_back(std::move(fields));
      fields.clear();
      any = false;
      ++i;
      continue;
    } else {
      field += c;
    }
    any = true;
    ++i;
  }
  if (any || !fields.empty()) {
    fields.push_back(std::move(field));
    lines.push_back(std::move(fields));
  }
  size_t widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.size());
  if (lines.empty()) return;
  if (r.Left + static_cast<int>(widest) > kMaxColumns ||
      r.Top + static_cast<int>(lines.size()) > kMaxRows)
    throw SheetError("The pasted text does not fit on the sheet there");
  UpdateBatch batch(Book());
  BookState& book = BookState::Of(*this);
  book.RecordCells("Paste", Index(),
                   Rect{r.Left, r.Top, r.Left + static_cast<int>(widest) - 1,
                        r.Top + static_cast<int>(lines.size()) - 1});
  for (size_t y = 0; y < lines.size(); ++y) {
    for (size_t x = 0; x < lines[y].size(); ++x) {
      Cell cell = GetCell(r.Left + static_cast<int>(x), r.Top + static_cast<int>(y));
      try {
        cell.SetText(lines[y][x]);
      } catch (const SheetError&) {
        cell.SetTextRaw(lines[y][x]);  // a formula that does not read stays text
      }
    }
  }
}

}  // namespace numora::sheet

// Editing operations of a sheet: clearing, merging, sorting and hiding, and the undo of
// layout, hiding and merges.

#include <algorithm>
#include <numeric>

#include "SheetInternal.h"

namespace numora::sheet {

namespace {

const Rect kWholeSheet{0, 0, kMaxColumns - 1, kMaxRows - 1};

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
  fresh.Visibility = data_->Visibility;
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

// ---- merging ----

void Sheet::Merge(const Rect& area, bool keepCovered) {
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
  if (r.Width() > 1 && !keepCovered) {
    Rect rest{r.Left + 1, r.Top, r.Right, r.Bottom};
    book.RecordCells("Merge cells", sheet, rest);
    book.UnregisterFormulas(sheet, rest);
    for (const CellCopy& c : data_->Extract(rest)) {
      CellRec* rec = data_->Find(c.Col, c.Row);
      data_->ReleasePayload(*rec);
    }
    book.Engine->NoteModified(sheet, rest);
  }
  if (r.Height() > 1 && !keepCovered) {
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

  UpdateBatch batch(Book());
  book.RecordCells("Sort", sheet, r);
  // Comments and links go with their rows.
  if (HasNotes(*data_, r)) {
    RecordNotes(book, "Sort", sheet);
    ReorderNotes(*data_, r,
                 [&](int row) { return r.Top + newRow[static_cast<size_t>(row - r.Top)]; });
  }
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

}  // namespace numora::sheet

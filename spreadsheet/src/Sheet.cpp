// A sheet: selection, column widths, row heights, merged areas and styles by area.

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

namespace numora::sheet {

namespace {

void CheckCell(int col, int row) {
  if (col < 0 || col >= kMaxColumns || row < 0 || row >= kMaxRows)
    throw std::out_of_range("Cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") lies outside the sheet");
}

// The styles of the records in a rectangle (restyling leaves contents alone). Swapping puts
// back exactly the records and styles there were: those the restyling added go again.
struct StyleSnapshot : Snapshot {
  int SheetIndex;
  Rect Area;
  struct Entry {
    int Col;
    uint32_t Row;
    uint16_t Style;
  };
  std::vector<Entry> Entries;  // by column, then row
  StyleSnapshot(BookState& book, int sheet, const Rect& r) : SheetIndex(sheet), Area(r) {
    Entries = Capture(book.Data(sheet));
  }
  std::vector<Entry> Capture(const SheetData& d) const {
    std::vector<Entry> out;
    int right = std::min(Area.Right, static_cast<int>(d.Columns.size()) - 1);
    for (int c = Area.Left; c <= right; ++c) {
      const auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
      auto it =
          std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(Area.Top), RowLess);
      for (; it != cells.end() && it->Row <= static_cast<uint32_t>(Area.Bottom); ++it)
        out.push_back({c, it->Row, it->Style});
    }
    return out;
  }
  void Swap(BookState& book) override {
    SheetData& d = book.Data(SheetIndex);
    std::vector<Entry> now = Capture(d);
    size_t e = 0;
    int right = std::min(Area.Right, static_cast<int>(d.Columns.size()) - 1);
    if (!Entries.empty()) right = std::max(right, Entries.back().Col);
    if (static_cast<size_t>(right) >= d.Columns.size())
      d.Columns.resize(static_cast<size_t>(right) + 1);
    for (int c = Area.Left; c <= right; ++c) {
      auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
      auto first =
          std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(Area.Top), RowLess);
      auto last = first;
      while (last != cells.end() && last->Row <= static_cast<uint32_t>(Area.Bottom)) ++last;
      std::vector<CellRec> merged;
      auto it = first;
      for (; e < Entries.size() && Entries[e].Col == c; ++e) {
        // Records not in the snapshot were added empty by the restyling: they go.
        while (it != last && it->Row < Entries[e].Row) {
          if (it->Kind != CellKind::Empty) merged.push_back(*it);
          ++it;
        }
        CellRec rec;
        if (it != last && it->Row == Entries[e].Row) {
          rec = *it++;
        } else {
          rec.Row = Entries[e].Row;
        }
        rec.Style = Entries[e].Style;
        merged.push_back(rec);
      }
      for (; it != last; ++it) {
        if (it->Kind != CellKind::Empty) merged.push_back(*it);
      }
      size_t at = static_cast<size_t>(first - cells.begin());
      cells.erase(first, last);
      cells.insert(cells.begin() + static_cast<std::ptrdiff_t>(at), merged.begin(), merged.end());
    }
    Entries = std::move(now);
    book.Notify(chFormat, SheetIndex, Area);
  }
};

}  // namespace

Sheet::Sheet(Workbook& book, std::string name)
    : book_(&book), data_(std::make_unique<SheetData>()) {
  data_->Name = std::move(name);
}

Sheet::~Sheet() = default;

int Sheet::Index() const {
  return book_->state_->IndexOf(this);
}
const std::string& Sheet::Name() const {
  return data_->Name;
}

Cell Sheet::GetCell(int col, int row) {
  CheckCell(col, row);
  return Cell(this, col, row);
}

Rect Sheet::Selection() const {
  return data_->Selection;
}

void Sheet::SetSelection(const Rect& r) {
  Rect c = ClipToGrid(r);
  if (c == data_->Selection) return;
  data_->Selection = c;
  book_->state_->Notify(chSelection, Index(), c);
}

int Sheet::UsedColumns() const {
  for (int c = static_cast<int>(data_->Columns.size()) - 1; c >= 0; --c) {
    for (const CellRec& r : data_->Columns[static_cast<size_t>(c)].Cells) {
      if (r.Kind != CellKind::Empty) return c + 1;
    }
  }
  return 0;
}

int Sheet::UsedRows() const {
  int rows = 0;
  for (const Column& col : data_->Columns) {
    for (auto it = col.Cells.rbegin(); it != col.Cells.rend(); ++it) {
      if (it->Kind != CellKind::Empty) {
        rows = std::max(rows, static_cast<int>(it->Row) + 1);
        break;
      }
    }
  }
  return rows;
}

FileParts& Sheet::KeptParts() {
  return data_->Kept;
}

const FileParts& Sheet::KeptParts() const {
  return data_->Kept;
}

bool Sheet::ShowGrid() const {
  return data_->ShowGrid;
}

void Sheet::SetShowGrid(bool show) {
  data_->ShowGrid = show;
  book_->state_->Notify(chView, Index(), Rect{0, 0, -1, -1});
}

const SheetViewState& Sheet::ViewState() const {
  return data_->View;
}

void Sheet::FreezePanes(int cols, int rows, int firstCol, int firstRow) {
  // A frozen part fills no more than the grid less one column or row to scroll.
  cols = std::clamp(cols, 0, kMaxColumns - 1);
  rows = std::clamp(rows, 0, kMaxRows - 1);
  // It shows at least its last column and row; nothing frozen, it starts nowhere but at A1.
  firstCol = cols > 0 ? std::clamp(firstCol, 0, cols - 1) : 0;
  firstRow = rows > 0 ? std::clamp(firstRow, 0, rows - 1) : 0;
  SheetViewState& view = data_->View;
  if (cols == view.FrozenColumns && rows == view.FrozenRows && firstCol == view.FrozenLeftColumn &&
      firstRow == view.FrozenTopRow)
    return;
  view.FrozenColumns = cols;
  view.FrozenRows = rows;
  view.FrozenLeftColumn = firstCol;
  view.FrozenTopRow = firstRow;
  view.LeftColumn = std::max(view.LeftColumn, cols);
  view.TopRow = std::max(view.TopRow, rows);
  if (cols == 0 && rows == 0) view.LeftColumn = view.TopRow = 0;
  book_->state_->Notify(chLayout, Index(), Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
}

void Sheet::SetZoom(int percent) {
  percent = std::clamp(percent, 10, 400);
  if (percent == data_->View.Zoom) return;
  data_->View.Zoom = percent;
  book_->state_->Notify(chLayout, Index(), Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
}

void Sheet::SetScrollPosition(int leftCol, int topRow) {
  data_->View.LeftColumn = std::clamp(leftCol, data_->View.FrozenColumns, kMaxColumns - 1);
  data_->View.TopRow = std::clamp(topRow, data_->View.FrozenRows, kMaxRows - 1);
}

int Sheet::ColumnWidth(int col) const {
  CheckCell(col, 0);
  if (data_->ColumnWidths.empty() || data_->ColumnWidths[static_cast<size_t>(col)] == 0)
    return DefaultColumnWidth();
  return data_->ColumnWidths[static_cast<size_t>(col)];
}

int Sheet::DefaultColumnWidth() const {
  return data_->DefaultColumnWidth ? data_->DefaultColumnWidth : kDefaultColumnWidth;
}

void Sheet::SetDefaultColumnWidth(int pixels) {
  // A sheet setting like its widths: no entry of the history.
  BookState& book = *book_->state_;
  data_->DefaultColumnWidth = static_cast<uint16_t>(std::clamp(pixels, 1, 4000));
  book.Notify(chLayout, Index(), Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
}

void Sheet::SetColumnWidth(int col, int pixels) {
  CheckCell(col, 0);
  if (data_->ColumnWidths.empty()) data_->ColumnWidths.assign(kMaxColumns, 0);
  data_->ColumnWidths[static_cast<size_t>(col)] =
      static_cast<uint16_t>(std::clamp(pixels, 0, 4000));
  book_->state_->Notify(chLayout, Index(), Rect{col, 0, col, kMaxRows - 1});
}

// A stored row height with this bit set is automatic: it follows the fonts of its row.
constexpr uint16_t kAutoHeight = 0x8000;

int Sheet::RowHeight(int row) const {
  CheckCell(0, row);
  if (data_->RowHeights.empty() || data_->RowHeights[static_cast<size_t>(row)] == 0)
    return data_->DefaultRowHeight;
  return data_->RowHeights[static_cast<size_t>(row)] & ~kAutoHeight;
}

int Sheet::DefaultRowHeight() const {
  return data_->DefaultRowHeight;
}

void Sheet::SetDefaultRowHeight(int pixels) {
  pixels = std::clamp(pixels, 1, 4000);
  if (pixels == data_->DefaultRowHeight) return;
  data_->DefaultRowHeight = pixels;
  book_->state_->Notify(chLayout, Index(), Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
}

void Sheet::SetRowHeight(int row, int pixels) {
  CheckCell(0, row);
  if (data_->RowHeights.empty()) data_->RowHeights.assign(kMaxRows, 0);
  data_->RowHeights[static_cast<size_t>(row)] = static_cast<uint16_t>(std::clamp(pixels, 0, 4000));
  book_->state_->Notify(chLayout, Index(), Rect{0, row, kMaxColumns - 1, row});
}

void Sheet::SetAutoRowHeight(int row, int pixels) {
  CheckCell(0, row);
  pixels = std::clamp(pixels, 0, 4000);
  if (data_->RowHeights.empty()) {
    if (pixels == data_->DefaultRowHeight) return;
    data_->RowHeights.assign(kMaxRows, 0);
  }
  uint16_t& stored = data_->RowHeights[static_cast<size_t>(row)];
  const uint16_t wanted =
      pixels == data_->DefaultRowHeight ? 0 : static_cast<uint16_t>(pixels | kAutoHeight);
  if (stored == wanted) return;
  stored = wanted;
  book_->state_->Notify(chLayout, Index(), Rect{0, row, kMaxColumns - 1, row});
}

bool Sheet::IsRowHeightManual(int row) const {
  CheckCell(0, row);
  if (data_->RowHeights.empty()) return false;
  const uint16_t stored = data_->RowHeights[static_cast<size_t>(row)];
  return stored != 0 && !(stored & kAutoHeight);
}

int Sheet::RowHeightForFont(double points) {
  // 1.275 times the font's size in pixels at 96 dpi: the spacing Excel gives Arial.
  return static_cast<int>(std::ceil(std::max(points, 1.0) * 96.0 / 72.0 * 1.275 - 1e-9));
}

void Sheet::FitRowHeights(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kMaxRows - 1);
  // Below the last stored cell only the row's or the sheet's style holds a font.
  int lastStored = -1;
  for (const Column& col : data_->Columns)
    if (!col.Cells.empty())
      lastStored = std::max(lastStored, static_cast<int>(col.Cells.back().Row));
  const BookState& book = *book_->state_;
  for (int row = first; row <= last; ++row) {
    if (IsRowHeightManual(row)) continue;
    int twips = book.Styles[data_->BaseStyle(0, row)].FontTwips;
    for (size_t c = 0; row <= lastStored && c < data_->Columns.size(); ++c) {
      const Column& col = data_->Columns[c];
      auto it = std::lower_bound(col.Cells.begin(), col.Cells.end(), uint32_t(row), RowLess);
      if (it != col.Cells.end() && it->Row == uint32_t(row))
        twips = std::max<int>(twips, book.Styles[it->Style].FontTwips);
    }
    SetAutoRowHeight(row, std::max(data_->DefaultRowHeight, RowHeightForFont(twips / 20.0)));
  }
}

bool Sheet::IsColumnHidden(int col) const {
  CheckCell(col, 0);
  return !data_->ColumnHidden.empty() && data_->ColumnHidden[static_cast<size_t>(col)];
}

bool Sheet::IsRowHidden(int row) const {
  CheckCell(0, row);
  return !data_->RowHidden.empty() && data_->RowHidden[static_cast<size_t>(row)];
}

const std::vector<Rect>& Sheet::MergedAreas() const {
  return data_->Merges;
}

Rect Sheet::MergedAreaAt(int col, int row) const {
  for (const Rect& m : data_->Merges) {
    if (m.Contains(col, row)) return m;
  }
  return CellRect(col, row);
}

void Sheet::VisitCells(const std::function<void(int col, int row)>& fn) const {
  for (size_t c = 0; c < data_->Columns.size(); ++c) {
    // Copy the rows first: the callback may change the column.
    std::vector<uint32_t> rows;
    for (const CellRec& r : data_->Columns[c].Cells) rows.push_back(r.Row);
    for (uint32_t r : rows) fn(static_cast<int>(c), static_cast<int>(r));
  }
}

void Sheet::ModifyStyles(const Rect& area, const std::function<void(CellStyle&, int, int)>& fn,
                         std::string_view description) {
  BookState& book = *book_->state_;
  int sheet = Index();
  Rect r = ClipToGrid(area);
  SheetData& d = *data_;
  const bool wholeColumns = r.Top == 0 && r.Bottom == kMaxRows - 1;
  const bool wholeRows = r.Left == 0 && r.Right == kMaxColumns - 1;
  // Restyling most columns where rows have styles: the row styles change instead, and the
  // few other columns keep the former row styles in records of their own.
  const bool viaRows =
      wholeColumns && !wholeRows && kMaxColumns - r.Width() < r.Width() &&
      std::any_of(d.RowStyles.begin(), d.RowStyles.end(), [](uint16_t x) { return x != 0; });
  UpdateBatch batch(*book_);
  if (book.Recording && !book.Replaying) {
    book.Record(description,
                std::make_unique<StyleSnapshot>(
                    book, sheet, viaRows ? Rect{0, 0, kMaxColumns - 1, kMaxRows - 1} : r));
  }
  if (wholeColumns || wholeRows) book.RecordLayout(description, sheet);
  auto restyle = [&](uint16_t id, int col, int row) {
    CellStyle s = book.Styles[id];
    fn(s, col, row);
    return book.StyleId(s);
  };
  // A column, row or sheet style: fn sees -1 for the coordinate it spans.
  auto restyleSpan = [&](uint16_t& slot, uint16_t under, int col, int row) {
    slot = static_cast<uint16_t>(restyle(slot ? slot - 1 : under, col, row) + 1);
  };
  if (!wholeColumns && !wholeRows) {
    for (int c = r.Left; c <= r.Right; ++c) {
      for (int row = r.Top; row <= r.Bottom; ++row) {
        CellRec* rec = d.Find(c, row);
        uint16_t base = rec ? rec->Style : d.BaseStyle(c, row);
        uint16_t id = restyle(base, c, row);
        if (rec) {
          rec->Style = id;
        } else if (id != base) {
          d.Ensure(c, row).Style = id;
        }
      }
      d.Compact(c, r.Top, r.Bottom);  // only the rectangle's records changed
    }
    book.Notify(chFormat, sheet, r);
    return;
  }
  // The stored cells first, before records are added below.
  int right = std::min(r.Right, static_cast<int>(d.Columns.size()) - 1);
  for (int c = r.Left; c <= right; ++c) {
    auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.Top), RowLess);
    for (; it != cells.end() && it->Row <= static_cast<uint32_t>(r.Bottom); ++it)
      it->Style = restyle(it->Style, c, static_cast<int>(it->Row));
  }
  // A blank cell that showed a crossing span's style and would now show another one keeps
  // its style, changed, in a record of its own. The span styles are restyled once each, so
  // the cost is the stored cells plus the records such crossings need.
  auto keep = [&](int c, int row, uint16_t id) {
    if (!d.Find(c, row)) d.Ensure(c, row).Style = id;
  };
  if (wholeColumns && wholeRows) {
    restyleSpan(d.SheetStyle, 0, -1, -1);
    for (size_t c = 0; c < d.ColumnStyles.size(); ++c) {
      if (d.ColumnStyles[c]) restyleSpan(d.ColumnStyles[c], 0, static_cast<int>(c), -1);
    }
    for (size_t row = 0; row < d.RowStyles.size(); ++row) {
      if (d.RowStyles[row]) restyleSpan(d.RowStyles[row], 0, -1, static_cast<int>(row));
    }
  } else if (wholeColumns) {
    // Rows with a style of their own cover the new column style.
    for (size_t row = 0; row < d.RowStyles.size(); ++row) {
      if (!d.RowStyles[row]) continue;
      uint16_t shown = d.RowStyles[row] - 1;
      uint16_t id = restyle(shown, -1, static_cast<int>(row));
      if (id == shown) continue;
      if (!viaRows) {
        for (int c = r.Left; c <= r.Right; ++c) keep(c, static_cast<int>(row), id);
        continue;
      }
      for (int c = 0; c < kMaxColumns; ++c) {
        if (c < r.Left || c > r.Right) keep(c, static_cast<int>(row), shown);
      }
      d.RowStyles[row] = static_cast<uint16_t>(id + 1);
    }
    if (d.ColumnStyles.empty()) d.ColumnStyles.assign(kMaxColumns, 0);
    for (int c = r.Left; c <= r.Right; ++c)
      restyleSpan(d.ColumnStyles[static_cast<size_t>(c)], d.SheetBase(), c, -1);
  } else {
    // The new row styles cover the columns' styles: blanks there keep theirs, changed.
    if (d.RowStyles.empty()) d.RowStyles.assign(kMaxRows, 0);
    std::vector<uint8_t> hadStyle(static_cast<size_t>(r.Height()));
    for (int row = r.Top; row <= r.Bottom; ++row) {
      hadStyle[static_cast<size_t>(row - r.Top)] = d.RowStyles[static_cast<size_t>(row)] != 0;
      restyleSpan(d.RowStyles[static_cast<size_t>(row)], d.SheetBase(), -1, row);
    }
    for (size_t c = 0; c < d.ColumnStyles.size(); ++c) {
      if (!d.ColumnStyles[c]) continue;
      uint16_t id = restyle(d.ColumnStyles[c] - 1, static_cast<int>(c), -1);
      for (int row = r.Top; row <= r.Bottom; ++row) {
        if (!hadStyle[static_cast<size_t>(row - r.Top)] &&
            d.RowStyles[static_cast<size_t>(row)] - 1 != id)
          keep(static_cast<int>(c), row, id);
      }
    }
  }
  Rect touched = viaRows ? Rect{0, 0, kMaxColumns - 1, kMaxRows - 1} : r;
  for (int c = touched.Left; c <= std::min(touched.Right, static_cast<int>(d.Columns.size()) - 1);
       ++c)
    d.Compact(c);
  book.Notify(chFormat, sheet, r);
}

bool Sheet::HasColumnStyle(int col) const {
  CheckCell(col, 0);
  return !data_->ColumnStyles.empty() && data_->ColumnStyles[static_cast<size_t>(col)] != 0;
}

bool Sheet::HasRowStyle(int row) const {
  CheckCell(0, row);
  return !data_->RowStyles.empty() && data_->RowStyles[static_cast<size_t>(row)] != 0;
}

CellStyle Sheet::ColumnStyle(int col) const {
  const BookState& book = *book_->state_;
  return book.Styles[HasColumnStyle(col) ? data_->ColumnStyles[static_cast<size_t>(col)] - 1
                                         : data_->SheetBase()];
}

CellStyle Sheet::RowStyle(int row) const {
  const BookState& book = *book_->state_;
  return book.Styles[HasRowStyle(row) ? data_->RowStyles[static_cast<size_t>(row)] - 1
                                      : data_->SheetBase()];
}

}  // namespace numora::sheet

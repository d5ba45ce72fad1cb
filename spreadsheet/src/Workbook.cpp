// The workbook, its sheets and cells: storage, styles, the undo history and notices.

#include "numora/Workbook.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/NmLocale.h"

namespace numora::sheet {

namespace {

void CheckCell(int col, int row) {
  if (col < 0 || col >= kMaxColumns || row < 0 || row >= kMaxRows)
    throw std::out_of_range("Cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") lies outside the sheet");
}

Rect Union(const Rect& a, const Rect& b) {
  if (a.Right < a.Left) return b;
  if (b.Right < b.Left) return a;
  return Rect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom)};
}

auto RowLess = [](const CellRec& r, uint32_t row) { return r.Row < row; };

// ---- snapshots ----

// The cells of a rectangle with their contents and styles.
struct CellsSnapshot : Snapshot {
  int SheetIndex;
  Rect Area;
  std::vector<CellCopy> Cells;
  CellsSnapshot(BookState& book, int sheet, const Rect& r) : SheetIndex(sheet), Area(r) {
    Cells = book.Data(sheet).Extract(r);
  }
  void Swap(BookState& book) override {
    SheetData& d = book.Data(SheetIndex);
    std::vector<CellCopy> now = d.Extract(Area);
    book.UnregisterFormulas(SheetIndex, Area);
    d.Replace(Area, Cells);
    book.RegisterFormulas(SheetIndex, Area);
    book.Engine->NoteModified(SheetIndex, Area);
    Cells = std::move(now);
    book.Notify(chCells | chFormat, SheetIndex, Area);
  }
};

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

// A whole sheet (structure changes).
struct SheetSnapshot : Snapshot {
  int SheetIndex;
  SheetData Data;
  SheetSnapshot(BookState& book, int sheet) : SheetIndex(sheet), Data(book.Data(sheet)) {}
  void Swap(BookState& book) override {
    std::swap(book.Data(SheetIndex), Data);
    book.Engine->Rebuild();
    book.Notify(chStructure | chCells | chFormat | chLayout, SheetIndex,
                Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
  }
};

// A sheet added or deleted: while it is out of the book it waits here, with the former
// tokens of the formulas its going rewrote. Swapping takes it out or puts it back.
struct SheetListSnapshot : Snapshot {
  int Index;
  int Active;
  bool Present;  // the sheet is in the book now
  std::unique_ptr<SheetData> Held;
  std::vector<FormerTokens> Former;
  SheetListSnapshot(BookState& book, int index, bool present)
      : Index(index), Active(book.Active), Present(present) {}
  void Swap(BookState& book) override {
    int active = book.Active;
    if (Present) {
      Former = book.TakeOutSheet(Index, Held);
    } else {
      book.PutBackSheet(Index, std::move(Held), std::move(Former));
      Former.clear();
    }
    Present = !Present;
    book.Active = std::clamp(Active, 0, static_cast<int>(book.Sheets.size()) - 1);
    Active = active;
    book.Notify(chSheets | chStructure | chCells | chActiveSheet | (Present ? 0u : chSheetDeleted),
                Index, Rect{0, 0, -1, -1});
  }
};

// A sheet renamed.
struct NameSnapshot : Snapshot {
  int Index;
  std::string Name;
  NameSnapshot(BookState& book, int index) : Index(index), Name(book.Data(index).Name) {}
  void Swap(BookState& book) override {
    std::swap(book.Data(Index).Name, Name);
    book.Engine->SheetNamesChanged();
    book.Notify(chSheets, Index, Rect{0, 0, -1, -1});
  }
};

}  // namespace

// ---- SheetData ----

const CellRec* SheetData::Find(int col, int row) const {
  if (col < 0 || static_cast<size_t>(col) >= Columns.size()) return nullptr;
  const auto& cells = Columns[static_cast<size_t>(col)].Cells;
  auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(row), RowLess);
  if (it == cells.end() || it->Row != static_cast<uint32_t>(row)) return nullptr;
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
  auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(row), RowLess);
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
  mix(static_cast<size_t>(s.FontSize) | static_cast<size_t>(s.FontStyle) << 16 |
      static_cast<size_t>(s.FontColor) << 24);
  for (const Edge& e : s.Edges) mix(static_cast<size_t>(e.Style) << 8 | e.Color);
  mix(static_cast<size_t>(s.BrushBackground) | static_cast<size_t>(s.BrushForeground) << 8 |
      static_cast<size_t>(s.Fill) << 16);
  return h;
}

// ---- BookState ----

BookState::BookState(Workbook* self) : Self(self) {
  Styles.push_back(CellStyle{});
  StyleIndex.emplace(Styles[0], 0);
}

BookState& BookState::Of(const Sheet& s) {
  return *s.book_->state_;
}

int BookState::IndexOf(const Sheet* sheet) const {
  for (size_t i = 0; i < Sheets.size(); ++i) {
    if (Sheets[i].get() == sheet) return static_cast<int>(i);
  }
  throw std::logic_error("The sheet does not belong to this workbook any more");
}

uint16_t BookState::StyleId(const CellStyle& s) {
  auto it = StyleIndex.find(s);
  if (it != StyleIndex.end()) return it->second;
  if (Styles.size() >= 0xFFFF) throw SheetError("Too many different cell formats");
  Styles.push_back(s);
  auto id = static_cast<uint16_t>(Styles.size() - 1);
  StyleIndex.emplace(s, id);
  return id;
}

void BookState::Record(std::string_view description, std::unique_ptr<Snapshot> part) {
  if (!Recording || Replaying) return;
  if (UpdateDepth > 0) {
    if (!Open) Open = Action{std::string(description), {}};
    Open->Parts.push_back(std::move(part));
    return;
  }
  Action a{std::string(description), {}};
  a.Parts.push_back(std::move(part));
  UndoStack.push_back(std::move(a));
  RedoStack.clear();
  while (static_cast<int>(UndoStack.size()) > MaxUndo) UndoStack.pop_front();
  Notify(chHistory, -1, Rect{0, 0, -1, -1});
}

void BookState::RecordCells(std::string_view description, int sheet, const Rect& r) {
  if (!Recording || Replaying) return;
  Record(description, std::make_unique<CellsSnapshot>(*this, sheet, r));
}

void BookState::RecordSheet(std::string_view description, int sheet) {
  if (!Recording || Replaying) return;
  Record(description, std::make_unique<SheetSnapshot>(*this, sheet));
}

std::vector<FormerTokens> BookState::PutTokens(
    const std::vector<FormulaEngine::Rewrite>& rewrites) {
  std::vector<FormerTokens> former;
  for (const auto& r : rewrites) {
    if (!r.Tokens) continue;
    FormulaRec& f = Data(r.Sheet).Formulas[Data(r.Sheet).Find(r.Col, r.Row)->Ref];
    former.push_back({r.Sheet, r.Col, r.Row, std::move(f.Tokens)});
    f.Tokens = r.Tokens;
  }
  return former;
}

void BookState::RestoreTokens(std::vector<FormerTokens>& former) {
  for (FormerTokens& f : former) {
    SheetData& d = Data(f.Sheet);
    d.Formulas[d.Find(f.Col, f.Row)->Ref].Tokens = std::move(f.Tokens);
  }
  former.clear();
}

std::vector<FormerTokens> BookState::TakeOutSheet(int index, std::unique_ptr<SheetData>& held) {
  std::vector<FormerTokens> former = PutTokens(Engine->Adjust(nullptr, index));
  held = std::move(Sheets[static_cast<size_t>(index)]->data_);
  Sheets.erase(Sheets.begin() + index);
  Active = std::min(Active, static_cast<int>(Sheets.size()) - 1);
  Engine->Rebuild();
  return former;
}

void BookState::PutBackSheet(int index, std::unique_ptr<SheetData> held,
                             std::vector<FormerTokens> former) {
  auto sheet = std::unique_ptr<Sheet>(new Sheet(*Self, ""));
  sheet->data_ = std::move(held);
  Sheets.insert(Sheets.begin() + index, std::move(sheet));
  RestoreTokens(former);
  Engine->Rebuild();
}

void BookState::Notify(uint32_t what, int sheet, const Rect& area) {
  if (Pending.What == 0) {
    Pending.SheetIndex = sheet;
  } else if (Pending.SheetIndex != sheet) {
    Pending.SheetIndex = -1;
  }
  Pending.What |= what;
  Pending.Area = Union(Pending.Area, area);
  if (UpdateDepth == 0) Flush();
}

void BookState::Flush() {
  if (Pending.What == 0) return;
  ChangeNotice n = Pending;
  Pending = ChangeNotice{};
  std::vector<WorkbookObserver*> observers = Observers;
  for (WorkbookObserver* o : observers) o->WorkbookChanged(n);
}

void BookState::AfterEdit() {
  if (UpdateDepth > 0 || !AutoRecalc) return;
  if (Engine->HasPending()) {
    Engine->Calculate();
    Notify(chValues, -1, Rect{0, 0, -1, -1});
  }
}

// Calls fn(col, rec) for each formula record in the rectangle.
template <typename Fn>
static void ForFormulas(const SheetData& d, const Rect& r, Fn fn) {
  int right = std::min(r.Right, static_cast<int>(d.Columns.size()) - 1);
  for (int c = r.Left; c <= right; ++c) {
    const auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
    auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.Top), RowLess);
    for (; it != cells.end() && it->Row <= static_cast<uint32_t>(r.Bottom); ++it) {
      if (it->Kind == CellKind::Formula) fn(c, *it);
    }
  }
}

void BookState::UnregisterFormulas(int sheet, const Rect& r) {
  ForFormulas(Data(sheet), r, [&](int c, const CellRec& rec) {
    Engine->Remove(sheet, c, static_cast<int>(rec.Row));
  });
}

void BookState::RegisterFormulas(int sheet, const Rect& r) {
  const SheetData& d = Data(sheet);
  ForFormulas(d, r, [&](int c, const CellRec& rec) {
    Engine->Add(sheet, c, static_cast<int>(rec.Row), d.Formulas[rec.Ref].Tokens);
  });
}

void BookState::WriteCell(int sheet, int col, int row, CellKind kind, double num, std::string text,
                          uint8_t small, ixion::formula_tokens_store_ptr_t tokens) {
  SheetData& d = Data(sheet);
  CellRec* existing = d.Find(col, row);
  if (!existing && kind == CellKind::Empty) return;
  CellRec& rec = existing ? *existing : d.Ensure(col, row);
  if (rec.Kind == CellKind::Formula) Engine->Remove(sheet, col, row);
  d.ReleasePayload(rec);
  rec.Kind = kind;
  rec.Small = small;
  switch (kind) {
    case CellKind::Number:
      rec.Num = num;
      break;
    case CellKind::Text:
      rec.Ref = d.AddText(std::move(text));
      break;
    case CellKind::Formula:
      rec.Ref = d.AddFormula(FormulaRec{tokens, {}});
      Engine->Add(sheet, col, row, tokens);
      break;
    default:
      break;
  }
  if (rec.Kind == CellKind::Empty && rec.Style == d.BaseStyle(col, row)) d.Compact(col);
  Engine->NoteModified(sheet, CellRect(col, row));
}

const DefinedName* BookState::FindName(std::string_view name, int sheet) const {
  const DefinedName* global = nullptr;
  for (const DefinedName& n : Names) {
    if (n.Name.size() != name.size() || AsciiUpper(n.Name) != AsciiUpper(name)) continue;
    if (n.Scope == sheet) return &n;
    if (n.Scope < 0) global = &n;
  }
  return global;
}

CellValue BookState::ValueAt(int sheet, int col, int row) const {
  const SheetData& d = *Sheets[static_cast<size_t>(sheet)]->data_;
  const CellRec* rec = d.Find(col, row);
  if (!rec) return {};
  switch (rec->Kind) {
    case CellKind::Number:
      return CellValue::FromNumber(rec->Num);
    case CellKind::Text:
      return CellValue::FromText(d.Texts[rec->Ref]);
    case CellKind::Boolean:
      return CellValue::FromBoolean(rec->Small != 0);
    case CellKind::Error:
      return CellValue::FromError(static_cast<ErrorCode>(rec->Small));
    case CellKind::Formula:
      return d.Formulas[rec->Ref].Result;
    case CellKind::Empty:
      break;
  }
  return {};
}

// ---- typed text ----

// Amounts as the user's locale writes them carry its currency symbol before or after the
// number, with ordinary, no-break or narrow no-break spaces ("1.199,10 €", "£5", "€ -3"):
// the symbol goes, the number stays. "$" is read apart (it gives the cell a currency format).
static void StripLocalCurrency(std::string& s) {
  const std::string symbol = CurrencySymbol();
  if (symbol.empty() || symbol == "$") return;
  auto isSpaceAt = [&](size_t i) -> size_t {  // the length of a space at i, or 0
    if (i < s.size() && (s[i] == ' ' || s[i] == '\t')) return 1;
    if (s.compare(i, 2, "\xC2\xA0") == 0) return 2;
    if (s.compare(i, 3, "\xE2\x80\xAF") == 0) return 3;
    return 0;
  };
  auto spaceEndingAt = [&](size_t end) -> size_t {
    for (size_t n : {size_t(1), size_t(2), size_t(3)})
      if (end >= n && isSpaceAt(end - n) == n) return n;
    return 0;
  };
  if (s.size() > symbol.size() && s.compare(s.size() - symbol.size(), symbol.size(), symbol) == 0) {
    s.erase(s.size() - symbol.size());
    while (size_t n = spaceEndingAt(s.size())) s.erase(s.size() - n);
    return;
  }
  const size_t at = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (s.compare(at, symbol.size(), symbol) == 0) {
    s.erase(at, symbol.size());
    while (size_t n = isSpaceAt(at)) s.erase(at, n);
  }
}

TypedValue RecogniseTyped(std::string_view text) {
  TypedValue out;
  std::string s(text);
  auto trim = [](std::string& t) {
    size_t a = t.find_first_not_of(" \t");
    size_t b = t.find_last_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  trim(s);
  if (s.empty()) {
    out.Kind = CellKind::Empty;
    return out;
  }
  const std::string upper = AsciiUpper(s);
  if (upper == "TRUE" || upper == "FALSE") {
    out.Kind = CellKind::Boolean;
    out.Number = upper == "TRUE" ? 1 : 0;
    return out;
  }
  if (RecogniseDate(s, out.Number, out.DateCode)) {
    out.Kind = CellKind::Number;
    return out;
  }
  if (s.back() == '%') {
    out.Percent = true;
    s.pop_back();
    trim(s);
  }
  const std::string dec = DecimalSeparator();
  const std::string thou = ThousandSeparator();
  std::string plain;  // digits with "." as decimal point
  size_t i = 0;
  bool neg = false;
  // Texts copied from other spreadsheets: "(20.00)" and U+2212 for negatives, a "$" sign.
  if (s.size() > 2 && s.front() == '(' && s.back() == ')') {
    s = s.substr(1, s.size() - 2);
    trim(s);
    neg = true;
  }
  if (s.compare(0, 3, "\xE2\x88\x92") == 0) s.replace(0, 3, "-");
  StripLocalCurrency(s);
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (neg) return out;
    neg = s[i] == '-';
    ++i;
  }
  if (i < s.size() && s[i] == '$') {
    out.Currency = true;
    ++i;
    if (!neg && i < s.size() && s[i] == '-') {
      neg = true;
      ++i;
    }
  }
  bool digits = false, point = false, exponent = false;
  size_t lastGroup = std::string::npos;
  int sinceGroup = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
      ++sinceGroup;
      ++i;
    } else if (!point && !exponent && s.compare(i, dec.size(), dec) == 0) {
      if (lastGroup != std::string::npos && sinceGroup != 3) return out;
      plain += '.';
      point = true;
      out.HasDecimals = true;
      i += dec.size();
    } else if (!point && !exponent && digits && !thou.empty() &&
               s.compare(i, thou.size(), thou) == 0) {
      if (lastGroup != std::string::npos && sinceGroup != 3) return out;
      lastGroup = i;
      sinceGroup = 0;
      i += thou.size();
    } else if ((c == 'e' || c == 'E') && digits && !exponent) {
      if (lastGroup != std::string::npos && !point && sinceGroup != 3) return out;
      exponent = true;
      plain += 'e';
      ++i;
      if (i < s.size() && (s[i] == '-' || s[i] == '+')) plain += s[i++];
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return out;
    } else {
      return out;
    }
  }
  if (!digits) return out;
  if (lastGroup != std::string::npos && !point && !exponent && sinceGroup != 3) return out;
  double v = std::strtod(plain.c_str(), nullptr);
  if (!std::isfinite(v)) return out;
  out.Kind = CellKind::Number;
  out.Number = (neg ? -v : v) / (out.Percent ? 100.0 : 1.0);
  return out;
}

// Where the decimal separator is a comma, formulas are typed with "," in numbers and ";"
// between arguments; they are kept with "." and "," inside.
static std::string ConvertFormula(std::string_view f, bool toLocal) {
  if (DecimalSeparator() != ",") return std::string(f);
  std::string out;
  char quote = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
      continue;
    }
    bool betweenDigits = i > 0 && i + 1 < f.size() && digit(f[i - 1]) && digit(f[i + 1]);
    if (toLocal) {
      if (c == ',')
        c = ';';
      else if (c == '.' && betweenDigits)
        c = ',';
    } else {
      if (c == ';')
        c = ',';
      else if (c == ',' && betweenDigits)
        c = '.';
    }
    out += c;
  }
  return out;
}

std::string EditText(double value, bool percent) {
  if (percent) return GeneralNumberText(value * 100, true) + "%";
  return GeneralNumberText(value, true);
}

// ---- Cell ----

static SheetData& DataOf(const Cell& c, BookState*& book, int& sheet) {
  book = &BookState::Of(c.GetSheet());
  sheet = book->IndexOf(&c.GetSheet());
  return book->Data(sheet);
}

bool Cell::IsEmpty() const {
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  return !rec || rec->Kind == CellKind::Empty;
}

bool Cell::IsFormula() const {
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  return rec && rec->Kind == CellKind::Formula;
}

std::string Cell::Text() const {
  BookState* book;
  int sheet;
  const SheetData& d = DataOf(*this, book, sheet);
  const CellRec* rec = d.Find(col_, row_);
  if (!rec) return {};
  switch (rec->Kind) {
    case CellKind::Number: {
      const std::string& code = book->Formats.Code(book->Styles[rec->Style].Format);
      if (IsDateTimeFormat(code) && rec->Num >= 0 && rec->Num < 2958466)
        return DateEditText(rec->Num);
      return EditText(rec->Num, code.find('%') != std::string::npos);
    }
    case CellKind::Text:
      return d.Texts[rec->Ref];
    case CellKind::Boolean:
      return rec->Small ? "TRUE" : "FALSE";
    case CellKind::Error:
      return ErrorText(static_cast<ErrorCode>(rec->Small));
    case CellKind::Formula: {
      const FormulaRec& f = d.Formulas[rec->Ref];
      // An array formula's tokens read from its master cell.
      int c = f.InArray() ? f.Array.Left : col_, r = f.InArray() ? f.Array.Top : row_;
      std::string text =
          "=" + ConvertFormula(book->Engine->Print(sheet, c, r, f.Tokens->get(), book->R1C1), true);
      return f.InArray() ? "{" + text + "}" : text;
    }
    case CellKind::Empty:
      break;
  }
  return {};
}

std::string Cell::FormulaText(bool r1c1) const {
  BookState* book;
  int sheet;
  const SheetData& d = DataOf(*this, book, sheet);
  const CellRec* rec = d.Find(col_, row_);
  if (!rec || rec->Kind != CellKind::Formula) return {};
  const FormulaRec& f = d.Formulas[rec->Ref];
  int c = f.InArray() ? f.Array.Left : col_, r = f.InArray() ? f.Array.Top : row_;
  return book->Engine->Print(sheet, c, r, f.Tokens->get(), r1c1);
}

void Cell::SetText(std::string_view text) {
  BookState* book;
  int sheet;
  SheetData& d = DataOf(*this, book, sheet);
  if (Rect a = ArrayArea(); a.Right >= a.Left && !a.IsSingleCell())
    throw SheetError("A part of an array formula cannot be changed: select " +
                     RangeReferenceText(a) + " and enter it again");
  if (text.size() > 1 && text[0] == '=') {
    auto tokens =
        book->Engine->Parse(sheet, col_, row_, ConvertFormula(text.substr(1), false), book->R1C1);
    book->RecordCells("Typing", sheet, CellRect(col_, row_));
    book->WriteCell(sheet, col_, row_, CellKind::Formula, 0, {}, 0, tokens);
  } else {
    TypedValue t = RecogniseTyped(text);
    ErrorCode err;
    book->RecordCells("Typing", sheet, CellRect(col_, row_));
    if (t.Kind == CellKind::Number) {
      if (!t.DateCode.empty()) {
        // A date keeps a date format the cell has, else takes one that shows it as typed.
        CellRec& rec = d.Ensure(col_, row_);
        if (!IsDateTimeFormat(book->Formats.Code(book->Styles[rec.Style].Format))) {
          CellStyle s = book->Styles[rec.Style];
          s.Format = static_cast<uint16_t>(book->Formats.Add(t.DateCode));
          rec.Style = book->StyleId(s);
        }
      }
      if (t.Currency && !t.Percent) {
        // A currency shows as typed unless the cell already has a currency format.
        CellRec& rec = d.Ensure(col_, row_);
        const std::string& code = book->Formats.Code(book->Styles[rec.Style].Format);
        if (code.find('$') == std::string::npos) {
          CellStyle s = book->Styles[rec.Style];
          s.Format = t.HasDecimals ? 7 : 5;
          rec.Style = book->StyleId(s);
        }
      }
      if (t.Percent) {
        CellRec& rec = d.Ensure(col_, row_);
        const std::string& code = book->Formats.Code(book->Styles[rec.Style].Format);
        if (code.find('%') == std::string::npos) {
          CellStyle s = book->Styles[rec.Style];
          s.Format = t.HasDecimals ? 10 : 9;
          rec.Style = book->StyleId(s);
        }
      }
      book->WriteCell(sheet, col_, row_, CellKind::Number, t.Number, {}, 0, {});
    } else if (t.Kind == CellKind::Boolean) {
      book->WriteCell(sheet, col_, row_, CellKind::Boolean, 0, {}, t.Number != 0, {});
    } else if (t.Kind == CellKind::Empty) {
      book->WriteCell(sheet, col_, row_, CellKind::Empty, 0, {}, 0, {});
    } else if (ErrorFromText(text, err)) {
      book->WriteCell(sheet, col_, row_, CellKind::Error, 0, {}, static_cast<uint8_t>(err), {});
    } else {
      book->WriteCell(sheet, col_, row_, CellKind::Text, 0, std::string(text), 0, {});
    }
  }
  book->Notify(chCells, sheet, CellRect(col_, row_));
  book->AfterEdit();
}

void Cell::SetTextRaw(std::string_view text) {
  BookState* book;
  int sheet;
  DataOf(*this, book, sheet);
  book->RecordCells("Typing", sheet, CellRect(col_, row_));
  if (text.empty()) {
    book->WriteCell(sheet, col_, row_, CellKind::Empty, 0, {}, 0, {});
  } else {
    book->WriteCell(sheet, col_, row_, CellKind::Text, 0, std::string(text), 0, {});
  }
  book->Notify(chCells, sheet, CellRect(col_, row_));
  book->AfterEdit();
}

void Cell::SetValue(const CellValue& value) {
  BookState* book;
  int sheet;
  DataOf(*this, book, sheet);
  book->RecordCells("Typing", sheet, CellRect(col_, row_));
  switch (value.Kind) {
    case ValueKind::Empty:
      book->WriteCell(sheet, col_, row_, CellKind::Empty, 0, {}, 0, {});
      break;
    case ValueKind::Number:
      book->WriteCell(sheet, col_, row_, CellKind::Number, value.Number, {}, 0, {});
      break;
    case ValueKind::Text:
      book->WriteCell(sheet, col_, row_, CellKind::Text, 0, value.Text, 0, {});
      break;
    case ValueKind::Boolean:
      book->WriteCell(sheet, col_, row_, CellKind::Boolean, 0, {}, value.Number != 0, {});
      break;
    case ValueKind::Error:
      book->WriteCell(sheet, col_, row_, CellKind::Error, 0, {}, static_cast<uint8_t>(value.Error),
                      {});
      break;
  }
  book->Notify(chCells, sheet, CellRect(col_, row_));
  book->AfterEdit();
}

CellValue Cell::Value() const {
  BookState* book;
  int sheet;
  DataOf(*this, book, sheet);
  return book->ValueAt(sheet, col_, row_);
}

Rect Cell::ArrayArea() const {
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  if (!rec || rec->Kind != CellKind::Formula) return Rect{0, 0, -1, -1};
  return sheet_->data_->Formulas[rec->Ref].Array;
}

bool Cell::IsArrayFormula() const {
  Rect r = ArrayArea();
  return r.Right >= r.Left;
}

void Sheet::SetArrayFormula(const Rect& area, std::string_view text) {
  BookState& book = *book_->state_;
  int sheet = Index();
  Rect r = ClipToGrid(area);
  std::string_view body = !text.empty() && text[0] == '=' ? text.substr(1) : text;
  auto tokens = book.Engine->Parse(sheet, r.Left, r.Top, ConvertFormula(body, false), book.R1C1);
  book.RecordCells("Array formula", sheet, r);
  for (int c = r.Left; c <= r.Right; ++c) {
    for (int row = r.Top; row <= r.Bottom; ++row) {
      book.WriteCell(sheet, c, row, CellKind::Formula, 0, {}, 0, tokens);
      CellRec* rec = data_->Find(c, row);
      data_->Formulas[rec->Ref].Array = r;
      // Only the master reads; the other cells show its results.
      if (c != r.Left || row != r.Top) book.Engine->Remove(sheet, c, row);
    }
  }
  book.Engine->NoteFormula(sheet, r.Left, r.Top);
  book.Notify(chCells, sheet, r);
  book.AfterEdit();
}

std::string Cell::DisplayText(int* color) const {
  BookState* book;
  int sheet;
  const SheetData& d = DataOf(*this, book, sheet);
  if (color) *color = -1;
  const CellRec* rec = d.Find(col_, row_);
  if (!rec) return {};
  if (rec->Kind == CellKind::Formula && book->ShowFormulas) return Text();
  FormattedText f = FormatValue(book->ValueAt(sheet, col_, row_),
                                book->Formats.Code(book->Styles[rec->Style].Format));
  if (color) *color = f.Color;
  return f.Text;
}

CellStyle Cell::Style() const {
  const BookState& book = *sheet_->book_->state_;
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  return book.Styles[rec ? rec->Style : sheet_->data_->BaseStyle(col_, row_)];
}

void Cell::SetStyle(const CellStyle& style) {
  sheet_->ModifyStyles(
      CellRect(col_, row_), [&style](CellStyle& s, int, int) { s = style; }, "Format cells");
}

void Cell::SetAlign(HAlign align) {
  sheet_->ModifyStyles(CellRect(col_, row_), [align](CellStyle& s, int, int) { s.Align = align; });
}

void Cell::SetFormat(int formatIndex) {
  if (!sheet_->Book().Formats().Contains(formatIndex))
    throw SheetError("Unknown number format " + std::to_string(formatIndex));
  sheet_->ModifyStyles(CellRect(col_, row_), [formatIndex](CellStyle& s, int, int) {
    s.Format = static_cast<uint16_t>(formatIndex);
  });
}

void Cell::SetFontName(std::string_view name) {
  std::string n(name);
  sheet_->ModifyStyles(CellRect(col_, row_), [&n](CellStyle& s, int, int) { s.FontName = n; });
}

void Cell::SetFontSize(int points) {
  int p = std::clamp(points, 1, 409);
  sheet_->ModifyStyles(CellRect(col_, row_),
                       [p](CellStyle& s, int, int) { s.FontSize = static_cast<uint16_t>(p); });
}

void Cell::SetFontStyle(uint8_t styleBits) {
  sheet_->ModifyStyles(CellRect(col_, row_), [styleBits](CellStyle& s, int, int) {
    s.FontStyle = styleBits & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
  });
}

void Cell::SetFontColor(uint8_t color) {
  sheet_->ModifyStyles(CellRect(col_, row_),
                       [color](CellStyle& s, int, int) { s.FontColor = color; });
}

void Cell::SetEdge(EdgeSide side, LineStyle style, uint8_t color) {
  sheet_->ModifyStyles(CellRect(col_, row_), [=](CellStyle& s, int, int) {
    s.Edges[side] = Edge{style, color};
  });
}

void Cell::SetBrush(uint8_t background, uint8_t fill) {
  sheet_->ModifyStyles(CellRect(col_, row_), [=](CellStyle& s, int, int) {
    s.BrushBackground = background;
    s.Fill = fill;
  });
}

// ---- Sheet ----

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

bool Sheet::ShowGrid() const {
  return data_->ShowGrid;
}

void Sheet::SetShowGrid(bool show) {
  data_->ShowGrid = show;
  book_->state_->Notify(chView, Index(), Rect{0, 0, -1, -1});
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

int Sheet::RowHeight(int row) const {
  CheckCell(0, row);
  if (data_->RowHeights.empty() || data_->RowHeights[static_cast<size_t>(row)] == 0)
    return kDefaultRowHeight;
  return data_->RowHeights[static_cast<size_t>(row)];
}

void Sheet::SetRowHeight(int row, int pixels) {
  CheckCell(0, row);
  if (data_->RowHeights.empty()) data_->RowHeights.assign(kMaxRows, 0);
  data_->RowHeights[static_cast<size_t>(row)] = static_cast<uint16_t>(std::clamp(pixels, 0, 4000));
  book_->state_->Notify(chLayout, Index(), Rect{0, row, kMaxColumns - 1, row});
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

// ---- Workbook ----

Workbook::Workbook() : state_(std::make_unique<BookState>(this)) {
  state_->Sheets.push_back(std::unique_ptr<Sheet>(new Sheet(*this, "Sheet1")));
  state_->Engine = std::make_unique<FormulaEngine>(*state_);
}

Workbook::~Workbook() = default;

int Workbook::SheetCount() const {
  return static_cast<int>(state_->Sheets.size());
}

void Workbook::SetSheetCount(int count) {
  if (count < 1) throw SheetError("A workbook keeps at least one sheet");
  UpdateBatch batch(*this);
  while (SheetCount() < count) AppendSheet();
  while (SheetCount() > count) DeleteSheet(SheetCount() - 1);
}

Sheet& Workbook::GetSheet(int index) {
  if (index < 0 || index >= SheetCount())
    throw std::out_of_range("No sheet " + std::to_string(index));
  return *state_->Sheets[static_cast<size_t>(index)];
}

const Sheet& Workbook::GetSheet(int index) const {
  if (index < 0 || index >= SheetCount())
    throw std::out_of_range("No sheet " + std::to_string(index));
  return *state_->Sheets[static_cast<size_t>(index)];
}

// Characters as Excel counts them (UTF-16 units), not bytes: a Cyrillic name takes two
// bytes a character.
static size_t NameLength(std::string_view name) {
  size_t n = 0;
  for (char c : name) {
    auto b = static_cast<unsigned char>(c);
    if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

static void CheckSheetName(std::string_view name) {
  if (name.empty() || NameLength(name) > 31)
    throw SheetError("A sheet name has 1 to 31 characters");
  if (name.find_first_of(":\\/?*[]") != std::string_view::npos || name.front() == '\'' ||
      name.back() == '\'')
    throw SheetError("A sheet name cannot hold : \\ / ? * [ ] or start or end with '");
}

Sheet& Workbook::AppendSheet(std::string_view name) {
  std::string n(name);
  if (n.empty()) {
    for (int i = SheetCount() + 1;; ++i) {
      n = "Sheet" + std::to_string(i);
      if (FindSheet(n) < 0) break;
    }
  }
  CheckSheetName(n);
  if (FindSheet(n) >= 0) throw SheetError("A sheet named \"" + n + "\" exists already");
  state_->Sheets.push_back(std::unique_ptr<Sheet>(new Sheet(*this, n)));
  state_->Record("Add sheet", std::make_unique<SheetListSnapshot>(*state_, SheetCount() - 1, true));
  state_->Engine->SheetNamesChanged();
  state_->Notify(chSheets, SheetCount() - 1, Rect{0, 0, -1, -1});
  state_->AfterEdit();
  return *state_->Sheets.back();
}

void Workbook::DeleteSheet(int index) {
  GetSheet(index);
  if (SheetCount() < 2) throw SheetError("The workbook must keep at least one sheet");
  auto change = std::make_unique<SheetListSnapshot>(*state_, index, true);
  change->Swap(*state_);
  state_->Record("Delete sheet", std::move(change));
  if (state_->HasClip && state_->ClipSheet == index) {
    state_->HasClip = false;
    state_->ClipCells.clear();
  } else if (state_->ClipSheet > index) {
    --state_->ClipSheet;
  }
  state_->AfterEdit();
}

void Workbook::RenameSheet(int index, std::string_view name) {
  Sheet& s = GetSheet(index);
  CheckSheetName(name);
  int other = FindSheet(name);
  if (other >= 0 && other != index)
    throw SheetError("A sheet named \"" + std::string(name) + "\" exists already");
  state_->Record("Rename sheet", std::make_unique<NameSnapshot>(*state_, index));
  s.data_->Name = std::string(name);
  state_->Engine->SheetNamesChanged();
  state_->Notify(chSheets, index, Rect{0, 0, -1, -1});
  state_->AfterEdit();
}

int Workbook::FindSheet(std::string_view name) const {
  const std::string n = AsciiLower(name);
  for (int i = 0; i < SheetCount(); ++i) {
    if (AsciiLower(GetSheet(i).Name()) == n) return i;
  }
  return -1;
}

int Workbook::ActiveSheetIndex() const {
  return state_->Active;
}

void Workbook::SetActiveSheet(int index) {
  GetSheet(index);
  if (state_->Active == index) return;
  state_->Active = index;
  state_->Notify(chActiveSheet, index, Rect{0, 0, -1, -1});
}

Sheet& Workbook::ActiveSheet() {
  return GetSheet(state_->Active);
}

void Workbook::Reset() {
  auto observers = state_->Observers;
  // A running batch, the recording switch and the history's length are the caller's, not
  // contents: a file loaded inside a batch with recording off must stay so.
  const int depth = state_->UpdateDepth;
  const bool recording = state_->Recording;
  const int maxUndo = state_->MaxUndo;
  state_ = std::make_unique<BookState>(this);
  state_->Observers = observers;
  state_->UpdateDepth = depth;
  state_->Recording = recording;
  state_->MaxUndo = maxUndo;
  state_->Sheets.push_back(std::unique_ptr<Sheet>(new Sheet(*this, "Sheet1")));
  state_->Engine = std::make_unique<FormulaEngine>(*state_);
  state_->Notify(chSheets | chStructure | chCells | chActiveSheet | chHistory | chView, -1,
                 Rect{0, 0, -1, -1});
}

bool Workbook::AutoRecalc() const {
  return state_->AutoRecalc;
}

void Workbook::SetAutoRecalc(bool on) {
  state_->AutoRecalc = on;
  state_->AfterEdit();
}

void Workbook::Recalculate() {
  state_->Engine->CalculateAll();
  state_->Notify(chValues, -1, Rect{0, 0, -1, -1});
}

std::vector<CellPos> Workbook::CircularReferences() const {
  return state_->Engine->CircularCells();
}

bool Workbook::ShowCaptionBar() const {
  return state_->ShowCaptionBar;
}
void Workbook::SetShowCaptionBar(bool on) {
  state_->ShowCaptionBar = on;
  state_->Notify(chView, -1, Rect{0, 0, -1, -1});
}
bool Workbook::ShowHeaders() const {
  return state_->ShowHeaders;
}
void Workbook::SetShowHeaders(bool on) {
  state_->ShowHeaders = on;
  state_->Notify(chView, -1, Rect{0, 0, -1, -1});
}
bool Workbook::ShowFormulas() const {
  return state_->ShowFormulas;
}
void Workbook::SetShowFormulas(bool on) {
  state_->ShowFormulas = on;
  state_->Notify(chView, -1, Rect{0, 0, -1, -1});
}
bool Workbook::R1C1ReferenceStyle() const {
  return state_->R1C1;
}
void Workbook::SetR1C1ReferenceStyle(bool on) {
  state_->R1C1 = on;
  state_->Notify(chView, -1, Rect{0, 0, -1, -1});
}

const CellStyle& Workbook::DefaultStyle() const {
  return state_->Styles[0];
}

void Workbook::SetDefaultStyle(const CellStyle& style) {
  BookState& b = *state_;
  b.StyleIndex.erase(b.Styles[0]);
  b.Styles[0] = style;
  // A former style equal to the new default keeps its own index; lookups find 0 first.
  b.StyleIndex[style] = 0;
  b.Notify(chFormat, -1, Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
}

NumberFormats& Workbook::Formats() {
  return state_->Formats;
}
const NumberFormats& Workbook::Formats() const {
  return state_->Formats;
}

void Workbook::BeginUpdate() {
  ++state_->UpdateDepth;
}

void Workbook::EndUpdate() {
  BookState& b = *state_;
  if (b.UpdateDepth == 0) return;
  if (--b.UpdateDepth > 0) return;
  if (b.Open) {
    if (!b.Open->Parts.empty()) {
      b.UndoStack.push_back(std::move(*b.Open));
      b.RedoStack.clear();
      while (static_cast<int>(b.UndoStack.size()) > b.MaxUndo) b.UndoStack.pop_front();
      b.Pending.What |= chHistory;
    }
    b.Open.reset();
  }
  b.AfterEdit();
  b.Flush();
}

bool Workbook::InUpdate() const {
  return state_->UpdateDepth > 0;
}

int Workbook::MaxUndo() const {
  return state_->MaxUndo;
}

void Workbook::SetMaxUndo(int count) {
  state_->MaxUndo = std::max(0, count);
  while (static_cast<int>(state_->UndoStack.size()) > state_->MaxUndo)
    state_->UndoStack.pop_front();
  state_->Notify(chHistory, -1, Rect{0, 0, -1, -1});
}

std::vector<std::string> Workbook::UndoList() const {
  std::vector<std::string> out;
  for (auto it = state_->UndoStack.rbegin(); it != state_->UndoStack.rend(); ++it)
    out.push_back(it->Description);
  return out;
}

std::vector<std::string> Workbook::RedoList() const {
  std::vector<std::string> out;
  for (auto it = state_->RedoStack.rbegin(); it != state_->RedoStack.rend(); ++it)
    out.push_back(it->Description);
  return out;
}

void Workbook::Undo(int count) {
  BookState& b = *state_;
  if (b.UpdateDepth > 0) throw SheetError("Undo is not possible during a batch of updates");
  b.UpdateDepth++;
  b.Replaying = true;
  for (int i = 0; i < count && !b.UndoStack.empty(); ++i) {
    Action a = std::move(b.UndoStack.back());
    b.UndoStack.pop_back();
    for (auto it = a.Parts.rbegin(); it != a.Parts.rend(); ++it) (*it)->Swap(b);
    b.RedoStack.push_back(std::move(a));
  }
  b.Replaying = false;
  b.UpdateDepth--;
  b.Pending.What |= chHistory;
  b.AfterEdit();
  b.Flush();
}

void Workbook::Redo(int count) {
  BookState& b = *state_;
  if (b.UpdateDepth > 0) throw SheetError("Redo is not possible during a batch of updates");
  b.UpdateDepth++;
  b.Replaying = true;
  for (int i = 0; i < count && !b.RedoStack.empty(); ++i) {
    Action a = std::move(b.RedoStack.back());
    b.RedoStack.pop_back();
    for (auto& part : a.Parts) part->Swap(b);
    b.UndoStack.push_back(std::move(a));
  }
  b.Replaying = false;
  b.UpdateDepth--;
  b.Pending.What |= chHistory;
  b.AfterEdit();
  b.Flush();
}

void Workbook::ClearHistory() {
  state_->UndoStack.clear();
  state_->RedoStack.clear();
  state_->Notify(chHistory, -1, Rect{0, 0, -1, -1});
}

void Workbook::SetRecording(bool on) {
  state_->Recording = on;
}
bool Workbook::Recording() const {
  return state_->Recording;
}

void Workbook::AddObserver(WorkbookObserver* observer) {
  if (std::find(state_->Observers.begin(), state_->Observers.end(), observer) ==
      state_->Observers.end())
    state_->Observers.push_back(observer);
}

void Workbook::RemoveObserver(WorkbookObserver* observer) {
  auto& o = state_->Observers;
  o.erase(std::remove(o.begin(), o.end(), observer), o.end());
}

bool Workbook::HasClipboard() const {
  return state_->HasClip;
}

void Workbook::ClearClipboard() {
  state_->HasClip = false;
  state_->ClipCells.clear();
}

}  // namespace numora::sheet

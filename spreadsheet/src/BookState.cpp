// The book's state: sheets, styles, undo recording, notices and formula registration.

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

namespace numora::sheet {

namespace {

Rect Union(const Rect& a, const Rect& b) {
  if (a.Right < a.Left) return b;
  if (b.Right < b.Left) return a;
  return Rect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
              std::max(a.Bottom, b.Bottom)};
}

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

// A whole sheet (structure changes).
struct SheetSnapshot : Snapshot {
  int SheetIndex;
  SheetData Data;
  SheetSnapshot(BookState& book, int sheet) : SheetIndex(sheet), Data(book.Data(sheet)) {}
  void Swap(BookState& book) override {
    // How the sheet is shown is no content: panes and zoom stay as they are now.
    SheetViewState view = book.Data(SheetIndex).View;
    std::swap(book.Data(SheetIndex), Data);
    book.Data(SheetIndex).View = view;
    book.Engine->Rebuild();
    book.Notify(chStructure | chCells | chFormat | chLayout, SheetIndex,
                Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
  }
};

}  // namespace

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

std::unique_ptr<Sheet> BookState::NewSheet(std::unique_ptr<SheetData> data) {
  auto sheet = std::unique_ptr<Sheet>(new Sheet(*Self, ""));
  sheet->data_ = std::move(data);
  return sheet;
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
                          uint8_t small, formula::FormulaPtr tokens) {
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

const LinkedName* BookState::FindLinkedName(std::string_view name) const {
  for (const LinkedName& n : LinkedNames) {
    if (n.Name.size() == name.size() && AsciiUpper(n.Name) == AsciiUpper(name)) return &n;
  }
  return nullptr;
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

}  // namespace numora::sheet

// The workbook: its sheets, options, batched updates, the undo history and observers.

#include "numora/sheet/Workbook.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/engine/NmLocale.h"

namespace numora::sheet {

namespace {

// A sheet added or deleted: while it is out of the book it waits here, with the former
// tokens of the formulas its going rewrote. Swapping takes it out or puts it back.
struct SheetListSnapshot : Snapshot {
  int Index;
  int Active;
  bool Present;  // the sheet is in the book now
  std::unique_ptr<SheetData> Held;
  std::vector<FormerTokens> Former;
  std::vector<DefinedName> Names;  // the book's names while the sheet is out
  SheetListSnapshot(BookState& book, int index, bool present)
      : Index(index), Active(book.Active), Present(present) {}
  void Swap(BookState& book) override {
    int active = book.Active;
    if (Present) {
      Names = book.Names;
      book.NamesWithoutSheet(Index);
      Former = book.TakeOutSheet(Index, Held);
    } else {
      book.PutBackSheet(Index, std::move(Held), std::move(Former));
      Former.clear();
      std::swap(book.Names, Names);
      Names.clear();
      book.Engine->Rebuild();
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

// A sheet hidden or shown, with the active sheet of the moment.
struct VisibilitySnapshot : Snapshot {
  int Index;
  SheetVisibility Visibility;
  int Active;
  VisibilitySnapshot(BookState& book, int index)
      : Index(index), Visibility(book.Data(index).Visibility), Active(book.Active) {}
  void Swap(BookState& book) override {
    std::swap(book.Data(Index).Visibility, Visibility);
    std::swap(book.Active, Active);
    book.Notify(chSheets | chActiveSheet, Index, Rect{0, 0, -1, -1});
  }
};

// The visible sheet nearest after index, else before it; -1 when none but index is.
int NearestVisible(const BookState& book, int index) {
  const int count = static_cast<int>(book.Sheets.size());
  for (int i = index + 1; i < count; ++i)
    if (book.Sheets[size_t(i)]->Visibility() == SheetVisibility::Visible) return i;
  for (int i = index - 1; i >= 0; --i)
    if (book.Sheets[size_t(i)]->Visibility() == SheetVisibility::Visible) return i;
  return -1;
}

}  // namespace

SheetVisibility Sheet::Visibility() const {
  return data_->Visibility;
}

void Sheet::SetVisibility(SheetVisibility visibility) {
  if (visibility != SheetVisibility::Visible && visibility != SheetVisibility::Hidden &&
      visibility != SheetVisibility::VeryHidden)
    throw SheetError("No such sheet visibility");
  if (visibility == data_->Visibility) return;
  BookState& book = *book_->state_;
  const int index = Index();
  const int other = NearestVisible(book, index);
  if (visibility != SheetVisibility::Visible && data_->Visibility == SheetVisibility::Visible &&
      other < 0)
    throw SheetError("A workbook must keep at least one visible sheet");
  book.Record(visibility == SheetVisibility::Visible ? "Unhide sheet" : "Hide sheet",
              std::make_unique<VisibilitySnapshot>(book, index));
  data_->Visibility = visibility;
  if (visibility != SheetVisibility::Visible && book.Active == index) book.Active = other;
  book.Notify(chSheets | chActiveSheet, index, Rect{0, 0, -1, -1});
  book.AfterEdit();
}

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

// The longest start of name that has at most units characters (as NameLength counts).
static std::string_view CutName(std::string_view name, size_t units) {
  size_t n = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    auto b = static_cast<unsigned char>(name[i]);
    if ((b & 0xC0) == 0x80) continue;
    n += b >= 0xF0 ? 2 : 1;
    if (n > units) return name.substr(0, i);
  }
  return name;
}

static constexpr size_t kMaxSheetName = 31;

static void CheckSheetName(std::string_view name) {
  if (name.empty() || NameLength(name) > kMaxSheetName)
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
  if (GetSheet(index).Visibility() == SheetVisibility::Visible &&
      NearestVisible(*state_, index) < 0)
    throw SheetError("A workbook must keep at least one visible sheet");
  auto change = std::make_unique<SheetListSnapshot>(*state_, index, true);
  change->Swap(*state_);
  state_->Record("Delete sheet", std::move(change));
  if (state_->HasClip && state_->ClipSheet == index) {
    state_->HasClip = false;
    state_->ClipCells.clear();
    state_->ClipNotes = {};
  } else if (state_->ClipSheet > index) {
    --state_->ClipSheet;
  }
  // The sheet shown after it is a visible one (undo brings the former active sheet back).
  if (ActiveSheet().Visibility() != SheetVisibility::Visible)
    state_->Active = NearestVisible(*state_, state_->Active);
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

std::string Workbook::UniqueSheetName(std::string_view name) const {
  std::string unique(CutName(name, kMaxSheetName));
  for (int n = 2; FindSheet(unique) >= 0; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    unique = std::string(CutName(name, kMaxSheetName - suffix.size())) + suffix;
  }
  return unique;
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

FileParts& Workbook::KeptParts() {
  return state_->Kept;
}

const FileParts& Workbook::KeptParts() const {
  return state_->Kept;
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

void Workbook::BeginUpdate(std::string_view description) {
  BookState& b = *state_;
  // Only the outermost batch names the entry; an inner one joins it.
  if (b.UpdateDepth == 0 && !b.Open) b.Open = Action{std::string(description), {}};
  ++b.UpdateDepth;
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

void Workbook::Withdraw() {
  BookState& b = *state_;
  if (b.UndoStack.empty()) return;
  Undo(1);
  b.RedoStack.pop_back();
  b.Notify(chHistory, -1, Rect{0, 0, -1, -1});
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
  state_->ClipNotes = {};
}

}  // namespace numora::sheet

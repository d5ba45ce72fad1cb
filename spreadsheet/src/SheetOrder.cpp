// Sheets moved to another place and sheets copied. Formulas hold sheets by index, so every
// formula, defined name and the clipboard's formulas are renumbered for the new order; a
// copy's references to its original are turned to the copy.

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "SheetInternal.h"
#include "numora/sheet/Workbook.h"

namespace numora::sheet {

namespace {

using formula::Formula;
using formula::FormulaPtr;
using formula::Token;

// How sheet indices change: Map[old] is the new index of the sheet at old. `Self` (the
// original of a copy, by its old index) is read as `SelfTo` by the copy's own formulas.
struct Renumbering {
  std::vector<int> Map;
  int Self = -1;
  int SelfTo = -1;

  int New(int old) const {
    return old >= 0 && old < static_cast<int>(Map.size()) ? Map[static_cast<size_t>(old)] : old;
  }
};

// The tokens with their sheets renumbered, or the same tokens when no sheet changes. A
// formula's relative sheet is an offset from its own sheet (`origin`, now `newOrigin`);
// `relative` false leaves those alone (a defined name reads them from where it is used).
FormulaPtr Renumber(const FormulaPtr& tokens, const Renumbering& r, int origin, int newOrigin,
                    bool relative) {
  if (!tokens) return tokens;
  std::shared_ptr<Formula> out;
  for (size_t k = 0; k < tokens->size(); ++k) {
    const Token& tok = (*tokens)[k];
    if (!tok.IsReference()) continue;
    const bool abs = (tok.Flags & Token::kAbsSheet) != 0;
    if (!abs && !relative) continue;
    int first = abs ? tok.Sheet1 : origin + tok.Sheet1;
    int last = abs ? tok.Sheet2 : origin + tok.Sheet2;
    if (r.Self >= 0 && first == r.Self && last == r.Self) {
      first = last = r.SelfTo;
    } else {
      first = r.New(first);
      last = r.New(last);
    }
    // A 3-D reference keeps its end sheets; in the new order they may stand the other way.
    if (first > last) std::swap(first, last);
    const int s1 = abs ? first : first - newOrigin;
    const int s2 = abs ? last : last - newOrigin;
    if (s1 == tok.Sheet1 && s2 == tok.Sheet2) continue;
    if (!out) out = std::make_shared<Formula>(*tokens);
    out->Tokens[k].Sheet1 = static_cast<int16_t>(s1);
    out->Tokens[k].Sheet2 = static_cast<int16_t>(s2);
  }
  if (!out) return tokens;
  return out;
}

// Renumbers the formulas of one sheet's pool (cells of one formula share its tokens; so do
// their new tokens).
void RenumberSheet(SheetData& d, const Renumbering& r, int origin, int newOrigin) {
  std::unordered_map<const Formula*, FormulaPtr> done;
  for (FormulaRec& f : d.Formulas) {
    if (!f.Tokens) continue;
    auto it = done.find(f.Tokens.get());
    if (it == done.end())
      it = done.emplace(f.Tokens.get(), Renumber(f.Tokens, r, origin, newOrigin, true)).first;
    f.Tokens = it->second;
  }
}

// A sheet moved or copied; swapping undoes or redoes it. While done it holds the tokens
// the renumbering replaced and the names as they were, which undoing puts back exactly.
struct SheetOrderSnapshot : Snapshot {
  bool Copy;
  int From;  // the sheet moved, or the original of the copy
  int To;    // where the sheet or the copy stands when done
  std::string CopyName;
  bool Done = false;
  int Active;
  std::vector<std::pair<SheetData*, std::vector<FormulaPtr>>> Former;
  std::vector<DefinedName> Names;

  SheetOrderSnapshot(BookState& book, bool copy, int from, int to, std::string copyName)
      : Copy(copy), From(from), To(to), CopyName(std::move(copyName)), Active(book.Active) {}

  // The new index of each sheet there is now.
  Renumbering Forward(int count) const {
    Renumbering r;
    r.Map.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      int n = i;
      if (Copy) {
        n = i >= To ? i + 1 : i;
      } else if (i == From) {
        n = To;
      } else if (From < To && i > From && i <= To) {
        n = i - 1;
      } else if (To < From && i >= To && i < From) {
        n = i + 1;
      }
      r.Map[static_cast<size_t>(i)] = n;
    }
    return r;
  }

  void Apply(BookState& book) {
    const int count = static_cast<int>(book.Sheets.size());
    const Renumbering r = Forward(count);
    Names = book.Names;
    Former.clear();
    for (int s = 0; s < count; ++s) {
      SheetData& d = book.Data(s);
      std::vector<FormulaPtr> tokens;
      tokens.reserve(d.Formulas.size());
      for (const FormulaRec& f : d.Formulas) tokens.push_back(f.Tokens);
      Former.emplace_back(&d, std::move(tokens));
    }
    std::unique_ptr<SheetData> copy;
    if (Copy) {
      copy = std::make_unique<SheetData>(book.Data(From));
      copy->Name = CopyName;
      copy->Visibility = SheetVisibility::Visible;
      if (!copy->Kept.empty() && copy->Kept.front().Kind != kCopiedSheetPiece)
        copy->Kept.insert(copy->Kept.begin(), FilePiece{kCopiedSheetPiece, {}});
      Renumbering self = r;
      self.Self = From;
      self.SelfTo = To;
      RenumberSheet(*copy, self, From, To);
      // The original's own names come with the copy, reading the copy where they read it.
      for (const DefinedName& n : Names)
        if (n.Scope == From)
          book.Names.push_back({n.Name, To, Renumber(n.Tokens, self, From, To, false)});
    }
    for (int s = 0; s < count; ++s) RenumberSheet(book.Data(s), r, s, r.New(s));
    for (size_t i = 0; i < Names.size(); ++i) {  // the names there were before the copy's
      DefinedName& n = book.Names[i];
      const int origin = std::max(n.Scope, 0);
      if (n.Scope >= 0) n.Scope = r.New(n.Scope);
      n.Tokens = Renumber(n.Tokens, r, origin, std::max(n.Scope, 0), false);
    }
    RenumberClipboard(book, r);
    if (Copy) {
      book.Sheets.insert(book.Sheets.begin() + To, book.NewSheet(std::move(copy)));
    } else {
      auto moving = std::move(book.Sheets[static_cast<size_t>(From)]);
      book.Sheets.erase(book.Sheets.begin() + From);
      book.Sheets.insert(book.Sheets.begin() + To, std::move(moving));
    }
    // The sheet moved or made is the active one, unless it is hidden: then the active
    // sheet stays the one it was.
    Active = book.Active;
    book.Active = book.Data(To).Visibility == SheetVisibility::Visible ? To : r.New(book.Active);
  }

  void Revert(BookState& book) {
    const int count = static_cast<int>(book.Sheets.size());
    // The inverse order, for the clipboard (it may have been filled since).
    const Renumbering forward = Forward(count - (Copy ? 1 : 0));
    Renumbering back;
    back.Map.assign(static_cast<size_t>(count), -1);
    for (size_t i = 0; i < forward.Map.size(); ++i)
      back.Map[static_cast<size_t>(forward.Map[i])] = static_cast<int>(i);
    if (Copy) {
      book.Sheets.erase(book.Sheets.begin() + To);
    } else {
      auto moving = std::move(book.Sheets[static_cast<size_t>(To)]);
      book.Sheets.erase(book.Sheets.begin() + To);
      book.Sheets.insert(book.Sheets.begin() + From, std::move(moving));
    }
    for (auto& [data, tokens] : Former)
      for (size_t i = 0; i < tokens.size() && i < data->Formulas.size(); ++i)
        data->Formulas[i].Tokens = std::move(tokens[i]);
    Former.clear();
    book.Names = std::move(Names);
    Names.clear();
    if (Copy && book.HasClip && book.ClipSheet == To) {
      book.HasClip = false;  // copied from the copy, which goes
      book.ClipCells.clear();
      book.ClipNotes = {};
    }
    RenumberClipboard(book, back);
    std::swap(book.Active, Active);
  }

  static void RenumberClipboard(BookState& book, const Renumbering& r) {
    if (!book.HasClip) return;
    const int origin = book.ClipSheet;
    book.ClipSheet = r.New(origin);
    for (CellCopy& c : book.ClipCells)
      if (c.Rec.Kind == CellKind::Formula)
        c.Formula.Tokens = Renumber(c.Formula.Tokens, r, origin, book.ClipSheet, true);
  }

  void Swap(BookState& book) override {
    if (Done)
      Revert(book);
    else
      Apply(book);
    Done = !Done;
    book.Engine->Rebuild();
    book.Notify(chSheets | chStructure | chCells | chActiveSheet, book.Active, Rect{0, 0, -1, -1});
  }
};

}  // namespace

void Workbook::MoveSheet(int from, int to) {
  GetSheet(from);
  GetSheet(to);
  if (from == to) return;
  BookState& book = *state_;
  auto change = std::make_unique<SheetOrderSnapshot>(book, false, from, to, std::string());
  change->Swap(book);
  book.Record("Move sheet", std::move(change));
  book.AfterEdit();
}

Sheet& Workbook::CopySheet(int index, int to) {
  const Sheet& original = GetSheet(index);
  if (to < 0 || to > SheetCount())
    throw std::out_of_range("No place " + std::to_string(to) + " for a sheet");
  // A formula holds a sheet in 16 bits.
  if (SheetCount() >= INT16_MAX) throw SheetError("A workbook holds no more sheets");
  // The copy of "Sheet1 (2)" is "Sheet1 (3)" while Sheet1 is there: numbered on from the
  // name the copies share.
  std::string_view base = original.Name();
  if (const size_t open = base.rfind(" (");
      open != std::string_view::npos && base.back() == ')' && open + 3 < base.size() &&
      base.find_first_not_of("0123456789", open + 2) == base.size() - 1)
    base = base.substr(0, open);
  if (FindSheet(base) < 0) base = original.Name();
  BookState& book = *state_;
  auto change = std::make_unique<SheetOrderSnapshot>(book, true, index, to, UniqueSheetName(base));
  change->Swap(book);
  book.Record("Copy sheet", std::move(change));
  book.AfterEdit();
  return GetSheet(to);
}

}  // namespace numora::sheet

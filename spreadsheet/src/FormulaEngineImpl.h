#pragma once
// The formula engine's state, shared by its files: FormulaEngine.cpp (reading, printing and
// filing formulas), FormulaMoves.cpp (formulas rewritten when cells move) and
// FormulaCalculation.cpp (the order of calculation and the calculation).

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FormulaEngine.h"
#include "SheetInternal.h"
#include "formula/CalcPass.h"
#include "formula/DependencyIndex.h"
#include "formula/Evaluator.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaText.h"
#include "formula/FormulaTokens.h"

namespace numora::sheet {

// Only the engine's own files include this header.
using formula::abs_address_t;
using formula::abs_range_t;
using formula::DependencyIndex;
using formula::Formula;
using formula::FormulaPtr;
using formula::Op;
using formula::Token;

struct FormulaEngine::Impl {
  static FormulaPtr Store(Formula tokens) {
    return std::make_shared<const Formula>(std::move(tokens));
  }

  static CellValue ToCell(const formula::Val& v) {
    switch (v.T) {
      case formula::Val::Num:
        return CellValue::FromNumber(v.N);
      case formula::Val::Str:
        return CellValue::FromText(v.S);
      case formula::Val::Bool:
        return CellValue::FromBoolean(v.N != 0);
      case formula::Val::Err:
        return CellValue::FromError(v.E);
      default:
        return CellValue::FromNumber(0);
    }
  }

  // TEXT read again at `to` after cells moved; a reference that cannot stand becomes #REF!.
  static FormulaPtr Reread(formula::FormulaContext& cxt, const abs_address_t& to,
                           const std::string& text) {
    try {
      return Store(formula::ReadFormula(cxt, to, false, text));
    } catch (const std::exception&) {
      return Store(formula::ReadFormula(cxt, to, false, "#REF!"));
    }
  }
  BookState& Book;
  std::shared_ptr<formula::StringPool> Strings = std::make_shared<formula::StringPool>();
  std::unique_ptr<formula::FormulaContext> Cxt;
  std::unique_ptr<formula::FormulaContext> Next;  // prepared by Adjust
  DependencyIndex Index;
  DependencyIndex Chosen;  // the areas INDEX chooses a cell from (FormulaReads::Choices)
  std::vector<DependencyIndex::Area> Modified;
  std::vector<DependencyIndex::Key> Dirty;
  bool Full = false;
  std::mt19937_64 Random{std::random_device{}()};
  std::set<CellPos> Circular;  // formulas in a circle, as calculations found them
  std::unordered_set<DependencyIndex::Key> Volatile;
  // Formulas whose circles are decided as they are calculated (FormulaReads::Chooses).
  std::unordered_set<DependencyIndex::Key> Choosing;

  // Files the formula at KEY with the areas it reads and what kind of formula it is.
  void Register(DependencyIndex::Key key, const abs_address_t& pos, const Formula& tokens) {
    formula::FormulaReads reads = formula::ReadAreas(Book, pos, tokens);
    Index.Add(key, std::move(reads.Values));
    Chosen.Add(key, std::move(reads.Choices));
    if (FormulaEngine::IsVolatile(tokens)) {
      Volatile.insert(key);
    } else {
      Volatile.erase(key);
    }
    if (reads.Chooses) {
      Choosing.insert(key);
    } else {
      Choosing.erase(key);
    }
  }

  explicit Impl(BookState& b) : Book(b) {}

  std::unique_ptr<formula::FormulaContext> NewContext(std::vector<std::string> names) {
    auto cxt = std::make_unique<formula::FormulaContext>(Strings);
    cxt->SetSheetNames(std::move(names));
    return cxt;
  }

  // The names of the sheets, without the one being deleted (or -1).
  std::vector<std::string> Names(int deleted = -1) const {
    std::vector<std::string> names;
    for (size_t i = 0; i < Book.Sheets.size(); ++i) {
      if (static_cast<int>(i) != deleted) names.push_back(Book.Sheets[i]->Name());
    }
    return names;
  }

  // Brings the context's sheet names in line with the book: sheets added at the end are
  // appended, any other change replaces the list (one name a sheet, no formula touched).
  void SyncNames() {
    const auto& have = Cxt->SheetNames();
    size_t n = Book.Sheets.size();
    size_t same = 0;
    while (same < have.size() && same < n && have[same] == Book.Sheets[same]->Name()) ++same;
    if (same == have.size()) {
      for (size_t i = same; i < n; ++i) Cxt->AppendSheet(Book.Sheets[i]->Name());
    } else {
      Cxt->SetSheetNames(Names());
    }
  }

  // Formulas by content. Relative references are stored as offsets, so a formula filled
  // down a column is one formula whatever its row: every cell of it shares it. Filed by a
  // hash of the tokens' bytes (tokens hold no pointers and no undefined bytes).
  std::unordered_multimap<size_t, FormulaPtr> Lists;
  size_t PruneAt = 4096;

  FormulaPtr Shared(Formula tokens) {
    if (!tokens.Arrays.empty()) return Store(std::move(tokens));  // not worth comparing
    const size_t hash = Hash(tokens);
    if (FormulaPtr same = Find(tokens, hash)) return same;
    return Keep(Store(std::move(tokens)), hash);
  }

  FormulaPtr Shared(const FormulaPtr& tokens) {
    if (!tokens->Arrays.empty()) return tokens;
    const size_t hash = Hash(*tokens);
    if (FormulaPtr same = Find(*tokens, hash)) return same;
    return Keep(tokens, hash);
  }

  FormulaPtr Find(const Formula& tokens, size_t hash) const {
    for (auto [it, end] = Lists.equal_range(hash); it != end; ++it) {
      const Formula& f = *it->second;
      if (f.Tokens.size() == tokens.Tokens.size() && f.Names == tokens.Names &&
          std::memcmp(f.Tokens.data(), tokens.Tokens.data(), f.Tokens.size() * sizeof(Token)) == 0)
        return it->second;
    }
    return nullptr;
  }

  FormulaPtr Keep(FormulaPtr store, size_t hash) {
    if (Lists.size() >= PruneAt) {
      // Formulas no cell holds any more go (the table holds the only reference).
      std::erase_if(Lists, [](const auto& e) { return e.second.use_count() == 1; });
      PruneAt = std::max<size_t>(4096, 2 * Lists.size());
    }
    Lists.emplace(hash, store);
    return store;
  }

  static size_t Hash(const Formula& f) {
    size_t h = std::hash<std::string_view>()(std::string_view(
        reinterpret_cast<const char*>(f.Tokens.data()), f.Tokens.size() * sizeof(Token)));
    for (const std::string& n : f.Names) h = h * 31 + std::hash<std::string>()(n);
    return h;
  }

  void Install(std::unique_ptr<formula::FormulaContext> cxt) { Cxt = std::move(cxt); }

  const FormulaRec* RecordOf(DependencyIndex::Key k) const {
    const CellRec* rec = FormulaAt(k);
    return rec ? &Book.Data(DependencyIndex::SheetOf(k)).Formulas[rec->Ref] : nullptr;
  }

  using Key = DependencyIndex::Key;

  // The formulas a calculation starts from: those named dirty, those reading or choosing
  // from a modified cell and the volatile ones (all when full); the notes are cleared.
  std::vector<Key> TakeStarts();

  // The formulas a calculation from STARTS calculates, in order, marked pending in PASS: wave
  // by wave (the formulas reached from the starts, then those choosing cells among them),
  // each formula after those it reads; and those in circles known before calculating.
  struct Ordering {
    std::vector<Key> Sequence;
    std::unordered_set<Key> Circular;
  };
  Ordering Arrange(std::vector<Key> starts, bool everything, formula::CalcPass& pass);

  // Marks the formula of a cell (all cells of an array formula) as still to calculate, or not.
  void SetPending(formula::CalcPass& pass, int s, const CellRec& rec, bool on) const {
    const SheetData& d = Book.Data(s);
    const FormulaRec& f = d.Formulas[rec.Ref];
    if (!f.InArray()) {
      pass.SetPending(s, rec.Ref, on);
      return;
    }
    EachArrayCell(d, f.Array, [&](int, int, uint32_t ref) { pass.SetPending(s, ref, on); });
  }

  // FN(col, row, formula record) for each cell of the array formula over AREA.
  template <typename Data, typename Fn>
  static void EachArrayCell(Data& d, const Rect& area, Fn fn) {
    for (int c = area.Left; c <= area.Right; ++c) {
      for (int r = area.Top; r <= area.Bottom; ++r) {
        const CellRec* cell = d.Find(c, r);
        if (cell && cell->Kind == CellKind::Formula && d.Formulas[cell->Ref].Array == area)
          fn(c, r, cell->Ref);
      }
    }
  }

  // The formulas still to calculate in an area, in the order a reading walks it (an array
  // formula's cells by its master).
  std::vector<DependencyIndex::Key> PendingIn(const formula::CalcPass& pass,
                                              const formula::NotYetCalculated& a) const {
    std::vector<DependencyIndex::Key> out;
    const SheetData& d = Book.Data(a.Sheet);
    const int right = std::min(a.Right, static_cast<int>(d.Columns.size()) - 1);
    for (int c = a.Left; c <= right; ++c) {
      const auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
      auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(a.Top),
                                 [](const CellRec& x, uint32_t row) { return x.Row < row; });
      for (; it != cells.end() && it->Row <= static_cast<uint32_t>(a.Bottom); ++it) {
        if (it->Kind != CellKind::Formula || !pass.Pending(a.Sheet, it->Ref)) continue;
        const FormulaRec& f = d.Formulas[it->Ref];
        out.push_back(f.InArray()
                          ? DependencyIndex::MakeKey(a.Sheet, f.Array.Left, f.Array.Top)
                          : DependencyIndex::MakeKey(a.Sheet, c, static_cast<int>(it->Row)));
      }
    }
    std::unordered_set<DependencyIndex::Key> seen;
    std::erase_if(out, [&](DependencyIndex::Key k) { return !seen.insert(k).second; });
    return out;
  }

  const CellRec* FormulaAt(DependencyIndex::Key k) const {
    int sheet = DependencyIndex::SheetOf(k);
    if (sheet >= static_cast<int>(Book.Sheets.size())) return nullptr;
    const CellRec* rec =
        Book.Data(sheet).Find(DependencyIndex::ColOf(k), DependencyIndex::RowOf(k));
    return rec && rec->Kind == CellKind::Formula ? rec : nullptr;
  }
};

}  // namespace numora::sheet

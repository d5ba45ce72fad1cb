// The formula engine of a workbook: reads and prints formulas (FormulaText), keeps the
// index of which formulas read which cells (DependencyIndex), and calculates what a change
// makes dirty in dependency order, each formula by the interpreter (Evaluator) over the
// function table. Formulas that read each other in a circle are not calculated: they show
// #VALUE! and are listed as circular references.

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <unordered_set>

#include "SheetInternal.h"
#include "formula/CalcPass.h"
#include "formula/DependencyIndex.h"
#include "formula/Evaluator.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaText.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"

namespace numora::sheet {

using formula::abs_address_t;
using formula::abs_range_t;
using formula::DependencyIndex;
using formula::Formula;
using formula::FormulaPtr;
using formula::Op;
using formula::ReadAreas;
using formula::ReadFormula;
using formula::Token;

namespace {

FormulaPtr Store(Formula tokens) {
  return std::make_shared<const Formula>(std::move(tokens));
}

bool InGrid(int col, int row) {
  return col >= 0 && col < kMaxColumns && row >= 0 && row < kMaxRows;
}

CellValue ToCell(const formula::Val& v) {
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

}  // namespace

struct FormulaEngine::Impl {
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
    formula::FormulaReads reads = ReadAreas(Book, pos, tokens);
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

  // Marks the formula of a cell (all cells of an array formula) as still to calculate, or not.
  void SetPending(formula::CalcPass& pass, int s, const CellRec& rec, bool on) const {
    const SheetData& d = Book.Data(s);
    const FormulaRec& f = d.Formulas[rec.Ref];
    if (!f.InArray()) {
      pass.SetPending(s, rec.Ref, on);
      return;
    }
    for (int c = f.Array.Left; c <= f.Array.Right; ++c) {
      for (int r = f.Array.Top; r <= f.Array.Bottom; ++r) {
        const CellRec* cell = d.Find(c, r);
        if (cell && cell->Kind == CellKind::Formula && d.Formulas[cell->Ref].Array == f.Array)
          pass.SetPending(s, cell->Ref, on);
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

FormulaEngine::FormulaEngine(BookState& book) : impl_(std::make_unique<Impl>(book)) {
  impl_->Install(impl_->NewContext(impl_->Names()));
}

FormulaEngine::~FormulaEngine() = default;

FormulaPtr FormulaEngine::Parse(int sheet, int col, int row, std::string_view text, bool r1c1) {
  abs_address_t pos(sheet, row, col);
  Formula tokens;
  try {
    tokens = ReadFormula(*impl_->Cxt, pos, r1c1, text);
  } catch (const SheetError&) {
    throw;
  } catch (const std::exception& e) {
    throw SheetError(std::string("The formula cannot be read: ") + e.what());
  }
  return impl_->Shared(std::move(tokens));
}

const std::shared_ptr<formula::StringPool>& FormulaEngine::Strings() const {
  return impl_->Strings;
}

void FormulaEngine::UseStrings(std::shared_ptr<formula::StringPool> strings) {
  impl_->Strings = std::move(strings);
  impl_->Install(impl_->NewContext(impl_->Names()));
  impl_->Next.reset();
}

FormulaPtr FormulaEngine::Share(const FormulaPtr& t) {
  return impl_->Shared(t);
}

std::string FormulaEngine::Print(int sheet, int col, int row, const Formula& tokens, bool r1c1,
                                 bool sheetNames) const {
  abs_address_t pos(sheet, row, col);
  return formula::PrintTokens(*impl_->Cxt, pos, r1c1, tokens, sheetNames);
}

void FormulaEngine::Add(int sheet, int col, int row, const FormulaPtr& tokens) {
  auto key = DependencyIndex::MakeKey(sheet, col, row);
  if (const FormulaRec* f = impl_->RecordOf(key);
      f && f->InArray() && (f->Array.Left != col || f->Array.Top != row)) {
    // A cell of an array formula other than its master: the master reads and fills it.
    impl_->Dirty.push_back(DependencyIndex::MakeKey(sheet, f->Array.Left, f->Array.Top));
    return;
  }
  impl_->Register(key, abs_address_t(sheet, row, col), *tokens);
  impl_->Dirty.push_back(key);
}

void FormulaEngine::Remove(int sheet, int col, int row) {
  impl_->Index.Remove(DependencyIndex::MakeKey(sheet, col, row));
  impl_->Chosen.Remove(DependencyIndex::MakeKey(sheet, col, row));
  impl_->Volatile.erase(DependencyIndex::MakeKey(sheet, col, row));
  impl_->Choosing.erase(DependencyIndex::MakeKey(sheet, col, row));
}

void FormulaEngine::NoteModified(int sheet, const Rect& r) {
  auto& m = impl_->Modified;
  // Filling a column cell by cell makes one tall area, not thousands; so does filling a
  // few columns row by row (the last areas are looked at, one per column).
  size_t look = std::min<size_t>(m.size(), 8);
  for (size_t k = m.size(); k > m.size() - look; --k) {
    auto& last = m[k - 1];
    if (last.Sheet == sheet && last.R.Left == r.Left && last.R.Right == r.Right &&
        r.Top >= last.R.Top && r.Top <= last.R.Bottom + 1) {
      last.R.Bottom = std::max(last.R.Bottom, r.Bottom);
      return;
    }
  }
  // Filling rows cell by cell widens the row's area; a row as wide as the area above it
  // joins that area, so that a block filled row by row is one area too.
  if (!m.empty()) {
    auto& last = m.back();
    if (last.Sheet == sheet && last.R.Top == r.Top && last.R.Bottom == r.Bottom &&
        r.Left >= last.R.Left && r.Left <= last.R.Right + 1) {
      last.R.Right = std::max(last.R.Right, r.Right);
      if (m.size() >= 2) {
        auto& above = m[m.size() - 2];
        if (above.Sheet == sheet && above.R.Left == last.R.Left && above.R.Right == last.R.Right &&
            last.R.Top >= above.R.Top && last.R.Top <= above.R.Bottom + 1) {
          above.R.Bottom = std::max(above.R.Bottom, last.R.Bottom);
          m.pop_back();
        }
      }
      return;
    }
  }
  m.push_back({sheet, r});
}

void FormulaEngine::NoteFormula(int sheet, int col, int row) {
  impl_->Dirty.push_back(DependencyIndex::MakeKey(sheet, col, row));
}

bool FormulaEngine::HasPending() const {
  return impl_->Full || !impl_->Modified.empty() || !impl_->Dirty.empty();
}

void FormulaEngine::Rebuild(bool recalculate) {
  // Pending changes carry positions from before the move: calculate everything then.
  if (HasPending()) recalculate = true;
  if (impl_->Next) {
    impl_->Install(std::move(impl_->Next));
  } else {
    impl_->SyncNames();
  }
  std::vector<DependencyIndex::Area>().swap(impl_->Modified);
  std::vector<DependencyIndex::Key>().swap(impl_->Dirty);
  impl_->Index.Clear();
  impl_->Chosen.Clear();
  impl_->Volatile.clear();
  impl_->Choosing.clear();
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    SheetData& d = impl_->Book.Data(static_cast<int>(s));
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int sheet = static_cast<int>(s), col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        const FormulaRec& f = d.Formulas[rec.Ref];
        if (f.InArray() && (f.Array.Left != col || f.Array.Top != row)) continue;
        const Formula& tokens = *f.Tokens;
        auto key = DependencyIndex::MakeKey(sheet, col, row);
        impl_->Register(key, abs_address_t(sheet, row, col), tokens);
      }
    }
  }
  impl_->Full = recalculate;
}

void FormulaEngine::SheetNamesChanged() {
  impl_->SyncNames();
}

std::vector<FormulaEngine::Rewrite> FormulaEngine::Adjust(const Shift* shift, int deletedSheet) {
  impl_->Next = impl_->NewContext(impl_->Names(deletedSheet));
  std::vector<Rewrite> out;
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    int sheet = static_cast<int>(s);
    if (sheet == deletedSheet) continue;
    int newSheet = deletedSheet >= 0 && sheet > deletedSheet ? sheet - 1 : sheet;
    SheetData& d = impl_->Book.Data(sheet);
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        // The other cells of an array formula take its first cell's new tokens.
        if (const FormulaRec& fr = d.Formulas[rec.Ref];
            fr.InArray() && (fr.Array.Left != col || fr.Array.Top != row))
          continue;
        int ncol = col, nrow = row;
        if (shift && !shift->Move(sheet, ncol, nrow)) continue;  // the cell goes away
        abs_address_t from(sheet, row, col);
        abs_address_t to(newSheet, nrow, ncol);
        const Formula& tokens = *d.Formulas[rec.Ref].Tokens;
        bool change = deletedSheet >= 0;
        // Value may change without the tokens changing: a range that only partly lies in
        // the moving band, or a position function on a moved formula.
        bool dirty = false;
        bool moved = ncol != col || nrow != row || newSheet != sheet;
        for (size_t k = 0; k < tokens.size() && !change; ++k) {
          const Token& tok = tokens[k];
          if (tok.Kind == Op::Cell) {
            formula::address_t a = tok.Corner();
            abs_address_t t = a.to_abs(from);
            int tc = t.column, tr = t.row;
            if (shift && !shift->Move(t.sheet, tc, tr)) {
              change = true;
              break;
            }
            int oc = a.abs_column ? tc : tc - ncol, orow = a.abs_row ? tr : tr - nrow;
            change = oc != a.column || orow != a.row;
          } else if (tok.Kind == Op::Area) {
            formula::range_t r = tok.Ref();
            abs_range_t t = r.to_abs(from);
            if (shift && t.first.sheet == shift->Sheet) {
              int lo = shift->Vertical ? t.first.column : t.first.row;
              int hi = shift->Vertical ? t.last.column : t.last.row;
              int end = shift->Vertical ? t.last.row : t.last.column;
              bool whole = r.all_rows() || r.all_columns();
              if ((whole || lo < shift->Lo || hi > shift->Hi) && hi >= shift->Lo &&
                  lo <= shift->Hi && (whole || end >= shift->At))
                dirty = true;
            }
            if (r.all_rows() || r.all_columns()) continue;
            int c1 = t.first.column, r1 = t.first.row, c2 = t.last.column, r2 = t.last.row;
            if (shift && !shift->MoveRange(t.first.sheet, c1, r1, c2, r2)) {
              change = true;
              break;
            }
            auto stored = [&](const formula::address_t& a, int tc, int tr) {
              return (a.abs_column ? tc : tc - ncol) != a.column ||
                     (a.abs_row ? tr : tr - nrow) != a.row;
            };
            change = stored(r.first, c1, r1) || stored(r.last, c2, r2);
          } else if (moved && tok.Kind == Op::Function) {
            std::string_view name = tok.Function().Name;
            if (name == "ROW" || name == "COLUMN" || name == "CELL") dirty = true;
          }
        }
        if (!change) {
          if (dirty) out.push_back({sheet, col, row, nullptr, newSheet, ncol, nrow});
          continue;
        }
        std::string text = formula::PrintMoved(*impl_->Cxt, from, to, shift, deletedSheet, tokens);
        Formula parsed;
        try {
          parsed = ReadFormula(*impl_->Next, to, false, text);
        } catch (const std::exception&) {
          parsed = ReadFormula(*impl_->Next, to, false, "#REF!");
        }
        out.push_back({sheet, col, row, Store(std::move(parsed)), newSheet, ncol, nrow});
      }
    }
  }
  return out;
}

std::vector<FormulaEngine::Rewrite> FormulaEngine::Relocate(const BlockMove& m) {
  std::vector<Rewrite> out;
  const Rect to = m.To();
  for (size_t s = 0; s < impl_->Book.Sheets.size(); ++s) {
    int sheet = static_cast<int>(s);
    SheetData& d = impl_->Book.Data(sheet);
    for (size_t c = 0; c < d.Columns.size(); ++c) {
      for (const CellRec& rec : d.Columns[c].Cells) {
        if (rec.Kind != CellKind::Formula) continue;
        int col = static_cast<int>(c), row = static_cast<int>(rec.Row);
        bool moves = m.Moves(sheet, col, row);
        if (!moves && sheet == m.ToSheet && to.Contains(col, row)) continue;  // overwritten
        abs_address_t from(sheet, row, col);
        abs_address_t dest = moves ? abs_address_t(m.ToSheet, row + m.DRow, col + m.DCol) : from;
        const Formula& tokens = *d.Formulas[rec.Ref].Tokens;
        bool change = moves;
        for (size_t k = 0; k < tokens.size() && !change; ++k) {
          const Token& tok = tokens[k];
          if (tok.Kind == Op::Cell) {
            abs_address_t t = tok.Corner().to_abs(from);
            int ts = t.sheet, tc = t.column, tr = t.row;
            change = !m.MoveCell(ts, tc, tr) || ts != t.sheet || tc != t.column || tr != t.row;
          } else if (tok.Kind == Op::Area) {
            formula::range_t r = tok.Ref();
            if (r.all_rows() || r.all_columns()) continue;
            abs_range_t t = r.to_abs(from);
            int ts = t.first.sheet, c1 = t.first.column, r1 = t.first.row, c2 = t.last.column,
                r2 = t.last.row;
            change = !m.MoveRange(ts, c1, r1, c2, r2) || ts != t.first.sheet ||
                     c1 != t.first.column || r1 != t.first.row;
          }
        }
        if (!change) continue;
        std::string text = formula::PrintMoved(*impl_->Cxt, from, dest, nullptr, -1, tokens, &m);
        Formula parsed;
        try {
          parsed = ReadFormula(*impl_->Cxt, dest, false, text);
        } catch (const std::exception&) {
          parsed = ReadFormula(*impl_->Cxt, dest, false, "#REF!");
        }
        out.push_back({sheet, col, row, Store(std::move(parsed)), static_cast<int>(dest.sheet),
                       static_cast<int>(dest.column), static_cast<int>(dest.row)});
      }
    }
  }
  return out;
}

FormulaPtr FormulaEngine::Move(int sheet, int col, int row, int toSheet, int toCol, int toRow,
                               const FormulaPtr& t) {
  abs_address_t from(sheet, row, col), to(toSheet, toRow, toCol);
  bool ok = true;
  for (const Token& tok : *t) {
    if (tok.Kind == Op::Cell) {
      abs_address_t x = tok.Corner().to_abs(to);
      ok = ok && InGrid(x.column, x.row);
    } else if (tok.Kind == Op::Area) {
      formula::range_t r = tok.Ref();
      if (r.all_rows() || r.all_columns()) continue;
      abs_range_t x = r.to_abs(to);
      ok = ok && InGrid(x.first.column, x.first.row) && InGrid(x.last.column, x.last.row);
    }
  }
  if (ok) return t;  // relative parts are offsets: the same tokens read right at `to`
  std::string text = formula::PrintMoved(*impl_->Cxt, from, to, nullptr, -1, *t);
  try {
    return Store(ReadFormula(*impl_->Cxt, to, false, text));
  } catch (const std::exception&) {
    return Store(ReadFormula(*impl_->Cxt, to, false, "#REF!"));
  }
}

std::string FormulaEngine::PrintShifted(int sheet, int col, int row, int toCol, int toRow,
                                        const Shift& shift, const Formula& tokens) const {
  return formula::PrintMoved(*impl_->Cxt, abs_address_t(sheet, row, col),
                             abs_address_t(sheet, toRow, toCol), &shift, -1, tokens);
}

void FormulaEngine::Calculate() {
  if (!HasPending()) return;
  using Key = DependencyIndex::Key;
  Impl& m = *impl_;
  // Start: the formulas named dirty and those reading a modified cell (all when full).
  std::vector<Key> starts;
  if (m.Full) {
    m.Circular.clear();
    for (size_t s = 0; s < m.Book.Sheets.size(); ++s) {
      const SheetData& d = m.Book.Data(static_cast<int>(s));
      for (size_t c = 0; c < d.Columns.size(); ++c) {
        for (const CellRec& rec : d.Columns[c].Cells) {
          if (rec.Kind == CellKind::Formula)
            starts.push_back(DependencyIndex::MakeKey(static_cast<int>(s), static_cast<int>(c),
                                                      static_cast<int>(rec.Row)));
        }
      }
    }
  } else {
    starts = std::move(m.Dirty);
    for (const auto& area : m.Modified) {
      m.Index.Readers(area, [&](Key f) { starts.push_back(f); });
      m.Chosen.Readers(area, [&](Key f) { starts.push_back(f); });
    }
    starts.insert(starts.end(), m.Volatile.begin(), m.Volatile.end());
  }
  const bool everything = m.Full;
  m.Full = false;
  std::vector<Key>().swap(m.Dirty);
  std::vector<DependencyIndex::Area>().swap(m.Modified);

  // Depth-first along "is read by"; the reverse finishing order puts every formula after
  // the formulas it reads. Formulas that read each other in a circle (strongly connected,
  // found as Tarjan does) show #VALUE! and are listed, so that no value depends on the
  // order of calculation or grows with each one, and the user sees where the circle is.
  struct Node {
    uint8_t State = 0;  // 1 open, 2 done
    int Index = 0, Low = 0;
  };
  std::unordered_map<Key, Node> nodes;
  nodes.reserve(starts.size());
  std::vector<Key> open;  // Tarjan's stack
  std::unordered_set<Key> circular;
  int counter = 0;
  std::vector<Key> order;
  struct Frame {
    Key F;
    DependencyIndex::Walk Next;
    bool ReadsItself = false;
  };
  std::vector<Frame> stack;
  // Every formula entered is calculated in this pass: it is pending until then.
  formula::CalcPass pass(m.Random);
  for (size_t s = 0; s < m.Book.Sheets.size(); ++s)
    pass.Reserve(static_cast<int>(s), m.Book.Data(static_cast<int>(s)).Formulas.size(), false);
  auto enter = [&](Key f) {
    Node& n = nodes[f];
    n.State = 1;
    n.Index = n.Low = counter++;
    open.push_back(f);
    // Its readers; an array formula's master writes its whole area.
    const int sheet = DependencyIndex::SheetOf(f);
    const CellRec* cell = m.FormulaAt(f);
    const FormulaRec* rec = cell ? &m.Book.Data(sheet).Formulas[cell->Ref] : nullptr;
    if (rec) m.SetPending(pass, sheet, *cell, true);
    Rect area = rec && rec->InArray()
                    ? rec->Array
                    : CellRect(DependencyIndex::ColOf(f), DependencyIndex::RowOf(f));
    stack.push_back({f, m.Index.ReadersOf({sheet, area})});
  };
  // In waves: the formulas reached from the starts, then those choosing a cell (INDEX) among
  // the formulas of the wave before, which are no readers in the order's sense.
  std::vector<size_t> waves;  // where each wave begins in `order`
  auto chosenBy = [&](size_t begin) {
    std::vector<Key> cells(order.begin() + static_cast<std::ptrdiff_t>(begin), order.end());
    std::sort(cells.begin(), cells.end());
    std::vector<Key> out;
    auto look = [&](int sheet, const Rect& r) {
      m.Chosen.Readers({sheet, r}, [&](Key g) {
        if (auto n = nodes.find(g); n == nodes.end() || n->second.State == 0) out.push_back(g);
      });
    };
    for (size_t i = 0; i < cells.size();) {
      // A run of formulas down a column is one area.
      const int sheet = DependencyIndex::SheetOf(cells[i]), col = DependencyIndex::ColOf(cells[i]);
      size_t j = i + 1;
      while (j < cells.size() && cells[j] == cells[j - 1] + 1 &&
             DependencyIndex::ColOf(cells[j]) == col)
        ++j;
      look(sheet,
           Rect{col, DependencyIndex::RowOf(cells[i]), col, DependencyIndex::RowOf(cells[j - 1])});
      for (size_t k = i; k < j; ++k) {
        if (const FormulaRec* f = m.RecordOf(cells[k]); f && f->InArray()) look(sheet, f->Array);
      }
      i = j;
    }
    return out;
  };
  std::vector<Key> wave = std::move(starts);
  while (!wave.empty()) {
    waves.push_back(order.size());
    for (Key s : wave) {
      if (nodes[s].State != 0 || !m.FormulaAt(s)) continue;
      enter(s);
      while (!stack.empty()) {
        Frame& top = stack.back();
        if (Key g; top.Next.Next(g)) {
          const Node& ng = nodes[g];
          if (g == top.F) {
            top.ReadsItself = true;
          } else if (ng.State == 0 && m.FormulaAt(g)) {
            enter(g);
          } else if (ng.State == 1) {
            Node& nf = nodes[top.F];
            nf.Low = std::min(nf.Low, ng.Index);
          }
          continue;
        }
        Key f = top.F;
        bool self = top.ReadsItself;
        stack.pop_back();
        order.push_back(f);
        const Node nf = nodes[f];
        if (!stack.empty()) {
          Node& parent = nodes[stack.back().F];
          parent.Low = std::min(parent.Low, nf.Low);
        }
        if (nf.Low != nf.Index) continue;
        // f roots a component: take it off the open formulas.
        size_t from = open.size();
        while (open[from - 1] != f) --from;
        bool loop = self || open.size() - from > 0;
        // A circle through a formula that chooses its cells when calculated is one only if
        // the calculation meets it.
        for (size_t i = from - 1; i < open.size() && loop; ++i) loop = !m.Choosing.count(open[i]);
        for (size_t i = from - 1; i < open.size(); ++i) {
          nodes[open[i]].State = 2;
          if (loop) circular.insert(open[i]);
        }
        open.resize(from - 1);
      }
    }
    wave = everything || m.Chosen.Empty() ? std::vector<Key>{} : chosenBy(waves.back());
  }

  // Wave by wave, each in order; a formula that reads one not calculated yet (a cell its
  // calculation chose) waits on the stack while the formulas of the area it read are
  // calculated. Meeting a waiting formula again is a circle.
  std::vector<Key> todo;
  std::unordered_set<Key> waiting;
  std::vector<Key> sequence;
  sequence.reserve(order.size());
  waves.push_back(order.size());
  for (size_t w = 0; w + 1 < waves.size(); ++w)
    sequence.insert(sequence.end(),
                    order.rbegin() + static_cast<std::ptrdiff_t>(order.size() - waves[w + 1]),
                    order.rbegin() + static_cast<std::ptrdiff_t>(order.size() - waves[w]));
  for (Key next : sequence) {
    todo.push_back(next);
    while (!todo.empty()) {
      const Key k = todo.back();
      try {
        CalculateOne(k, circular.count(k) != 0, pass);
        if (!waiting.empty()) waiting.erase(k);
        todo.pop_back();
        continue;
      } catch (const formula::NotYetCalculated& read) {
        std::vector<Key> first = m.PendingIn(pass, read);
        if (first.empty()) first.push_back(k);  // cannot be: read as a circle, never a loop
        auto met = std::find_if(first.begin(), first.end(),
                                [&](Key g) { return g == k || waiting.count(g); });
        if (met == first.end()) {
          waiting.insert(k);
          todo.insert(todo.end(), first.rbegin(), first.rend());
          continue;
        }
        // The circle: the formula met, those waiting above it, and this one.
        size_t at = todo.size() - 1;
        while (todo[at] != *met) --at;
        for (size_t i = at; i < todo.size(); ++i) {
          if (i == at || i + 1 == todo.size() || waiting.count(todo[i])) {
            CalculateOne(todo[i], true, pass);
            waiting.erase(todo[i]);
          }
        }
        todo.resize(at);
      }
    }
  }
}

void FormulaEngine::CalculateOne(DependencyIndex::Key k, bool circular, formula::CalcPass& pass) {
  Impl& m = *impl_;
  int s = DependencyIndex::SheetOf(k), c = DependencyIndex::ColOf(k), r = DependencyIndex::RowOf(k);
  SheetData& d = m.Book.Data(s);
  const CellRec* rec = d.Find(c, r);
  if (!rec || rec->Kind != CellKind::Formula || !pass.Pending(s, rec->Ref)) return;
  FormulaRec& f = d.Formulas[rec->Ref];
  if (f.InArray() && (f.Array.Left != c || f.Array.Top != r)) {
    // Another cell of an array formula: its master calculates and fills it.
    CalculateOne(DependencyIndex::MakeKey(s, f.Array.Left, f.Array.Top), circular, pass);
    return;
  }
  if (circular) {
    // All cells of an array formula show it.
    const Rect area = f.InArray() ? f.Array : CellRect(c, r);
    for (int x = area.Left; x <= area.Right; ++x) {
      for (int y = area.Top; y <= area.Bottom; ++y) {
        const CellRec* cell = d.Find(x, y);
        if (cell && cell->Kind == CellKind::Formula && d.Formulas[cell->Ref].Array == f.Array)
          d.Formulas[cell->Ref].Result = CellValue::FromError(ErrorCode::Value);
      }
    }
    m.Circular.insert({s, c, r});
  } else {
    m.Circular.erase({s, c, r});
    if (f.InArray()) {
      FillArray(s, f.Array, *f.Tokens, pass);
    } else {
      formula::Evaluator ev(m.Book, *m.Cxt, abs_address_t(s, r, c), *f.Tokens, &pass);
      f.Result = ToCell(ev.Run());
    }
  }
  m.SetPending(pass, s, *rec, false);
}

CellValue FormulaEngine::Evaluate(int sheet, int col, int row, const Formula& tokens) {
  Impl& m = *impl_;
  formula::CalcPass pass(m.Random);
  formula::Evaluator ev(m.Book, *m.Cxt, abs_address_t(sheet, row, col), tokens, &pass);
  return ToCell(ev.Run());
}

std::vector<CellValue> FormulaEngine::EvaluateAll(int sheet, int col, int row,
                                                  const Formula& tokens) {
  Impl& m = *impl_;
  formula::CalcPass pass(m.Random);
  formula::Evaluator ev(m.Book, *m.Cxt, abs_address_t(sheet, row, col), tokens, &pass);
  // As an array formula: a reference comes back as the array of its cells' values.
  const formula::Val v = ev.Run(true);
  std::vector<CellValue> out;
  if (v.T != formula::Val::Array) {
    out.push_back(ToCell(v));
    return out;
  }
  for (const formula::Val& e : v.A->Cells) out.push_back(e.IsBlank() ? CellValue{} : ToCell(e));
  return out;
}

int FormulaEngine::Compare(const CellValue& a, const CellValue& b) {
  auto val = [](const CellValue& v) {
    switch (v.Kind) {
      case ValueKind::Number:
        return formula::Val::Number(v.Number);
      case ValueKind::Text:
        return formula::Val::Text(v.Text);
      case ValueKind::Boolean:
        return formula::Val::Boolean(v.Number != 0);
      case ValueKind::Error:
        return formula::Val::Error(v.Error);
      default:
        return formula::Val{};
    }
  };
  return formula::Evaluator::Compare(val(a), val(b));
}

void FormulaEngine::CalculateAll() {
  impl_->Full = true;
  Calculate();
}

std::vector<CellPos> FormulaEngine::CircularCells() const {
  std::vector<CellPos> out;
  for (const CellPos& p : impl_->Circular) {
    if (impl_->FormulaAt(DependencyIndex::MakeKey(p.Sheet, p.Col, p.Row))) out.push_back(p);
  }
  return out;
}

void FormulaEngine::FillArray(int sheet, const Rect& area, const Formula& tokens,
                              formula::CalcPass& pass) {
  Impl& m = *impl_;
  formula::Evaluator ev(m.Book, *m.Cxt, abs_address_t(sheet, area.Top, area.Left), tokens, &pass);
  formula::Val v = ev.Run(true);
  SheetData& d = m.Book.Data(sheet);
  for (int c = area.Left; c <= area.Right; ++c) {
    for (int r = area.Top; r <= area.Bottom; ++r) {
      CellRec* rec = d.Find(c, r);
      if (!rec || rec->Kind != CellKind::Formula) continue;
      FormulaRec& f = d.Formulas[rec->Ref];
      if (!(f.Array == area)) continue;
      formula::Val e = v;
      if (v.T == formula::Val::Array) {
        // A single row or column repeats across the area; beyond the result is #N/A.
        const formula::Matrix& a = *v.A;
        int i = a.Rows == 1 ? 0 : r - area.Top, j = a.Cols == 1 ? 0 : c - area.Left;
        e = i < a.Rows && j < a.Cols ? a.At(i, j) : formula::Val::Error(ErrorCode::NA);
      }
      f.Result = e.IsBlank() ? CellValue::FromNumber(0) : ToCell(e);
    }
  }
}

bool FormulaEngine::IsVolatile(const Formula& tokens) {
  for (const Token& t : tokens) {
    if (t.Kind == Op::Function && (t.Function().Flags & formula::ffVolatile)) return true;
  }
  return false;
}

}  // namespace numora::sheet

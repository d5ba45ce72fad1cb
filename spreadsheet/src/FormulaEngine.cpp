// The formula engine of a workbook: reads and prints formulas (FormulaText) and files them
// in the index of which formulas read which cells (DependencyIndex). Moving cells is in
// FormulaMoves.cpp, calculating in FormulaCalculation.cpp.

#include "FormulaEngineImpl.h"
#include "formula/FunctionTable.h"

namespace numora::sheet {

using formula::ReadFormula;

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

bool FormulaEngine::IsVolatile(const Formula& tokens) {
  for (const Token& t : tokens) {
    if (t.Kind == Op::Function && (t.Function().Flags & formula::ffVolatile)) return true;
  }
  return false;
}

}  // namespace numora::sheet

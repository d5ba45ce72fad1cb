// The calculation: which formulas a change makes dirty, their order (every formula after the
// formulas it reads; circles found as Tarjan does), and each formula by the interpreter
// (Evaluator) over the function table. Formulas that read each other in a circle are not
// calculated: they show #VALUE! and are listed as circular references.

#include "FormulaEngineImpl.h"

namespace numora::sheet {

std::vector<DependencyIndex::Key> FormulaEngine::Impl::TakeStarts() {
  std::vector<Key> starts;
  if (Full) {
    Circular.clear();
    for (size_t s = 0; s < Book.Sheets.size(); ++s) {
      const SheetData& d = Book.Data(static_cast<int>(s));
      for (size_t c = 0; c < d.Columns.size(); ++c) {
        for (const CellRec& rec : d.Columns[c].Cells) {
          if (rec.Kind == CellKind::Formula)
            starts.push_back(DependencyIndex::MakeKey(static_cast<int>(s), static_cast<int>(c),
                                                      static_cast<int>(rec.Row)));
        }
      }
    }
  } else {
    starts = std::move(Dirty);
    for (const auto& area : Modified) {
      Index.Readers(area, [&](Key f) { starts.push_back(f); });
      Chosen.Readers(area, [&](Key f) { starts.push_back(f); });
    }
    starts.insert(starts.end(), Volatile.begin(), Volatile.end());
  }
  Full = false;
  std::vector<Key>().swap(Dirty);
  std::vector<DependencyIndex::Area>().swap(Modified);
  return starts;
}

FormulaEngine::Impl::Ordering FormulaEngine::Impl::Arrange(std::vector<Key> starts, bool everything,
                                                           formula::CalcPass& pass) {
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
  int counter = 0;
  struct Frame {
    Key F;
    DependencyIndex::Walk Next;
    bool ReadsItself = false;
  };
  std::vector<Frame> stack;
  Ordering out;
  std::vector<Key> finished;  // the wave's formulas in finishing order
  for (size_t s = 0; s < Book.Sheets.size(); ++s)
    pass.Reserve(static_cast<int>(s), Book.Data(static_cast<int>(s)).Formulas.size());
  auto enter = [&](Key f) {
    Node& n = nodes[f];
    n.State = 1;
    n.Index = n.Low = counter++;
    open.push_back(f);
    // Every formula entered is calculated in this pass: pending until then. Its readers; an
    // array formula's master writes its whole area.
    const int sheet = DependencyIndex::SheetOf(f);
    const CellRec* cell = FormulaAt(f);
    const FormulaRec* rec = cell ? &Book.Data(sheet).Formulas[cell->Ref] : nullptr;
    if (rec) SetPending(pass, sheet, *cell, true);
    Rect area = rec && rec->InArray()
                    ? rec->Array
                    : CellRect(DependencyIndex::ColOf(f), DependencyIndex::RowOf(f));
    stack.push_back({f, Index.ReadersOf({sheet, area})});
  };
  // The formulas choosing a cell (INDEX) among the wave's, not yet met: the next wave. They
  // are no readers in the order's sense.
  auto chosenBy = [&] {
    std::vector<Key> cells = finished;
    std::sort(cells.begin(), cells.end());
    std::vector<Key> next;
    auto look = [&](int sheet, const Rect& r) {
      Chosen.Readers({sheet, r}, [&](Key g) {
        if (auto n = nodes.find(g); n == nodes.end() || n->second.State == 0) next.push_back(g);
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
        if (const FormulaRec* f = RecordOf(cells[k]); f && f->InArray()) look(sheet, f->Array);
      }
      i = j;
    }
    return next;
  };
  // In waves: the formulas reached from the starts, then those choosing cells among them.
  for (std::vector<Key> wave = std::move(starts); !wave.empty();) {
    finished.clear();
    for (Key s : wave) {
      if (nodes[s].State != 0 || !FormulaAt(s)) continue;
      enter(s);
      while (!stack.empty()) {
        Frame& top = stack.back();
        if (Key g; top.Next.Next(g)) {
          const Node& ng = nodes[g];
          if (g == top.F) {
            top.ReadsItself = true;
          } else if (ng.State == 0 && FormulaAt(g)) {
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
        finished.push_back(f);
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
        for (size_t i = from - 1; i < open.size() && loop; ++i) loop = !Choosing.count(open[i]);
        for (size_t i = from - 1; i < open.size(); ++i) {
          nodes[open[i]].State = 2;
          if (loop) out.Circular.insert(open[i]);
        }
        open.resize(from - 1);
      }
    }
    out.Sequence.insert(out.Sequence.end(), finished.rbegin(), finished.rend());
    wave = everything || Chosen.Empty() ? std::vector<Key>{} : chosenBy();
  }
  return out;
}

void FormulaEngine::Calculate() {
  if (!HasPending()) return;
  using Key = DependencyIndex::Key;
  Impl& m = *impl_;
  const bool everything = m.Full;
  formula::CalcPass pass(m.Random);
  const Impl::Ordering order = m.Arrange(m.TakeStarts(), everything, pass);
  // In that order; a formula that reads one not calculated yet (a cell its calculation
  // chose) waits on the stack while the formulas of the area it read are calculated. Meeting
  // a waiting formula again is a circle.
  std::vector<Key> todo;
  std::unordered_set<Key> waiting;
  for (Key next : order.Sequence) {
    todo.push_back(next);
    while (!todo.empty()) {
      const Key k = todo.back();
      try {
        CalculateOne(k, order.Circular.count(k) != 0, pass);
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
    const CellValue shown = CellValue::FromError(ErrorCode::Value);
    if (f.InArray()) {
      Impl::EachArrayCell(d, f.Array,
                          [&](int, int, uint32_t ref) { d.Formulas[ref].Result = shown; });
    } else {
      f.Result = shown;
    }
    m.Circular.insert({s, c, r});
  } else {
    m.Circular.erase({s, c, r});
    if (f.InArray()) {
      FillArray(s, f.Array, *f.Tokens, pass);
    } else {
      formula::Evaluator ev(m.Book, *m.Cxt, abs_address_t(s, r, c), *f.Tokens, &pass);
      f.Result = Impl::ToCell(ev.Run());
    }
  }
  m.SetPending(pass, s, *rec, false);
}

CellValue FormulaEngine::Evaluate(int sheet, int col, int row, const Formula& tokens) {
  Impl& m = *impl_;
  formula::CalcPass pass(m.Random);
  formula::Evaluator ev(m.Book, *m.Cxt, abs_address_t(sheet, row, col), tokens, &pass);
  return Impl::ToCell(ev.Run());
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
    out.push_back(Impl::ToCell(v));
    return out;
  }
  for (const formula::Val& e : v.A->Cells)
    out.push_back(e.IsBlank() ? CellValue{} : Impl::ToCell(e));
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
  Impl::EachArrayCell(d, area, [&](int c, int r, uint32_t ref) {
    formula::Val e = v;
    if (v.T == formula::Val::Array) {
      // A single row or column repeats across the area; beyond the result is #N/A.
      const formula::Matrix& a = *v.A;
      int i = a.Rows == 1 ? 0 : r - area.Top, j = a.Cols == 1 ? 0 : c - area.Left;
      e = i < a.Rows && j < a.Cols ? a.At(i, j) : formula::Val::Error(ErrorCode::NA);
    }
    d.Formulas[ref].Result = e.IsBlank() ? CellValue::FromNumber(0) : Impl::ToCell(e);
  });
}

}  // namespace numora::sheet

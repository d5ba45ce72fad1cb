// Functions that select cells by criteria: COUNTIF, SUMIF, AVERAGEIF and their several-
// criteria forms, and the database functions (DSUM, DCOUNT, ...) over a table with a header
// row and a criteria table.
#include <algorithm>
#include <cmath>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/MathHelpers.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

namespace {

// A criterion such as 15, ">15", "<>a", "a*", "=": an operator and an operand.
struct Criterion {
  enum Op { Eq, Ne, Lt, Le, Gt, Ge } O = Eq;
  Val Operand;             // Num, Str, Bool, Err, or Empty for "", "=" and "<>" alone
  bool Prefix = false;     // database criteria: a text matches texts that begin with it
  bool BlankOnly = false;  // "=" alone: empty cells, not texts of no characters

  bool Matches(const Val& cell) const {
    if (Operand.IsBlank()) {
      if (BlankOnly) return cell.IsBlank();
      if (O == Ne) return !cell.IsBlank();
      return cell.IsBlank() || (cell.T == Val::Str && cell.S.empty());
    }
    bool eq = false;
    int cmp = 0;
    bool comparable = false;
    if (Operand.T == Val::Str) {
      if (cell.T == Val::Str) {
        comparable = true;
        if (O == Eq || O == Ne) {
          eq = WildcardMatch(Prefix ? Operand.S + "*" : Operand.S, cell.S);
        } else {
          cmp = CompareTextNoCase(cell.S, Operand.S);
        }
      }
    } else if (Operand.T == Val::Num) {
      double n = 0;
      if (cell.T == Val::Num) {
        comparable = true;
        eq = cell.N == Operand.N;
        cmp = cell.N < Operand.N ? -1 : cell.N > Operand.N ? 1 : 0;
      } else if ((O == Eq || O == Ne) && cell.T == Val::Str && TextToNumber(cell.S, n)) {
        // 40 finds the text "40" as "40" finds the number 40; only equality crosses over.
        comparable = true;
        eq = n == Operand.N;
      }
    } else if (Operand.T == Val::Bool) {
      if (cell.T == Val::Bool) {
        comparable = true;
        eq = cell.N == Operand.N;
        cmp = cell.N < Operand.N ? -1 : cell.N > Operand.N ? 1 : 0;
      }
    } else if (Operand.T == Val::Err) {
      comparable = cell.T == Val::Err;
      eq = comparable && cell.E == Operand.E;
    }
    switch (O) {
      case Eq:
        return comparable && eq;
      case Ne:
        return !(comparable && eq);
      case Lt:
        return comparable && cmp < 0;
      case Le:
        return comparable && cmp <= 0;
      case Gt:
        return comparable && cmp > 0;
      case Ge:
        return comparable && cmp >= 0;
    }
    return false;
  }
};

Criterion ParseCriterion(Evaluator& ev, const Val& in, bool database = false) {
  Criterion c;
  Val v = ev.Scalar(in);
  if (v.T != Val::Str) {
    c.Operand = v.IsBlank() ? Val::Text("") : v;
    if (v.IsBlank()) c.Operand = Val{};
    return c;
  }
  std::string s = v.S;
  static constexpr struct {
    const char* Text;
    Criterion::Op O;
  } kOps[] = {{"<=", Criterion::Le}, {">=", Criterion::Ge}, {"<>", Criterion::Ne},
              {"<", Criterion::Lt},  {">", Criterion::Gt},  {"=", Criterion::Eq}};
  bool explicitOp = false;
  for (const auto& op : kOps) {
    if (s.rfind(op.Text, 0) == 0) {
      c.O = op.O;
      s = s.substr(std::string_view(op.Text).size());
      explicitOp = true;
      break;
    }
  }
  double n;
  ErrorCode e;
  std::string upper = UnicodeUpper(s);
  if (s.empty()) {
    // "<", "<=", ">", ">=" alone compare with the empty text: they select texts.
    if (c.O != Criterion::Eq && c.O != Criterion::Ne) c.Operand = Val::Text("");
    c.BlankOnly = explicitOp && c.O == Criterion::Eq;
  } else if (TextToNumber(s, n)) {
    c.Operand = Val::Number(n);
  } else if (upper == "TRUE" || upper == "FALSE") {
    c.Operand = Val::Boolean(upper == "TRUE");
  } else if (ErrorFromText(s, e)) {
    c.Operand = Val::Error(e);
  } else {
    c.Operand = Val::Text(s);
    c.Prefix = database && !explicitOp;
  }
  return c;
}

// The ranges of a criteria function, clipped to the part that holds anything; cells
// beyond are blank, counted by `blankCells`.
struct Selection {
  std::vector<Matrix> Grids;
  double BlankCells = 0;
};

Expected<Selection> Select(Evaluator& ev, const std::vector<Val>& ranges) {
  int h = 0, w = 0;
  for (size_t i = 0; i < ranges.size(); ++i) {
    int rr, cc;
    Evaluator::Shape(ranges[i], rr, cc);
    if (i == 0) {
      h = rr;
      w = cc;
    } else if (rr != h || cc != w) {
      return Fail(ErrorCode::Value);
    }
  }
  // The used box: rows and columns up to the last stored cell of any range.
  int usedRows = 0, usedCols = 0;
  for (const Val& r : ranges) {
    if (r.T == Val::Ref) {
      NM_CHECK(ev.EachCell(r, [&](const Val&, int, int c, int row) {
        usedRows = std::max(usedRows, row - r.R.first.row + 1);
        usedCols = std::max(usedCols, c - r.R.first.column + 1);
      }));
    } else {
      usedRows = h;
      usedCols = w;
    }
  }
  Selection s;
  for (const Val& r : ranges) {
    if (r.T == Val::Ref) {
      if (r.AreaCount() > 1 || r.R.first.sheet != r.R.last.sheet) return Fail(ErrorCode::Value);
      abs_range_t box = r.R;
      box.last.row = box.first.row + std::max(usedRows, 1) - 1;
      box.last.column = box.first.column + std::max(usedCols, 1) - 1;
      NM_TRY(Matrix grid, ev.ToMatrix(Val::Reference(box)));
      s.Grids.push_back(std::move(grid));
    } else {
      NM_TRY(Matrix grid, ev.ToMatrix(r));
      s.Grids.push_back(std::move(grid));
    }
  }
  int boxRows = std::max(usedRows, 1), boxCols = std::max(usedCols, 1);
  s.BlankCells = static_cast<double>(h) * w - static_cast<double>(boxRows) * boxCols;
  return s;
}

// The range a SUMIF or AVERAGEIF adds up: the size of the criteria range, from the top-left
// cell of the one given.
Expected<Val> SameSize(const Val& target, const Val& like) {
  if (target.T != Val::Ref || like.T != Val::Ref) return target;
  abs_range_t r = target.R;
  r.last.row = r.first.row + Rows(like.R) - 1;
  r.last.column = r.first.column + Cols(like.R) - 1;
  if (r.last.row >= kMaxRows || r.last.column >= kMaxColumns) return Fail(ErrorCode::Ref);
  return Val::Reference(r);
}

// Sum, count and count of numbers of the cells meeting every criterion.
struct Tally {
  Accumulator Total;
  double Count = 0, Numbers = 0;
  double Max = -HUGE_VAL, Min = HUGE_VAL;
  double Sum() const { return static_cast<double>(Total.Value()); }
};

Expected<Tally> Conditional(Evaluator& ev, const Val* sumRange,
                            const std::vector<std::pair<Val, Val>>& crit) {
  std::vector<Val> ranges;
  std::vector<Criterion> cs;
  for (const auto& [range, c] : crit) {
    if (range.T != Val::Ref && range.T != Val::Array) return Fail(ErrorCode::Value);
    ranges.push_back(range);
    cs.push_back(ParseCriterion(ev, c));
  }
  if (sumRange) ranges.push_back(*sumRange);
  NM_TRY(Selection sel, Select(ev, ranges));
  Tally t;
  size_t n = sel.Grids.front().Cells.size();
  for (size_t i = 0; i < n; ++i) {
    bool all = true;
    for (size_t k = 0; k < cs.size() && all; ++k) all = cs[k].Matches(sel.Grids[k].Cells[i]);
    if (!all) continue;
    t.Count += 1;
    if (sumRange) {
      const Val& v = sel.Grids.back().Cells[i];
      if (v.T == Val::Err) return Fail(v.E);
      if (v.T == Val::Num) {
        t.Total.Add(v.N);
        t.Max = std::max(t.Max, v.N);
        t.Min = std::min(t.Min, v.N);
        t.Numbers += 1;
      }
    }
  }
  bool blanksMatch =
      std::all_of(cs.begin(), cs.end(), [](const Criterion& c) { return c.Matches(Val{}); });
  if (blanksMatch) t.Count += sel.BlankCells;
  return t;
}

using CriteriaPairs = std::vector<std::pair<Val, Val>>;

Expected<CriteriaPairs> Pairs(const Args& a, size_t from) {
  if ((a.size() - from) % 2 != 0) return Fail(ErrorCode::Value);
  CriteriaPairs out;
  for (size_t i = from; i + 1 < a.size(); i += 2) out.emplace_back(a[i], a[i + 1]);
  return out;
}

// ---- database functions ----

// The values of the field of every record of the database that meets the criteria.
Expected<std::vector<Val>> Records(Evaluator& ev, const Args& a, bool needField) {
  NM_TRY(Matrix db, ev.ToMatrix(a[0]));
  NM_TRY(Matrix cr, ev.ToMatrix(a[2]));
  if (a[0].T != Val::Ref || a[2].T != Val::Ref || db.Rows < 1 || cr.Rows < 1)
    return Fail(ErrorCode::Value);
  int field = -1;
  if (Evaluator::Given(a, 1)) {
    Val f = ev.Scalar(a[1]);
    if (f.T == Val::Err) return Fail(f.E);
    if (f.T == Val::Num || f.T == Val::Bool) {
      field = static_cast<int>(std::trunc(f.N)) - 1;
      if (field < 0 || field >= db.Cols) return Fail(ErrorCode::Value);
    } else {
      NM_TRY(std::string label, ev.Str(f));
      for (int c = 0; c < db.Cols && field < 0; ++c) {
        if (db.At(0, c).T == Val::Str && CompareTextNoCase(db.At(0, c).S, label) == 0) field = c;
      }
      if (field < 0) return Fail(ErrorCode::Value);
    }
  } else if (needField) {
    return Fail(ErrorCode::Value);
  }
  // Criteria columns: their database column by label.
  std::vector<int> column(static_cast<size_t>(cr.Cols), -1);
  for (int c = 0; c < cr.Cols; ++c) {
    const Val& label = cr.At(0, c);
    if (label.IsBlank()) continue;
    NM_TRY(std::string text, ev.Str(label));
    for (int d = 0; d < db.Cols; ++d) {
      if (db.At(0, d).IsBlank()) continue;
      NM_TRY(std::string heading, ev.Str(db.At(0, d)));
      if (CompareTextNoCase(heading, text) == 0) column[static_cast<size_t>(c)] = d;
    }
    if (column[static_cast<size_t>(c)] < 0) return Fail(ErrorCode::Value);
  }
  std::vector<std::vector<std::pair<int, Criterion>>> rows;
  for (int r = 1; r < cr.Rows; ++r) {
    std::vector<std::pair<int, Criterion>> conds;
    for (int c = 0; c < cr.Cols; ++c) {
      const Val& v = cr.At(r, c);
      if (v.IsBlank() || column[static_cast<size_t>(c)] < 0) continue;
      conds.emplace_back(column[static_cast<size_t>(c)], ParseCriterion(ev, v, true));
    }
    rows.push_back(std::move(conds));
  }
  std::vector<Val> out;
  for (int r = 1; r < db.Rows; ++r) {
    bool any = false;
    for (const auto& conds : rows) {
      bool all = true;
      for (const auto& [col, c] : conds) all = all && c.Matches(db.At(r, col));
      if (all) {
        any = true;
        break;
      }
    }
    if (any) out.push_back(field >= 0 ? db.At(r, field) : Val::Number(1));
  }
  return out;
}

Expected<std::vector<double>> RecordNumbers(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<Val> records, Records(ev, a, true));
  std::vector<double> out;
  for (const Val& v : records) {
    if (v.T == Val::Num) out.push_back(v.N);
  }
  return out;
}

Val Aggregate(Evaluator& ev, const Args& a, FunctionImpl f) {
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  Matrix m(static_cast<int>(v.size()), 1);
  for (size_t i = 0; i < v.size(); ++i) m.Cells[i] = Val::Number(v[i]);
  if (v.empty()) m = Matrix(1, 1);
  return f(ev, Args{Val::Of(std::move(m))});
}

}  // namespace

Val FnCountif(Evaluator& ev, const Args& a) {
  NM_TRY(Tally t, Conditional(ev, nullptr, {{a[0], a[1]}}));
  return Val::Number(t.Count);
}
Val FnSumif(Evaluator& ev, const Args& a) {
  Val sum = a[0];
  if (Evaluator::Given(a, 2)) {
    NM_TRY(sum, SameSize(a[2], a[0]));
  }
  NM_TRY(Tally t, Conditional(ev, &sum, {{a[0], a[1]}}));
  return Val::Number(t.Sum());
}
Val FnAverageif(Evaluator& ev, const Args& a) {
  Val sum = a[0];
  if (Evaluator::Given(a, 2)) {
    NM_TRY(sum, SameSize(a[2], a[0]));
  }
  NM_TRY(Tally t, Conditional(ev, &sum, {{a[0], a[1]}}));
  if (t.Numbers == 0) return Fail(ErrorCode::Div0);
  return Val::Number(static_cast<double>(t.Total.Value() / t.Numbers));
}
Val FnCountifs(Evaluator& ev, const Args& a) {
  NM_TRY(CriteriaPairs pairs, Pairs(a, 0));
  NM_TRY(Tally t, Conditional(ev, nullptr, pairs));
  return Val::Number(t.Count);
}
Val FnSumifs(Evaluator& ev, const Args& a) {
  NM_TRY(CriteriaPairs pairs, Pairs(a, 1));
  NM_TRY(Tally t, Conditional(ev, &a[0], pairs));
  return Val::Number(t.Sum());
}
Val FnAverageifs(Evaluator& ev, const Args& a) {
  NM_TRY(CriteriaPairs pairs, Pairs(a, 1));
  NM_TRY(Tally t, Conditional(ev, &a[0], pairs));
  if (t.Numbers == 0) return Fail(ErrorCode::Div0);
  return Val::Number(static_cast<double>(t.Total.Value() / t.Numbers));
}

Val FnMaxifs(Evaluator& ev, const Args& a) {
  NM_TRY(CriteriaPairs pairs, Pairs(a, 1));
  NM_TRY(Tally t, Conditional(ev, &a[0], pairs));
  return Val::Number(t.Numbers == 0 ? 0 : t.Max);
}
Val FnMinifs(Evaluator& ev, const Args& a) {
  NM_TRY(CriteriaPairs pairs, Pairs(a, 1));
  NM_TRY(Tally t, Conditional(ev, &a[0], pairs));
  return Val::Number(t.Numbers == 0 ? 0 : t.Min);
}

Val FnDsum(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  return Val::Number(static_cast<double>(SumOf(v)));
}
Val FnDproduct(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  double p = v.empty() ? 0 : 1;
  for (double x : v) p *= x;
  return Val::Number(p);
}
Val FnDcount(Evaluator& ev, const Args& a) {
  if (!Evaluator::Given(a, 1)) {
    NM_TRY(std::vector<Val> records, Records(ev, a, false));
    return Val::Number(static_cast<double>(records.size()));
  }
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  return Val::Number(static_cast<double>(v.size()));
}
Val FnDcounta(Evaluator& ev, const Args& a) {
  double n = 0;
  NM_TRY(std::vector<Val> records, Records(ev, a, false));
  for (const Val& v : records) n += !v.IsBlank();
  return Val::Number(n);
}
Val FnDaverage(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  if (v.empty()) return Fail(ErrorCode::Div0);
  return Val::Number(static_cast<double>(MeanOf(v)));
}
Val FnDmax(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  return Val::Number(v.empty() ? 0 : *std::max_element(v.begin(), v.end()));
}
Val FnDmin(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<double> v, RecordNumbers(ev, a));
  return Val::Number(v.empty() ? 0 : *std::min_element(v.begin(), v.end()));
}
Val FnDget(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<Val> v, Records(ev, a, true));
  if (v.empty()) return Fail(ErrorCode::Value);
  if (v.size() > 1) return Fail(ErrorCode::Num);
  return v.front().IsBlank() ? Val::Number(0) : v.front();
}
Val FnDstdev(Evaluator& ev, const Args& a) {
  return Aggregate(ev, a, FnStdev);
}
Val FnDstdevp(Evaluator& ev, const Args& a) {
  return Aggregate(ev, a, FnStdevp);
}
Val FnDvar(Evaluator& ev, const Args& a) {
  return Aggregate(ev, a, FnVar);
}
Val FnDvarp(Evaluator& ev, const Args& a) {
  return Aggregate(ev, a, FnVarp);
}

}  // namespace numora::sheet::formula

// Lookup and reference: VLOOKUP, HLOOKUP, MATCH, LOOKUP with exact and approximate match,
// INDEX, OFFSET, INDIRECT, CHOOSE, ROW/COLUMN and their counts, ADDRESS, TRANSPOSE.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "SheetInternal.h"
#include "formula/CalcPass.h"
#include "formula/FormulaText.h"
#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

namespace {

// A line of values to search: a row or column of a reference or an array.
struct Line {
  Evaluator* Ev;
  const Val* Source;
  bool Vertical;  // along rows
  int Fixed;      // the column (vertical) or row (horizontal) searched, 0-based in the source
  int Length;

  Val At(int i) const {
    int r = Vertical ? i : Fixed, c = Vertical ? Fixed : i;
    if (Source->T == Val::Array) return Source->A->At(r, c);
    const abs_range_t& R = Source->R;
    return Ev->CellAt(R.first.sheet, R.first.column + c, R.first.row + r);
  }
};

bool HasWildcard(const std::string& s) {
  return s.find_first_of("*?~") != std::string::npos;
}

bool SameKind(const Val& a, const Val& b) {
  auto kind = [](const Val& v) {
    return v.T == Val::Str ? 1 : v.T == Val::Bool ? 2 : v.T == Val::Num ? 0 : 3;
  };
  return kind(a) == kind(b);
}

// Exact match: the first position equal to the value (texts without case, with wildcards).
Expected<int> FindExact(const Line& line, const Val& value) {
  bool wild = value.T == Val::Str && HasWildcard(value.S);
  CalcPass* cache = line.Ev->Cache();
  if (!wild && cache && line.Source->T == Val::Ref && line.Length > 32) {
    const abs_range_t& R = line.Source->R;
    int c1 = R.first.column + (line.Vertical ? line.Fixed : 0);
    int r1 = R.first.row + (line.Vertical ? 0 : line.Fixed);
    int c2 = line.Vertical ? c1 : R.last.column, r2 = line.Vertical ? R.last.row : r1;
    Expected<void> walked;
    const auto& index = cache->For(R.first.sheet, c1, r1, c2, r2, [&] {
      CalcPass::Index idx;
      Val ref = Val::Reference(abs_range_t(R.first.sheet, r1, c1, r2 - r1 + 1, c2 - c1 + 1));
      walked = line.Ev->EachCell(ref, [&](const Val& v, int, int c, int r) {
        idx.emplace(CalcPass::Key(v), line.Vertical ? r - r1 : c - c1);
      });
      return idx;
    });
    NM_CHECK(walked);
    auto it = index.find(CalcPass::Key(value));
    return it == index.end() ? -1 : it->second;
  }
  for (int i = 0; i < line.Length; ++i) {
    Val v = line.At(i);
    if (!SameKind(v, value)) continue;
    if (wild ? WildcardMatch(value.S, v.S) : Evaluator::Compare(v, value) == 0) return i;
  }
  return -1;
}

// Approximate match in ascending (descending when `descending`) order: the last position
// whose value is <= the value (>= when descending), among values of the same kind; a
// binary search as a spreadsheet does it, so unsorted data gives what theirs gives.
int FindSorted(const Line& line, const Val& value, bool descending = false) {
  int lo = 0, hi = line.Length - 1, found = -1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    // Blanks and other kinds are stepped over towards the low end.
    int m = mid;
    Val v = line.At(m);
    while (m > lo && !SameKind(v, value)) v = line.At(--m);
    if (!SameKind(v, value)) {
      lo = mid + 1;
      continue;
    }
    int c = Evaluator::Compare(v, value);
    if (descending) c = -c;
    if (c <= 0) {
      found = m;
      if (c == 0 && !descending) {
        // The last of equal values.
        lo = mid + 1;
      } else {
        lo = mid + 1;
      }
    } else {
      hi = m - 1;
    }
  }
  return found;
}

Val Lookup(Evaluator& ev, const Args& a, bool vertical) {
  Val value = ev.Scalar(a[0]);
  if (value.T == Val::Err) return value;
  const Val& table = a[1];
  if (table.T == Val::Err) return table;  // a name into a deleted sheet: #REF!
  if (table.T != Val::Ref && table.T != Val::Array) return Fail(ErrorCode::NA);
  if (table.T == Val::Ref && (table.AreaCount() > 1 || table.R.first.sheet != table.R.last.sheet))
    return Fail(ErrorCode::Value);
  int rows, cols;
  Evaluator::Shape(table, rows, cols);
  NM_TRY(double index, ev.Int(ev.Scalar(a[2])));
  if (index < 1) return Fail(ErrorCode::Value);
  if (index > (vertical ? cols : rows)) return Fail(ErrorCode::Ref);
  NM_TRY(bool sorted, ev.Bool(a, 3, !(a.size() > 3)));
  if (value.IsBlank()) return Fail(ErrorCode::NA);
  Line line{&ev, &table, vertical, 0, vertical ? rows : cols};
  int at = -1;
  if (sorted) {
    at = FindSorted(line, value);
  } else {
    NM_TRY(at, FindExact(line, value));
  }
  if (at < 0) return Val::Error(ErrorCode::NA);
  int k = static_cast<int>(index) - 1;
  Line result{&ev, &table, vertical, k, line.Length};
  Val v = result.At(at);
  return v.IsBlank() ? Val::Number(0) : v;
}

Val ToValue(const Val& v) {
  return v.IsBlank() ? Val::Number(0) : v;
}

}  // namespace

std::string CalcPass::Key(const Val& v) {
  switch (v.T) {
    case Val::Num: {
      // The number's own bytes: equal numbers, equal keys (0 and -0 are one number here).
      double n = v.N == 0 ? 0 : v.N;
      std::string k(1 + sizeof n, 'n');
      std::memcpy(k.data() + 1, &n, sizeof n);
      return k;
    }
    case Val::Str:
      return "s" + UnicodeLower(v.S);
    case Val::Bool:
      return v.N != 0 ? "bT" : "bF";
    case Val::Err:
      return "e" + std::to_string(static_cast<int>(v.E));
    default:
      return "-";
  }
}

Val FnVlookup(Evaluator& ev, const Args& a) {
  return Lookup(ev, a, true);
}
Val FnHlookup(Evaluator& ev, const Args& a) {
  return Lookup(ev, a, false);
}

Val FnMatch(Evaluator& ev, const Args& a) {
  Val value = ev.Scalar(a[0]);
  if (value.T == Val::Err) return value;
  if (value.IsBlank()) return Fail(ErrorCode::NA);
  const Val& in = a[1];
  if (in.T == Val::Err) return in;
  if (in.T != Val::Ref && in.T != Val::Array) return Fail(ErrorCode::NA);
  int rows, cols;
  Evaluator::Shape(in, rows, cols);
  if (rows > 1 && cols > 1) return Fail(ErrorCode::NA);
  NM_TRY(double type, ev.Num(a, 2, 1));
  Line line{&ev, &in, rows > 1 || cols == 1, 0, std::max(rows, cols)};
  int at = -1;
  if (type == 0) {
    NM_TRY(at, FindExact(line, value));
  } else {
    at = FindSorted(line, value, type < 0);
  }
  if (at < 0) return Val::Error(ErrorCode::NA);
  return Val::Number(at + 1);
}

// LOOKUP(value, vector, result) or LOOKUP(value, array): approximate match; the array form
// searches the first row when the array is wider than tall, else the first column.
Val FnLookup(Evaluator& ev, const Args& a) {
  Val value = ev.Scalar(a[0]);
  if (value.T == Val::Err) return value;
  const Val& in = a[1];
  if (in.T == Val::Err) return in;
  if (in.T != Val::Ref && in.T != Val::Array) return Fail(ErrorCode::NA);
  int rows, cols;
  Evaluator::Shape(in, rows, cols);
  if (a.size() == 2) {
    bool vertical = rows >= cols;
    Line line{&ev, &in, vertical, 0, vertical ? rows : cols};
    int at = FindSorted(line, value);
    if (at < 0) return Val::Error(ErrorCode::NA);
    Line result{&ev, &in, vertical, vertical ? cols - 1 : rows - 1, line.Length};
    return ToValue(result.At(at));
  }
  if (rows > 1 && cols > 1) return Fail(ErrorCode::NA);
  Line line{&ev, &in, rows > 1, 0, std::max(rows, cols)};
  int at = FindSorted(line, value);
  if (at < 0) return Val::Error(ErrorCode::NA);
  const Val& out = a[2];
  int orows, ocols;
  Evaluator::Shape(out, orows, ocols);
  if (out.T == Val::Ref) {
    // The result vector may be longer than the searched one; it extends along its length.
    bool vertical = ocols == 1;
    const abs_range_t& R = out.R;
    return ToValue(ev.CellAt(R.first.sheet, R.first.column + (vertical ? 0 : at),
                             R.first.row + (vertical ? at : 0)));
  }
  if (out.T != Val::Array || at >= orows * ocols) return Fail(ErrorCode::NA);
  return ToValue(out.A->Cells[static_cast<size_t>(at)]);
}

// INDEX(reference, row, column, area) answers a reference (row or column 0: the whole
// column or row); INDEX(array, row, column) an element.
Val FnIndex(Evaluator& ev, const Args& a) {
  Val in = a[0];
  if (in.T == Val::Err) return in;
  NM_TRY(double row, ev.Int(a, 1, 0));
  NM_TRY(double col, ev.Int(a, 2, 0));
  NM_TRY(double area, ev.Int(a, 3, 1));
  if (row < 0 || col < 0 || area < 1) return Fail(ErrorCode::Value);
  if (in.T == Val::Ref) {
    if (area > static_cast<double>(in.AreaCount())) return Fail(ErrorCode::Ref);
    abs_range_t r = in.Area(static_cast<size_t>(area) - 1);
    int rows = Rows(r), cols = Cols(r);
    // One index into a single row or column counts along it; an area of several rows and
    // columns needs both (Excel: #REF!; a column left empty, INDEX(A1:C3,2,), is 0).
    if (!Evaluator::Given(a, 2) && rows == 1 && cols > 1) std::swap(row, col);
    if (a.size() < 3 && rows > 1 && cols > 1) return Fail(ErrorCode::Ref);
    if (row > rows || col > cols) return Fail(ErrorCode::Ref);
    if (row > 0) r.first.row = r.last.row = r.first.row + static_cast<int>(row) - 1;
    if (col > 0) r.first.column = r.last.column = r.first.column + static_cast<int>(col) - 1;
    return Val::Reference(r);
  }
  NM_TRY(Matrix m, ev.ToMatrix(in));
  if (!Evaluator::Given(a, 2) && m.Rows == 1 && m.Cols > 1) std::swap(row, col);
  if (row > m.Rows || col > m.Cols) return Fail(ErrorCode::Ref);
  if (row > 0 && col > 0)
    return ToValue(m.At(static_cast<int>(row) - 1, static_cast<int>(col) - 1));
  if (row > 0) {
    Matrix out(1, m.Cols);
    for (int c = 0; c < m.Cols; ++c) out.At(0, c) = m.At(static_cast<int>(row) - 1, c);
    return Val::Of(std::move(out));
  }
  if (col > 0) {
    Matrix out(m.Rows, 1);
    for (int r = 0; r < m.Rows; ++r) out.At(r, 0) = m.At(r, static_cast<int>(col) - 1);
    return Val::Of(std::move(out));
  }
  return in;
}

Val FnChoose(Evaluator& ev, const Args& a) {
  NM_TRY(double i, ev.Int(ev.Scalar(a[0])));
  if (i < 1 || i >= static_cast<double>(a.size())) return Fail(ErrorCode::Value);
  const Val& v = a[static_cast<size_t>(i)];
  return v.IsBlank() ? Val::Number(0) : v;
}

Val FnOffset(Evaluator& ev, const Args& a) {
  if (a[0].T != Val::Ref || a[0].AreaCount() > 1) return Fail(ErrorCode::Value);
  abs_range_t r = a[0].R;
  NM_TRY(double dr, ev.Int(a[1]));
  NM_TRY(double dc, ev.Int(a[2]));
  NM_TRY(double h, ev.Int(a, 3, Rows(r)));
  NM_TRY(double w, ev.Int(a, 4, Cols(r)));
  if (h == 0 || w == 0) return Fail(ErrorCode::Ref);
  double top = r.first.row + dr, left = r.first.column + dc;
  double bottom = top + (h > 0 ? h - 1 : h + 1), right = left + (w > 0 ? w - 1 : w + 1);
  if (std::min(top, bottom) < 0 || std::max(top, bottom) >= kMaxRows || std::min(left, right) < 0 ||
      std::max(left, right) >= kMaxColumns)
    return Fail(ErrorCode::Ref);
  r.first.row = static_cast<int>(std::min(top, bottom));
  r.last.row = static_cast<int>(std::max(top, bottom));
  r.first.column = static_cast<int>(std::min(left, right));
  r.last.column = static_cast<int>(std::max(left, right));
  return Val::Reference(r);
}

Val FnIndirect(Evaluator& ev, const Args& a) {
  NM_TRY(std::string text, ev.Str(a[0]));
  NM_TRY(bool a1, ev.Bool(a, 1, true));
  abs_range_t r;
  if (!ReferenceFromText(ev, text, !a1, r)) return Fail(ErrorCode::Ref);
  return Val::Reference(r);
}

Val FnRow(Evaluator& ev, const Args& a) {
  if (a.empty() || a[0].T == Val::Omitted) return Val::Number(ev.Pos().row + 1);
  if (a[0].T != Val::Ref) return Fail(ErrorCode::Value);
  const abs_range_t& r = a[0].R;
  if (ev.ArrayMode() && Rows(r) > 1) {
    Matrix m(Rows(r), 1);
    for (int i = 0; i < m.Rows; ++i) m.At(i, 0) = Val::Number(r.first.row + 1 + i);
    return Val::Of(std::move(m));
  }
  return Val::Number(r.first.row + 1);
}
Val FnColumn(Evaluator& ev, const Args& a) {
  if (a.empty() || a[0].T == Val::Omitted) return Val::Number(ev.Pos().column + 1);
  if (a[0].T != Val::Ref) return Fail(ErrorCode::Value);
  const abs_range_t& r = a[0].R;
  if (ev.ArrayMode() && Cols(r) > 1) {
    Matrix m(1, Cols(r));
    for (int i = 0; i < m.Cols; ++i) m.At(0, i) = Val::Number(r.first.column + 1 + i);
    return Val::Of(std::move(m));
  }
  return Val::Number(r.first.column + 1);
}
Val FnRows(Evaluator&, const Args& a) {
  if (a[0].T == Val::Err) return a[0];
  if (a[0].T == Val::Ref && a[0].AreaCount() > 1) return Fail(ErrorCode::Ref);
  int rows, cols;
  Evaluator::Shape(a[0], rows, cols);
  return Val::Number(rows);
}
Val FnColumns(Evaluator&, const Args& a) {
  if (a[0].T == Val::Err) return a[0];
  if (a[0].T == Val::Ref && a[0].AreaCount() > 1) return Fail(ErrorCode::Ref);
  int rows, cols;
  Evaluator::Shape(a[0], rows, cols);
  return Val::Number(cols);
}
Val FnAreas(Evaluator&, const Args& a) {
  if (a[0].T == Val::Err) return a[0];
  if (a[0].T != Val::Ref) return Fail(ErrorCode::Value);
  return Val::Number(static_cast<double>(a[0].AreaCount()));
}
Val FnTranspose(Evaluator& ev, const Args& a) {
  NM_TRY(Matrix m, ev.ToMatrix(a[0]));
  Matrix out(m.Cols, m.Rows);
  for (int r = 0; r < m.Rows; ++r) {
    for (int c = 0; c < m.Cols; ++c) out.At(c, r) = ToValue(m.At(r, c));
  }
  return Val::Of(std::move(out));
}
// ADDRESS(row, column, kind 1-4 absolute/row/column/relative, A1 style, sheet).
Val FnAddress(Evaluator& ev, const Args& a) {
  NM_TRY(double row, ev.Int(a[0]));
  NM_TRY(double col, ev.Int(a[1]));
  NM_TRY(double kindArg, ev.Int(a, 2, 1));
  int kind = static_cast<int>(kindArg);
  NM_TRY(bool a1, ev.Bool(a, 3, true));
  if (row < 1 || col < 1 || kind < 1 || kind > 4 ||
      !InGrid(static_cast<int>(col) - 1, static_cast<int>(row) - 1))
    return Fail(ErrorCode::Value);
  bool absRow = kind == 1 || kind == 2, absCol = kind == 1 || kind == 3;
  std::string out;
  if (Evaluator::Given(a, 4)) {
    NM_TRY(std::string sheet, ev.Str(a[4]));
    out = QuotedSheetName(sheet) + "!";
  }
  int r = static_cast<int>(row), c = static_cast<int>(col);
  if (a1) {
    out += (absCol ? "$" : "") + ColumnName(c - 1) + (absRow ? "$" : "") + std::to_string(r);
  } else {
    out += absRow ? "R" + std::to_string(r) : "R[" + std::to_string(r) + "]";
    out += absCol ? "C" + std::to_string(c) : "C[" + std::to_string(c) + "]";
  }
  return Val::Text(out);
}
// GETPIVOTDATA(data_field, pivot_table, [field, item]...): a workbook here holds no pivot
// table, so the reference never points into one: #REF!, as Excel answers for that.
Val FnGetpivotdata(Evaluator&, const Args&) {
  return Fail(ErrorCode::Ref);
}
Val FnHyperlink(Evaluator& ev, const Args& a) {
  if (Evaluator::Given(a, 1)) return ToValue(ev.Scalar(a[1]));
  NM_TRY(std::string link, ev.Str(a[0]));
  return Val::Text(link);
}

}  // namespace numora::sheet::formula

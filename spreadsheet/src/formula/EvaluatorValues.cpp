// The values the functions take: cells read through references, and conversions between
// numbers, texts, logicals and arrays.
#include <algorithm>
#include <cmath>
#include <random>

#include "SheetInternal.h"
#include "formula/CalcPass.h"
#include "formula/Evaluator.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

Val FromCell(const CellValue& v) {
  switch (v.Kind) {
    case ValueKind::Number:
      return Val::Number(v.Number);
    case ValueKind::Text:
      return Val::Text(v.Text);
    case ValueKind::Boolean:
      return Val::Boolean(v.Number != 0);
    case ValueKind::Error:
      return Val::Error(v.Error);
    case ValueKind::Empty:
      break;
  }
  return Val{};
}

// ---- services ----

double Evaluator::Random() const {
  if (cache_) return cache_->Random();
  std::mt19937_64 once(std::random_device{}());
  return std::uniform_real_distribution<double>(0.0, 1.0)(once);
}

Expected<std::vector<Val>> Evaluator::WithoutSubtotals(const Val& ref) const {
  std::vector<Val> out;
  for (size_t k = 0; k < ref.AreaCount(); ++k) {
    Val one = Val::Reference(ref.Area(k));
    NM_TRY(Matrix m, ToMatrix(one));
    const abs_range_t& r = one.R;
    const SheetData& d = book_.Data(r.first.sheet);
    for (int row = 0; row < m.Rows; ++row) {
      for (int col = 0; col < m.Cols; ++col) {
        const CellRec* rec = d.Find(r.first.column + col, r.first.row + row);
        if (!rec || rec->Kind != CellKind::Formula) continue;
        for (const Token& t : *d.Formulas[rec->Ref].Tokens) {
          if (t.Kind == Op::Function && std::string_view(t.Function().Name) == "SUBTOTAL") {
            m.At(row, col) = Val{};
            break;
          }
        }
      }
    }
    out.push_back(Val::Of(std::move(m)));
  }
  return out;
}

Val Evaluator::Read(const SheetData& d, const CellRec& rec, const NotYetCalculated& area) const {
  switch (rec.Kind) {
    case CellKind::Empty:
      break;
    case CellKind::Number:
      return Val::Number(rec.Num);
    case CellKind::Text:
      return Val::Text(d.Texts[rec.Ref]);
    case CellKind::Boolean:
      return Val::Boolean(rec.Small != 0);
    case CellKind::Error:
      return Val::Error(static_cast<ErrorCode>(rec.Small));
    case CellKind::Formula:
      if (cache_ && cache_->Pending(area.Sheet, rec.Ref)) throw area;
      return FromCell(d.Formulas[rec.Ref].Result);
  }
  return Val{};
}

Val Evaluator::CellAt(int sheet, int col, int row) const {
  if (sheet < 0 || static_cast<size_t>(sheet) >= book_.Sheets.size() || !InGrid(col, row))
    return Val::Error(ErrorCode::Ref);
  const SheetData& d = book_.Data(sheet);
  const CellRec* rec = d.Find(col, row);
  return rec ? Read(d, *rec, {sheet, col, row, col, row}) : Val{};
}

Val Evaluator::Scalar(const Val& v) const {
  if (v.T == Val::Array) {
    if (v.A->Rows == 0 || v.A->Cols == 0) return Val::Error(ErrorCode::Value);
    return v.A->At(0, 0);
  }
  if (v.T != Val::Ref) return v;
  const abs_range_t& r = v.R;
  if (!v.More.empty() || r.first.sheet != r.last.sheet) return Val::Error(ErrorCode::Value);
  if (r.first.sheet < 0 || static_cast<size_t>(r.first.sheet) >= book_.Sheets.size() ||
      !InGrid(r.first.column, r.first.row) || !InGrid(r.last.column, r.last.row))
    return Val::Error(ErrorCode::Ref);
  if (r.first.row == r.last.row && r.first.column == r.last.column)
    return CellAt(r.first.sheet, r.first.column, r.first.row);
  // Implicit intersection with the formula's row or column, on whichever sheet the range
  // lies: Excel takes T!B3:B5 in row 4 as T!B4.
  if (r.first.column == r.last.column && pos_.row >= r.first.row && pos_.row <= r.last.row)
    return CellAt(r.first.sheet, r.first.column, pos_.row);
  if (r.first.row == r.last.row && pos_.column >= r.first.column && pos_.column <= r.last.column)
    return CellAt(r.first.sheet, pos_.column, r.first.row);
  return Val::Error(ErrorCode::Value);
}

Expected<double> Evaluator::Num(const Val& in) const {
  Val v = in.IsScalar() ? Val{} : Scalar(in);
  const Val& x = in.IsScalar() ? in : v;
  switch (x.T) {
    case Val::Num:
    case Val::Bool:
      return x.N;
    case Val::Empty:
    case Val::Omitted:
      return 0;
    case Val::Str: {
      double n;
      if (TextToNumber(x.S, n)) return n;
      // "TRUE" and "FALSE" count 1 and 0, as both LibreOffice and gnumeric take them.
      std::string u = UnicodeUpper(x.S);
      if (u == "TRUE" || u == "FALSE") return u == "TRUE" ? 1 : 0;
      return Fail(ErrorCode::Value);
    }
    case Val::Err:
      return Fail(x.E);
    default:
      return Fail(ErrorCode::Value);
  }
}

Expected<double> Evaluator::Int(const Val& v) const {
  NM_TRY(double x, Num(v));
  return std::trunc(x);
}

std::string Evaluator::NumberText(double v) {
  return GeneralNumberText(v, true);
}

Expected<std::string> Evaluator::Str(const Val& in) const {
  Val x = in.IsScalar() ? in : Scalar(in);
  switch (x.T) {
    case Val::Num:
      return NumberText(x.N);
    case Val::Str:
      return x.S;
    case Val::Bool:
      return std::string(x.N != 0 ? "TRUE" : "FALSE");
    case Val::Err:
      return Fail(x.E);
    default:
      return std::string();
  }
}

Expected<bool> Evaluator::Bool(const Val& in) const {
  Val x = in.IsScalar() ? in : Scalar(in);
  switch (x.T) {
    case Val::Num:
    case Val::Bool:
      return x.N != 0;
    case Val::Str: {
      std::string u = UnicodeUpper(x.S);
      if (u == "TRUE") return true;
      if (u == "FALSE") return false;
      return Fail(ErrorCode::Value);
    }
    case Val::Err:
      return Fail(x.E);
    default:
      return false;
  }
}

Expected<double> Evaluator::Num(const Args& a, size_t i, double fallback) const {
  if (!Given(a, i)) return fallback;
  return Num(a[i]);
}

Expected<double> Evaluator::Int(const Args& a, size_t i, double fallback) const {
  if (!Given(a, i)) return std::trunc(fallback);
  return Int(a[i]);
}

Expected<bool> Evaluator::Bool(const Args& a, size_t i, bool fallback) const {
  if (!Given(a, i)) return fallback;
  return Bool(a[i]);
}

Expected<void> Evaluator::EachCell(const Val& ref,
                                   const std::function<void(const Val&, int, int, int)>& fn) const {
  for (size_t k = 0; k < ref.AreaCount(); ++k) {
    const abs_range_t& r = ref.Area(k);
    if (r.first.sheet < 0 || r.last.sheet < r.first.sheet ||
        static_cast<size_t>(r.last.sheet) >= book_.Sheets.size() ||
        !InGrid(r.first.column, r.first.row) || !InGrid(r.last.column, r.last.row))
      return Fail(ErrorCode::Ref);
    for (int s = r.first.sheet; s <= r.last.sheet; ++s) {
      const SheetData& d = book_.Data(s);
      int c2 = std::min<int>(r.last.column, static_cast<int>(d.Columns.size()) - 1);
      const NotYetCalculated area{s, r.first.column, r.first.row, c2, r.last.row};
      for (int c = r.first.column; c <= c2; ++c) {
        const auto& cells = d.Columns[static_cast<size_t>(c)].Cells;
        auto it = std::lower_bound(cells.begin(), cells.end(), static_cast<uint32_t>(r.first.row),
                                   [](const CellRec& x, uint32_t row) { return x.Row < row; });
        for (; it != cells.end() && it->Row <= static_cast<uint32_t>(r.last.row); ++it) {
          Val v = Read(d, *it, area);
          if (v.T == Val::Empty) continue;
          fn(v, s, c, static_cast<int>(it->Row));
        }
      }
    }
  }
  return {};
}

Expected<void> Evaluator::EachValue(const Args& a,
                                    const std::function<void(const Val&, bool)>& fn) const {
  for (const Val& v : a) {
    if (v.T == Val::Ref) {
      NM_CHECK(EachCell(v, [&](const Val& x, int, int, int) { fn(x, true); }));
    } else if (v.T == Val::Array) {
      for (const Val& x : v.A->Cells) {
        if (!x.IsBlank()) fn(x, true);
      }
    } else {
      fn(v, false);
    }
  }
  return {};
}

Expected<std::vector<double>> Evaluator::Numbers(const Args& a, bool all) const {
  std::vector<double> out;
  // The first error met is the answer; the rest of the walk is skipped. An error value met
  // gives way to a reference beyond the grid later in the walk; a plain argument that is no
  // number ends the walk.
  bool failed = false, notNumber = false;
  ErrorCode error = ErrorCode::Value;
  Expected<void> walked = EachValue(a, [&](const Val& v, bool fromRef) {
    if (failed) return;
    if (v.T == Val::Err) {
      failed = true;
      error = v.E;
      return;
    }
    if (v.T == Val::Num) {
      out.push_back(v.N);
    } else if (fromRef) {
      if (all && v.T == Val::Bool) out.push_back(v.N);
      if (all && v.T == Val::Str) out.push_back(0);
    } else {
      // A plain argument: "5" and TRUE count, a left-out one is 0.
      Expected<double> x = Num(v);
      if (x) {
        out.push_back(*x);
      } else {
        failed = notNumber = true;
        error = x.error();
      }
    }
  });
  if (notNumber) return Fail(error);
  if (!walked) return Fail(walked.error());
  if (failed) return Fail(error);
  return out;
}

void Evaluator::Shape(const Val& v, int& rows, int& cols) {
  rows = cols = 1;
  if (v.T == Val::Array) {
    rows = v.A->Rows;
    cols = v.A->Cols;
  } else if (v.T == Val::Ref) {
    rows = Rows(v.R);
    cols = Cols(v.R);
  }
}

Expected<Matrix> Evaluator::ToMatrix(const Val& v) const {
  if (v.T == Val::Array) return *v.A;
  if (v.T != Val::Ref) {
    Matrix m(1, 1);
    m.At(0, 0) = v.T == Val::Omitted ? Val{} : v;
    return m;
  }
  if (v.AreaCount() > 1 || v.R.first.sheet != v.R.last.sheet) return Fail(ErrorCode::Value);
  const abs_range_t& r = v.R;
  Matrix m(Rows(r), Cols(r));
  NM_CHECK(EachCell(v, [&](const Val& x, int, int c, int row) {
    m.At(row - r.first.row, c - r.first.column) = x;
  }));
  return m;
}

int Evaluator::Compare(const Val& in1, const Val& in2) {
  Val a = in1, b = in2;
  auto blankLike = [](const Val& other) {
    return other.T == Val::Str    ? Val::Text("")
           : other.T == Val::Bool ? Val::Boolean(false)
                                  : Val::Number(0);
  };
  if (a.IsBlank()) a = blankLike(b);
  if (b.IsBlank()) b = blankLike(a);
  auto rank = [](const Val& v) { return v.T == Val::Str ? 1 : v.T == Val::Bool ? 2 : 0; };
  if (rank(a) != rank(b)) return rank(a) < rank(b) ? -1 : 1;
  if (a.T == Val::Str) return CompareTextNoCase(a.S, b.S);
  return a.N < b.N ? -1 : a.N > b.N ? 1 : 0;
}

}  // namespace numora::sheet::formula

#pragma once
// Values while a formula is evaluated: constants, references to cells (one or more areas,
// possibly over several sheets), arrays, errors, and the "argument left out" marker.

#include <memory>
#include <string>
#include <vector>

#include "formula/Address.h"
#include "numora/sheet/SheetStyle.h"

namespace numora::sheet::formula {

struct Matrix;

struct Val {
  enum Type : uint8_t { Num, Str, Bool, Err, Empty, Omitted, Ref, Array };
  Type T = Empty;
  ErrorCode E = ErrorCode::Null;
  double N = 0;
  std::string S;
  abs_range_t R;                    // Ref: the first area
  std::vector<abs_range_t> More;    // Ref: the other areas of a union
  std::shared_ptr<const Matrix> A;  // Array

  static Val Number(double v);
  static Val Text(std::string s);
  static Val Boolean(bool b);
  static Val Error(ErrorCode e);
  static Val Reference(const abs_range_t& r);
  static Val Of(Matrix m);
  static Val Missing() {
    Val v;
    v.T = Omitted;
    return v;
  }

  bool IsError() const { return T == Err; }
  bool IsRef() const { return T == Ref; }
  bool IsBlank() const { return T == Empty || T == Omitted; }
  // One value, not a reference or array.
  bool IsScalar() const { return T != Ref && T != Array; }
  size_t AreaCount() const { return T == Ref ? 1 + More.size() : 0; }
  const abs_range_t& Area(size_t i) const { return i == 0 ? R : More[i - 1]; }
};

struct Matrix {
  int Rows = 0;
  int Cols = 0;
  std::vector<Val> Cells;  // row by row
  Matrix() = default;
  Matrix(int rows, int cols, const Val& fill = Val{})
      : Rows(rows),
        Cols(cols),
        Cells(static_cast<size_t>(rows) * static_cast<size_t>(cols), fill) {}
  Val& At(int r, int c) {
    return Cells[static_cast<size_t>(r) * static_cast<size_t>(Cols) + static_cast<size_t>(c)];
  }
  const Val& At(int r, int c) const {
    return Cells[static_cast<size_t>(r) * static_cast<size_t>(Cols) + static_cast<size_t>(c)];
  }
};

// An error value raised while computing a function; the function's result is that error.
struct FormulaError {
  ErrorCode Code;
};

[[noreturn]] inline void Fail(ErrorCode e) {
  throw FormulaError{e};
}

inline int Rows(const abs_range_t& r) {
  return r.last.row - r.first.row + 1;
}
inline int Cols(const abs_range_t& r) {
  return r.last.column - r.first.column + 1;
}

}  // namespace numora::sheet::formula

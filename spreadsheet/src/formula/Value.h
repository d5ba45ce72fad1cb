#pragma once
// Values while a formula is evaluated: constants, references to cells (one or more areas,
// possibly over several sheets), arrays, errors, and the "argument left out" marker.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formula/Address.h"
#include "numora/sheet/SheetStyle.h"

namespace numora::sheet::formula {

// Ordinary error results (#N/A, #DIV/0!, #VALUE!, ...) travel as values, never as
// exceptions: a function answers `return Fail(code);`, which converts to an error Val, and a
// helper or coercion that can meet an error answers Expected<T>, the value or the error. A
// caller passes the error on with NM_TRY. Exceptions stay for what is exceptional (no
// memory, a fault of the program).
struct Failure {
  ErrorCode Code;
};

[[nodiscard]] constexpr Failure Fail(ErrorCode e) {
  return Failure{e};
}

struct Matrix;

struct Val {
  enum Type : uint8_t { Num, Str, Bool, Err, Empty, Omitted, Ref, Array };
  Val() = default;
  Val(Failure f) : T(Err), E(f.Code) {}  // implicit, so that a function can `return Fail(e);`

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

// A T or the error found instead, shaped as C++23's std::expected<T, ErrorCode>.
template <typename T>
class [[nodiscard]] Expected {
 public:
  Expected(T v) : value_(std::move(v)) {}
  Expected(Failure f) : error_(f.Code), ok_(false) {}
  bool has_value() const { return ok_; }
  explicit operator bool() const { return ok_; }
  ErrorCode error() const { return error_; }
  T& operator*() & { return value_; }
  const T& operator*() const& { return value_; }
  T&& operator*() && { return std::move(value_); }

 private:
  T value_{};
  ErrorCode error_ = ErrorCode::Null;
  bool ok_ = true;
};

// Success or an error, for a walk that answers nothing else.
template <>
class [[nodiscard]] Expected<void> {
 public:
  Expected() = default;
  Expected(Failure f) : error_(f.Code), ok_(false) {}
  bool has_value() const { return ok_; }
  explicit operator bool() const { return ok_; }
  ErrorCode error() const { return error_; }

 private:
  ErrorCode error_ = ErrorCode::Null;
  bool ok_ = true;
};

#define NM_TRY_JOIN2(a, b) a##b
#define NM_TRY_JOIN(a, b) NM_TRY_JOIN2(a, b)
#define NM_TRY_TEMP NM_TRY_JOIN(nmTry, __LINE__)

// NM_TRY(double x, ev.Num(a[0])); declares x from an Expected value, or makes the enclosing
// function (answering Val or an Expected) answer its error. `decl` may also be a variable
// already declared. It is several statements: under an if, it needs braces.
#define NM_TRY(decl, expr)                            \
  auto NM_TRY_TEMP = (expr);                          \
  if (!NM_TRY_TEMP) return Fail(NM_TRY_TEMP.error()); \
  decl = *std::move(NM_TRY_TEMP)

// NM_CHECK(ev.EachCell(...)); answers the error of an Expected<void>, if any.
#define NM_CHECK(expr)                                                 \
  do {                                                                 \
    if (auto nmCheck = (expr); !nmCheck) return Fail(nmCheck.error()); \
  } while (false)

inline int Rows(const abs_range_t& r) {
  return r.last.row - r.first.row + 1;
}
inline int Cols(const abs_range_t& r) {
  return r.last.column - r.first.column + 1;
}

}  // namespace numora::sheet::formula

#pragma once
// Cell addresses as formulas hold them. A reference in a formula keeps, per part, whether it
// is absolute ($B$2) or relative (B2); a relative part is stored as an offset from the
// formula's own cell, so that a formula filled down a column is the same tokens in every
// cell. `to_abs` turns it into the cells it names from one position.

#include <cstdint>

#include "numora/sheet/SheetStyle.h"

namespace numora::sheet::formula {

// A cell of the workbook: sheet index, row and column from 0.
struct abs_address_t {
  int sheet = 0;
  int row = 0;
  int column = 0;
  abs_address_t() = default;
  abs_address_t(int s, int r, int c) : sheet(s), row(r), column(c) {}
  friend bool operator==(const abs_address_t&, const abs_address_t&) = default;
};

// An area from its first corner to its last, both included.
struct abs_range_t {
  abs_address_t first;
  abs_address_t last;
  abs_range_t() = default;
  explicit abs_range_t(const abs_address_t& a) : first(a), last(a) {}
  abs_range_t(const abs_address_t& a, const abs_address_t& b) : first(a), last(b) {}
  abs_range_t(int sheet, int row, int col, int rows, int cols)
      : first(sheet, row, col), last(sheet, row + rows - 1, col + cols - 1) {}
  friend bool operator==(const abs_range_t&, const abs_range_t&) = default;
};

// One corner of a reference: each part absolute, or an offset from the formula's cell.
struct address_t {
  int sheet = 0;
  int row = 0;
  int column = 0;
  bool abs_sheet = false;
  bool abs_row = false;
  bool abs_column = false;
  abs_address_t to_abs(const abs_address_t& origin) const {
    return {abs_sheet ? sheet : origin.sheet + sheet, abs_row ? row : origin.row + row,
            abs_column ? column : origin.column + column};
  }
  friend bool operator==(const address_t&, const address_t&) = default;
};

// A reference to an area. Whole columns (A:C) have every row; whole rows (1:3) every column.
struct range_t {
  address_t first;
  address_t last;
  bool whole_columns = false;  // A:C, every row
  bool whole_rows = false;     // 1:3, every column
  range_t() = default;
  range_t(const address_t& a, const address_t& b) : first(a), last(b) {}
  bool all_rows() const { return whole_columns; }
  bool all_columns() const { return whole_rows; }
  abs_range_t to_abs(const abs_address_t& origin) const {
    abs_range_t r(first.to_abs(origin), last.to_abs(origin));
    if (whole_columns) {
      r.first.row = 0;
      r.last.row = kMaxRows - 1;
    }
    if (whole_rows) {
      r.first.column = 0;
      r.last.column = kMaxColumns - 1;
    }
    return r;
  }
  friend bool operator==(const range_t&, const range_t&) = default;
};

}  // namespace numora::sheet::formula

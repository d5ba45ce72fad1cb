#include "formula/References.h"

#include "SheetInternal.h"

namespace numora::sheet::formula {

namespace {

// Rows and offsets are read with at most this many digits; longer runs lie beyond the sheet
// anyway and would overflow.
constexpr size_t kMaxDigits = 7;

bool Digit(char c) {
  return c >= '0' && c <= '9';
}
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A run of digits at i as a number; false when there is none.
bool Number(std::string_view s, size_t& i, int& out) {
  size_t start = i;
  long long v = 0;
  while (i < s.size() && Digit(s[i])) {
    if (i - start < kMaxDigits) v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == start) return false;
  out = i - start > kMaxDigits ? kMaxRows * 2 : static_cast<int>(v);
  return true;
}

// A1: an optional "$", then column letters (up to IV).
bool ColumnA1(std::string_view s, size_t& i, int& col, bool& abs) {
  size_t j = i;
  abs = j < s.size() && s[j] == '$';
  if (abs) ++j;
  size_t start = j;
  int v = 0;
  while (j < s.size() && Upper(s[j]) >= 'A' && Upper(s[j]) <= 'Z' && j - start < 4) {
    v = v * 26 + (Upper(s[j]) - 'A' + 1);
    ++j;
  }
  if (j == start || j - start > 3 || v > kMaxColumns) return false;
  col = v - 1;
  i = j;
  return true;
}

// A1: an optional "$", then a row number from 1.
bool RowA1(std::string_view s, size_t& i, int& row, bool& abs) {
  size_t j = i;
  abs = j < s.size() && s[j] == '$';
  if (abs) ++j;
  int v;
  if (!Number(s, j, v) || v == 0) return false;
  row = v - 1;
  i = j;
  return true;
}

// One corner in A1 style: column, row, or both.
enum Part { kNone = 0, kColumn = 1, kRow = 2, kBoth = 3 };

int CornerA1(std::string_view s, size_t& i, const abs_address_t& pos, address_t& a) {
  size_t j = i;
  int col = 0, row = 0;
  bool absCol = false, absRow = false;
  int part = kNone;
  if (ColumnA1(s, j, col, absCol)) part |= kColumn;
  if (RowA1(s, j, row, absRow)) part |= kRow;
  if (part == kNone) return kNone;
  a.abs_column = absCol;
  a.abs_row = absRow;
  a.column = absCol ? col : col - pos.column;
  a.row = absRow ? row : row - pos.row;
  i = j;
  return part;
}

// R1C1: "R" or "C" followed by a number (absolute, from 1), an offset in brackets, or
// nothing (offset 0).
bool AxisR1C1(std::string_view s, size_t& i, char letter, int& v, bool& abs) {
  if (i >= s.size() || Upper(s[i]) != letter) return false;
  size_t j = i + 1;
  if (j < s.size() && s[j] == '[') {
    ++j;
    bool neg = j < s.size() && s[j] == '-';
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    int n = 0;
    if (!Number(s, j, n) || j >= s.size() || s[j] != ']') return false;
    ++j;
    abs = false;
    v = neg ? -n : n;
  } else if (j < s.size() && Digit(s[j])) {
    int n = 0;
    if (!Number(s, j, n) || n == 0) return false;
    abs = true;
    v = n - 1;
  } else {
    abs = false;
    v = 0;
  }
  i = j;
  return true;
}

int CornerR1C1(std::string_view s, size_t& i, address_t& a) {
  size_t j = i;
  int part = kNone;
  int row = 0, col = 0;
  bool absRow = false, absCol = false;
  if (AxisR1C1(s, j, 'R', row, absRow)) part |= kRow;
  if (AxisR1C1(s, j, 'C', col, absCol)) part |= kColumn;
  if (part == kNone) return kNone;
  a.row = row;
  a.abs_row = absRow;
  a.column = col;
  a.abs_column = absCol;
  i = j;
  return part;
}

std::string RowPart(const address_t& a, bool r1c1, const abs_address_t& pos) {
  if (!r1c1) return (a.abs_row ? "$" : "") + std::to_string(a.to_abs(pos).row + 1);
  if (a.abs_row) return "R" + std::to_string(a.row + 1);
  return a.row == 0 ? "R" : "R[" + std::to_string(a.row) + "]";
}

std::string ColumnPart(const address_t& a, bool r1c1, const abs_address_t& pos) {
  if (!r1c1) return (a.abs_column ? "$" : "") + ColumnName(a.to_abs(pos).column);
  if (a.abs_column) return "C" + std::to_string(a.column + 1);
  return a.column == 0 ? "C" : "C[" + std::to_string(a.column) + "]";
}

}  // namespace

RefKind ReadReference(std::string_view s, bool r1c1, const abs_address_t& pos, range_t& out) {
  size_t i = 0;
  address_t a, b;
  const int first = r1c1 ? CornerR1C1(s, i, a) : CornerA1(s, i, pos, a);
  if (first == kNone) return RefKind::None;
  const bool lone = i == s.size();
  if (lone) {
    // A lone A1 corner is a cell; a lone R1C1 row or column is that whole row or column.
    if (!r1c1 && first != kBoth) return RefKind::None;
    b = a;
  } else {
    if (s[i] != ':') return RefKind::None;
    ++i;
    const int second = r1c1 ? CornerR1C1(s, i, b) : CornerA1(s, i, pos, b);
    if (second != first || i != s.size()) return RefKind::None;
  }
  out = range_t(a, b);
  out.whole_columns = first == kColumn;
  out.whole_rows = first == kRow;
  for (address_t* x : {&out.first, &out.last}) {
    if (out.whole_columns) x->row = 0, x->abs_row = true;
    if (out.whole_rows) x->column = 0, x->abs_column = true;
  }
  return lone && first == kBoth ? RefKind::Cell : RefKind::Area;
}

std::string PrintReference(const range_t& r, bool cell, bool r1c1, const abs_address_t& pos) {
  if (!r1c1) {
    const abs_range_t t = r.to_abs(pos);
    auto off = [](const abs_address_t& x) {
      return x.row < 0 || x.row >= kMaxRows || x.column < 0 || x.column >= kMaxColumns;
    };
    if (off(t.first) || (!cell && off(t.last))) return "#REF!";
  }
  if (r.whole_columns) {
    std::string a = ColumnPart(r.first, r1c1, pos), b = ColumnPart(r.last, r1c1, pos);
    return r1c1 && a == b ? a : a + ":" + b;
  }
  if (r.whole_rows) {
    std::string a = RowPart(r.first, r1c1, pos), b = RowPart(r.last, r1c1, pos);
    return r1c1 && a == b ? a : a + ":" + b;
  }
  auto corner = [&](const address_t& a) {
    return r1c1 ? RowPart(a, true, pos) + ColumnPart(a, true, pos)
                : ColumnPart(a, false, pos) + RowPart(a, false, pos);
  };
  if (cell) return corner(r.first);
  return corner(r.first) + ":" + corner(r.last);
}

}  // namespace numora::sheet::formula

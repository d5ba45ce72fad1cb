// A sheet's block as a sampled surface, headers told apart from values.
#include "numora/sheet/RangeGrid.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace numora::sheet {

namespace {

bool Steady(const std::vector<double>& v) {
  bool up = true, down = true;
  for (size_t k = 1; k < v.size(); ++k) {
    up = up && v[k] > v[k - 1];
    down = down && v[k] < v[k - 1];
  }
  return up || down;
}

// The numbers of a line of cells; false when one of them is not a number.
bool Numbers(Sheet& sheet, int col, int row, int dCol, int dRow, int count,
             std::vector<double>& out) {
  out.clear();
  for (int k = 0; k < count; ++k) {
    const CellValue v = sheet.GetCell(col + k * dCol, row + k * dRow).Value();
    if (v.Kind != ValueKind::Number) return false;
    out.push_back(v.Number);
  }
  return true;
}

// "$B$12" at the start of TEXT: its column and row; the text after it.
bool ReadCell(std::string_view& text, int& col, int& row) {
  size_t i = 0;
  if (i < text.size() && text[i] == '$') ++i;
  col = 0;
  size_t letters = 0;
  while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])) && letters < 4) {
    col = col * 26 + (std::toupper(static_cast<unsigned char>(text[i])) - 'A' + 1);
    ++i;
    ++letters;
  }
  if (letters == 0 || letters > 3) return false;
  if (i < text.size() && text[i] == '$') ++i;
  row = 0;
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && digits < 6) {
    row = row * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  if (digits == 0 || row < 1 || row > kMaxRows || col > kMaxColumns) return false;
  --col;
  --row;
  text.remove_prefix(i);
  return true;
}

}  // namespace

std::optional<SheetRange> ParseSheetRange(const Workbook& book, std::string_view text) {
  SheetRange out;
  const size_t bang = text.rfind('!');
  if (bang != std::string_view::npos) {
    std::string_view name = text.substr(0, bang);
    std::string unquoted;
    if (name.size() >= 2 && name.front() == '\'' && name.back() == '\'') {
      name = name.substr(1, name.size() - 2);
      for (size_t i = 0; i < name.size(); ++i) {
        unquoted += name[i];
        if (name[i] == '\'' && i + 1 < name.size() && name[i + 1] == '\'') ++i;
      }
    } else {
      unquoted = std::string(name);
    }
    out.Sheet = book.FindSheet(unquoted);
    if (out.Sheet < 0) return std::nullopt;
    text.remove_prefix(bang + 1);
  }
  int c1, r1, c2, r2;
  if (!ReadCell(text, c1, r1)) return std::nullopt;
  c2 = c1;
  r2 = r1;
  if (!text.empty()) {
    if (text.front() != ':') return std::nullopt;
    text.remove_prefix(1);
    if (!ReadCell(text, c2, r2) || !text.empty()) return std::nullopt;
  }
  out.Area = Rect{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
  return out;
}

RangeGrid GridFromRange(Sheet& sheet, const Rect& block) {
  RangeGrid g;
  // Whole columns or rows selected: only their used part.
  Rect r = block;
  r.Right = std::min(r.Right, sheet.UsedColumns() - 1);
  r.Bottom = std::min(r.Bottom, sheet.UsedRows() - 1);
  const int width = r.Width(), height = r.Bottom - r.Top + 1;
  if (width <= 0 || height <= 0) return g;
  if (width >= 3 && height >= 3) {
    const ValueKind corner = sheet.GetCell(r.Left, r.Top).Value().Kind;
    std::vector<double> xs, ys;
    if ((corner == ValueKind::Empty || corner == ValueKind::Text) &&
        Numbers(sheet, r.Left + 1, r.Top, 1, 0, width - 1, xs) && Steady(xs) &&
        Numbers(sheet, r.Left, r.Top + 1, 0, 1, height - 1, ys) && Steady(ys)) {
      g.Headers = true;
      g.X = std::move(xs);
      g.Y = std::move(ys);
    }
  }
  const int first = g.Headers ? 1 : 0;
  if (!g.Headers) {
    for (int c = r.Left; c <= r.Right; ++c) g.X.push_back(c + 1);
    for (int row = r.Top; row <= r.Bottom; ++row) g.Y.push_back(row + 1);
  }
  g.Z.reserve(g.X.size() * g.Y.size());
  for (int c = r.Left + first; c <= r.Right; ++c) {
    for (int row = r.Top + first; row <= r.Bottom; ++row) {
      const CellValue v = sheet.GetCell(c, row).Value();
      if (v.Kind == ValueKind::Number) {
        g.Z.push_back(v.Number);
      } else {
        g.Z.push_back(std::numeric_limits<double>::quiet_NaN());
        ++g.Gaps;
      }
    }
  }
  return g;
}

}  // namespace numora::sheet

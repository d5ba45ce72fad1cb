#pragma once
// A block of a sheet read as a surface z = f(x, y) for the 3D plot.
//
// The block is a grid of z values, one column of the block per x and one row per y. Its
// first row holds the x values and its first column the y values when:
//   - the block is at least 3 x 3 cells,
//   - its top-left cell is empty or a text (a label such as "y \ x"), and
//   - the other cells of the first row are all numbers, strictly increasing or strictly
//     decreasing, and so are the other cells of the first column.
// Otherwise every cell is a z value, and x and y are the sheet's own column and row
// numbers (A is 1). A cell that is empty, a text, a boolean or an error is a gap.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

struct RangeGrid {
  std::vector<double> X;  // one per column of z values
  std::vector<double> Y;  // one per row of z values
  // The z values column after column (X.size() columns of Y.size() rows); NaN for a gap.
  std::vector<double> Z;
  bool Headers = false;  // the first row and column gave x and y
  int64_t Gaps = 0;      // cells of the z grid that hold no number
  double At(size_t col, size_t row) const { return Z[col * Y.size() + row]; }
  // Whether it makes a surface: two columns and two rows at least, and a number somewhere.
  bool IsSurface() const {
    return X.size() >= 2 && Y.size() >= 2 && Gaps < static_cast<int64_t>(Z.size());
  }
};

// A block of a workbook named by a text.
struct SheetRange {
  int Sheet = 0;
  Rect Area;
};
// "B2:F9", "Data!B2:F9", "'My data'!$B$2:$F$9" or one cell; the corners in either order. A
// block without a sheet name is on the first sheet. Nothing for a text that is no such
// block of BOOK (an unknown sheet, a cell beyond the sheet's last column or row).
std::optional<SheetRange> ParseSheetRange(const Workbook& book, std::string_view text);

// The grid of the block R of SHEET (values as calculated), cut to the sheet's used area.
RangeGrid GridFromRange(Sheet& sheet, const Rect& r);

}  // namespace numora::sheet

// A sheet's block read as a surface: when the first row and column are taken as x and y,
// and which cells become gaps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numora/sheet/RangeGrid.h"
#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

// A block typed row by row from B2 (";" between rows, "," between cells, as typed).
struct GridCase {
  const char* What;
  std::vector<std::vector<const char*>> Rows;
  bool Headers;
  std::vector<double> X, Y;
  std::vector<const char*> Z;  // column after column; "gap" for a gap
};

const GridCase kCases[] = {
    {"empty corner, rising x and y",
     {{"", "0.5", "1", "2"}, {"10", "1", "2", "3"}, {"20", "4", "5", "6"}},
     true,
     {0.5, 1, 2},
     {10, 20},
     {"1", "4", "2", "5", "3", "6"}},
    {"a label in the corner, falling y",
     {{"y \\ x", "1", "2"}, {"3", "7", "8"}, {"2", "9", "=1/4"}},
     true,
     {1, 2},
     {3, 2},
     {"7", "9", "8", "0.25"}},
    {"a number in the corner: all values",
     {{"0", "1", "2"}, {"1", "5", "6"}, {"2", "7", "8"}},
     false,
     {2, 3, 4},
     {2, 3, 4},
     {"0", "1", "2", "1", "5", "7", "2", "6", "8"}},
    {"x not in order: all values, the corner a gap",
     {{"", "1", "3", "2"}, {"1", "5", "6", "7"}, {"2", "8", "9", "10"}},
     false,
     {2, 3, 4, 5},
     {2, 3, 4},
     {"gap", "1", "2", "1", "5", "8", "3", "6", "9", "2", "7", "10"}},
    {"a text among the y values: all values",
     {{"", "1", "2"}, {"a", "5", "6"}, {"2", "7", "8"}},
     false,
     {2, 3, 4},
     {2, 3, 4},
     {"gap", "gap", "2", "1", "5", "7", "2", "6", "8"}},
    {"repeated x: all values",
     {{"", "1", "1"}, {"1", "5", "6"}, {"2", "7", "8"}},
     false,
     {2, 3, 4},
     {2, 3, 4},
     {"gap", "1", "2", "1", "5", "7", "1", "6", "8"}},
    {"too small for headers",
     {{"", "1"}, {"1", "5"}},
     false,
     {2, 3},
     {2, 3},
     {"gap", "1", "1", "5"}},
    {"gaps: empty, text, boolean, error",
     {{"", "1", "2", "3"}, {"1", "", "x", "TRUE"}, {"2", "=1/0", "4", "5"}},
     true,
     {1, 2, 3},
     {1, 2},
     {"gap", "gap", "gap", "4", "gap", "5"}},
};

TEST(RangeGrid, HeadersAndGaps) {
  for (const GridCase& c : kCases) {
    Workbook book;
    Sheet& s = book.GetSheet(0);
    const int rows = static_cast<int>(c.Rows.size());
    const int cols = static_cast<int>(c.Rows[0].size());
    for (int r = 0; r < rows; ++r)
      for (int k = 0; k < cols; ++k)
        if (*c.Rows[r][k]) s.GetCell(1 + k, 1 + r).SetText(c.Rows[r][k]);
    book.Recalculate();
    const RangeGrid g = GridFromRange(s, Rect{1, 1, cols, rows});
    EXPECT_EQ(g.Headers, c.Headers) << c.What;
    EXPECT_EQ(g.X, c.X) << c.What;
    EXPECT_EQ(g.Y, c.Y) << c.What;
    ASSERT_EQ(g.Z.size(), c.Z.size()) << c.What;
    int64_t gaps = 0;
    for (size_t k = 0; k < c.Z.size(); ++k) {
      if (std::string(c.Z[k]) == "gap") {
        EXPECT_TRUE(std::isnan(g.Z[k])) << c.What << " #" << k;
        ++gaps;
      } else {
        EXPECT_EQ(g.Z[k], std::stod(c.Z[k])) << c.What << " #" << k;
      }
    }
    EXPECT_EQ(g.Gaps, gaps) << c.What;
  }
}

TEST(RangeGrid, AtReadsColumnAfterColumn) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("1");
  s.GetCell(1, 0).SetText("2");
  s.GetCell(0, 1).SetText("3");
  s.GetCell(1, 1).SetText("4");
  const RangeGrid g = GridFromRange(s, Rect{0, 0, 1, 1});
  EXPECT_EQ(g.At(1, 0), 2);  // column B, row 1
  EXPECT_EQ(g.At(0, 1), 3);  // column A, row 2
}

TEST(RangeGrid, WholeColumnsAreCutToTheUsedArea) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) s.GetCell(c, r).SetValue(CellValue::FromNumber(r * 3 + c));
  const RangeGrid g = GridFromRange(s, Rect{0, 0, 2, kMaxRows - 1});
  EXPECT_EQ(g.X.size(), 3u);
  EXPECT_EQ(g.Y.size(), 4u);
  EXPECT_EQ(g.Gaps, 0);
  // An empty sheet gives an empty grid.
  Workbook empty;
  EXPECT_TRUE(GridFromRange(empty.GetSheet(0), Rect{0, 0, 5, 5}).Z.empty());
}

TEST(RangeGrid, RangeTexts) {
  Workbook book;
  book.AppendSheet("Data");
  book.AppendSheet("My 'da'ta");
  struct Case {
    const char* Text;
    bool Read;
    int Sheet, Left, Top, Right, Bottom;
  };
  const Case cases[] = {
      {"B2:F9", true, 0, 1, 1, 5, 8},
      {"b2:f9", true, 0, 1, 1, 5, 8},
      {"F9:B2", true, 0, 1, 1, 5, 8},
      {"Data!$B$2:$F$9", true, 1, 1, 1, 5, 8},
      {"data!A1", true, 1, 0, 0, 0, 0},
      {"'My ''da''ta'!IV65536:IU65535", true, 2, 254, 65534, 255, 65535},
      {"Nowhere!A1:B2", false, 0, 0, 0, 0, 0},
      {"IW1:IX2", false, 0, 0, 0, 0, 0},
      {"A0:B2", false, 0, 0, 0, 0, 0},
      {"A1:B65537", false, 0, 0, 0, 0, 0},
      {"A1:", false, 0, 0, 0, 0, 0},
      {"A1:B2x", false, 0, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto r = ParseSheetRange(book, c.Text);
    ASSERT_EQ(r.has_value(), c.Read) << c.Text;
    if (!r) continue;
    EXPECT_EQ(r->Sheet, c.Sheet) << c.Text;
    EXPECT_EQ(r->Area, (Rect{c.Left, c.Top, c.Right, c.Bottom})) << c.Text;
  }
}

}  // namespace

// Formatting a file holds beyond what the workbook shows: the workbook's own palette, its
// cell styles and the formatting runs of rich texts are written back, so that another
// program reads the file's own colours, styles and runs. Checked by xlrd.

#include <gtest/gtest.h>

#include <string>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

// The colours of A1's font, B1's fill and C1's font as xlrd reads them, "r,g,b" each.
std::string ColoursByXlrd(const std::string& path) {
  int status = 0;
  std::string out =
      test::Run(std::string(test::kPython) + " -c \"import sys, xlrd\n" +
                    "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n" +
                    "s = b.sheet_by_index(0)\n" +
                    "xf = [b.xf_list[s.cell_xf_index(0, c)] for c in range(3)]\n" +
                    "rgb = lambda i: ','.join(map(str, b.colour_map.get(i) or ()))\n" +
                    "print(rgb(b.font_list[xf[0].font_index].colour_index), " +
                    "rgb(xf[1].background.pattern_colour_index), " +
                    "rgb(b.font_list[xf[2].font_index].colour_index))\" " + path + " 2>&1",
                &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST(XlsFormattingKept, WorkbookPaletteIsWrittenBack) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string original = test::Fixture("xlwt-palette.xls");
  const std::string expected = ColoursByXlrd(original);
  ASSERT_EQ(expected, "18,52,86 255,128,0 0,0,255\n");

  Workbook book;
  const auto warnings = LoadWorkbook(original, book);
  for (const std::string& w : warnings) ADD_FAILURE() << "warned: " << w;
  // Shown with standard colours: the own blue as a blue, the orange fill as orange.
  Sheet& s = book.GetSheet(0);
  const std::uint32_t blue = PaletteRgb(s.GetCell(0, 0).Style().FontColor);
  EXPECT_GT(blue & 0xFF, (blue >> 16) & 0xFF) << std::hex << blue;
  EXPECT_EQ(PaletteRgb(s.GetCell(1, 0).Style().BrushBackground), 0xFF9900u);

  test::TempDir dir;
  const std::string copy = dir.file("copy.xls");
  SaveWorkbook(copy, book);
  EXPECT_EQ(ColoursByXlrd(copy), expected);

  // A colour chosen in the workbook is written as the file's entry nearest to it.
  CellStyle red = s.GetCell(2, 0).Style();
  red.FontColor = 2;  // standard red, which the file's palette no longer has
  s.GetCell(2, 0).SetStyle(red);
  SaveWorkbook(copy, book);
  EXPECT_EQ(ColoursByXlrd(copy), "18,52,86 255,128,0 255,102,0\n");
}

// Every cell style but Normal as xlrd reads it, one a line: its name, whether it is built in,
// its font, number format, fill, lines and alignment.
std::string StylesByXlrd(const std::string& path) {
  int status = 0;
  std::string out = test::Run(
      std::string(test::kPython) + " -c \"import sys, xlrd\n" +
          "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n" +
          "rgb = lambda i: b.colour_map.get(i)\n" + "for name in sorted(b.style_name_map):\n" +
          "  builtin, i = b.style_name_map[name]\n" +
          "  x = b.xf_list[i]; f = b.font_list[x.font_index]; d = x.border\n" +
          "  if name == 'Normal': continue\n" +
          "  print(name, builtin, x.is_style, f.name, f.height, f.bold, f.italic, " +
          "rgb(f.colour_index), b.format_map[x.format_key].format_str, " +
          "x.background.fill_pattern, rgb(x.background.pattern_colour_index), " +
          "d.left_line_style, d.top_line_style, d.right_line_style, d.bottom_line_style, " +
          "x.alignment.hor_align)\" " + path + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST(XlsFormattingKept, CellStylesAreWrittenBack) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string original = test::Fixture("xlrd-xf_class.xls");
  const std::string expected = StylesByXlrd(original);
  ASSERT_NE(expected.find("\xC3\x9C"
                          "berschrift 1 0 1 Calibri 300 1 0 (0, 51, 102) General"),
            std::string::npos)
      << expected;  // Überschrift 1: a style of the file's own

  Workbook book;
  LoadWorkbook(original, book);
  test::TempDir dir;
  const std::string copy = dir.file("copy.xls");
  SaveWorkbook(copy, book);
  EXPECT_EQ(StylesByXlrd(copy), expected);
  // And again from the copy: the styles go on through every save.
  Workbook again;
  LoadWorkbook(copy, again);
  SaveWorkbook(copy, again);
  EXPECT_EQ(StylesByXlrd(copy), expected);
}

// The runs of every rich text as xlrd reads them: the cell, its length, and each run's first
// character with its font.
std::string RunsByXlrd(const std::string& path) {
  int status = 0;
  std::string out = test::Run(
      std::string(test::kPython) + " -c \"import sys, xlrd\n" +
          "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n" + "for s in b.sheets():\n" +
          "  for (r, c), runs in sorted(s.rich_text_runlist_map.items()):\n" +
          "    f = lambda i: (b.font_list[i].name, b.font_list[i].height, b.font_list[i].bold, " +
          "b.font_list[i].italic, b.colour_map.get(b.font_list[i].colour_index))\n" +
          "    print(s.name, r, c, len(s.cell_value(r, c)), [(p, f(i)) for p, i in runs])\" " +
          path + " 2>&1",
      &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

TEST(XlsFormattingKept, RichTextRunsAreWrittenBack) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const std::string original = test::Fixture("xlwt-rich-text.xls");
  const std::string expected = RunsByXlrd(original);
  ASSERT_NE(expected.find("Rich 0 0 21 [(6, ('Arial', 200, 1, 0, None)), "
                          "(11, ('Arial', 200, 0, 1, (255, 0, 0)))]"),
            std::string::npos)
      << expected;
  ASSERT_NE(expected.find("Rich 2 0 12000 [(0, ('Courier New', 180, 0, 0, None))"),
            std::string::npos);

  Workbook book;
  LoadWorkbook(original, book);
  test::TempDir dir;
  const std::string copy = dir.file("copy.xls");
  SaveWorkbook(copy, book);
  EXPECT_EQ(RunsByXlrd(copy), expected);

  // A text typed anew has no runs; the others keep theirs.
  book.GetSheet(0).GetCell(0, 2).SetText("typed");
  SaveWorkbook(copy, book);
  EXPECT_EQ(RunsByXlrd(copy), expected.substr(0, expected.find("Rich 2 0")));
  Workbook again;
  LoadWorkbook(copy, again);
  EXPECT_EQ(again.GetSheet(0).GetCell(0, 1).Value().Text, "plain bold italic red");
}

}  // namespace
}  // namespace numora::xls

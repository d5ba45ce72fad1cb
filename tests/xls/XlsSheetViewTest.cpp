// How a sheet is shown travels with its file: frozen panes (WINDOW2's flag and PANE), the
// first cell shown, zoom (SCL) and the default row height, as xlrd and gnumeric read them.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

struct ViewCase {
  const char* Name;
  SheetViewState View;
  int DefaultRowHeight;  // pixels
};

// What xlrd reads of each sheet: frozen, frozen columns and rows in sight, first column and
// row of the part that scrolls (of the sheet when nothing is frozen), zoom, default row
// height, first column and row shown (of the frozen part when frozen).
const char* kXlrdView = R"PY(import sys, xlrd
for path in sys.argv[1:]:
    b = xlrd.open_workbook(path, formatting_info=True)
    for s in b.sheets():
        if s.panes_are_frozen:
            where = (s.vert_split_first_visible, s.horz_split_first_visible)
        else:
            where = (s.first_visible_colx, s.first_visible_rowx)
        print("%s\t%s\t%d %d %d %d %d %d %s %d %d" % (path.split("/")[-1], s.name,
              s.panes_are_frozen, s.vert_split_pos, s.horz_split_pos, where[0], where[1],
              s.cooked_normal_view_mag_factor, s.default_row_height, s.first_visible_colx,
              s.first_visible_rowx))
)PY";

std::string XlrdLine(const std::string& file, const std::string& sheet, const SheetViewState& v,
                     int rowTwips) {
  const bool frozen = v.FrozenColumns > 0 || v.FrozenRows > 0;
  std::ostringstream out;
  const int inSightCols = v.FrozenColumns > 0 ? v.FrozenColumns - v.FrozenLeftColumn : 0;
  const int inSightRows = v.FrozenRows > 0 ? v.FrozenRows - v.FrozenTopRow : 0;
  out << file << "\t" << sheet << "\t" << frozen << " " << inSightCols << " " << inSightRows << " "
      << v.LeftColumn << " " << v.TopRow << " " << v.Zoom << " " << rowTwips << " "
      << (v.FrozenColumns > 0 ? v.FrozenLeftColumn
          : frozen            ? 0
                              : v.LeftColumn)
      << " "
      << (v.FrozenRows > 0 ? v.FrozenTopRow
          : frozen         ? 0
                           : v.TopRow);
  return out.str();
}

const ViewCase kCases[] = {
    {"plain", {0, 0, 0, 0, 100}, 17},
    {"row-and-column", {1, 1, 1, 1, 150}, 17},
    {"rows-scrolled", {0, 3, 0, 40, 75}, 20},
    {"columns-scrolled", {2, 0, 9, 0, 100}, 17},
    {"unfrozen-scrolled", {0, 0, 4, 120, 200}, 17},
    {"large", {30, 500, 40, 900, 10}, 34},
    // Frozen while scrolled: columns C:D and rows 11:13 stay, from E14 on the rest scrolls.
    {"frozen-scrolled", {4, 13, 6, 20, 100, 2, 10}, 17},
};

// Each view saved, read back by us and by xlrd.
TEST(XlsSheetView, SavedViewsReadBackHereAndInXlrd) {
  test::TempDir dir;
  std::vector<std::string> files;
  std::set<std::string> want;
  for (const ViewCase& c : kCases) {
    Workbook a;
    Sheet& s = a.GetSheet(0);
    s.GetCell(0, 0).SetText("x");
    s.SetDefaultRowHeight(c.DefaultRowHeight);
    s.FreezePanes(c.View.FrozenColumns, c.View.FrozenRows, c.View.FrozenLeftColumn,
                  c.View.FrozenTopRow);
    s.SetScrollPosition(c.View.LeftColumn, c.View.TopRow);
    s.SetZoom(c.View.Zoom);
    ASSERT_EQ(s.ViewState(), c.View) << c.Name;
    // A second sheet keeps the defaults beside it.
    a.AppendSheet("Other");
    const std::string file = dir.file(std::string(c.Name) + ".xls");
    SaveWorkbook(file, a);
    Workbook b;
    LoadWorkbook(file, b);
    EXPECT_EQ(b.GetSheet(0).ViewState(), c.View) << c.Name;
    EXPECT_EQ(b.GetSheet(0).DefaultRowHeight(), c.DefaultRowHeight) << c.Name;
    EXPECT_EQ(b.GetSheet(0).RowHeight(3), c.DefaultRowHeight) << c.Name;
    EXPECT_EQ(b.GetSheet(1).ViewState(), SheetViewState{}) << c.Name;
    files.push_back(file);
    const std::string base = std::string(c.Name) + ".xls";
    want.insert(XlrdLine(base, "Sheet1", c.View, c.DefaultRowHeight * 15));
    want.insert(XlrdLine(base, "Other", {}, 255));
  }
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  std::ofstream(dir.file("view.py")) << kXlrdView;
  std::string command = std::string(test::kPython) + " " + dir.file("view.py");
  for (const std::string& f : files) command += " " + f;
  std::set<std::string> seen;
  std::istringstream lines(test::Run(command + " 2>&1"));
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  EXPECT_EQ(seen, want);
}

// Files other programs wrote open frozen and zoomed as they were, and save so again.
TEST(XlsSheetView, PeersFilesKeepTheirPanesAndZoom) {
  struct PeerCase {
    const char* Path;  // under the fixtures
    const char* Sheet;
    SheetViewState View;
    int DefaultRowHeight;
  } const cases[] = {
      // python3-xlwt: frozen at B2, 150 %.
      {"xls-features/xlwt-view.xls", "Data", {1, 1, 1, 1, 150}, 17},
      // Excel: two rows and columns frozen, scrolled to row 9, 70 %, rows 12 pt.
      {"xls-check/external_name.xls", "Example YTP 1", {2, 2, 2, 8, 70}, 16},
      {"xls-check/external_name.xls", "CG YTP Template", {0, 0, 0, 0, 75}, 17},
  };
  test::TempDir dir;
  std::set<std::string> want;
  std::string command;
  for (const PeerCase& c : cases) {
    Workbook book;
    LoadWorkbook(std::string(NUMORA_FIXTURES_DIR) + "/" + c.Path, book);
    const int index = book.FindSheet(c.Sheet);
    ASSERT_GE(index, 0) << c.Sheet;
    EXPECT_EQ(book.GetSheet(index).ViewState(), c.View) << c.Sheet;
    EXPECT_EQ(book.GetSheet(index).DefaultRowHeight(), c.DefaultRowHeight) << c.Sheet;
    const std::string saved = std::string(c.Sheet) + ".xls";
    SaveWorkbook(dir.file(saved), book);
    command += " '" + dir.file(saved) + "'";
    want.insert(XlrdLine(saved, c.Sheet, c.View, c.DefaultRowHeight * 15));
  }
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  std::ofstream(dir.file("view.py")) << kXlrdView;
  std::istringstream lines(
      test::Run(std::string(test::kPython) + " " + dir.file("view.py") + command + " 2>&1"));
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.insert(line);
  for (const std::string& line : want)
    EXPECT_TRUE(seen.count(line)) << "xlrd does not see: " << line;
}

// A split that is not frozen (the user may drag it) is no frozen pane here and goes back into
// the file as it came, as xlrd reads it.
TEST(XlsSheetView, AnUnfrozenSplitIsCarriedThrough) {
  const std::string original = std::string(NUMORA_FIXTURES_DIR) + "/xls-features/xlwt-split.xls";
  Workbook book;
  LoadWorkbook(original, book);
  EXPECT_EQ(book.GetSheet(0).ViewState().FrozenColumns, 0);
  EXPECT_EQ(book.GetSheet(0).ViewState().FrozenRows, 0);
  test::TempDir dir;
  SaveWorkbook(dir.file("copy.xls"), book);
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  std::ofstream(dir.file("split.py")) << R"PY(import sys, xlrd
for path in sys.argv[1:]:
    s = xlrd.open_workbook(path, formatting_info=True).sheet_by_index(0)
    print(s.panes_are_frozen, s.vert_split_pos, s.horz_split_pos, s.vert_split_first_visible,
          s.horz_split_first_visible)
)PY";
  std::istringstream lines(test::Run(std::string(test::kPython) + " " + dir.file("split.py") + " " +
                                     original + " " + dir.file("copy.xls") + " 2>&1"));
  std::string theirs, ours;
  std::getline(lines, theirs);
  std::getline(lines, ours);
  EXPECT_EQ(theirs, "0 1500 900 0 19");
  EXPECT_EQ(ours, theirs);
}

// gnumeric reads our panes, zoom and row height, and what it writes back opens as it was.
TEST(XlsSheetView, GnumericReadsAndWritesThePanes) {
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  test::TempDir dir;
  Workbook a;
  Sheet& s = a.GetSheet(0);
  s.GetCell(0, 0).SetText("1");
  s.FreezePanes(2, 3);
  s.SetScrollPosition(2, 10);
  s.SetZoom(150);
  s.SetDefaultRowHeight(20);
  const std::string ours = dir.file("ours.xls"), xml = dir.file("ours.xml"),
                    back = dir.file("back.xls");
  SaveWorkbook(ours, a);
  test::Run("ssconvert --export-type=Gnumeric_XmlIO:sax:0 " + ours + " " + xml + " 2>/dev/null");
  std::ifstream in(xml);
  std::stringstream text;
  text << in.rdbuf();
  const std::string seen = text.str();
  for (const char* want : {"<gnm:FreezePanes FrozenTopLeft=\"A1\" UnfrozenTopLeft=\"C4\"/>",
                           "<gnm:Zoom>1.5</gnm:Zoom>", "<gnm:Rows DefaultSizePts=\"15\""})
    EXPECT_NE(seen.find(want), std::string::npos) << "gnumeric does not see " << want;
  test::Run("ssconvert " + ours + " " + back + " 2>/dev/null");
  Workbook b;
  LoadWorkbook(back, b);
  EXPECT_EQ(b.GetSheet(0).ViewState().FrozenColumns, 2);
  EXPECT_EQ(b.GetSheet(0).ViewState().FrozenRows, 3);
  EXPECT_EQ(b.GetSheet(0).ViewState().Zoom, 150);
  EXPECT_EQ(b.GetSheet(0).DefaultRowHeight(), 20);
}

// Frozen while scrolled: gnumeric sees the frozen part begin where the view showed it, and
// what it writes back opens so again.
TEST(XlsSheetView, GnumericReadsPanesFrozenWhileScrolled) {
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  test::TempDir dir;
  Workbook a;
  Sheet& s = a.GetSheet(0);
  s.GetCell(0, 0).SetText("1");
  s.FreezePanes(4, 13, 2, 10);
  s.SetScrollPosition(6, 20);
  const std::string ours = dir.file("ours.xls"), xml = dir.file("ours.xml"),
                    back = dir.file("back.xls");
  SaveWorkbook(ours, a);
  test::Run("ssconvert --export-type=Gnumeric_XmlIO:sax:0 " + ours + " " + xml + " 2>/dev/null");
  std::ifstream in(xml);
  std::stringstream text;
  text << in.rdbuf();
  const std::string want = "<gnm:FreezePanes FrozenTopLeft=\"C11\" UnfrozenTopLeft=\"E14\"/>";
  EXPECT_NE(text.str().find(want), std::string::npos) << "gnumeric does not see " << want;
  test::Run("ssconvert " + ours + " " + back + " 2>/dev/null");
  Workbook b;
  LoadWorkbook(back, b);
  const SheetViewState& v = b.GetSheet(0).ViewState();
  EXPECT_EQ(std::vector<int>({v.FrozenColumns, v.FrozenRows, v.FrozenLeftColumn, v.FrozenTopRow}),
            std::vector<int>({4, 13, 2, 10}));
}

// The width unit of a file is the digit zero of the default font: its advance in the font's
// em (Arial 1139/2048, Calibri 1038/2048, Courier New 1229/2048, Times New Roman 1024/2048,
// Verdana 1303/2048) at the font's size in pixels, rounded as Excel rounds it.
TEST(XlsColumnWidths, DigitWidthFollowsTheDefaultFont) {
  struct {
    const char* Font;
    int Twips;
    int Pixels;
  } const cases[] = {
      {"Arial", 200, 7},
      {"Calibri", 220, 7},
      {"Courier New", 200, 8},
      {"Times New Roman", 240, 8},
      {"arial", 400, 15},
      {"Verdana", 200, 8},
      {"Liberation Mono", 300, 12},
      {"Some Other Font", 200, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(DigitPixelsOfMetrics(c.Font, c.Twips), c.Pixels) << c.Font;
  // The default width: the characters and 5 pixels, rounded up to whole 8 pixels.
  EXPECT_EQ(DefaultColumnPixels(8, 7), 64);
  EXPECT_EQ(DefaultColumnPixels(8, 8), 72);
  EXPECT_EQ(DefaultColumnChars(72, 8), 8);
}

// A workbook whose default font is Courier New: its widths count Courier's digits, as
// gnumeric shows them; saved, the file keeps its font and its widths.
TEST(XlsColumnWidths, AFilesWidthsCountItsDefaultFontsDigits) {
  Workbook book;
  LoadWorkbook(test::Fixture("xlwt-courier.xls"), book);
  EXPECT_EQ(book.DefaultStyle().FontName, "Courier New");
  EXPECT_EQ(book.DefaultStyle().FontTwips, 200);
  Sheet& s = book.GetSheet(0);
  EXPECT_EQ(s.ColumnWidth(1), 73);   // 2340/256 digits of 8 pixels
  EXPECT_EQ(s.ColumnWidth(2), 160);  // 20 digits
  // What is typed now takes the workbook's font.
  s.GetCell(5, 5).SetText("new");
  EXPECT_EQ(s.GetCell(5, 5).Style().FontName, "Courier New");
  test::TempDir dir;
  SaveWorkbook(dir.file("copy.xls"), book);
  Workbook again;
  LoadWorkbook(dir.file("copy.xls"), again);
  EXPECT_EQ(again.DefaultStyle().FontName, "Courier New");
  EXPECT_EQ(again.GetSheet(0).ColumnWidth(1), 73);
  EXPECT_EQ(again.GetSheet(0).ColumnWidth(2), 160);
  if (test::HavePythonModule("xlrd")) {
    std::ofstream(dir.file("cols.py")) << R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
print(b.font_list[0].name, b.font_list[0].height, s.colinfo_map[1].width, s.colinfo_map[2].width)
)PY";
    std::istringstream seen(test::Run(std::string(test::kPython) + " " + dir.file("cols.py") + " " +
                                      dir.file("copy.xls") + " 2>&1"));
    std::string courier, newWord;
    int twips = 0, b = 0, c = 0;
    seen >> courier >> newWord >> twips >> b >> c;
    EXPECT_EQ(courier + " " + newWord, "Courier New");
    EXPECT_EQ(twips, 200);
    // Within what a whole pixel holds of the file's unit (256 / 8).
    EXPECT_NEAR(b, 2340, 32);
    EXPECT_NEAR(c, 20 * 256, 32);
  }
  if (test::HaveSsconvert()) {
    // gnumeric: the same columns in points (Liberation Mono stands in for Courier New).
    test::Run("ssconvert --export-type=Gnumeric_XmlIO:sax:0 " + test::Fixture("xlwt-courier.xls") +
              " " + dir.file("theirs.xml") + " 2>/dev/null");
    std::ifstream in(dir.file("theirs.xml"));
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    for (int col : {1, 2}) {
      const std::string tag = "<gnm:ColInfo No=\"" + std::to_string(col) + "\" Unit=\"";
      const std::size_t at = xml.find(tag);
      ASSERT_NE(at, std::string::npos) << col;
      const double points = std::stod(xml.substr(at + tag.size()));
      EXPECT_NEAR(s.ColumnWidth(col), points * 96 / 72, 1.0) << col;
    }
  }
}

}  // namespace
}  // namespace numora::xls

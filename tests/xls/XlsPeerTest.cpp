// Other programs read what we write and we read what they write: python3-xlrd and
// python3-xlwt (Debian's own python3) and gnumeric's ssconvert.

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "XlsTestBook.h"
#include "XlsTestUtil.h"
#include "numora/xls/XlsWorkbook.h"
#include "xls/XlsReader.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

// A number as Python's repr writes it.
std::string PythonRepr(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.insert(line);
  return out;
}

// What xlrd sees of a file: one line per fact, tab-separated.
const char* kXlrdDump = R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
out = []
for s in b.sheets():
    out.append("sheet\t%s" % s.name)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            ref = xlrd.formula.cellname(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER: v = "number\t" + repr(cell.value)
            elif cell.ctype == xlrd.XL_CELL_TEXT: v = "text\t" + cell.value.replace("\n", "\\n")
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN: v = "boolean\t" + str(bool(cell.value))
            elif cell.ctype == xlrd.XL_CELL_ERROR: v = "error\t" + xlrd.error_text_from_code[cell.value]
            else: continue
            out.append("cell\t%s\t%s\t%s" % (s.name, ref, v))
            xf = b.xf_list[s.cell_xf_index(r, c)]
            f = b.font_list[xf.font_index]
            out.append("font\t%s\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%d" % (s.name, ref, f.name, f.height,
                       f.weight >= 700, f.italic, f.underline_type, f.struck_out, f.colour_index))
            out.append("format\t%s\t%s\t%s" % (s.name, ref, b.format_map[xf.format_key].format_str))
            br = xf.border
            out.append("border\t%s\t%s\t%d %d %d %d" % (s.name, ref, br.left_line_style,
                       br.top_line_style, br.right_line_style, br.bottom_line_style))
            out.append("fill\t%s\t%s\t%d %d" % (s.name, ref, xf.background.fill_pattern,
                       xf.background.pattern_colour_index))
            out.append("align\t%s\t%s\t%d" % (s.name, ref, xf.alignment.hor_align))
    for (r0, r1, c0, c1) in s.merged_cells:
        out.append("merge\t%s\t%d %d %d %d" % (s.name, r0, r1 - 1, c0, c1 - 1))
    for c, info in s.colinfo_map.items():
        if info.hidden: out.append("hiddencol\t%s\t%d" % (s.name, c))
        out.append("width\t%s\t%d\t%d" % (s.name, c, info.width))
    for r, info in s.rowinfo_map.items():
        if info.hidden: out.append("hiddenrow\t%s\t%d" % (s.name, r))
        if info.height_mismatch: out.append("height\t%s\t%d\t%d" % (s.name, r, info.height))
print("\n".join(out))
)PY";

TEST(XlsPeers, XlrdReadsWhatWeWrite) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  test::TempDir dir;
  Workbook book;
  test::MakeStyledBook(book);
  std::string path = dir.file("ours.xls");
  SaveWorkbook(path, book);
  { std::ofstream(dir.file("dump.py")) << kXlrdDump; }
  int status = 0;
  std::set<std::string> seen = Lines(
      test::Run(std::string(test::kPython) + " " + dir.file("dump.py") + " " + path, &status));
  ASSERT_EQ(status, 0);

  std::vector<std::string> expected;
  for (int si = 0; si < book.SheetCount(); ++si) {
    Sheet& s = book.GetSheet(si);
    const std::string& name = s.Name();
    expected.push_back("sheet\t" + name);
    s.VisitCells([&](int col, int row) {
      Cell cell = s.GetCell(col, row);
      CellValue v = cell.Value();
      std::string ref = ColumnName(col) + std::to_string(row + 1);
      std::string head = name + "\t" + ref + "\t";
      switch (v.Kind) {
        case ValueKind::Number:
          expected.push_back("cell\t" + head + "number\t" + PythonRepr(v.Number));
          break;
        case ValueKind::Text:
          expected.push_back("cell\t" + head + "text\t" + v.Text);
          break;
        case ValueKind::Boolean:
          expected.push_back("cell\t" + head + "boolean\t" + (v.Number != 0 ? "True" : "False"));
          break;
        case ValueKind::Error:
          expected.push_back("cell\t" + head + "error\t" + ErrorText(v.Error));
          break;
        default:
          return;
      }
      CellStyle st = cell.Style();
      expected.push_back("font\t" + head + st.FontName + "\t" + std::to_string(st.FontTwips) +
                         "\t" + std::to_string((st.FontStyle & fsBold) != 0) + "\t" +
                         std::to_string((st.FontStyle & fsItalic) != 0) + "\t" +
                         std::to_string((st.FontStyle & fsUnderline) != 0) + "\t" +
                         std::to_string((st.FontStyle & fsStrikeOut) != 0) + "\t" +
                         std::to_string(st.FontColor == kColorBlack ? 0x7FFF : st.FontColor + 8));
      expected.push_back("format\t" + head + book.Formats().Code(st.Format));
      expected.push_back("border\t" + head + std::to_string(int(st.Edges[esLeft].Style)) + " " +
                         std::to_string(int(st.Edges[esTop].Style)) + " " +
                         std::to_string(int(st.Edges[esRight].Style)) + " " +
                         std::to_string(int(st.Edges[esBottom].Style)));
      if (st.Fill == fsSolid)
        expected.push_back("fill\t" + head + "1 " + std::to_string(st.BrushBackground + 8));
      expected.push_back("align\t" + head + std::to_string(int(st.Align)));
    });
    for (const Rect& m : s.MergedAreas())
      expected.push_back("merge\t" + name + "\t" + std::to_string(m.Top) + " " +
                         std::to_string(m.Bottom) + " " + std::to_string(m.Left) + " " +
                         std::to_string(m.Right));
    for (int c = 0; c < kMaxColumns; ++c)
      if (s.IsColumnHidden(c)) expected.push_back("hiddencol\t" + name + "\t" + std::to_string(c));
    for (int r = 0; r < kMaxRows; ++r)
      if (s.IsRowHidden(r)) expected.push_back("hiddenrow\t" + name + "\t" + std::to_string(r));
  }
  expected.push_back("width\tBudget 2024\t0\t" + std::to_string(ColumnWidthToFile(120)));
  expected.push_back("height\tBudget 2024\t2\t" + std::to_string(RowHeightToTwips(30)));
  for (const std::string& e : expected) {
    std::string shown = e.size() > 200 ? e.substr(0, 200) + "..." : e;
    EXPECT_TRUE(seen.count(e)) << "xlrd does not see: " << shown;
  }
}

// xlrd sees the formats of whole columns and rows: the font each one's format names.
TEST(XlsPeers, XlrdSeesColumnAndRowFormats) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  test::TempDir dir;
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.ModifyStyles(Rect{1, 0, 2, kMaxRows - 1},
                 [](CellStyle& st, int, int) { st.FontStyle = fsBold; });
  s.ModifyStyles(Rect{0, 3, kMaxColumns - 1, 3},
                 [](CellStyle& st, int, int) { st.FontStyle = fsItalic; });
  s.GetCell(0, 0).SetValue(CellValue::FromNumber(1));
  std::string path = dir.file("spans.xls");
  SaveWorkbook(path, book);
  {
    std::ofstream(dir.file("spans.py")) << R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
def font(xf):
    f = b.font_list[b.xf_list[xf].font_index]
    return "bold=%d italic=%d" % (f.bold, f.italic)
for c in range(4):
    info = s.colinfo_map.get(c)
    print("col %d %s" % (c, font(info.xf_index) if info else "none"))
for r in range(5):
    info = s.rowinfo_map.get(r)
    styled = info is not None and info.has_default_xf_index
    print("row %d %s" % (r, font(info.xf_index) if styled else "none"))
)PY";
  }
  int status = 0;
  std::set<std::string> seen = Lines(
      test::Run(std::string(test::kPython) + " " + dir.file("spans.py") + " " + path, &status));
  ASSERT_EQ(status, 0);
  for (const char* e : {"col 0 none", "col 1 bold=1 italic=0", "col 2 bold=1 italic=0",
                        "col 3 none", "row 0 none", "row 3 bold=0 italic=1", "row 4 none"})
    EXPECT_TRUE(seen.count(e)) << "xlrd does not see: " << e;
}

// Files written with the quirks of other writers (see the fixtures' README): we read every
// sheet name and cell value xlrd reads, cached formula results included.
TEST(XlsPeers, WeReadTheQuirkFixturesAsXlrdDoes) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  test::TempDir dir;
  std::ofstream(dir.file("cells.py")) << R"PY(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
for s in b.sheets():
    print("sheet\t%s" % s.name)
    for r in range(s.nrows):
        for c in range(s.ncols):
            cell = s.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER: v = "number\t" + repr(cell.value)
            elif cell.ctype == xlrd.XL_CELL_TEXT: v = "text\t" + cell.value
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN: v = "boolean\t" + str(bool(cell.value))
            elif cell.ctype == xlrd.XL_CELL_ERROR: v = "error\t" + xlrd.error_text_from_code[cell.value]
            else: continue
            print("cell\t%s\t%s" % (xlrd.formula.cellname(r, c), v))
)PY";
  for (const char* name : {"xlwt-texts-r1c1.xls", "xlwt-format-short.xls", "xlwt-formula-0406.xls",
                           "xlwt-stream-WORKBOOK.xls"}) {
    int status = 0;
    std::string theirs = test::Run(
        std::string(test::kPython) + " " + dir.file("cells.py") + " " + test::Fixture(name),
        &status);
    ASSERT_EQ(status, 0) << name;
    std::string ours;
    for (const XlsSheet& s : ReadBookFile(test::Fixture(name)).sheets) {
      ours += "sheet\t" + s.name + "\n";
      for (const XlsCell& c : s.cells) {
        const XlsValue& v = c.value;
        std::string line = "cell\t" + ColumnName(c.col) + std::to_string(c.row + 1) + "\t";
        if (v.kind == XlsKind::Number)
          line += "number\t" + PythonRepr(v.number);
        else if (v.kind == XlsKind::Text)
          line += "text\t" + v.text;
        else if (v.kind == XlsKind::Boolean)
          line += std::string("boolean\t") + (v.boolean ? "True" : "False");
        else if (v.kind == XlsKind::Error)
          line += std::string("error\t") + ErrorText(v.error);
        else
          continue;
        ours += line + "\n";
      }
    }
    EXPECT_EQ(ours, theirs) << name;
  }
}

// xlwt writes, we read: long and wide strings, numbers, formulas and their values.
TEST(XlsPeers, WeReadWhatXlwtWrites) {
  if (!test::HavePythonModule("xlwt")) GTEST_SKIP() << "python3-xlwt is not installed";
  test::TempDir dir;
  std::string path = dir.file("xlwt.xls");
  std::ofstream(dir.file("make.py")) << R"PY(
import sys, xlwt
w = xlwt.Workbook(encoding="utf-8")
s = w.add_sheet("Strings")
for i in range(3000):
    s.write(i, 0, "text %d %s" % (i, "\u00e9\u03b1" * (i % 7)))
s.write(0, 1, "\u03b1" * 20000)
s.write(1, 1, "x" * 9000)
s.write(2, 1, 0.1)
s.write(3, 1, -123456789.25)
s.write(4, 1, xlwt.Formula("B3*10+LEN(B2)"))
s.write(5, 1, xlwt.Formula('IF(B4<0;"neg";"pos")'))
w.save(sys.argv[1])
)PY";
  int status = 0;
  test::Run(std::string(test::kPython) + " " + dir.file("make.py") + " " + path, &status);
  ASSERT_EQ(status, 0);
  Workbook book;
  LoadWorkbook(path, book);
  book.Recalculate();
  Sheet& s = book.GetSheet(0);
  for (int i = 0; i < 3000; i += 13) {
    std::string want = "text " + std::to_string(i) + " ";
    for (int k = 0; k < i % 7; ++k) want += "\xC3\xA9\xCE\xB1";
    EXPECT_EQ(s.GetCell(0, i).Value().Text, want);
  }
  std::string alphas;
  for (int i = 0; i < 20000; ++i) alphas += "\xCE\xB1";
  EXPECT_EQ(s.GetCell(1, 0).Value().Text, alphas);
  EXPECT_EQ(s.GetCell(1, 1).Value().Text, std::string(9000, 'x'));
  EXPECT_EQ(s.GetCell(1, 3).Value().Number, -123456789.25);
  EXPECT_EQ(s.GetCell(1, 4).Text(), "=B3*10+LEN(B2)");
  EXPECT_EQ(s.GetCell(1, 4).Value().Number, 9001);
  EXPECT_EQ(s.GetCell(1, 5).Text(), "=IF(B4<0,\"neg\",\"pos\")");
  EXPECT_EQ(s.GetCell(1, 5).Value().Text, "neg");
}

// Gnumeric reads our formulas as formulas: its recalculated values agree with ours, and
// the file it writes back holds the same formula texts, merges and hidden columns.
TEST(XlsPeers, SsconvertRecalculatesAndRewritesOurFile) {
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  test::TempDir dir;
  Workbook book;
  test::MakeStyledBook(book);
  std::string ours = dir.file("ours.xls");
  SaveWorkbook(ours, book);
  int status = 0;
  test::Run("ssconvert --recalc -S --export-type=Gnumeric_stf:stf_csv " + ours + " " +
                dir.file("sheet%n.csv") + " 2>/dev/null",
            &status);
  ASSERT_EQ(status, 0);
  auto rows = test::ReadDelimited(dir.file("sheet0.csv"));
  Sheet& s = book.GetSheet(0);
  struct {
    int col, row;
  } formulas[] = {{1, 1}, {1, 2}, {1, 4}, {1, 5}, {6, 4}};
  for (const auto& f : formulas) {
    ASSERT_LT(std::size_t(f.row), rows.size());
    ASSERT_LT(std::size_t(f.col), rows[std::size_t(f.row)].size());
    const std::string& theirs = rows[std::size_t(f.row)][std::size_t(f.col)];
    CellValue v = s.GetCell(f.col, f.row).Value();
    std::string where = ColumnName(f.col) + std::to_string(f.row + 1);
    if (v.Kind == ValueKind::Number)
      EXPECT_DOUBLE_EQ(std::stod(theirs), v.Number) << where;
    else if (v.Kind == ValueKind::Error)
      EXPECT_EQ(theirs, ErrorText(v.Error)) << where;
    else
      EXPECT_EQ(theirs, v.Text) << where;
  }

  std::string back = dir.file("back.xls");
  test::Run(
      "ssconvert --export-type=Gnumeric_Excel:excel_biff8 " + ours + " " + back + " 2>/dev/null",
      &status);
  ASSERT_EQ(status, 0);
  Workbook again;
  LoadWorkbook(back, again);
  again.Recalculate();
  Sheet& t = again.GetSheet(0);
  for (const auto& f : formulas)
    EXPECT_EQ(t.GetCell(f.col, f.row).Text(), s.GetCell(f.col, f.row).Text());
  EXPECT_EQ(t.MergedAreas(), s.MergedAreas());
  EXPECT_TRUE(t.IsColumnHidden(4) && t.IsColumnHidden(5) && t.IsRowHidden(20));
  EXPECT_EQ(t.GetCell(6, 3).Value().Text, s.GetCell(6, 3).Value().Text);
  CellStyle a = s.GetCell(0, 0).Style(), b = t.GetCell(0, 0).Style();
  EXPECT_EQ(b.FontName, a.FontName);
  EXPECT_EQ(b.FontStyle, a.FontStyle);
  EXPECT_EQ(b.FontColor, a.FontColor);
  EXPECT_EQ(b.Edges[esBottom].Style, a.Edges[esBottom].Style);
  EXPECT_EQ(again.Formats().Code(b.Format), book.Formats().Code(a.Format));
}

// The cells a merged area covers keep their values, as gnumeric and xlrd read them: they
// load, count in formulas, survive our save (xlrd reads them there) and show when the area
// is split.
TEST(XlsPeers, CoveredCellsOfAMergedAreaKeepTheirValues) {
  if (!test::HavePythonModule("xlrd")) GTEST_SKIP() << "python3-xlrd is not installed";
  const auto theirs = test::ReadDelimited(test::Fixture("xlwt-merged-values.sheet0.csv"));
  auto expectGnumericsValues = [&](Workbook& book, const char* when) {
    book.Recalculate();
    Sheet& s = book.GetSheet(0);
    for (std::size_t r = 0; r < theirs.size(); ++r)
      for (std::size_t c = 0; c < theirs[r].size(); ++c) {
        const std::string where = ColumnName(int(c)) + std::to_string(r + 1) + " " + when;
        const CellValue v = s.GetCell(int(c), int(r)).Value();
        if (theirs[r][c].empty())
          EXPECT_EQ(v.Kind, ValueKind::Empty) << where;
        else if (v.Kind == ValueKind::Number)
          EXPECT_DOUBLE_EQ(v.Number, std::stod(theirs[r][c])) << where;
        else
          EXPECT_EQ(v.Text, theirs[r][c]) << where;
      }
    EXPECT_EQ(s.MergedAreas(), (std::vector<Rect>{Rect{0, 0, 2, 1}})) << when;
  };
  Workbook book;
  LoadWorkbook(test::Fixture("xlwt-merged-values.xls"), book);
  expectGnumericsValues(book, "loaded");

  test::TempDir dir;
  const std::string ours = dir.file("ours.xls");
  SaveWorkbook(ours, book);
  std::ofstream(dir.file("covered.py")) << R"PY(
import sys, xlrd
s = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
print(s.merged_cells, s.cell_value(1, 0), s.cell_value(1, 1), s.cell_value(1, 2))
)PY";
  int status = 0;
  EXPECT_EQ(
      test::Run(std::string(test::kPython) + " " + dir.file("covered.py") + " " + ours, &status),
      "[(0, 2, 0, 3)] covered text 5.0 6.0\n");
  EXPECT_EQ(status, 0);

  Workbook again;
  LoadWorkbook(ours, again);
  expectGnumericsValues(again, "saved and loaded");
  Sheet& s = again.GetSheet(0);
  s.Split(Rect{0, 0, 2, 1});
  EXPECT_TRUE(s.MergedAreas().empty());
  EXPECT_EQ(s.GetCell(0, 1).DisplayText(), "covered text");
  EXPECT_EQ(s.GetCell(2, 1).DisplayText(), "6");
}

// Sheet visibility: xlwt writes a hidden and a very hidden sheet, we load them as such, the
// user's changes are what is saved, and xlrd reads the flags back.
TEST(XlsPeers, SheetVisibilityRoundTrips) {
  if (!test::HavePythonModule("xlwt") || !test::HavePythonModule("xlrd"))
    GTEST_SKIP() << "python3-xlwt or python3-xlrd is not installed";
  test::TempDir dir;
  const std::string in = dir.file("in.xls"), out = dir.file("out.xls");
  std::ofstream(dir.file("make.py")) << R"PY(import sys, xlwt
w = xlwt.Workbook()
for name, visibility in (("Shown", 0), ("Hidden", 1), ("Deep", 2), ("Last", 0)):
    s = w.add_sheet(name)
    s.visibility = visibility
    s.write(0, 0, name)
w.save(sys.argv[1])
)PY";
  std::ofstream(dir.file("read.py")) << R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1])
print(" ".join("%s=%d" % (s.name, s.visibility) for s in b.sheets()))
)PY";
  auto xlrdSees = [&](const std::string& path) {
    int status = 0;
    std::string seen =
        test::Run(std::string(test::kPython) + " " + dir.file("read.py") + " " + path, &status);
    EXPECT_EQ(status, 0);
    return seen;
  };
  int status = 0;
  test::Run(std::string(test::kPython) + " " + dir.file("make.py") + " " + in, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(xlrdSees(in), "Shown=0 Hidden=1 Deep=2 Last=0\n");

  Workbook book;
  for (const std::string& w : LoadWorkbook(in, book))
    EXPECT_EQ(w.find("hidden"), std::string::npos) << w;
  ASSERT_EQ(book.SheetCount(), 4);
  const SheetVisibility loaded[] = {SheetVisibility::Visible, SheetVisibility::Hidden,
                                    SheetVisibility::VeryHidden, SheetVisibility::Visible};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(book.GetSheet(i).Visibility(), loaded[i]) << i;
  EXPECT_EQ(book.GetSheet(1).GetCell(0, 0).DisplayText(), "Hidden");  // contents are kept

  // Unchanged, the flags go back as they came; changed, the model's flags are saved.
  SaveWorkbook(out, book);
  EXPECT_EQ(xlrdSees(out), "Shown=0 Hidden=1 Deep=2 Last=0\n");
  book.GetSheet(1).SetVisibility(SheetVisibility::Visible);
  book.GetSheet(0).SetVisibility(SheetVisibility::Hidden);
  book.GetSheet(3).SetVisibility(SheetVisibility::VeryHidden);
  SaveWorkbook(out, book);
  EXPECT_EQ(xlrdSees(out), "Shown=1 Hidden=0 Deep=2 Last=2\n");
  Workbook again;
  LoadWorkbook(out, again);
  EXPECT_EQ(again.ActiveSheetIndex(), 1);  // the only visible sheet
}

// Half-point font sizes: xlwt writes 5.5 and 10.5 points, we load them as such, and xlrd
// reads back the same heights from what we save, also for sizes set in the model.
TEST(XlsPeers, HalfPointFontSizesRoundTrip) {
  if (!test::HavePythonModule("xlwt") || !test::HavePythonModule("xlrd"))
    GTEST_SKIP() << "python3-xlwt or python3-xlrd is not installed";
  test::TempDir dir;
  const std::string in = dir.file("in.xls"), out = dir.file("out.xls");
  std::ofstream(dir.file("make.py")) << R"PY(import sys, xlwt
w = xlwt.Workbook()
s = w.add_sheet("Sizes")
for row, twips in enumerate((110, 210, 240)):
    style = xlwt.XFStyle()
    style.font.height = twips
    s.write(row, 0, twips / 20.0, style)
w.save(sys.argv[1])
)PY";
  std::ofstream(dir.file("read.py")) << R"PY(import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
s = b.sheet_by_index(0)
for r in range(s.nrows):
    for c in range(s.ncols):
        print("%s%d %d" % ("AB"[c], r + 1, b.font_list[b.xf_list[s.cell_xf_index(r, c)].font_index].height))
)PY";
  auto xlrdSees = [&](const std::string& path) {
    int status = 0;
    std::string seen =
        test::Run(std::string(test::kPython) + " " + dir.file("read.py") + " " + path, &status);
    EXPECT_EQ(status, 0);
    return seen;
  };
  int status = 0;
  test::Run(std::string(test::kPython) + " " + dir.file("make.py") + " " + in, &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(xlrdSees(in), "A1 110\nA2 210\nA3 240\n");

  Workbook book;
  LoadWorkbook(in, book);
  Sheet& s = book.GetSheet(0);
  EXPECT_EQ(s.GetCell(0, 0).Style().FontPoints(), 5.5);
  EXPECT_EQ(s.GetCell(0, 1).Style().FontPoints(), 10.5);
  EXPECT_EQ(s.GetCell(0, 2).Style().FontPoints(), 12);
  for (int row = 0; row < 3; ++row) {
    s.GetCell(1, row).SetValue(CellValue::FromNumber(row));
    s.GetCell(1, row).SetFontSize(row == 0 ? 10.5 : row == 1 ? 5.5 : 8.25);
  }
  SaveWorkbook(out, book);
  EXPECT_EQ(xlrdSees(out), "A1 110\nB1 210\nA2 210\nB2 110\nA3 240\nB3 165\n");
}

}  // namespace
}  // namespace numora::xls

// Defined names, 3-D references, array formulas, add-in functions and error constants in
// Excel 97 files: what we write, gnumeric reads and calculates alike; what gnumeric writes,
// we read; and our own files read back the same.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>

#include "XlsRecordStreams.h"
#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

struct FeatureCell {
  int Col, Row;
  const char* Formula;
};

// Sheet "Data": numbers and dates; sheets "Q1" to "Q3" one amount each; the formulas on
// "Data" use every feature.
const FeatureCell kFormulas[] = {
    {3, 0, "=SUM(Amounts)"},
    {3, 1, "=SUM(Q1:Q3!A1)"},
    {3, 2, "=EDATE(B1,1)"},
    {3, 3, "=IFERROR(1/0,\"none\")"},
    {3, 4, "=SUMIFS(A1:A4,A1:A4,\">1\",A1:A4,\"<4\")"},
    {3, 5, "=ISNA(#N/A)+1"},
    {3, 6, "=SUM(A1:A4 A2:B3)"},
    {3, 7, "=SUM((A1,A3))"},
    {3, 8, "=Rate*10"},
    {3, 9, "=A2%"},
    // Later Excel's functions go by name with the "_xlfn." prefix, the add-ins' without it.
    {3, 10, "=IFNA(NA(),\"none\")"},
    {3, 11, "=TEXTJOIN(\"-\",TRUE,A1:A3)"},
    {3, 12, "=BITXOR(12,10)"},
    {3, 13, "=DEC2HEX(255)"},
    {3, 14, "=SUM(Ends)"},  // a name that is a list of areas
    {3, 15, "=CONVERT(A4,\"kibyte\",\"bit\")"},
    {3, 16, "=ACCRINT(B1,B1+182,B1+90,0.5,A4*90,2,2)"},
    {3, 17, "=AMORDEGRC(2400,39679,39813,300,A1,0.15,1)"},
};

void MakeBook(Workbook& book) {
  book.RenameSheet(0, "Data");
  Sheet& d = book.GetSheet(0);
  for (int r = 0; r < 4; ++r) d.GetCell(0, r).SetText(std::to_string(r + 1));
  d.GetCell(1, 0).SetText("43861");  // 2020-01-31
  for (int i = 1; i <= 3; ++i)
    book.AppendSheet("Q" + std::to_string(i)).GetCell(0, 0).SetText(std::to_string(100 * i));
  book.DefineName("Amounts", "=Data!$A$1:$A$4");
  book.DefineName("Rate", "=0.5", 0);
  book.DefineName("Ends", "=Data!$A$1,Data!$A$4");
  for (const FeatureCell& f : kFormulas) d.GetCell(f.Col, f.Row).SetText(f.Formula);
  d.SetArrayFormula(Rect{4, 0, 4, 3}, "=A1:A4*10");
  d.SetArrayFormula(Rect{5, 0, 5, 0}, "=SUM(IF(A1:A4>2,A1:A4))");
}

std::string Shown(const CellValue& v) {
  switch (v.Kind) {
    case ValueKind::Number:
      return PlainNumberText(v.Number);
    case ValueKind::Text:
      return v.Text;
    case ValueKind::Boolean:
      return v.Number != 0 ? "TRUE" : "FALSE";
    case ValueKind::Error:
      return ErrorText(v.Error);
    default:
      return "";
  }
}

std::vector<std::pair<int, int>> Checked() {
  std::vector<std::pair<int, int>> cells;
  for (const FeatureCell& f : kFormulas) cells.push_back({f.Col, f.Row});
  for (int r = 0; r < 4; ++r) cells.push_back({4, r});
  cells.push_back({5, 0});
  return cells;
}

TEST(XlsFormulaFeatures, SurviveSavingAndReadingBack) {
  test::TempDir dir;
  Workbook book;
  MakeBook(book);
  std::string ours = dir.file("ours.xls");
  auto warnings = SaveWorkbook(ours, book);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  Workbook again;
  warnings = LoadWorkbook(ours, again);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  again.Recalculate();
  Sheet &s = book.GetSheet(0), &t = again.GetSheet(0);
  for (auto [c, r] : Checked()) {
    EXPECT_EQ(t.GetCell(c, r).Text(), s.GetCell(c, r).Text()) << ColumnName(c) << r + 1;
    EXPECT_EQ(t.GetCell(c, r).Value(), s.GetCell(c, r).Value()) << ColumnName(c) << r + 1;
  }
  EXPECT_EQ(again.Names(), book.Names());
  EXPECT_EQ(t.GetCell(4, 2).ArrayArea(), (Rect{4, 0, 4, 3}));
  // The external names as Excel 2007 and later write them.
  std::ifstream in(ours, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* name : {"_xlfn.IFNA", "_xlfn.TEXTJOIN", "_xlfn.BITXOR", "_xlfn.IFERROR"})
    EXPECT_NE(bytes.find(name), std::string::npos) << name;
  for (const char* name : {"DEC2HEX", "CONVERT", "ACCRINT", "AMORDEGRC"}) {
    EXPECT_NE(bytes.find(name), std::string::npos) << name;
    EXPECT_EQ(bytes.find(std::string("_xlfn.") + name), std::string::npos) << name;
  }
}

// PHONETIC and GETPIVOTDATA are Excel 97's built-in functions 360 and 358, not add-ins:
// python3-xlwt writes them by number and we read them; we write them by number (no external
// name) and gnumeric reads them back as those functions.
TEST(XlsFormulaFeatures, PhoneticAndPivotDataAreBuiltInFunctions) {
  if (!test::HavePythonModule("xlwt")) GTEST_SKIP() << "python3-xlwt is not installed";
  test::TempDir dir;
  std::string theirs = dir.file("xlwt.xls");
  int status = 0;
  test::Run(std::string(test::kPython) +
                " -c 'import sys, xlwt\n"
                "w = xlwt.Workbook(); s = w.add_sheet(\"S\"); s.write(0, 0, \"Hello\")\n"
                "s.write(0, 1, xlwt.Formula(\"PHONETIC(A1)\"))\n"
                "s.write(1, 1, "
                "xlwt.Formula(\"GETPIVOTDATA(\\\"Sales\\\",A1,\\\"Region\\\",\\\"East\\\")\"))\n"
                "w.save(sys.argv[1])' " +
                theirs,
            &status);
  ASSERT_EQ(status, 0);
  Workbook book;
  auto warnings = LoadWorkbook(theirs, book);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  book.Recalculate();
  Sheet& s = book.GetSheet(0);
  EXPECT_EQ(s.GetCell(1, 0).Text(), "=PHONETIC(A1)");
  EXPECT_EQ(Shown(s.GetCell(1, 0).Value()), "Hello");
  EXPECT_EQ(s.GetCell(1, 1).Text(), "=GETPIVOTDATA(\"Sales\",A1,\"Region\",\"East\")");
  EXPECT_EQ(Shown(s.GetCell(1, 1).Value()), "#REF!");

  std::string ours = dir.file("ours.xls");
  SaveWorkbook(ours, book);
  std::ifstream in(ours, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.find("PHONETIC"), std::string::npos);
  EXPECT_EQ(bytes.find("GETPIVOTDATA"), std::string::npos);
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  std::string xml = dir.file("ours.gnumeric");
  test::Run("ssconvert -T Gnumeric_XmlIO:sax " + ours + " " + xml + " 2>/dev/null", &status);
  ASSERT_EQ(status, 0);
  // gnumeric's XML escapes the quotes and spells GETPIVOTDATA in lower case.
  std::string text = test::Run("zcat -f " + xml);
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(text.find("=phonetic(a1)"), std::string::npos);
  EXPECT_NE(text.find("=getpivotdata(&quot;sales&quot;,a1,&quot;region&quot;,&quot;east&quot;)"),
            std::string::npos);
}

TEST(XlsFormulaFeatures, GnumericCalculatesOurFileAndWeReadItsOwn) {
  if (!test::HaveSsconvert()) GTEST_SKIP() << "gnumeric's ssconvert is not installed";
  test::TempDir dir;
  Workbook book;
  MakeBook(book);
  std::string ours = dir.file("ours.xls");
  SaveWorkbook(ours, book);
  int status = 0;
  test::Run("ssconvert --recalc -S -T Gnumeric_stf:stf_assistant -O 'format=raw' " + ours + " " +
                dir.file("sheet%n.csv") + " 2>/dev/null",
            &status);
  ASSERT_EQ(status, 0);
  auto rows = test::ReadDelimited(dir.file("sheet0.csv"));
  Sheet& s = book.GetSheet(0);
  for (auto [c, r] : Checked()) {
    ASSERT_LT(std::size_t(r), rows.size());
    std::string theirs =
        std::size_t(c) < rows[std::size_t(r)].size() ? rows[std::size_t(r)][std::size_t(c)] : "";
    EXPECT_EQ(theirs, Shown(s.GetCell(c, r).Value()))
        << ColumnName(c) << r + 1 << " " << s.GetCell(c, r).Text();
  }
  // Gnumeric writes the same workbook in its own way; we read its formulas and names.
  std::string back = dir.file("back.xls");
  test::Run(
      "ssconvert --export-type=Gnumeric_Excel:excel_biff8 " + ours + " " + back + " 2>/dev/null",
      &status);
  ASSERT_EQ(status, 0);
  Workbook theirs;
  auto warnings = LoadWorkbook(back, theirs);
  theirs.Recalculate();
  Sheet& t = theirs.GetSheet(0);
  for (auto [c, r] : Checked()) {
    // gnumeric 1.12.55 drops the arguments of SUMIFS when it writes .xls ("MS Excel can
    // only handle -1 not 3"): that cell keeps its value.
    if (c == 3 && r == 4) continue;
    EXPECT_TRUE(t.GetCell(c, r).IsFormula()) << ColumnName(c) << r + 1;
    EXPECT_EQ(t.GetCell(c, r).Value(), s.GetCell(c, r).Value())
        << ColumnName(c) << r + 1 << " " << t.GetCell(c, r).Text();
  }
  EXPECT_EQ(theirs.Names().size(), 3u);
}

// A name of the workbook's own that is a cell of another workbook cannot be calculated here;
// formulas typed after loading read the value the file cached for that cell (its CRN
// record), as the file's own formulas keep the values Excel saved. A cell the file cached
// nothing for leaves the name unknown.
TEST(XlsFormulaFeatures, NamesOfAnotherWorkbooksCellsReadTheCachedValue) {
  auto name = [](const std::string& text, std::uint16_t row, std::uint8_t col) {
    RecordBuilder b;
    b.u16(0).u8(0).u8(std::uint8_t(text.size())).u16(7).u16(0).u16(0).u32(0).u8(0);
    for (char c : text) b.u8(std::uint8_t(c));
    b.u8(0x3A).u16(1).u16(row).u16(col);  // [Rates.xls]Sheet1!$col$row
    return b.data();
  };
  RecordBuilder self, other, xct, crn, xs;
  self.u16(1).u16(0x0401);
  other.u16(1).unicodeString16(std::string("\x01") + "Rates.xls").unicodeString16("Sheet1");
  xct.u16(1).u16(0);       // one CRN record, of the book's first sheet
  crn.u8(2).u8(0).u16(3);  // row 4, columns A to C
  crn.u8(0x01).f64(1.25);
  crn.u8(0x02).unicodeString16("Net");
  crn.u8(0x10).u8(0x07).u8(0).u16(0).u32(0);  // #DIV/0!
  xs.u16(2).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0);
  const test::RecordList globals = {
      {rec::kSupBook, self.data()},      {rec::kSupBook, other.data()},
      {rec::kXct, xct.data()},           {rec::kCrn, crn.data()},
      {rec::kExternSheet, xs.data()},    {rec::kName, name("Rate", 3, 0)},
      {rec::kName, name("Label", 3, 1)}, {rec::kName, name("Ratio", 3, 2)},
      {rec::kName, name("Later", 9, 0)}};
  test::SheetRecords sheet{"Sheet1", 0, {}};
  sheet.records.push_back({rec::kNumber, test::NumberRecord(0, 0, 2)});
  Workbook book;
  LoadWorkbookStream(test::StreamOf({sheet}, globals), book);
  EXPECT_TRUE(book.Names().empty());  // kept as the file's records, for saving
  Sheet& s = book.GetSheet(0);
  const std::pair<const char*, CellValue> cases[] = {
      {"=Rate*A1", CellValue::FromNumber(2.5)},
      {"=Label&\"!\"", CellValue::FromText("Net!")},
      {"=ISERROR(Ratio)", CellValue::FromBoolean(true)},
      {"=ERROR.TYPE(Ratio)", CellValue::FromNumber(2)},
      {"=Later", CellValue::FromError(ErrorCode::Name)},
  };
  for (int r = 0; r < 5; ++r) s.GetCell(1, r).SetText(cases[r].first);
  for (int r = 0; r < 5; ++r) EXPECT_EQ(s.GetCell(1, r).Value(), cases[r].second) << cases[r].first;

  // Saved and read back, the link and its cached values come along: the formulas read them
  // again. The one of a name unknown here keeps its saved value, as such formulas do.
  test::TempDir dir;
  std::string path = dir.file("linked.xls");
  SaveWorkbook(path, book);
  Workbook again;
  LoadWorkbook(path, again);
  again.Recalculate();
  for (int r = 0; r < 5; ++r) {
    EXPECT_EQ(again.GetSheet(0).GetCell(1, r).IsFormula(), r < 4) << cases[r].first;
    if (r < 4) {
      EXPECT_EQ(again.GetSheet(0).GetCell(1, r).Text(), cases[r].first);
    }
    EXPECT_EQ(again.GetSheet(0).GetCell(1, r).Value(), cases[r].second) << cases[r].first;
  }
  // A name defined here comes before the link of the same name.
  again.DefineName("Label", "=\"own\"");
  EXPECT_EQ(again.GetSheet(0).GetCell(1, 1).Value(), CellValue::FromText("own!"));
}

}  // namespace
}  // namespace numora::xls

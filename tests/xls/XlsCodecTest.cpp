// The codec without the workbook model: fixtures from other programs, round trips of the
// record view, formula tokens, long strings, damaged files and atomic saving.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "XlsRecordStreams.h"
#include "XlsTestUtil.h"
#include "numora/xls/XlsError.h"
#include "xls/XlsFormula.h"
#include "xls/XlsReader.h"
#include "xls/XlsRecords.h"
#include "xls/XlsWriter.h"

namespace numora::xls {
namespace {

using test::Bof;
using test::FindCell;
using test::Fixture;
using test::FormulaRecord;
using test::NumberRecord;
using test::RecordList;
using test::SheetRecords;
using test::StreamOf;
using test::StringRecord;
using test::TextFormulaRecord;

// Compares the cached values of a sheet with the values another program computed.
void ExpectValuesLikeCsv(const XlsSheet& sheet, const std::string& csvPath) {
  auto rows = test::ReadDelimited(csvPath);
  ASSERT_FALSE(rows.empty()) << csvPath;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const std::string& want = rows[r][c];
      const XlsCell* cell = FindCell(sheet, int(r), int(c));
      std::string where = sheet.name + "!" + ColumnName(int(c)) + std::to_string(r + 1);
      if (want.empty()) {
        EXPECT_TRUE(!cell || cell->value.kind == XlsKind::Blank ||
                    (cell->value.kind == XlsKind::Text && cell->value.text.empty()))
            << where;
        continue;
      }
      ASSERT_NE(cell, nullptr) << where;
      const XlsValue& v = cell->value;
      char* end = nullptr;
      double number = std::strtod(want.c_str(), &end);
      if (*end == '\0') {
        ASSERT_EQ(v.kind, XlsKind::Number) << where;
        EXPECT_EQ(v.number, number) << where;
      } else if (want == "TRUE" || want == "FALSE") {
        ASSERT_EQ(v.kind, XlsKind::Boolean) << where;
        EXPECT_EQ(v.boolean, want == "TRUE") << where;
      } else {
        ASSERT_EQ(v.kind, XlsKind::Text) << where;
        EXPECT_EQ(v.text, want) << where;
      }
    }
  }
}

TEST(XlsFixtures, GnumericCachedResultsMatchItsCsv) {
  XlsBook book = ReadBookFile(Fixture("gnumeric-basic.xls"));
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, "Numbers");
  EXPECT_EQ(book.sheets[1].name, "Text & Refs");
  ExpectValuesLikeCsv(book.sheets[0], Fixture("gnumeric-basic.sheet0.csv"));
  ExpectValuesLikeCsv(book.sheets[1], Fixture("gnumeric-basic.sheet1.csv"));
}

// Both writers hold the same workbook: formulas, formats, merges, hidden rows and columns.
class XlsBasicFixture : public testing::TestWithParam<const char*> {};

TEST_P(XlsBasicFixture, HoldsTheWorkbook) {
  XlsBook book = ReadBookFile(Fixture(GetParam()));
  ASSERT_EQ(book.sheets.size(), 2u);
  const XlsSheet& s = book.sheets[0];
  struct {
    int row, col;
    const char* formula;
  } formulas[] = {
      {1, 2, "B2/SUM(B2:B5)"},
      {5, 1, "SUM(B2:B5)"},
      {6, 1, "AVERAGE(B2:B5)"},
      {7, 1, "COUNT(B2:B5)"},
      {8, 1, "MAX(B2:B5)"},
      {9, 1, "MIN(B2:B5)"},
      {11, 1, "IF(B6>1000,\"big\",\"small\")"},
      {12, 1, "2+3*4^2-(1-5)/2"},
  };
  for (const auto& f : formulas) {
    const XlsCell* c = FindCell(s, f.row, f.col);
    ASSERT_NE(c, nullptr) << f.formula;
    EXPECT_EQ(c->kind, XlsKind::Formula);
    EXPECT_EQ(test::FormulaAt(book, 0, f.row, f.col), f.formula);
  }
  const XlsCell* ref = FindCell(book.sheets[1], 1, 0);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(test::FormulaAt(book, 1, 1, 0), "Numbers!B6*2");
  EXPECT_EQ(FindCell(book.sheets[1], 0, 0)->value.text,
            "Unicode: R\xC3\xA9"
            "aumur \xC2\xB0"
            "C \xC2\xB5m \xC2\xBD");
  ASSERT_EQ(s.merges.size(), 1u);
  EXPECT_EQ(s.merges[0], (XlsRange{14, 15, 0, 2}));
  ASSERT_TRUE(s.rows.count(13));
  EXPECT_TRUE(s.rows.at(13).hidden);
  EXPECT_EQ(s.rows.at(0).heightTwips, 480);
  bool hiddenD = false;
  for (const XlsColInfo& ci : s.cols) hiddenD |= ci.first <= 3 && ci.last >= 3 && ci.hidden;
  EXPECT_TRUE(hiddenD);
  // B2 carries the custom currency format, A1 a bold 12-point font, A6 borders and a fill.
  const XlsXf& b2 = book.xfs.at(std::size_t(FindCell(s, 1, 1)->xf));
  EXPECT_EQ(book.formats.at(b2.format), "_($#,##0.00_);[Red]($#,##0.00)");
  const XlsFont& a1 =
      book.fonts.at(std::size_t(book.xfs.at(std::size_t(FindCell(s, 0, 0)->xf)).font));
  EXPECT_TRUE(a1.bold);
  EXPECT_EQ(a1.heightTwips, 240);
  const XlsXf& a6 = book.xfs.at(std::size_t(FindCell(s, 5, 0)->xf));
  EXPECT_EQ(a6.border[kBottom], 6);  // double
  EXPECT_EQ(a6.border[kLeft], 1);    // thin
  EXPECT_EQ(a6.pattern, 1);
}

INSTANTIATE_TEST_SUITE_P(Writers, XlsBasicFixture,
                         testing::Values("xlwt-basic.xls", "gnumeric-basic.xls",
                                         "gnumeric-biff7-basic.xls"));

TEST(XlsFixtures, GridSumsEqualTheirRows) {
  XlsBook book = ReadBookFile(Fixture("gnumeric-grid-3000x11.xls"));
  ASSERT_EQ(book.sheets.size(), 1u);
  const XlsSheet& s = book.sheets[0];
  std::vector<double> sums(3000, 0.0);
  int formulas = 0;
  for (const XlsCell& c : s.cells) {
    ASSERT_LT(c.row, 3000);
    if (c.kind == XlsKind::Number && c.col < 10) sums[std::size_t(c.row)] += c.value.number;
    if (c.kind == XlsKind::Formula) {
      ++formulas;
      EXPECT_EQ(FormulaText(book, 0, c.row, c.col, c.formula),
                "SUM(A" + std::to_string(c.row + 1) + ":J" + std::to_string(c.row + 1) + ")");
    }
  }
  EXPECT_EQ(formulas, 3000);
  for (const XlsCell& c : s.cells) {
    if (c.kind == XlsKind::Formula) {
      EXPECT_NEAR(c.value.number, sums[std::size_t(c.row)], 1e-9);
    }
  }
}

// What we read, we write and read back unchanged.
class XlsRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(XlsRoundTrip, RecordViewSurvives) {
  XlsBook a = ReadBookFile(Fixture(GetParam()));
  std::vector<std::string> warnings;
  XlsBook b = ReadBook(WriteBook(a, &warnings));
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  ASSERT_EQ(a.sheets.size(), b.sheets.size());
  for (std::size_t i = 0; i < a.sheets.size(); ++i) {
    const XlsSheet& sa = a.sheets[i];
    const XlsSheet& sb = b.sheets[i];
    EXPECT_EQ(sa.name, sb.name);
    ASSERT_EQ(sa.cells.size(), sb.cells.size()) << sa.name;
    for (std::size_t k = 0; k < sa.cells.size(); ++k) {
      const XlsCell& ca = sa.cells[k];
      const XlsCell& cb = sb.cells[k];
      std::string where = sa.name + "!" + ColumnName(ca.col) + std::to_string(ca.row + 1);
      EXPECT_EQ(ca.row, cb.row) << where;
      EXPECT_EQ(ca.col, cb.col) << where;
      EXPECT_EQ(ca.xf, cb.xf) << where;
      EXPECT_EQ(ca.kind, cb.kind) << where;
      EXPECT_EQ(FormulaText(a, int(i), ca.row, ca.col, ca.formula),
                FormulaText(b, int(i), cb.row, cb.col, cb.formula))
          << where;
      EXPECT_EQ(ca.value.kind, cb.value.kind) << where;
      EXPECT_EQ(ca.value.text, cb.value.text) << where;
      EXPECT_TRUE(ca.value.number == cb.value.number ||
                  (std::isnan(ca.value.number) && std::isnan(cb.value.number)))
          << where;
      EXPECT_EQ(ca.value.boolean, cb.value.boolean) << where;
    }
    EXPECT_EQ(sa.merges, sb.merges);
    ASSERT_EQ(sa.rows.size(), sb.rows.size());
    for (const auto& [r, info] : sa.rows) {
      EXPECT_EQ(info.hidden, sb.rows.at(r).hidden);
      EXPECT_EQ(info.heightTwips, sb.rows.at(r).heightTwips);
    }
    ASSERT_EQ(sa.cols.size(), sb.cols.size());
    for (std::size_t k = 0; k < sa.cols.size(); ++k) {
      EXPECT_EQ(sa.cols[k].width, sb.cols[k].width);
      EXPECT_EQ(sa.cols[k].hidden, sb.cols[k].hidden);
    }
  }
  EXPECT_EQ(a.xfs, b.xfs);
  EXPECT_EQ(a.formats, b.formats);
  EXPECT_EQ(a.palette, b.palette);
  ASSERT_LE(a.fonts.size(), b.fonts.size());
  for (std::size_t k = 0; k < a.fonts.size(); ++k) EXPECT_EQ(a.fonts[k], b.fonts[k]);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsRoundTrip,
                         testing::Values("xlwt-basic.xls", "gnumeric-basic.xls",
                                         "gnumeric-biff7-basic.xls", "xlwt-grid-3000x11.xls",
                                         "gnumeric-grid-3000x11.xls"));

// ---- strings ----

XlsBook TextBook(const std::vector<std::string>& texts) {
  XlsBook book;
  AddStandardFormats(book);
  XlsSheet s;
  s.name = "Texts";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    XlsCell c;
    c.row = int(i);
    c.kind = XlsKind::Text;
    c.value.kind = XlsKind::Text;
    c.value.text = texts[i];
    s.cells.push_back(c);
  }
  book.sheets.push_back(s);
  return book;
}

int CountRecords(const Bytes& stream, std::uint16_t code) {
  int n = 0;
  std::size_t at = 0;
  // Walk raw headers: the cursor joins continuations, so count them by hand.
  while (at + 4 <= stream.size()) {
    std::uint16_t c = std::uint16_t(stream[at] | (stream[at + 1] << 8));
    std::size_t len = std::size_t(stream[at + 2] | (stream[at + 3] << 8));
    if (c == code) ++n;
    at += 4 + len;
  }
  return n;
}

TEST(XlsStrings, LongAndManyStringsCrossRecordBoundaries) {
  std::string greek;
  for (int i = 0; i < 9000; ++i) greek += "\xCE\xB1\xCE\xB2";  // 18000 wide characters
  std::vector<std::string> texts = {std::string(30000, 'x'), greek, "", "caf\xC3\xA9",
                                    "\xF0\x9F\x98\x80 astral"};
  for (int i = 0; i < 4000; ++i) texts.push_back("string number " + std::to_string(i));
  texts.push_back(greek + std::string(5000, 'y'));
  Bytes stream = WriteBook(TextBook(texts));
  EXPECT_GE(CountRecords(stream, rec::kContinue), 8);
  XlsBook back = ReadBook(stream);
  ASSERT_EQ(back.sheets.size(), 1u);
  const auto& cells = back.sheets[0].cells;
  ASSERT_EQ(cells.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(cells[i].value.text, texts[i]) << i;
}

// Excel reads the workbook stream only from the compound file's big sectors.
TEST(XlsStrings, SmallWorkbooksArePaddedToAFullStream) {
  Bytes stream = WriteBook(TextBook({"tiny"}));
  EXPECT_EQ(stream.size(), 4096u);
  EXPECT_EQ(ReadBook(stream).sheets.at(0).cells.at(0).value.text, "tiny");
}

// ---- damaged and hostile files ----

std::string ErrorOf(const Bytes& file) {
  try {
    ReadBook(ReadWorkbookStream(file.data(), file.size()));
  } catch (const XlsError& e) {
    return e.what();
  }
  return "";
}

TEST(XlsDamaged, ClearErrorsForWhatIsNotAWorkbook) {
  EXPECT_NE(ErrorOf(Bytes{'h', 'e', 'l', 'l', 'o'}).find("not an Excel 97 workbook"),
            std::string::npos);
  // A BOF of an older version, an encrypted workbook, a record running past the end.
  auto streamWith = [](std::vector<std::pair<std::uint16_t, Bytes>> records) {
    Bytes s;
    for (auto& [code, data] : records) AppendRecord(s, code, data);
    return MakeCompoundFile(s);
  };
  Bytes biff4 = streamWith({{rec::kBof, {0x00, 0x04, 0x05, 0x00, 0, 0, 0, 0}}});
  EXPECT_NE(ErrorOf(biff4).find("not Excel 4.0 and older"), std::string::npos) << ErrorOf(biff4);
  Bytes bof = {0x00, 0x06, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes enc = streamWith({{rec::kBof, bof}, {rec::kFilePass, {0, 0}}});
  EXPECT_NE(ErrorOf(enc).find("encrypted"), std::string::npos);
  Bytes s;
  AppendRecord(s, rec::kBof, bof);
  s.insert(s.end(), {0x31, 0x00, 0xFF, 0x00, 1, 2});
  std::string past = ErrorOf(MakeCompoundFile(s));
  EXPECT_NE(past.find("record runs past the end of the stream (at byte 20)"), std::string::npos)
      << past;
  Bytes noEof = streamWith({{rec::kBof, bof}});
  EXPECT_NE(ErrorOf(noEof).find("without an EOF"), std::string::npos);
}

// Writers other than Excel name the workbook stream in other cases; Excel and xlrd read
// them all.
TEST(XlsDamaged, TheWorkbookStreamIsFoundInAnyCase) {
  Bytes stream = ReadWorkbookStream(Fixture("xlwt-basic.xls"));
  for (const char* name : {"WORKBOOK", "workbook", "WorkBook"}) {
    Bytes file = MakeCompoundFile(stream, name);
    XlsBook book = ReadBook(ReadWorkbookStream(file.data(), file.size()));
    ASSERT_EQ(book.sheets.size(), 2u) << name;
    EXPECT_EQ(book.sheets[1].name, "Text & Refs") << name;
  }
  Bytes other = MakeCompoundFile(stream, "Workbooks");
  EXPECT_NE(ErrorOf(other).find("has no Workbook stream"), std::string::npos) << ErrorOf(other);
}

// One damaged record costs that record, not the file: a FONT cut short is skipped, a
// FORMAT whose text is one character short keeps the characters it has (as xlrd reads
// it), a NUMBER cut short loses its cell; each with a warning.
TEST(XlsDamaged, ADamagedRecordCostsOnlyThatRecord) {
  RecordBuilder format;
  format.u16(164).u16(5).u8(0).bytes(reinterpret_cast<const std::uint8_t*>("0.00"), 4);
  SheetRecords sheet{"Data", 0, {}};
  sheet.records.push_back({rec::kNumber, {0, 0, 0, 0}});
  sheet.records.push_back({rec::kNumber, NumberRecord(1, 0, 2.5)});
  XlsBook book =
      ReadBook(StreamOf({sheet}, {{rec::kFont, {0xC8, 0}}, {rec::kFormat, format.data()}}));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_EQ(book.formats.at(164), "0.00");
  ASSERT_EQ(book.sheets[0].cells.size(), 1u);
  EXPECT_EQ(book.sheets[0].cells[0].value.number, 2.5);
  std::string all;
  for (const std::string& w : book.warnings) all += w + "\n";
  EXPECT_NE(all.find("record too short in record 0x0031"), std::string::npos) << all;
  EXPECT_NE(all.find("number format 164 \"0.00\" is shorter than its record says"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("sheet 'Data': a damaged record was skipped: record too short in record "
                     "0x0203"),
            std::string::npos)
      << all;
}

// Cut and scrambled fixtures either read or fail with XlsError; nothing else may happen
// (the sanitizer build watches for faults).
TEST(XlsDamaged, CutAndScrambledStreamsFailCleanly) {
  for (const char* name : {"xlwt-basic.xls", "gnumeric-basic.xls"}) {
    Bytes stream = ReadWorkbookStream(Fixture(name));
    for (std::size_t len = 0; len < stream.size(); len += 97) {
      Bytes cut(stream.begin(), stream.begin() + std::ptrdiff_t(len));
      try {
        ReadBook(cut);
      } catch (const XlsError&) {
      }
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
      Bytes bad = stream;
      for (int k = 0; k < 8; ++k) bad[rng() % bad.size()] = std::uint8_t(rng());
      try {
        ReadBook(bad);
      } catch (const XlsError&) {
      }
    }
  }
}

// ---- saving ----

TEST(XlsSave, ReplacesTheFileAndLeavesNoTemporaryFile) {
  test::TempDir dir;
  std::string path = dir.file("book.xls");
  { std::ofstream(path) << "old contents"; }
  WriteBookFile(path, TextBook({"new"}));
  EXPECT_EQ(ReadBookFile(path).sheets[0].cells[0].value.text, "new");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) ++files, (void)e;
  EXPECT_EQ(files, 1);
}

TEST(XlsSave, AFailedSaveKeepsThePreviousFile) {
  test::TempDir dir;
  std::string path = dir.file("book.xls");
  { std::ofstream(path) << "old contents"; }
  XlsBook empty;  // a workbook without sheets cannot be written
  EXPECT_THROW(WriteBookFile(path, empty), XlsError);
  // The target cannot be replaced: a folder stands where the file should go.
  std::filesystem::create_directory(dir.file("taken.xls"));
  std::filesystem::create_directory(dir.file("taken.xls/inner"));
  EXPECT_THROW(WriteBookFile(dir.file("taken.xls"), TextBook({"x"})), XlsError);
  EXPECT_THROW(WriteBookFile(dir.file("missing/book.xls"), TextBook({"x"})), XlsError);
  std::ifstream in(path);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "old contents");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) ++files, (void)e;
  EXPECT_EQ(files, 2);  // book.xls and the folder, no temporary file
}

}  // namespace
}  // namespace numora::xls

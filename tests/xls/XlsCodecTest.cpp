// The codec without the workbook model: fixtures from other programs, round trips of the
// record view, formula tokens, long strings, damaged files and atomic saving.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "XlsTestUtil.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsFormula.h"
#include "numora/xls/XlsReader.h"
#include "numora/xls/XlsRecords.h"
#include "numora/xls/XlsWriter.h"

namespace numora::xls {
namespace {

using test::Fixture;

const XlsCell* FindCell(const XlsSheet& s, int row, int col) {
  for (const XlsCell& c : s.cells)
    if (c.row == row && c.col == col) return &c;
  return nullptr;
}

// Compares the cached values of a sheet with the values another program computed.
void ExpectValuesLikeCsv(const XlsSheet& sheet, const std::string& csvPath) {
  auto rows = test::ReadCsv(csvPath);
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
    EXPECT_EQ(c->formula, f.formula);
  }
  const XlsCell* ref = FindCell(book.sheets[1], 1, 0);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->formula, "Numbers!B6*2");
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
      EXPECT_EQ(c.formula,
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
      EXPECT_EQ(ca.formula, cb.formula) << where;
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

// ---- formulas ----

std::vector<std::string> kSheets = {"Sheet1", "Sheet2", "My Sheet", "it's"};

std::string RoundTripFormula(const std::string& text) {
  FormulaEncodeContext enc;
  enc.sheetRef = [](const std::string& s) {
    for (std::size_t i = 0; i < kSheets.size(); ++i)
      if (kSheets[i] == s) return int(i);
    return -1;
  };
  EncodedFormula f = EncodeFormula(text, enc);
  FormulaDecodeContext dec;
  dec.sheets = &kSheets;
  return DecodeFormula(f.tokens.data(), f.tokens.size(), f.extra.data(), f.extra.size(), dec);
}

TEST(XlsFormula, TextSurvivesTheTokens) {
  const char* same[] = {
      "1+2*3",
      "(1+2)*3",
      "2-3-4",
      "2-(3-4)",
      "2^3^2",
      "-A1^2",
      "A1%",
      "-(A1+B1)",
      "SUM(A1:B2,$C$3,C$4,$D5)",
      "IF(A1>=1,\"yes\",\"say \"\"hi\"\"\")",
      "IF(A1,,1)",
      "Sheet2!A1+'My Sheet'!$B$2:C3",
      "'it''s'!A1",
      "AVERAGE(1,2,3)",
      "ROUND(PI(),2)",
      "COUNT()",
      "A1&\"x\"",
      "A1<>B1",
      "A1<=B1",
      "TRUE",
      "NOT(FALSE)",
      "#DIV/0!",
      "ISNA(#N/A)",
      "{1,2;3,4}",
      "SUM({1,\"a\";TRUE,#REF!})",
      "1.5E+300",
      "0.1",
      "70000",
      "NOW()",
      "CONCATENATE(\"R\u00E9aumur\",\"\u03B1\u03B2\")",
      "\"\xF0\x9F\x98\x80\"&{\"\xF0\x9F\x98\x80\"}",  // astral characters
      "VLOOKUP(A1,Sheet1!A1:B10,2,FALSE)",
      "IV65536",
      "SUMPRODUCT(A1:A3*B1:B3)",
      "ERROR.TYPE(A1)",
      "LOG10(100)",
      "SUM(A:A)",
      "SUM($B:C,Sheet2!D:D)",
      "SUM(2:3)+SUM($5:$5)",
  };
  for (const char* text : same) EXPECT_EQ(RoundTripFormula(text), text);
  // Accepted forms that are written in Excel's own spelling.
  EXPECT_EQ(RoundTripFormula("=sum( a1 : b2 )"), "SUM(A1:B2)");
  EXPECT_EQ(RoundTripFormula("B2:A1"), "A1:B2");
  EXPECT_EQ(RoundTripFormula("1e3"), "1000");
  EXPECT_EQ(RoundTripFormula("A1:IV65536"), "A:IV");
}

TEST(XlsFormula, FixedAndVariableCountsUseTheirTokens) {
  FormulaEncodeContext enc;
  // ROUND takes exactly two arguments: a function token without a count.
  EncodedFormula fixed = EncodeFormula("ROUND(1,2)", enc);
  ASSERT_EQ(fixed.tokens.size(), 3u + 3u + 3u);
  EXPECT_EQ(fixed.tokens[6], 0x41);
  EXPECT_EQ(fixed.tokens[7], 27);
  // SUM takes any number: the count travels with it; its range argument is a reference.
  EncodedFormula var = EncodeFormula("SUM(A1:B2)", enc);
  ASSERT_EQ(var.tokens.size(), 9u + 4u);
  EXPECT_EQ(var.tokens[0], 0x25);
  EXPECT_EQ(var.tokens[9], 0x42);
  EXPECT_EQ(var.tokens[10], 1);
  EXPECT_EQ(var.tokens[11], 4);
  // A function that answers a reference keeps the reference class inside SUM.
  EncodedFormula offset = EncodeFormula("SUM(OFFSET(A1,0,0,2,1))", enc);
  ASSERT_EQ(offset.tokens.size(), 5u + 4 * 3 + 4 + 4);
  EXPECT_EQ(offset.tokens[17], 0x22);  // OFFSET, reference class
  EXPECT_EQ(offset.tokens[21], 0x42);  // SUM, value class
}

TEST(XlsFormula, UnstorableTextSaysWhy) {
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"SUM(", "formula ends early"},
      {"FOO(1)", "unknown function FOO"},
      {"ROUND(1)", "ROUND takes 2 arguments, not 1"},
      {"Nowhere!A1", "unknown sheet 'Nowhere'"},
      {"1+", "formula ends early"},
      {"\"open", "missing closing quote"},
      {"IV65537", "reference outside the sheet"},
      {"IW1", "reference outside the sheet"},
      {"total", "unknown name 'total'"},
      {"1 2", "unexpected '2'"},
      {"{1,2;3}", "rows of a constant array differ"},
  };
  FormulaEncodeContext enc;
  enc.sheetRef = [](const std::string&) { return -1; };
  for (const auto& c : cases) {
    try {
      EncodeFormula(c.text, enc);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const XlsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
}

TEST(XlsFormula, DamagedTokensSayWhy) {
  FormulaDecodeContext ctx;
  struct {
    std::vector<std::uint8_t> tokens;
    const char* message;
  } cases[] = {
      {{0x03}, "lacks its operand"},
      {{0x1E, 1, 0, 0x1E, 2, 0}, "do not form one expression"},
      {{0x1F, 0, 0}, "ends early"},
      {{0x41, 0xFF, 0x7F}, "unknown function"},
      {{0x42, 1, 27, 0, 0x1E, 1, 0}, "ROUND with 1 arguments"},
      {{0x3A, 5, 0, 0, 0, 0, 0xC0}, "unknown sheet"},
      {{0xFF}, "unknown token 0xFF"},
  };
  for (const auto& c : cases) {
    try {
      DecodeFormula(c.tokens.data(), c.tokens.size(), nullptr, 0, ctx);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const XlsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

// A stream written record by record: the globals with one entry per sheet (its type and
// name), then each sheet's records between BOF and EOF.
struct SheetRecords {
  std::string name;
  std::uint8_t type = 0;  // 0 worksheet, 2 chart
  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> records;
};

std::vector<std::uint8_t> Bof(std::uint16_t type) {
  RecordBuilder b;
  b.u16(kBiff8Version).u16(type).u16(0).u16(0).u32(0).u32(6);
  return b.data();
}

using RecordList = std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>;

Bytes StreamOf(const std::vector<SheetRecords>& sheets, const RecordList& globals = {}) {
  Bytes s;
  AppendRecord(s, rec::kBof, Bof(kBofGlobals));
  for (const auto& [code, data] : globals) AppendRecord(s, code, data);
  std::vector<std::size_t> patches;
  for (const SheetRecords& sh : sheets) {
    RecordBuilder b;
    b.u32(0).u8(0).u8(sh.type).unicodeString8(sh.name);
    patches.push_back(s.size() + 4);
    AppendRecord(s, rec::kBoundSheet, b);
  }
  AppendRecord(s, rec::kEof, {});
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    std::uint32_t at = std::uint32_t(s.size());
    for (int k = 0; k < 4; ++k) s[patches[i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
    AppendRecord(s, rec::kBof, Bof(sheets[i].type == 2 ? kBofChart : kBofWorksheet));
    for (const auto& [code, data] : sheets[i].records) AppendRecord(s, code, data);
    AppendRecord(s, rec::kEof, {});
  }
  return s;
}

std::vector<std::uint8_t> NumberRecord(int row, int col, double v) {
  RecordBuilder n;
  n.u16(std::uint16_t(row)).u16(std::uint16_t(col)).u16(15).f64(v);
  return n.data();
}

// A formula record with a cached number and the tokens given.
std::vector<std::uint8_t> FormulaRecord(int row, int col, double cached,
                                        const std::vector<std::uint8_t>& tokens) {
  RecordBuilder f;
  f.u16(std::uint16_t(row)).u16(std::uint16_t(col)).u16(15).f64(cached).u16(0).u32(0);
  f.u16(std::uint16_t(tokens.size())).bytes(tokens.data(), tokens.size());
  return f.data();
}

// A formula record whose cached result is a text (in the STRING record that follows).
std::vector<std::uint8_t> TextFormulaRecord(int row, int col,
                                            const std::vector<std::uint8_t>& tokens) {
  std::vector<std::uint8_t> f = FormulaRecord(row, col, 0, tokens);
  const std::uint8_t textResult[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  std::copy(textResult, textResult + 8, f.begin() + 6);
  return f;
}

std::vector<std::uint8_t> StringRecord(const std::string& text) {
  RecordBuilder b;
  b.unicodeString16(text);
  return b.data();
}

// Writers that fill formulas down store them once as a shared formula with offsets.
TEST(XlsFormula, SharedFormulasTakeTheirCellsPlace) {
  SheetRecords sheet{"Shared", 0, {}};
  for (int r = 0; r < 2; ++r) {
    sheet.records.push_back({rec::kNumber, NumberRecord(r, 0, r + 2)});
    // B(r+1) points at the shared formula anchored at B1.
    sheet.records.push_back({rec::kFormula, FormulaRecord(r, 1, 0, {0x01, 0, 0, 1, 0})});
    if (r == 0) {
      RecordBuilder sh;  // B1:B2 = (cell to the left) * 10
      sh.u16(0).u16(1).u8(1).u8(1).u8(0).u8(2).u16(9);
      sh.u8(0x4C).u16(0).u16(0xC000 | 0xFF);  // row offset 0, column offset -1
      sh.u8(0x1E).u16(10).u8(0x05);
      sheet.records.push_back({rec::kShrFmla, sh.data()});
    }
  }
  XlsBook book = ReadBook(StreamOf({sheet}));
  ASSERT_EQ(book.sheets.size(), 1u);
  EXPECT_TRUE(book.warnings.empty()) << book.warnings.front();
  ASSERT_NE(FindCell(book.sheets[0], 0, 1), nullptr);
  EXPECT_EQ(FindCell(book.sheets[0], 0, 1)->formula, "A1*10");
  EXPECT_EQ(FindCell(book.sheets[0], 1, 1)->formula, "A2*10");
}

// B1:B2 = (cell to the left) & "x", a shared formula whose range starts at COLUMN.
std::vector<std::uint8_t> SharedConcat(int firstCol) {
  RecordBuilder sh;
  sh.u16(0).u16(1).u8(std::uint8_t(firstCol)).u8(1).u8(0).u8(2).u16(10);
  sh.u8(0x4C).u16(0).u16(0xC000 | 0xFF);  // row offset 0, column offset -1
  sh.u8(0x17).u8(1).u8(0).u8('x').u8(0x08);
  return sh.data();
}

// Where the shared tokens are found and where a formula's cached text comes from, as
// writers lay the records out: the cells point at the first cell holding the formula
// (not always the range's corner), and records may stand between a FORMULA record and
// its STRING record.
TEST(XlsFormula, SharedFormulasAndCachedTextsFollowTheirCells) {
  struct Case {
    const char* what;
    int rangeFirstCol;
    std::uint16_t between;  // a record between the FORMULA/SHRFMLA and the STRING
    std::uint16_t formulaId;
  } cases[] = {
      {"range at the formula", 1, 0, rec::kFormula},
      {"range starting left of the formula", 0, 0, rec::kFormula},
      {"a TABLE-like record in between", 1, 0x0236, rec::kFormula},
      {"the older FORMULA id", 1, 0, rec::kFormula4},
  };
  for (const Case& k : cases) {
    SheetRecords sheet{"Shared", 0, {}};
    const std::uint16_t formulaId = k.formulaId;
    for (int r = 0; r < 2; ++r) {
      sheet.records.push_back({rec::kNumber, NumberRecord(r, 0, r + 2)});
      sheet.records.push_back({formulaId, TextFormulaRecord(r, 1, {0x01, 0, 0, 1, 0})});
      if (r == 0) sheet.records.push_back({rec::kShrFmla, SharedConcat(k.rangeFirstCol)});
      if (k.between) sheet.records.push_back({k.between, {0, 0, 0, 0}});
      sheet.records.push_back({rec::kString, StringRecord(std::to_string(r + 2) + "x")});
    }
    XlsBook book = ReadBook(StreamOf({sheet}));
    ASSERT_EQ(book.sheets.size(), 1u) << k.what;
    EXPECT_TRUE(book.warnings.empty()) << k.what << ": " << book.warnings.front();
    const XlsSheet& s = book.sheets[0];
    for (int r = 0; r < 2; ++r) {
      const XlsCell* c = FindCell(s, r, 1);
      ASSERT_NE(c, nullptr) << k.what;
      EXPECT_EQ(c->kind, XlsKind::Formula) << k.what;
      EXPECT_EQ(c->formula, "A" + std::to_string(r + 1) + "&\"x\"") << k.what;
      EXPECT_EQ(c->value.kind, XlsKind::Text) << k.what;
      EXPECT_EQ(c->value.text, std::to_string(r + 2) + "x") << k.what;
    }
  }
}

// A STRING record belongs to the formula right before it: after another cell it is
// nobody's.
TEST(XlsFormula, AStringAfterAnotherCellIsNotAFormulasResult) {
  SheetRecords sheet{"S", 0, {}};
  sheet.records.push_back({rec::kFormula, TextFormulaRecord(0, 0, {0x17, 2, 0, 'o', 'k'})});
  sheet.records.push_back({rec::kNumber, NumberRecord(0, 1, 5)});
  sheet.records.push_back({rec::kString, StringRecord("stray")});
  XlsBook book = ReadBook(StreamOf({sheet}));
  const XlsCell* c = FindCell(book.sheets.at(0), 0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value.kind, XlsKind::Text);
  EXPECT_EQ(c->value.text, "");
}

// Chart sheets are kept aside whole and a formula that cannot be read keeps its last
// value, each with a warning, never the end of the import; charts and drawings inside a
// sheet are carried through whole, in their order.
TEST(XlsDamaged, WhatCannotBeReadIsSkippedWithAWarning) {
  SheetRecords chart{"Chart1", 2, {{rec::kNumber, NumberRecord(0, 0, 1)}}};
  SheetRecords data{"Data", 0, {}};
  data.records.push_back({rec::kNumber, NumberRecord(0, 0, 5)});
  data.records.push_back({rec::kBof, Bof(kBofChart)});  // an embedded chart
  data.records.push_back({rec::kNumber, NumberRecord(9, 9, 99)});
  data.records.push_back({rec::kEof, {}});
  data.records.push_back({rec::kFormula, FormulaRecord(1, 0, 42, {0x41, 0xFF, 0x7F})});
  data.records.push_back({rec::kFormula, FormulaRecord(2, 0, 7, {0x1E, 7, 0})});
  data.records.push_back({rec::kMsoDrawing, {0x0F, 0x00, 0x02, 0xF0}});
  data.records.push_back({rec::kSxView, {0, 0, 0, 0}});
  XlsBook book = ReadBook(StreamOf({chart, data}));
  ASSERT_EQ(book.sheets.size(), 1u);
  const XlsSheet& s = book.sheets[0];
  EXPECT_EQ(s.name, "Data");
  EXPECT_EQ(s.cells.size(), 3u);  // nothing from the embedded chart
  const XlsCell* bad = FindCell(s, 1, 0);
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->kind, XlsKind::Number);
  EXPECT_EQ(bad->value.number, 42);
  EXPECT_EQ(FindCell(s, 2, 0)->formula, "7");
  std::string all;
  for (const std::string& w : book.warnings) all += w + "\n";
  EXPECT_NE(all.find("chart sheet 'Chart1' is kept but not shown"), std::string::npos) << all;
  ASSERT_EQ(book.chartSheets.size(), 1u);
  EXPECT_EQ(book.chartSheets[0].name, "Chart1");
  EXPECT_EQ(book.chartSheets[0].fileEntry, 0);
  EXPECT_NE(all.find("sheet 'Data' cell A2: formula uses an unknown function (number 32767)"),
            std::string::npos)
      << all;
  EXPECT_NE(all.find("its last value is kept"), std::string::npos) << all;
  EXPECT_NE(all.find("pivot tables are not supported"), std::string::npos) << all;
  std::vector<std::uint16_t> kept;
  for (std::size_t at = 0; at + 4 <= s.keptObjects.size();) {
    kept.push_back(std::uint16_t(s.keptObjects[at] | (s.keptObjects[at + 1] << 8)));
    at += 4 + std::size_t(s.keptObjects[at + 2] | (s.keptObjects[at + 3] << 8));
  }
  EXPECT_EQ(kept,
            (std::vector<std::uint16_t>{rec::kBof, rec::kNumber, rec::kEof, rec::kMsoDrawing}));
}

// An Excel 95 stream as Excel writes it with a Cyrillic code page: texts are bytes in code
// page 1251, references lay out rows in words and columns in bytes, other sheets go by
// their order, shared formulas hold 14-bit row offsets.
TEST(XlsExcel95, CodePageTextsAndOlderTokens) {
  auto bytes = [](const char* s) { return std::vector<std::uint8_t>(s, s + std::strlen(s)); };
  auto bof = [](std::uint16_t type) {
    RecordBuilder b;
    b.u16(kBiff5Version).u16(type).u16(0).u16(0);
    return b.data();
  };
  const std::vector<std::uint8_t> names[2] = {bytes("\xC4\xE0\xED\xED\xFB\xE5"),
                                              bytes("\xCB\xE8\xF1\xF2\x20\xE4\xE2\xE0")};
  Bytes s;
  AppendRecord(s, rec::kBof, bof(kBofGlobals));
  AppendRecord(s, rec::kCodePage, {0xE3, 0x04});  // 1251
  std::size_t patches[2];
  for (int i = 0; i < 2; ++i) {
    RecordBuilder b;
    b.u32(0).u8(0).u8(0).u8(std::uint8_t(names[i].size())).bytes(names[i].data(), names[i].size());
    patches[i] = s.size() + 4;
    AppendRecord(s, rec::kBoundSheet, b);
  }
  AppendRecord(s, rec::kEof, {});
  for (int i = 0; i < 2; ++i) {
    std::uint32_t at = std::uint32_t(s.size());
    for (int k = 0; k < 4; ++k) s[patches[i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
    AppendRecord(s, rec::kBof, bof(kBofWorksheet));
    if (i == 0) {
      RecordBuilder label;  // A1 = "Привет"
      label.u16(0).u16(0).u16(15).u16(6).bytes(
          reinterpret_cast<const std::uint8_t*>("\xCF\xF0\xE8\xE2\xE5\xF2"), 6);
      AppendRecord(s, rec::kLabel, label);
      // B1 = the other sheet's B3: this workbook (-1), sheets 1 to 1, row 2, column 1.
      AppendRecord(
          s, rec::kFormula,
          FormulaRecord(0, 1, 0,
                        {0x3A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0x02, 0xC0, 0x01}));
      // B2 = A$1 & "ж"
      AppendRecord(s, rec::kFormula,
                   FormulaRecord(1, 1, 0, {0x24, 0x00, 0x40, 0x00, 0x17, 1, 0xE6, 0x08}));
      // B4 = a reference to a deleted sheet; B5 = SUM($A$1:$A$2) over the older area layout
      AppendRecord(s, rec::kFormula,
                   FormulaRecord(3, 1, 0,
                                 {0x3A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                                  0x00, 0x00, 0x00}));
      AppendRecord(s, rec::kFormula,
                   FormulaRecord(4, 1, 0, {0x25, 0, 0, 1, 0, 0, 0, 0x42, 1, 4, 0}));
      // C2:C3 = the cell up and to the left, one shared formula.
      for (int r = 1; r <= 2; ++r) {
        AppendRecord(s, rec::kFormula, FormulaRecord(r, 2, 0, {0x01, 1, 0, 2, 0}));
        if (r == 1) {
          RecordBuilder sh;
          sh.u16(1).u16(2).u8(2).u8(2).u8(0).u8(2).u16(4);
          sh.u8(0x2C).u16(0xFFFF).u8(0xFF);  // row offset -1 in 14 bits, column offset -1
          AppendRecord(s, rec::kShrFmla, sh);
        }
      }
    }
    AppendRecord(s, rec::kEof, {});
  }
  Bytes file = MakeCompoundFile(s, "Book");
  XlsBook book = ReadBook(ReadWorkbookStream(file.data(), file.size()));
  ASSERT_EQ(book.sheets.size(), 2u);
  EXPECT_EQ(book.sheets[0].name, "\xD0\x94\xD0\xB0\xD0\xBD\xD0\xBD\xD1\x8B\xD0\xB5");
  const std::string other = "\xD0\x9B\xD0\xB8\xD1\x81\xD1\x82 \xD0\xB4\xD0\xB2\xD0\xB0";
  EXPECT_EQ(book.sheets[1].name, other);
  const XlsSheet& d = book.sheets[0];
  EXPECT_EQ(FindCell(d, 0, 0)->value.text, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
  EXPECT_EQ(FindCell(d, 0, 1)->formula, "'" + other + "'!B3");
  EXPECT_EQ(FindCell(d, 1, 1)->formula, "A$1&\"\xD0\xB6\"");
  EXPECT_EQ(FindCell(d, 3, 1)->formula, "#REF!");
  EXPECT_EQ(FindCell(d, 4, 1)->formula, "SUM($A$1:$A$2)");
  EXPECT_EQ(FindCell(d, 1, 2)->formula, "B1");
  EXPECT_EQ(FindCell(d, 2, 2)->formula, "B2");
  EXPECT_TRUE(book.warnings.empty()) << book.warnings.front();
}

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

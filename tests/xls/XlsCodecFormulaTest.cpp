// The codec's formulas without the workbook model: text through the tokens and back, shared
// formulas and cached texts as writers lay them out, Excel 95 streams, and what an unreadable
// formula or a chart sheet costs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <tuple>

#include "XlsRecordStreams.h"
#include "XlsTestUtil.h"
#include "numora/sheet/NumberFormat.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"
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

// ---- formulas ----

// A book of four sheets whose formulas are read with the workbook's own formula reader.
XlsBook SheetsBook() {
  XlsBook book;
  for (const char* name : {"Sheet1", "Sheet2", "My Sheet", "it's"}) {
    book.sheets.emplace_back();
    book.sheets.back().name = name;
  }
  return book;
}

FormulaEncodeContext EncodeContext(const XlsBook& book) {
  FormulaEncodeContext enc;
  // Entry 4 * first + last for every span of the four sheets.
  enc.sheetRef = [](int first, int last) { return 4 * first + last; };
  enc.strings = book.strings.get();
  return enc;
}

// The file's tokens of TEXT (read at A1 of the first sheet).
EncodedFormula Store(XlsBook& book, const std::string& text) {
  XlsFormulaTokens f = ReadFormulaText(book, 0, 0, 0, text);
  return EncodeFormula(*f, 0, 0, 0, EncodeContext(book));
}

// TEXT through the file's tokens and back, as the workbook writes it.
std::string RoundTripFormula(const std::string& text) {
  XlsBook book = SheetsBook();
  EncodedFormula f = Store(book, text);
  std::vector<std::pair<int, int>> refs;
  for (int entry = 0; entry < 16; ++entry) refs.push_back({entry / 4, entry % 4});
  FormulaDecodeContext dec;
  dec.sheetRefs = &refs;
  dec.strings = book.strings.get();
  XlsFormulaTokens back =
      DecodeFormula(f.tokens.data(), f.tokens.size(), f.extra.data(), f.extra.size(), dec);
  return FormulaText(book, 0, 0, 0, back);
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
      "VLOOKUP(A1,Sheet2!A1:B10,2,FALSE)",
      "IV65536",
      "SUMPRODUCT(A1:A3*B1:B3)",
      "ERROR.TYPE(A1)",
      "LOG10(100)",
      "SUM(A:A)",
      "SUM($B:C,Sheet2!D:D)",
      "SUM(2:3)+SUM($5:$5)",
      "DATESTRING(A1)&NUMBERSTRING(A2,2)",
  };
  for (const char* text : same) EXPECT_EQ(RoundTripFormula(text), text);
  // Accepted forms that are written in Excel's own spelling.
  EXPECT_EQ(RoundTripFormula("=sum( a1 : b2 )"), "SUM(A1:B2)");
  EXPECT_EQ(RoundTripFormula("B2:A1"), "A1:B2");
  EXPECT_EQ(RoundTripFormula("1e3"), "1000");
  EXPECT_EQ(RoundTripFormula("A1:IV65536"), "A:IV");
  // The formula's own sheet named: the workbook does not write its name, the file's tokens
  // keep it (a 3-D reference, which a copy on another sheet still reads).
  EXPECT_EQ(RoundTripFormula("VLOOKUP(A1,Sheet1!A1:B10,2,FALSE)"), "VLOOKUP(A1,A1:B10,2,FALSE)");
  XlsBook book = SheetsBook();
  EXPECT_EQ(Store(book, "Sheet1!B2").tokens.at(0), 0x5A);  // tRef3d, value class
  EXPECT_EQ(Store(book, "B2").tokens.at(0), 0x44);         // tRef
}

TEST(XlsFormula, FixedAndVariableCountsUseTheirTokens) {
  XlsBook book = SheetsBook();
  // ROUND takes exactly two arguments: a function token without a count.
  EncodedFormula fixed = Store(book, "ROUND(1,2)");
  ASSERT_EQ(fixed.tokens.size(), 3u + 3u + 3u);
  EXPECT_EQ(fixed.tokens[6], 0x41);
  EXPECT_EQ(fixed.tokens[7], 27);
  // SUM takes any number: the count travels with it; its range argument is a reference.
  EncodedFormula var = Store(book, "SUM(A1:B2)");
  ASSERT_EQ(var.tokens.size(), 9u + 4u);
  EXPECT_EQ(var.tokens[0], 0x25);
  EXPECT_EQ(var.tokens[9], 0x42);
  EXPECT_EQ(var.tokens[10], 1);
  EXPECT_EQ(var.tokens[11], 4);
  // A function that answers a reference keeps the reference class inside SUM.
  EncodedFormula offset = Store(book, "SUM(OFFSET(A1,0,0,2,1))");
  ASSERT_EQ(offset.tokens.size(), 5u + 4 * 3 + 4 + 4);
  EXPECT_EQ(offset.tokens[17], 0x22);  // OFFSET, reference class
  EXPECT_EQ(offset.tokens[21], 0x42);  // SUM, value class
}

// What the workbook holds but the file's tokens cannot: the formula is refused with the
// reason (the cell's value is then saved, or the file's own tokens of an unchanged formula).
TEST(XlsFormula, TokensTheFileCannotHoldSayWhy) {
  struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"FOO(1)", "unknown function FOO"},
      {"IFERROR(1,2)", "unknown function IFERROR"},  // an add-in, with no book to name it
      {"total*2", "unknown name 'total'"},
      {"\"" + std::string(256, 'x') + "\"", "text constant longer than 255 characters"},
  };
  XlsBook book = SheetsBook();
  for (const auto& c : cases) {
    try {
      Store(book, c.text);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const XlsError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
}

TEST(XlsFormula, DamagedTokensSayWhy) {
  FormulaDecodeContext ctx;
  const auto strings = NewFormulaStrings();
  ctx.strings = strings.get();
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
      {{0x1E, 1, 0, 0x16, 0x03}, "left out outside a function's arguments"},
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

// The tokens Excel writes beside the operations (jumps of IF and CHOOSE, spaces, the volatile
// mark, the areas that reference operators cache) read as the formula alone; add-in and later
// functions read by their name; a writer that leaves brackets to the order of the tokens gets
// them written where the text needs them.
TEST(XlsFormula, TokensBesideTheOperationsReadAsTheFormula) {
  auto u16 = [](int v) { return std::vector<std::uint8_t>{std::uint8_t(v), std::uint8_t(v >> 8)}; };
  auto cat = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const std::vector<std::uint8_t> a1 = {0x44, 0, 0, 0, 0xC0};                   // tRefV A1
  const std::vector<std::uint8_t> a1b2 = {0x25, 0, 0, 1, 0, 0, 0xC0, 1, 0xC0};  // A1:B2
  const std::vector<std::uint8_t> b1c3 = {0x25, 0, 0, 2, 0, 1, 0xC0, 2, 0xC0};  // B1:C3
  auto str = [](char c) { return std::vector<std::uint8_t>{0x17, 1, 0, std::uint8_t(c)}; };
  const std::vector<std::uint8_t> jump = {0x19, 0x08, 9, 0};  // tAttrGoto
  RecordBuilder memExtra;  // one cached area, then the constant array {1,2}
  memExtra.u16(1).u16(0).u16(1).u16(1).u16(1);
  memExtra.u8(1).u16(0).u8(0x01).f64(1).u8(0x01).f64(2);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> tokens, extra;
    const char* text;
  } cases[] = {
      {"IF with its jumps and a space",
       cat({a1,
            {0x19, 0x40, 0x00, 0x02},
            {0x1E, 0, 0, 0x0D},
            {0x19, 0x02, 7, 0},
            str('y'),
            jump,
            str('n'),
            jump,
            {0x42, 3, 1, 0}}),
       {},
       "IF(A1>0,\"y\",\"n\")"},
      {"CHOOSE with its jump table",
       cat({{0x1E, 2, 0},
            {0x19, 0x04},
            u16(2),
            {6, 0, 13, 0, 20, 0},
            str('a'),
            jump,
            str('b'),
            jump,
            {0x42, 3, 100, 0}}),
       {},
       "CHOOSE(2,\"a\",\"b\")"},
      {"SUM of one area as a mark",
       cat({{0x25, 0, 0, 2, 0, 0, 0xC0, 0, 0xC0}, {0x19, 0x10, 0, 0}}),
       {},
       "SUM(A1:A3)"},
      {"the volatile mark", {0x19, 0x01, 0, 0, 0x41, 74, 0}, {}, "NOW()"},
      {"tMemFunc around an intersection",
       cat({{0x29}, u16(19), a1b2, b1c3, {0x0F}, {0x42, 1, 4, 0}}),
       {},
       "SUM(A1:B2 B1:C3)"},
      {"tMemArea with its cached area before an array",
       cat({{0x26, 0, 0, 0, 0},
            u16(19),
            a1b2,
            b1c3,
            {0x0F},
            {0x60},
            std::vector<std::uint8_t>(7),
            {0x42, 2, 4, 0}}),
       memExtra.data(), "SUM(A1:B2 B1:C3,{1,2})"},
      {"a later function by its external name",
       cat({{0x39}, u16(0), u16(1), u16(0), {0x1E, 1, 0, 0x1E, 2, 0}, {0x42, 3, 0xFF, 0}}),
       {},
       "IFERROR(1,2)"},
      {"an add-in this workbook does not know",
       cat({{0x39}, u16(0), u16(2), u16(0), {0x1E, 1, 0}, {0x42, 2, 0xFF, 0}}),
       {},
       "MYFUNC(1)"},
      {"an argument left out and a boolean",
       cat({a1, {0x16, 0x1D, 1}, {0x42, 3, 1, 0}}),
       {},
       "IF(A1,,TRUE)"},
      {"brackets left to the order of the tokens",
       {0x1E, 1, 0, 0x1E, 2, 0, 0x03, 0x1E, 3, 0, 0x05},
       {},
       "(1+2)*3"},
      {"a union as an argument",
       cat({a1b2, b1c3, {0x10}, {0x42, 1, 4, 0}}),
       {},
       "SUM((A1:B2,B1:C3))"},
  };
  XlsBook book;
  book.sheets.emplace_back();
  book.strings = NewFormulaStrings();
  FormulaDecodeContext ctx;
  ctx.strings = book.strings.get();
  ctx.externName = [](int, int index) {
    return index == 1 ? std::string("_xlfn.IFERROR") : std::string("MYFUNC");
  };
  for (const Case& c : cases) {
    try {
      XlsFormulaTokens f =
          DecodeFormula(c.tokens.data(), c.tokens.size(), c.extra.data(), c.extra.size(), ctx);
      EXPECT_EQ(FormulaText(book, 0, 0, 0, f), c.text) << c.what;
    } catch (const XlsError& e) {
      ADD_FAILURE() << c.what << ": " << e.what();
    }
  }
}

// References through the reference table: another sheet, a deleted one (#REF!, as Excel
// shows it) and a span of sheets; a name of the workbook and a sheet's own name of the same
// text, each seen from its sheet. Read, calculated and written back alike.
TEST(XlsFormula, SheetsAndNamesThroughTheReferenceTable) {
  RecordBuilder self, xs, global, local;
  self.u16(2).u16(0x0401);
  // Entries: sheet 1 ("Two"); a deleted sheet; sheets 0 to 1.
  xs.u16(3).u16(0).u16(1).u16(1).u16(0).u16(0xFFFE).u16(0xFFFE).u16(0).u16(0).u16(1);
  auto name = [](RecordBuilder& b, int itab, double value) {
    b.u16(0).u8(0).u8(4).u16(9).u16(0).u16(std::uint16_t(itab)).u32(0).u8(0);
    for (char c : std::string("Rate")) b.u8(std::uint8_t(c));
    b.u8(0x1F).f64(value);
  };
  name(global, 0, 0.5);
  name(local, 2, 2);
  const RecordList globals = {{rec::kSupBook, self.data()},
                              {rec::kExternSheet, xs.data()},
                              {rec::kName, global.data()},
                              {rec::kName, local.data()}};
  SheetRecords one{"Sheet1", 0, {}}, two{"Two", 0, {}};
  one.records.push_back({rec::kNumber, NumberRecord(0, 0, 10)});
  one.records.push_back(
      {rec::kFormula, FormulaRecord(0, 1, 0, {0x43, 1, 0, 0, 0, 0x1E, 2, 0, 0x05})});
  one.records.push_back({rec::kFormula, FormulaRecord(1, 1, 0, {0x5A, 0, 0, 0, 0, 0, 0})});
  one.records.push_back({rec::kFormula, FormulaRecord(2, 1, 0, {0x5A, 1, 0, 0, 0, 0, 0})});
  one.records.push_back(
      {rec::kFormula, FormulaRecord(3, 1, 0, {0x3B, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42, 1, 4, 0})});
  two.records.push_back({rec::kNumber, NumberRecord(0, 0, 5)});
  two.records.push_back({rec::kFormula, FormulaRecord(0, 1, 0, {0x43, 2, 0, 0, 0})});
  const Bytes stream = StreamOf({one, two}, globals);

  XlsBook book = ReadBook(stream);
  EXPECT_TRUE(book.warnings.empty()) << book.warnings.front();
  EXPECT_EQ(test::FormulaAt(book, 0, 0, 1), "Rate*2");
  EXPECT_EQ(test::FormulaAt(book, 0, 1, 1), "Two!$A$1");
  EXPECT_EQ(test::FormulaAt(book, 0, 2, 1), "#REF!");
  EXPECT_EQ(test::FormulaAt(book, 0, 3, 1), "SUM(Sheet1:Two!$A$1)");
  EXPECT_EQ(test::FormulaAt(book, 1, 0, 1), "Rate");

  sheet::Workbook first;
  LoadWorkbookStream(stream, first);
  std::vector<std::string> warnings;
  const Bytes saved = SaveWorkbookStream(first, warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  for (const Bytes* in : {&stream, &saved}) {
    const int pass = in == &stream ? 0 : 1;
    sheet::Workbook loaded;
    LoadWorkbookStream(*in, loaded);
    loaded.Recalculate();
    sheet::Sheet& s = loaded.GetSheet(0);
    EXPECT_EQ(s.GetCell(1, 0).Value().Number, 1) << pass;  // the workbook's Rate
    EXPECT_EQ(s.GetCell(1, 1).Value().Number, 5) << pass;
    EXPECT_EQ(s.GetCell(1, 2).Value().Kind, sheet::ValueKind::Error) << pass;
    EXPECT_EQ(s.GetCell(1, 3).Value().Number, 15) << pass;
    EXPECT_EQ(loaded.GetSheet(1).GetCell(1, 0).Value().Number, 2) << pass;  // Two's own Rate
    EXPECT_EQ(s.GetCell(1, 3).Text(), "=SUM(Sheet1:Two!$A$1)") << pass;
  }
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
  EXPECT_EQ(test::FormulaAt(book, 0, 0, 1), "A1*10");
  EXPECT_EQ(test::FormulaAt(book, 0, 1, 1), "A2*10");
  // One formula in memory too: its relative parts are offsets from each cell.
  EXPECT_EQ(FindCell(book.sheets[0], 0, 1)->formula, FindCell(book.sheets[0], 1, 1)->formula);
}

// Offsets that leave the sheet wrap around it, as Excel reads them: the cell above B1 is
// B65536. Such a cell reads its own tokens; the others of the range still share theirs.
TEST(XlsFormula, SharedOffsetsWrapAroundTheSheet) {
  SheetRecords sheet{"Wrap", 0, {}};
  // B2:B4 point at the shared formula anchored at B2, B1 too (written after it).
  sheet.records.push_back({rec::kFormula, FormulaRecord(1, 1, 0, {0x01, 1, 0, 1, 0})});
  RecordBuilder sh;  // B1:B4 = the cell above
  sh.u16(0).u16(3).u8(1).u8(1).u8(0).u8(2).u16(5);
  sh.u8(0x4C).u16(0xFFFF).u16(0xC000);  // row offset -1, column offset 0
  sheet.records.push_back({rec::kShrFmla, sh.data()});
  for (int r : {2, 3, 0})
    sheet.records.push_back({rec::kFormula, FormulaRecord(r, 1, 0, {0x01, 1, 0, 1, 0})});
  XlsBook book = ReadBook(StreamOf({sheet}));
  EXPECT_TRUE(book.warnings.empty()) << book.warnings.front();
  EXPECT_EQ(test::FormulaAt(book, 0, 0, 1), "B65536");
  EXPECT_EQ(test::FormulaAt(book, 0, 1, 1), "B1");
  EXPECT_EQ(test::FormulaAt(book, 0, 3, 1), "B3");
  const XlsSheet& s = book.sheets[0];
  EXPECT_EQ(FindCell(s, 1, 1)->formula, FindCell(s, 3, 1)->formula);
  EXPECT_NE(FindCell(s, 0, 1)->formula, FindCell(s, 1, 1)->formula);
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
      EXPECT_EQ(test::FormulaAt(book, 0, r, 1), "A" + std::to_string(r + 1) + "&\"x\"") << k.what;
      EXPECT_EQ(c->value.kind, XlsKind::Text) << k.what;
      EXPECT_EQ(c->value.text, std::to_string(r + 2) + "x") << k.what;
    }
  }
}

// Loading keeps the number cells of a sheet apart from the others while the cells come in
// order: whatever the order, each cell shows its last record, and a shared formula's cells
// and a formula's cached text find their cells.
TEST(XlsFormula, LoadingTakesEachCellsLastRecordInAnyOrder) {
  auto rk = [](int row, int col, std::int32_t n) {
    RecordBuilder b;
    b.u16(std::uint16_t(row)).u16(std::uint16_t(col)).u16(15).u32(std::uint32_t(n << 2 | 2));
    return b.data();
  };
  auto mulRk = [](int row, int col, std::vector<std::int32_t> ns) {
    RecordBuilder b;
    b.u16(std::uint16_t(row)).u16(std::uint16_t(col));
    for (std::int32_t n : ns) b.u16(15).u32(std::uint32_t(n << 2 | 2));
    b.u16(std::uint16_t(col + int(ns.size()) - 1));
    return b.data();
  };
  auto label = [](int row, int col, const std::string& text) {
    RecordBuilder b;
    b.u16(std::uint16_t(row)).u16(std::uint16_t(col)).u16(15).unicodeString16(text);
    return b.data();
  };
  // B1:B2 = A1 & "x", A2 & "x" as one shared formula, with their cached texts; C1 = 7.
  const RecordList shared = {
      {rec::kNumber, NumberRecord(0, 0, 2)},
      {rec::kFormula, TextFormulaRecord(0, 1, {0x01, 0, 0, 1, 0})},
      {rec::kShrFmla, SharedConcat(1)},
      {rec::kString, StringRecord("2x")},
      {rec::kRk, rk(0, 2, 7)},
      {rec::kNumber, NumberRecord(1, 0, 3)},
      {rec::kFormula, TextFormulaRecord(1, 1, {0x01, 0, 0, 1, 0})},
      {rec::kString, StringRecord("3x")},
  };
  struct Case {
    const char* what;
    RecordList after;                                     // records after the shared formula's
    std::vector<std::tuple<int, int, std::string>> want;  // column, row, value shown
  };
  const std::vector<Case> cases = {
      {"in order",
       {{rec::kMulRk, mulRk(2, 0, {4, 5, 6})}},
       {{0, 0, "2"}, {1, 0, "2x"}, {2, 0, "7"}, {1, 1, "3x"}, {0, 2, "4"}, {2, 2, "6"}}},
      {"a number again above",
       {{rec::kNumber, NumberRecord(0, 0, 5)}, {rec::kRk, rk(2, 1, 8)}},
       {{0, 0, "5"}, {1, 0, "5x"}, {2, 0, "7"}, {1, 1, "3x"}, {1, 2, "8"}}},
      {"a text over a number",
       {{rec::kLabel, label(0, 2, "t")}},
       {{2, 0, "t"}, {1, 0, "2x"}, {1, 1, "3x"}}},
      {"a number over a text",
       {{rec::kLabel, label(2, 0, "t")},
        {rec::kNumber, NumberRecord(2, 0, 9)},
        {rec::kMulRk, mulRk(1, 2, {1, 2})}},
       {{0, 2, "9"}, {2, 1, "1"}, {3, 1, "2"}, {1, 1, "3x"}, {0, 1, "3"}}},
  };
  for (const Case& k : cases) {
    SheetRecords sheet{"Order", 0, shared};
    sheet.records.insert(sheet.records.end(), k.after.begin(), k.after.end());
    sheet::Workbook book;
    const std::vector<std::string> warnings = LoadWorkbookStream(StreamOf({sheet}), book);
    EXPECT_TRUE(warnings.empty()) << k.what << ": " << warnings.front();
    book.Recalculate();
    sheet::Sheet& s = book.GetSheet(0);
    for (const auto& [col, row, want] : k.want) {
      const sheet::CellValue v = s.GetCell(col, row).Value();
      EXPECT_EQ(v.Kind == sheet::ValueKind::Number ? sheet::PlainNumberText(v.Number) : v.Text,
                want)
          << k.what << " at column " << col << " row " << row;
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
  EXPECT_EQ(test::FormulaAt(book, 0, 2, 0), "7");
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
  EXPECT_EQ(test::FormulaAt(book, 0, 0, 1), "'" + other + "'!B3");
  EXPECT_EQ(test::FormulaAt(book, 0, 1, 1), "A$1&\"\xD0\xB6\"");
  EXPECT_EQ(test::FormulaAt(book, 0, 3, 1), "#REF!");
  EXPECT_EQ(test::FormulaAt(book, 0, 4, 1), "SUM($A$1:$A$2)");
  EXPECT_EQ(test::FormulaAt(book, 0, 1, 2), "B1");
  EXPECT_EQ(test::FormulaAt(book, 0, 2, 2), "B2");
  EXPECT_TRUE(book.warnings.empty()) << book.warnings.front();
}

// A name of another workbook, or an item of a DDE link, is not this workbook's to
// calculate: read as a plain name, Rate*2 found the workbook's own Rate (0.5) and gave 1.
// Nor is a name of its own that refers to another workbook's cells (it gave #NAME?). Such
// a formula keeps the value Excel saved for it instead (and its tokens for saving).
TEST(XlsFormula, NamesOfOtherWorkbooksAndDdeLinksKeepTheirSavedValues) {
  auto supBook = [](std::uint16_t sheets, const std::string& path,
                    const std::vector<std::string>& sheetNames) {
    RecordBuilder b;
    b.u16(sheets).unicodeString16(path);
    for (const std::string& n : sheetNames) b.unicodeString16(n);
    return b.data();
  };
  auto externName = [](const std::string& name) {
    RecordBuilder b;
    b.u16(0).u16(0).u16(0).u8(std::uint8_t(name.size())).u8(0);
    for (char c : name) b.u8(std::uint8_t(c));
    b.u16(2).u8(0x1C).u8(0x17);  // its formula: #REF!
    return b.data();
  };
  RecordBuilder self, xs, name, outside;
  self.u16(1).u16(0x0401);
  xs.u16(3).u16(0).u16(0).u16(0).u16(1).u16(0).u16(0).u16(2).u16(0xFFFE).u16(0xFFFE);
  name.u16(0).u8(0).u8(4).u16(9).u16(0).u16(0).u32(0).u8(0);
  for (char c : std::string("Rate")) name.u8(std::uint8_t(c));
  name.u8(0x1F).f64(0.5);
  // Outside = [Rates.xls]Sheet1!$A$1
  outside.u16(0).u8(0).u8(7).u16(7).u16(0).u16(0).u32(0).u8(0);
  for (char c : std::string("Outside")) outside.u8(std::uint8_t(c));
  outside.u8(0x3A).u16(1).u16(0).u16(0);
  const RecordList globals = {
      {rec::kSupBook, self.data()},
      {rec::kSupBook, supBook(1, std::string("\x01") + "Rates.xls", {"Sheet1"})},
      {rec::kExternName, externName("Rate")},
      {rec::kSupBook, supBook(0, std::string("Excel\x03") + "[Prices.xls]Sheet1", {})},
      {rec::kExternName, externName("R1C1")},
      {rec::kExternSheet, xs.data()},
      {rec::kName, name.data()},
      {rec::kName, outside.data()},
  };
  SheetRecords sheet{"Sheet1", 0, {}};
  // A1 = [Rates.xls]Rate*2, saved as 42; A2 = the DDE item, saved as 7; A3 = the own Rate;
  // A4 = Outside+1, saved as 3.
  sheet.records.push_back(
      {rec::kFormula, FormulaRecord(0, 0, 42, {0x39, 1, 0, 1, 0, 0, 0, 0x1E, 2, 0, 0x05})});
  sheet.records.push_back({rec::kFormula, FormulaRecord(1, 0, 7, {0x39, 2, 0, 1, 0, 0, 0})});
  sheet.records.push_back({rec::kFormula, FormulaRecord(2, 0, 0.5, {0x23, 1, 0, 0, 0})});
  sheet.records.push_back(
      {rec::kFormula, FormulaRecord(3, 0, 3, {0x23, 2, 0, 0, 0, 0x1E, 1, 0, 0x03})});
  XlsBook book = ReadBook(StreamOf({sheet}, globals));
  ASSERT_EQ(book.sheets.size(), 1u);
  for (const auto& [row, saved] : {std::pair{0, 42.0}, std::pair{1, 7.0}, std::pair{3, 3.0}}) {
    const XlsCell* c = FindCell(book.sheets[0], row, 0);
    ASSERT_NE(c, nullptr) << row;
    EXPECT_FALSE(c->formula) << row;
    EXPECT_EQ(c->value.kind, XlsKind::Number) << row;
    EXPECT_EQ(c->value.number, saved) << row;
    EXPECT_FALSE(c->keptTokens.empty()) << row;
  }
  ASSERT_NE(FindCell(book.sheets[0], 2, 0), nullptr);
  EXPECT_EQ(test::FormulaAt(book, 0, 2, 0), "Rate");
  // The name itself stays as the file's record, to be written back as it came.
  ASSERT_EQ(book.names.size(), 2u);
  EXPECT_EQ(book.names[1].name, "Outside");
  EXPECT_FALSE(book.names[1].formula);
  EXPECT_FALSE(book.names[1].record.empty());
}

}  // namespace
}  // namespace numora::xls

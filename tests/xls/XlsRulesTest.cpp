// Conditional formats, data validation, tab colours and page set-ups read from files into
// the sheets: which format each cell shows (as gnumeric reads the same files), which entries
// a cell takes, the tab colour kept through saving, the page set-up printing follows.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "XlsRecordStreams.h"
#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

std::string FeatureFixture(const char* name) {
  return std::string(NUMORA_FIXTURES_DIR) + "/xls-features/" + name;
}

std::string Rgb(uint8_t index) {
  char b[8];
  std::snprintf(b, sizeof b, "%06X", unsigned(PaletteRgb(index)));
  return b;
}

// What the conditional format shown at a cell changes: "-" for none.
std::string ShownRule(const Sheet& s, int col, int row) {
  const std::optional<ConditionalStyle> c = s.ConditionalStyleAt(col, row);
  if (!c) return "-";
  std::string out;
  if (c->FontColor) out += "font " + Rgb(*c->FontColor) + " ";
  const char* names[4] = {"bold", "italic", "underline", "strike"};
  for (int bit = 0; bit < 4; ++bit)
    if (c->FontStyleMask & (1 << bit))
      out += std::string(c->FontStyle & (1 << bit) ? "" : "not-") + names[bit] + " ";
  if (c->Fill == fsSolid && c->BrushBackground) out += "fill " + Rgb(*c->BrushBackground) + " ";
  for (int e = 0; e < 4; ++e)
    if (c->Edges[e]) out += "edge" + std::to_string(e) + " ";
  if (!out.empty()) out.pop_back();
  return out;
}

struct TShown {
  const char* Cell;
  const char* Rule;
};

void ExpectShown(const Sheet& s, const std::vector<TShown>& cases) {
  for (const TShown& c : cases) {
    SCOPED_TRACE(c.Cell);
    const int col = c.Cell[0] - 'A', row = std::stoi(c.Cell + 1) - 1;
    EXPECT_EQ(ShownRule(s, col, row), c.Rule);
  }
}

// Excel's own file: values compared with numbers and texts, and a formula with an absolute
// reference; gnumeric reads the same formats (font colours, bold, italic, fill).
TEST(XlsRules, ConditionalFormatsOfExcel) {
  Workbook book;
  LoadWorkbook(FeatureFixture("WithConditionalFormatting.xls"), book);
  const Sheet& s = book.GetSheet(0);
  ASSERT_EQ(s.ConditionalFormats().size(), 3u);
  // A1:A8 hold 2, 2, 5, -6, 4, -1, 0 and their sum 6: above 3 green and bold, below -3
  // red, bold and italic. B1:B7 hold texts: up to "AAA" bold (texts compare without case).
  // B9: $A$8 > 5.
  ExpectShown(s, {{"A1", "-"},
                  {"A3", "font 008000 bold not-italic"},
                  {"A4", "font FF0000 bold italic"},
                  {"A5", "font 008000 bold not-italic"},
                  {"A6", "-"},
                  {"A7", "-"},
                  {"A8", "font 008000 bold not-italic"},
                  {"B1", "bold not-italic"},
                  {"B3", "bold not-italic"},
                  {"B4", "-"},
                  {"B6", "-"},
                  {"B9", "font FF0000 bold italic fill CCCCFF"},
                  {"C1", "-"}});
  // The formula follows the cell it reads.
  book.GetSheet(0).GetCell(0, 6).SetText("-10");  // the sum becomes -4
  ExpectShown(s, {{"B9", "-"}, {"A7", "font FF0000 bold italic"}});
}

// Excel 2007's file (its newer rules are kept, not shown): a comparison, a range and a
// formula relative to each cell's row.
TEST(XlsRules, ConditionalFormatsRelativeToTheirCell) {
  Workbook book;
  LoadWorkbook(FeatureFixture("NewStyleConditionalFormattings.xls"), book);
  const Sheet& s = book.GetSheet(0);
  // Rows 2 to 17 hold 1, 10, 15, 20, 25, 30, 34, 35, 40, 50, 25, 0, -1, -2, -5, -10.
  ExpectShown(s, {{"C2", "font 008000 fill CCFFCC"},
                  {"C13", "-"},
                  {"C14", "-"},
                  {"D2", "-"},
                  {"D3", "font 800080 fill FF99CC"},
                  {"D7", "font 800080 fill FF99CC"},
                  {"D8", "-"},
                  {"T2", "-"},
                  {"T3", "fill 800080"},
                  {"T4", "-"},
                  {"T17", "fill 800080"}});
}

// Rules move with their cells; the formula reading the cell below reads it still.
TEST(XlsRules, RulesFollowInsertedRows) {
  Workbook book;
  LoadWorkbook(FeatureFixture("NewStyleConditionalFormattings.xls"), book);
  Sheet& s = book.GetSheet(0);
  s.InsertCells(Rect{0, 0, kMaxColumns - 1, 1}, ShiftMode::Rows);  // two rows above
  ExpectShown(s, {{"C4", "font 008000 fill CCFFCC"},
                  {"C2", "-"},
                  {"T5", "fill 800080"},
                  {"T4", "-"},
                  {"D5", "font 800080 fill FF99CC"}});
  book.Undo();
  ExpectShown(s, {{"C2", "font 008000 fill CCFFCC"}, {"T3", "fill 800080"}});
}

std::vector<std::uint8_t> FromHex(const std::string& hex) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(std::uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// The payloads of the records of a stream that have CODE.
std::vector<std::vector<std::uint8_t>> RecordsOf(const Bytes& stream, std::uint16_t code) {
  std::vector<std::vector<std::uint8_t>> out;
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::size_t size = std::size_t(stream[at + 2] | stream[at + 3] << 8);
    if ((stream[at] | stream[at + 1] << 8) == code)
      out.emplace_back(stream.begin() + std::ptrdiff_t(at + 4),
                       stream.begin() + std::ptrdiff_t(at + 4 + size));
    at += 4 + size;
  }
  return out;
}

// Excel 2007's conditions (CF12 records, copied as Excel 2007 wrote them into
// ConditionalFormattingSamples.xls of Apache POI's test data, sheets 2 and 14): a comparison
// with a fill and a number format, and two formulas reading the row's total in column F with
// fonts; the comparison also added to an Excel 97 format by a CFEX record. They are shown
// (gnumeric shows none of them), and saved once, unchanged.
TEST(XlsRules, ConditionalFormatsOfExcel2007) {
  // D3:D23: value < 500, a solid fill (background colour 31) and a number format.
  const auto lessFormat =
      FromHex("79080100020016000300030001000600020016000300030001000200160003000300");
  const auto less = FromHex(
      "7a080000000000000000000001060300000053000000ffff30a2038019001400005c24232c2323303b5b5265"
      "645d5c24232c2323300004a80f0000ffff00000200040014000200000000b0f0ffbbc94360cec94360050014"
      "000300656604000000000000009ce600001ef401000001070000001000000000000000000000000000000000");
  // B4:E17: B4 <= $F4*0.2 red and bold; B4 >= $F4*0.3 green, bold and underlined.
  const auto shareFormat =
      FromHex("79080100030010000100040002000300030010000100040001000300100001000400");
  const auto low = FromHex(
      "7a0800000000000000000000020015000000a6000000ffff378603800e000900005c2822242230305c290005"
      "0a050a24232c2323300004a80f0000ffff00000200040014000200000000b0f0ff00000000cec94360050014"
      "000300656604000000000000009ce6000000ffffffff00000000bc02ffffff0000000a000000000000007cff"
      "ffff01000000010000000000000001000000000000000000000001000000ffff000001000d00140002000000"
      "ff0000ff0000de044560b8d44c000000c04c000005801f9a9999999999c93f050a0000010100010010000000"
      "00000000000000000000000000");
  const auto high = FromHex(
      "7a0800000000000000000000020015000000a2000000ffff378603800a00050000222422303000050c050c05"
      "0c050c24232c2323300004a80f0000ffff00000200040014000200000000b0f0ff00000000cec94360050014"
      "000300656604000000000000009cffffffff00000000bc02ffff02000000110000000000000078ffffff0100"
      "0000000000000000000001000000000000000000000001000000ffff000001000d0014000200000000b050ff"
      "0000de044560b8d44c000000c04c000005801f333333333333d33f050c000001020001001000000000000000"
      "000000000000000000");
  // An Excel 97 format of G1:G3 (id 7) without conditions of its own, and a CFEX adding the
  // comparison to it.
  RecordBuilder old, ex;
  old.u16(0).u16(7 << 1).u16(0).u16(2).u16(6).u16(6).u16(1).u16(0).u16(2).u16(6).u16(6);
  ex.u16(rec::kCfEx).u16(1).u16(0).u16(2).u16(6).u16(6).u32(1).u16(7);
  test::SheetRecords sheet{"Rules", 0, {}};
  auto number = [&](int row, int col, double v) {
    sheet.records.push_back({rec::kNumber, test::NumberRecord(row, col, v)});
  };
  // D3 and D18:D20 against 500 alone; rows 4 and 5: B to E against a total of 100 and 50
  // in F (D4 and D5 are in both formats).
  const double d[] = {1148, 192.1, 500, 499.99};
  for (int i = 0; i < 4; ++i) number(i == 0 ? 2 : 16 + i, 3, d[i]);
  const double rows[2][5] = {{10, 25, 30, 20, 100}, {10, 11, 15, 16, 50}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 5; ++c) number(3 + r, 1 + c, rows[r][c]);
  number(0, 6, 100);
  number(1, 6, 900);
  sheet.records.push_back({rec::kCondFmt, old.data()});
  sheet.records.push_back({rec::kCfEx, ex.data()});
  sheet.records.push_back({rec::kCf12, less});
  sheet.records.push_back({rec::kCondFmt12, lessFormat});
  sheet.records.push_back({rec::kCf12, less});
  sheet.records.push_back({rec::kCondFmt12, shareFormat});
  sheet.records.push_back({rec::kCf12, low});
  sheet.records.push_back({rec::kCf12, high});
  const Bytes stream = test::StreamOf({sheet});

  auto check = [&](const Sheet& s) {
    // The formats in the file's order: G1:G3, D3:D23, B4:E17; the first that holds decides.
    ExpectShown(s, {{"D3", "-"},
                    {"D18", "fill CCCCFF"},
                    {"D19", "-"},
                    {"D20", "fill CCCCFF"},
                    {"D4", "fill CCCCFF"},
                    {"D5", "fill CCCCFF"},
                    {"B4", "font FF0000 bold not-italic not-strike"},
                    {"C4", "-"},
                    {"E4", "font FF0000 bold not-italic not-strike"},
                    {"B5", "font FF0000 bold not-italic not-strike"},
                    {"C5", "-"},
                    {"E5", "font 008000 bold not-italic underline not-strike"},
                    {"G1", "fill CCCCFF"},
                    {"G2", "-"},
                    {"G3", "fill CCCCFF"}});
  };
  Workbook book;
  LoadWorkbookStream(stream, book);
  check(book.GetSheet(0));
  book.GetSheet(0).GetCell(2, 3).SetText("30");  // C4: 30 >= 100 * 0.3
  EXPECT_EQ(ShownRule(book.GetSheet(0), 2, 3), "font 008000 bold not-italic underline not-strike");
  book.GetSheet(0).GetCell(2, 3).SetText("25");

  std::vector<std::string> warnings;
  const Bytes saved = SaveWorkbookStream(book, warnings);
  const auto conditions = RecordsOf(saved, rec::kCf12);
  EXPECT_EQ(conditions, (std::vector<std::vector<std::uint8_t>>{less, less, low, high}));
  EXPECT_EQ(RecordsOf(saved, rec::kCondFmt12),
            (std::vector<std::vector<std::uint8_t>>{lessFormat, shareFormat}));
  EXPECT_EQ(RecordsOf(saved, rec::kCf).size(), 0u);
  Workbook again;
  LoadWorkbookStream(saved, again);
  check(again.GetSheet(0));

  // A column inserted before A: the saved conditions (those added through CFEX too) read
  // the cells the sheet's read (the total now in G), and show where they showed, one column
  // to the right.
  book.GetSheet(0).InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
  Workbook moved;
  LoadWorkbookStream(SaveWorkbookStream(book, warnings), moved);
  const auto& formats = book.GetSheet(0).ConditionalFormats();
  ASSERT_EQ(moved.GetSheet(0).ConditionalFormats().size(), formats.size());
  for (std::size_t f = 0; f < formats.size(); ++f) {
    const ConditionalFormat& m = moved.GetSheet(0).ConditionalFormats()[f];
    EXPECT_EQ(m.Areas, formats[f].Areas);
    ASSERT_EQ(m.Rules.size(), formats[f].Rules.size());
    for (std::size_t r = 0; r < m.Rules.size(); ++r) {
      EXPECT_EQ(m.Rules[r].Formula1, formats[f].Rules[r].Formula1);
      EXPECT_EQ(m.Rules[r].Formula2, formats[f].Rules[r].Formula2);
    }
  }
  ExpectShown(moved.GetSheet(0), {{"E3", "-"},
                                  {"E18", "fill CCCCFF"},
                                  {"C4", "font FF0000 bold not-italic not-strike"},
                                  {"D4", "-"},
                                  {"F5", "font 008000 bold not-italic underline not-strike"},
                                  {"H1", "fill CCCCFF"},
                                  {"H2", "-"}});
}

// gnumeric's file: a range left out, a formula reading the cell below, an equality; fills,
// fonts and a border as gnumeric reads them back.
TEST(XlsRules, ConditionalFormatsOfGnumeric) {
  Workbook book;
  LoadWorkbook(FeatureFixture("validation.xls"), book);
  // A1:A6 hold 1 to 6 (not between 2 and 4: red); B1:B6 hold 3, 1, 0, 9, 5, 7 (above the
  // cell below: blue, bold, a line below; else equal to 0: italic, struck out).
  ExpectShown(book.GetSheet(0), {{"A1", "fill FF0000"},
                                 {"A2", "-"},
                                 {"A4", "-"},
                                 {"A5", "fill FF0000"},
                                 {"B1", "font 0000FF bold edge3"},
                                 {"B2", "font 0000FF bold edge3"},
                                 {"B3", "italic strike"},
                                 {"B4", "font 0000FF bold edge3"},
                                 {"B5", "-"},
                                 {"B6", "font 0000FF bold edge3"}});
}

struct TEntry {
  const char* Cell;
  const char* Text;
  bool Allowed;
};

// gnumeric's file (validation.gnumeric through ssconvert): every kind of rule, and what
// each takes.
TEST(XlsRules, ValidationReadAndChecked) {
  Workbook book;
  LoadWorkbook(FeatureFixture("validation.xls"), book);
  Sheet& s = book.GetSheet(0);
  const Validation* list = s.ValidationAt(2, 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Type, ValidationType::List);
  EXPECT_TRUE(list->DropDown);
  EXPECT_EQ(list->ErrorStyle, ValidationErrorStyle::Stop);
  EXPECT_EQ(list->ErrorTitle, "Fruit");
  EXPECT_EQ(list->ErrorText, "Pick a fruit from the list");
  EXPECT_EQ(list->PromptTitle, "Fruit");
  EXPECT_EQ(list->PromptText, "apple, pear or plum");
  EXPECT_EQ(s.ValidationList(2, 4), (std::vector<std::string>{"apple", "pear", "plum"}));
  EXPECT_EQ(s.ValidationList(8, 0), (std::vector<std::string>{"red", "green", "blue"}));
  EXPECT_EQ(s.ValidationAt(2, 5), nullptr);

  const Validation* count = s.ValidationAt(3, 2);
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Type, ValidationType::Whole);
  EXPECT_EQ(count->Op, Comparison::Between);
  EXPECT_EQ(count->ErrorStyle, ValidationErrorStyle::Warning);
  EXPECT_FALSE(count->DropDown);
  EXPECT_EQ(s.ValidationAt(4, 0)->ErrorStyle, ValidationErrorStyle::Information);
  EXPECT_EQ(s.ValidationAt(4, 0)->Op, Comparison::GreaterOrEqual);
  EXPECT_EQ(s.ValidationAt(5, 0)->Type, ValidationType::TextLength);
  EXPECT_EQ(s.ValidationAt(6, 2)->Type, ValidationType::Custom);

  // H1:H3 hold 10, 20, 30; G1:G3 must exceed the cell on their right.
  const std::vector<TEntry> entries = {
      {"C1", "pear", true},    {"C1", "PLUM", true},  {"C1", "grape", false},
      {"C2", "", true},        {"I1", "green", true}, {"I1", "pink", false},
      {"D1", "1", true},       {"D1", "10", true},    {"D1", "11", false},
      {"D1", "2.5", false},    {"D1", "two", false},  {"D1", "=3*3", true},
      {"E1", "0", true},       {"E1", "-0.5", false}, {"F1", "abcde", true},
      {"F1", "abcdef", false}, {"G1", "11", true},    {"G1", "5", false},
      {"G2", "15", false},     {"G2", "25", true},    {"G3", "31", true},
      {"J1", "anything", true}};
  for (const TEntry& e : entries) {
    SCOPED_TRACE(std::string(e.Cell) + " " + e.Text);
    const int col = e.Cell[0] - 'A', row = std::stoi(e.Cell + 1) - 1;
    s.GetCell(col, row).SetText(e.Text);
    EXPECT_EQ(s.ValueAllowed(col, row), e.Allowed);
  }
}

// Excel's lists named by defined names (one in Japanese): gnumeric reads 日本語 as A2:A4
// (あ, い, う) and EngName as B2:B4 (a, b, c), the lists of A1 and B1.
TEST(XlsRules, ListsThroughDefinedNames) {
  Workbook book;
  LoadWorkbook(FeatureFixture("unicodeNameRecord.xls"), book);
  Sheet& s = book.GetSheet(0);
  EXPECT_EQ(s.ValidationList(0, 0), (std::vector<std::string>{"あ", "い", "う"}));
  EXPECT_EQ(s.ValidationList(1, 0), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(s.ValueAllowed(0, 0));
  EXPECT_TRUE(s.ValueAllowed(1, 0));
  s.GetCell(1, 0).SetText("d");
  EXPECT_FALSE(s.ValueAllowed(1, 0));
}

TEST(XlsRules, RefusedEntryIsWithdrawn) {
  Workbook book;
  LoadWorkbook(FeatureFixture("validation.xls"), book);
  Sheet& s = book.GetSheet(0);
  s.GetCell(3, 0).SetText("4");
  s.GetCell(3, 0).SetText("12");
  ASSERT_FALSE(s.ValueAllowed(3, 0));
  book.Withdraw();
  EXPECT_EQ(s.GetCell(3, 0).Text(), "4");
  EXPECT_TRUE(book.RedoList().empty());
  EXPECT_EQ(book.UndoList().size(), 1u);
}

// A tab colour set here is saved and read back; one read from a file is saved as the file
// had it while it is not changed.
TEST(XlsRules, TabColourSavedAndReadBack) {
  test::TempDir dir;
  Workbook book;
  LoadWorkbook(FeatureFixture("validation.xls"), book);
  EXPECT_FALSE(book.GetSheet(0).TabColor());
  book.GetSheet(0).SetTabColor(kColorRed);
  book.GetSheet(1).SetTabColor(kColorLightGreen);
  SaveWorkbook(dir.file("tabs.xls"), book);
  Workbook again;
  LoadWorkbook(dir.file("tabs.xls"), again);
  EXPECT_EQ(again.GetSheet(0).TabColor(), std::optional<uint8_t>(kColorRed));
  EXPECT_EQ(again.GetSheet(1).TabColor(), std::optional<uint8_t>(kColorLightGreen));
  // Changed and taken away: one record each time, never two.
  again.GetSheet(0).SetTabColor(kColorYellow);
  again.GetSheet(1).SetTabColor(std::nullopt);
  SaveWorkbook(dir.file("tabs2.xls"), again);
  Workbook third;
  LoadWorkbook(dir.file("tabs2.xls"), third);
  EXPECT_EQ(third.GetSheet(0).TabColor(), std::optional<uint8_t>(kColorYellow));
  EXPECT_FALSE(third.GetSheet(1).TabColor());
  // The rules survive the saving: their records are carried through.
  EXPECT_EQ(third.GetSheet(0).Validations().size(), book.GetSheet(0).Validations().size());
  EXPECT_EQ(third.GetSheet(0).ConditionalFormats().size(),
            book.GetSheet(0).ConditionalFormats().size());
}

// The page set-up xlwt wrote, as gnumeric reads it: landscape A4, the header and footer
// texts, the margins (gnumeric: top 90 pt, left 36, right 21.6, bottom 26.64, header and
// footer 7.2), and a scale of 100 % (the fitting is not switched on).
TEST(XlsRules, PageSetupRead) {
  Workbook book;
  LoadWorkbook(FeatureFixture("xlwt-view.xls"), book);
  const std::optional<PageSettings>& p = book.GetSheet(0).PageSetup();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->Landscape);
  EXPECT_EQ(p->PaperSize, 9);
  EXPECT_EQ(p->Header, "&CQuarterly figures");
  EXPECT_EQ(p->Footer, "&RPage &P of &N");
  EXPECT_DOUBLE_EQ(p->TopMargin * 72, 90);
  EXPECT_DOUBLE_EQ(p->LeftMargin * 72, 36);
  EXPECT_NEAR(p->RightMargin * 72, 21.6, 1e-9);
  EXPECT_NEAR(p->BottomMargin * 72, 26.64, 1e-9);
  EXPECT_NEAR(p->HeaderMargin * 72, 7.2, 1e-9);
  EXPECT_NEAR(p->FooterMargin * 72, 7.2, 1e-9);
  EXPECT_EQ(p->ScalePercent, 100);
  EXPECT_FALSE(p->FitToPages);
}

}  // namespace
}  // namespace numora::xls

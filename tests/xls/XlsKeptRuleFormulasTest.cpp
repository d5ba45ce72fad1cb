// The formulas of the conditional formats and validations a file held follow the cells
// inserted or deleted before saving, in the saved file as in the sheet: absolute references
// and references to other cells follow the cells they name, references into deleted cells
// read #REF!. gnumeric reads the saved rules (tests/xls/kept_places.py --formulas), and our
// own reader must find the formulas and areas the sheet showed.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsOle.h"
#include "numora/xls/XlsWorkbook.h"
#include "xls/XlsFormula.h"
#include "xls/XlsRecords.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

std::string FeatureFixture(const char* name) {
  return std::string(NUMORA_FIXTURES_DIR) + "/xls-features/" + name;
}

// The rules of a sheet, one a line: areas, then each formula.
std::string RulesOf(const Sheet& s) {
  auto areas = [](const std::vector<Rect>& rects) {
    std::string out;
    for (const Rect& r : rects)
      out += ColumnName(r.Left) + std::to_string(r.Top + 1) + ":" + ColumnName(r.Right) +
             std::to_string(r.Bottom + 1) + " ";
    return out;
  };
  std::string out;
  for (const ConditionalFormat& f : s.ConditionalFormats())
    for (const ConditionalRule& r : f.Rules)
      out += "condition " + areas(f.Areas) + r.Formula1 + " ; " + r.Formula2 + "\n";
  for (const Validation& v : s.Validations())
    out += "validation " + areas(v.Areas) + v.Formula1 + " ; " + v.Formula2 + "\n";
  return out;
}

struct TRuleMove {
  const char* Fixture;
  const char* Change;
  std::function<void(Sheet&)> Apply;
  const char* Read;  // the rules of the saved file's first sheet as gnumeric reads them
};

const char* const kGnumericRules =
    "gnumeric condition A1:A6 2 ; 4\n"
    "gnumeric condition B1:B6 0\n"
    "gnumeric condition B1:B6 A1>A2\n"
    "gnumeric validation C1:C5 \"apple,pear,plum\"\n"
    "gnumeric validation D1:D5 1 ; 10\n"
    "gnumeric validation E1 0\n"
    "gnumeric validation F1 5\n"
    "gnumeric validation G1:G3 A1>B1\n"
    "gnumeric validation I1 $K$1:$K$3\n";

// validation.xls (gnumeric's): B1:B6 above the cell below, G1:G3 above the cell on the
// right (offsets from the rule's first cell), I1 a list from $K$1:$K$3.
// WithConditionalFormatting.xls (Excel's): B9 holds when $A$8 > 5.
const std::vector<TRuleMove>& RuleMoves() {
  static const std::vector<TRuleMove> cases = {
      {"validation.xls", "a row inserted above row 1",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
       },
       "gnumeric condition A2:A7 2 ; 4\n"
       "gnumeric condition B2:B7 0\n"
       "gnumeric condition B2:B7 A1>A2\n"
       "gnumeric validation C2:C6 \"apple,pear,plum\"\n"
       "gnumeric validation D2:D6 1 ; 10\n"
       "gnumeric validation E2 0\n"
       "gnumeric validation F2 5\n"
       "gnumeric validation G2:G4 A1>B1\n"
       "gnumeric validation I2 $K$2:$K$4\n"},
      {"validation.xls", "column J deleted: the list's cells come left",
       [](Sheet& s) {
         s.DeleteCells(Rect{9, 0, 9, 0}, ShiftMode::Columns);
       },
       "gnumeric condition A1:A6 2 ; 4\n"
       "gnumeric condition B1:B6 0\n"
       "gnumeric condition B1:B6 A1>A2\n"
       "gnumeric validation C1:C5 \"apple,pear,plum\"\n"
       "gnumeric validation D1:D5 1 ; 10\n"
       "gnumeric validation E1 0\n"
       "gnumeric validation F1 5\n"
       "gnumeric validation G1:G3 A1>B1\n"
       "gnumeric validation I1 $J$1:$J$3\n"},
      {"validation.xls", "column K deleted: the list's cells go",
       [](Sheet& s) {
         s.DeleteCells(Rect{10, 0, 10, 0}, ShiftMode::Columns);
       },
       "gnumeric condition A1:A6 2 ; 4\n"
       "gnumeric condition B1:B6 0\n"
       "gnumeric condition B1:B6 A1>A2\n"
       "gnumeric validation C1:C5 \"apple,pear,plum\"\n"
       "gnumeric validation D1:D5 1 ; 10\n"
       "gnumeric validation E1 0\n"
       "gnumeric validation F1 5\n"
       "gnumeric validation G1:G3 A1>B1\n"
       "gnumeric validation I1 #REF!\n"},
      {"validation.xls", "column H deleted: the cells G1:G3 compare with go",
       [](Sheet& s) {
         s.DeleteCells(Rect{7, 0, 7, 0}, ShiftMode::Columns);
       },
       "gnumeric condition A1:A6 2 ; 4\n"
       "gnumeric condition B1:B6 0\n"
       "gnumeric condition B1:B6 A1>A2\n"
       "gnumeric validation C1:C5 \"apple,pear,plum\"\n"
       "gnumeric validation D1:D5 1 ; 10\n"
       "gnumeric validation E1 0\n"
       "gnumeric validation F1 5\n"
       "gnumeric validation G1:G3 A1>#REF!\n"
       "gnumeric validation H1 $J$1:$J$3\n"},
      {"validation.xls", "a cell inserted at H1: column H moves down beside G1:G3",
       [](Sheet& s) {
         s.InsertCells(Rect{7, 0, 7, 0}, ShiftMode::Vertically);
       },
       "gnumeric condition A1:A6 2 ; 4\n"
       "gnumeric condition B1:B6 0\n"
       "gnumeric condition B1:B6 A1>A2\n"
       "gnumeric validation C1:C5 \"apple,pear,plum\"\n"
       "gnumeric validation D1:D5 1 ; 10\n"
       "gnumeric validation E1 0\n"
       "gnumeric validation F1 5\n"
       "gnumeric validation G1:G3 A1>B2\n"
       "gnumeric validation I1 $K$1:$K$3\n"},
      {"validation.xls", "row 2 deleted: the list shrinks, B1 loses the cell below",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 1, 0, 1}, ShiftMode::Rows);
       },
       "gnumeric condition A1:A5 2 ; 4\n"
       "gnumeric condition B1:B5 0\n"
       "gnumeric condition B1:B5 A1>#REF!\n"
       "gnumeric validation C1:C4 \"apple,pear,plum\"\n"
       "gnumeric validation D1:D4 1 ; 10\n"
       "gnumeric validation E1 0\n"
       "gnumeric validation F1 5\n"
       "gnumeric validation G1:G2 A1>B1\n"
       "gnumeric validation I1 $K$1:$K$2\n"},
      {"validation.xls", "rows inserted below every rule and cell they read: nothing moves",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 40, 0, 44}, ShiftMode::Rows);
       },
       kGnumericRules},
      {"WithConditionalFormatting.xls", "rows 2 and 3 deleted",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 1, 0, 2}, ShiftMode::Rows);
       },
       "gnumeric condition A1:A6 -3\n"
       "gnumeric condition A1:A6 3\n"
       "gnumeric condition B1:B5 \"A\" ; \"AAA\"\n"
       "gnumeric condition B1:B5 \"AAA\"\n"
       "gnumeric condition B7 $A$6>5\n"},
      {"WithConditionalFormatting.xls", "row 8 deleted: the cell B9 reads goes",
       [](Sheet& s) {
         s.DeleteCells(Rect{0, 7, 0, 7}, ShiftMode::Rows);
       },
       "gnumeric condition A1:A7 -3\n"
       "gnumeric condition A1:A7 3\n"
       "gnumeric condition B1:B7 \"A\" ; \"AAA\"\n"
       "gnumeric condition B1:B7 \"AAA\"\n"
       "gnumeric condition B8 #REF!>5\n"},
      {"WithConditionalFormatting.xls", "a column inserted before A",
       [](Sheet& s) {
         s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Columns);
       },
       "gnumeric condition B1:B8 -3\n"
       "gnumeric condition B1:B8 3\n"
       "gnumeric condition C1:C7 \"A\" ; \"AAA\"\n"
       "gnumeric condition C1:C7 \"AAA\"\n"
       "gnumeric condition C9 $B$8>5\n"},
  };
  return cases;
}

TEST(XlsKeptRuleFormulas, SavedRulesReadTheCellsTheSheetShows) {
  if (!test::HavePythonModule("xlrd") || !test::HaveSsconvert())
    GTEST_SKIP() << "python3-xlrd or ssconvert is not installed";
  test::TempDir dir;
  for (const TRuleMove& c : RuleMoves()) {
    SCOPED_TRACE(std::string(c.Fixture) + ": " + c.Change);
    Workbook book;
    LoadWorkbook(FeatureFixture(c.Fixture), book);
    c.Apply(book.GetSheet(0));
    const std::string copy = dir.file("copy.xls");
    std::string said;
    for (const std::string& w : SaveWorkbook(copy, book)) said += w + "\n";
    EXPECT_EQ(said.find("former places"), std::string::npos) << said;
    EXPECT_EQ(test::KeptPlaces(copy, "--formulas"), c.Read);
    Workbook again;
    for (const std::string& w : LoadWorkbook(copy, again)) ADD_FAILURE() << "reading back: " << w;
    EXPECT_EQ(RulesOf(again.GetSheet(0)), RulesOf(book.GetSheet(0)));
  }
}

// Byte for byte: what the rules' records held is saved as it was while no reference moved.
TEST(XlsKeptRuleFormulas, UnmovedRulesKeepTheirBytes) {
  const std::uint16_t codes[] = {rec::kCondFmt, rec::kCf, rec::kDval, rec::kDv};
  auto records = [&](const Bytes& stream) {
    std::vector<Bytes> out;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
      const std::uint16_t code = std::uint16_t(stream[at] | stream[at + 1] << 8);
      const std::size_t size = std::size_t(stream[at + 2] | stream[at + 3] << 8);
      for (std::uint16_t c : codes)
        if (code == c)
          out.emplace_back(stream.begin() + std::ptrdiff_t(at),
                           stream.begin() + std::ptrdiff_t(at + 4 + size));
      at += 4 + size;
    }
    return out;
  };
  const std::string path = FeatureFixture("validation.xls");
  const std::vector<Bytes> original = records(ReadWorkbookStream(path));
  ASSERT_EQ(original.size(), 12u);  // 2 formats with 3 conditions, DVAL and 6 validations
  for (bool shifted : {false, true}) {
    SCOPED_TRACE(shifted ? "rows inserted below them" : "saved as read");
    Workbook book;
    LoadWorkbook(path, book);
    if (shifted) book.GetSheet(0).InsertCells(Rect{0, 40, 0, 44}, ShiftMode::Rows);
    std::vector<std::string> warnings;
    EXPECT_EQ(records(SaveWorkbookStream(book, warnings)), original);
  }
}

struct TTokenMove {
  const char* Name;
  std::vector<std::uint8_t> Tokens;
  CellShift Shift;
  Rect Area;          // the rule's area, whose first cell the tokens are stored for
  const char* After;  // the tokens read at the moved area's first cell
};

// Tokens as Excel and gnumeric store them in these records: cells (relative parts held as
// cells) and offsets, areas stored from either corner, texts and functions between them.
TEST(XlsKeptRuleFormulas, TokensMoveAsACellFormulaDoes) {
  const CellShift twoRowsAtTop{true, true, 0, kMaxColumns - 1, 0, 2};
  const CellShift firstRowDeleted{true, false, 0, kMaxColumns - 1, 0, 1};
  const CellShift rowsTwoThreeDeleted{true, false, 0, kMaxColumns - 1, 1, 2};
  const CellShift columnAInserted{false, true, 0, kMaxRows - 1, 0, 1};
  const CellShift cellB1Down{true, true, 1, 1, 0, 1};
  // clang-format off
  const TTokenMove cases[] = {
      {"a relative cell held as a cell", {0x44, 1, 0, 1, 0xC0}, twoRowsAtTop,
       {0, 0, 0, 4}, "B4"},
      {"a relative cell held as an offset", {0x4C, 1, 0, 1, 0xC0}, twoRowsAtTop,
       {0, 0, 0, 4}, "B4"},
      {"the rule's first row deleted: read from the row that came up", {0x44, 0, 0, 1, 0xC0},
       firstRowDeleted, {0, 0, 0, 4}, "B1"},
      {"an absolute cell deleted", {0x44, 2, 0, 2, 0}, rowsTwoThreeDeleted, {0, 0, 0, 4},
       "#REF!"},
      {"only the column beside moves", {0x44, 0, 0, 1, 0xC0}, cellB1Down, {0, 0, 0, 4}, "B2"},
      {"an area stored from its last corner", {0x25, 4, 0, 1, 0, 3, 0, 1, 0},
       columnAInserted, {5, 0, 5, 0}, "$C$2:$E$5"},
      {"an offset area shrinks", {0x2D, 0, 0, 4, 0, 1, 0xC0, 1, 0xC0}, rowsTwoThreeDeleted,
       {0, 0, 0, 9}, "B1:B3"},
      {"a text, then a sum", {0x17, 1, 0, 'x', 0x25, 5, 0, 9, 0, 0, 0, 0, 0, 0x19, 0x10, 0, 0,
       0x08}, twoRowsAtTop, {3, 0, 3, 0}, "\"x\"&SUM($A$8:$A$12)"},
  };
  // clang-format on
  auto text = [](const std::vector<std::uint8_t>& tokens, int col, int row) {
    auto strings = NewFormulaStrings();
    FormulaDecodeContext ctx;
    ctx.row = row;
    ctx.col = col;
    ctx.strings = strings.get();
    return FormulaText(*DecodeFormula(tokens.data(), tokens.size(), nullptr, 0, ctx), {"Sheet1"},
                       strings, 0, row, col);
  };
  for (const TTokenMove& c : cases) {
    SCOPED_TRACE(c.Name);
    // Where the area's first cell goes, and where the cell there came from.
    int toCol = c.Area.Left, toRow = c.Area.Top, right = c.Area.Right, bottom = c.Area.Bottom;
    ASSERT_TRUE(c.Shift.MoveRange(toCol, toRow, right, bottom));
    int fromCol = toCol, fromRow = toRow;
    c.Shift.Unmove(fromCol, fromRow);
    std::vector<std::uint8_t> tokens = c.Tokens;
    const FormulaMove move{c.Area.Left, c.Area.Top, fromCol, fromRow, toCol, toRow, &c.Shift};
    ASSERT_TRUE(MoveFormulaReferences(tokens.data(), tokens.size(), move));
    EXPECT_EQ(text(tokens, toCol, toRow), c.After);
    EXPECT_EQ(tokens[0] & 0x60, c.Tokens[0] & 0x60);  // the operand class stays
    // Through no shift at all, the tokens keep every byte.
    std::vector<std::uint8_t> same = c.Tokens;
    const FormulaMove still{c.Area.Left, c.Area.Top, c.Area.Left, c.Area.Top,
                            c.Area.Left, c.Area.Top, nullptr};
    ASSERT_TRUE(MoveFormulaReferences(same.data(), same.size(), still));
    EXPECT_EQ(same, c.Tokens);
  }
  // A constant array keeps data after the tokens that cannot be walked: left as it was.
  std::vector<std::uint8_t> array = {0x40, 0, 0, 0, 0, 0, 0, 0, 0x44, 0, 0, 0, 0};
  const std::vector<std::uint8_t> before = array;
  EXPECT_FALSE(MoveFormulaReferences(array.data(), array.size(),
                                     FormulaMove{0, 0, 0, 2, 0, 2, &twoRowsAtTop}));
  EXPECT_EQ(array, before);
}

}  // namespace
}  // namespace numora::xls

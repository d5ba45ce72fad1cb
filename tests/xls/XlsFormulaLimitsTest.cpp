// Formulas at the limits of what the codec reads and writes: tokens nested far beyond what
// Excel writes are refused with a message (the cell keeps its stored value), long chains
// of operators are written without recursion, and areas stored from their last corner to
// their first are read as the areas they span, with the values gnumeric computes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "XlsTestUtil.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"
#include "xls/XlsFormula.h"

namespace numora::xls {
namespace {

using namespace numora::sheet;

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// tRefV A1, then N copies of TOKEN.
std::vector<std::uint8_t> AroundA1(std::vector<std::uint8_t> token, int n) {
  std::vector<std::uint8_t> out = {0x44, 0, 0, 0x00, 0xC0};
  for (int i = 0; i < n; ++i) out.insert(out.end(), token.begin(), token.end());
  return out;
}

// The text of the file's TOKENS read at A1 of a one-sheet book.
std::string Decode(const std::vector<std::uint8_t>& tokens) {
  XlsBook book;
  book.sheets.emplace_back();
  book.strings = NewFormulaStrings();
  FormulaDecodeContext ctx;
  ctx.strings = book.strings.get();
  return FormulaText(book, 0, 0, 0, DecodeFormula(tokens.data(), tokens.size(), nullptr, 0, ctx));
}

// The file's tokens of TEXT read by the workbook's formula reader at A1.
EncodedFormula Store(const std::string& text) {
  XlsBook book;
  book.sheets.emplace_back();
  XlsFormulaTokens f = ReadFormulaText(book, 0, 0, 0, text);
  FormulaEncodeContext enc;
  enc.strings = book.strings.get();
  return EncodeFormula(*f, 0, 0, 0, enc);
}

struct DeepTokens {
  const char* name;
  std::vector<std::uint8_t> token;
  std::string open, close;  // the text of one level
};

const DeepTokens kDeepTokens[] = {
    {"tParen", {0x15}, "(", ")"},
    {"tUminus", {0x13}, "-", ""},
    {"ABS", {0x41, 24, 0}, "ABS(", ")"},
};

TEST(XlsFormulaLimits, DeepTokensAreReadToTheBoundAndRefusedBeyond) {
  for (const DeepTokens& d : kDeepTokens) {
    EXPECT_EQ(Decode(AroundA1(d.token, 100)), Repeat(d.open, 100) + "A1" + Repeat(d.close, 100))
        << d.name;
    for (int n : {101, 3000}) {
      try {
        Decode(AroundA1(d.token, n));
        ADD_FAILURE() << d.name << " x " << n << " was read";
      } catch (const XlsError& e) {
        EXPECT_TRUE(Contains(e.what(), "more than 100 levels deep")) << d.name << ": " << e.what();
      }
    }
  }
}

TEST(XlsFormulaLimits, DeepFormulasAreWrittenToTheBound) {
  for (const DeepTokens& d : kDeepTokens) {
    const std::string at = Repeat(d.open, 100) + "A1" + Repeat(d.close, 100);
    EXPECT_EQ(Decode(Store(at).tokens), at) << d.name;
    // Beyond it the workbook's reader refuses the text already.
    for (int n : {101, 50000}) {
      try {
        Store(Repeat(d.open, n) + "A1" + Repeat(d.close, n));
        ADD_FAILURE() << d.name << " x " << n << " was written";
      } catch (const std::exception& e) {
        EXPECT_TRUE(Contains(e.what(), "more than 100 levels deep")) << d.name << ": " << e.what();
      }
    }
  }
}

TEST(XlsFormulaLimits, LongChainsOfOperatorsAreWrittenWithoutRecursion) {
  // A chain of operators is a tree as deep as it is long.
  const std::string fits = Repeat("A1+", 6000) + "1";
  EncodedFormula f = Store(fits);
  EXPECT_EQ(f.tokens.size(), 6000u * 6 + 3);
  EXPECT_THROW(Decode(f.tokens), XlsError)
      << "its text is longer than a formula read from a file may be";
  try {
    Store(Repeat("1+", 200000) + "1");
    ADD_FAILURE() << "200000 additions were written";
  } catch (const XlsError& e) {
    EXPECT_TRUE(Contains(e.what(), "too long to store")) << e.what();
  }
  // A workbook holding such a formula saves with a warning, its value kept.
  Workbook book;
  book.GetSheet(0).GetCell(0, 0).SetText("=" + Repeat("1+", 200000) + "1");
  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(book, warnings);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(Contains(warnings[0], "A1")) << warnings[0];
  Workbook back;
  LoadWorkbookStream(stream, back);
  EXPECT_EQ(back.GetSheet(0).GetCell(0, 0).Value().Number, 200001);
}

TEST(XlsFormulaLimits, ReversedAreaTokensReadAsTheAreaTheySpan) {
  // tAreaV rows 5 and 2 (stored 0-based), columns D and B, with the "$" of each part.
  auto area = [](std::uint16_t r1, std::uint16_t r2, std::uint16_t c1, std::uint16_t c2) {
    return std::vector<std::uint8_t>{0x45,
                                     std::uint8_t(r1),
                                     std::uint8_t(r1 >> 8),
                                     std::uint8_t(r2),
                                     std::uint8_t(r2 >> 8),
                                     std::uint8_t(c1),
                                     std::uint8_t(c1 >> 8),
                                     std::uint8_t(c2),
                                     std::uint8_t(c2 >> 8)};
  };
  const std::uint16_t rel = 0xC000, colRel = 0x4000, rowRel = 0x8000;
  EXPECT_EQ(Decode(area(4, 1, 3 | rel, 1 | rel)), "B2:D5");
  EXPECT_EQ(Decode(area(4, 1, 3 | rowRel, 1 | colRel)), "B$2:$D5");
  EXPECT_EQ(Decode(area(1, 4, 3 | rel, 1 | rel)), "B2:D5");
  EXPECT_EQ(Decode(area(0, 65535, 3, 1)), "$B:$D");
  EXPECT_EQ(Decode(area(4, 1, 0, 255)), "$2:$5");
}

// A1 holds 2; column B nests it 100 levels deep (read), 101 and far more (refused).
TEST(XlsFormulaLimits, DeepFormulasInAFileAreRefusedWithAWarningAndKeepTheirValue) {
  Workbook book;
  std::vector<std::string> warnings = LoadWorkbook(test::Fixture("xlwt-deep-nesting.xls"), book);
  Sheet& s = book.GetSheet(0);
  struct {
    int row;
    bool read;
  } cells[] = {{0, true},  {1, false}, {2, false}, {3, true},
               {4, false}, {5, false}, {6, true},  {7, false}};
  for (const auto& c : cells) {
    const std::string place = "B" + std::to_string(c.row + 1);
    Cell cell = s.GetCell(1, c.row);
    EXPECT_EQ(cell.IsFormula(), c.read) << place;
    bool warned = false;
    for (const std::string& w : warnings)
      warned = warned || (Contains(w, "cell " + place + ":") && Contains(w, "100 levels deep"));
    EXPECT_EQ(warned, !c.read) << place;
    // What gnumeric computes where we calculate; what the file stores (as xlrd reads it,
    // an empty text) where we do not.
    if (c.read) {
      EXPECT_EQ(cell.Value().Number, 2) << place;
    } else {
      EXPECT_EQ(cell.Value().Kind, ValueKind::Text) << place;
      EXPECT_EQ(cell.Value().Text, "") << place;
    }
  }
  EXPECT_EQ(warnings.size(), 5u);
}

TEST(XlsFormulaLimits, ReversedAreasInAFileGiveWhatGnumericGives) {
  Workbook book;
  LoadWorkbook(test::Fixture("xlwt-reversed-areas.xls"), book);
  Sheet& s = book.GetSheet(0);
  auto peer = test::ReadDelimited(test::Fixture("xlwt-reversed-areas.sheet0.csv"));
  int formulas = 0;
  for (std::size_t r = 0; r < peer.size(); ++r) {
    if (peer[r].size() < 10 || peer[r][9].empty()) continue;
    ++formulas;
    Cell cell = s.GetCell(8, int(r));
    ASSERT_TRUE(cell.IsFormula()) << peer[r][9];
    ASSERT_EQ(cell.Value().Kind, ValueKind::Number) << peer[r][9] << " " << cell.DisplayText();
    EXPECT_DOUBLE_EQ(cell.Value().Number, std::stod(peer[r][8])) << peer[r][9];
    // The text names each area from its first corner.
    EXPECT_FALSE(Contains(cell.Text(), "D5:B2") || Contains(cell.Text(), "G4:F2")) << cell.Text();
  }
  EXPECT_EQ(formulas, 13);
  EXPECT_EQ(s.GetCell(8, 1).Text(), "=SUMPRODUCT(B2:D5)");
  EXPECT_EQ(s.GetCell(8, 6).Text(), "=SUM(B$2:$D5)");
}

}  // namespace
}  // namespace numora::xls

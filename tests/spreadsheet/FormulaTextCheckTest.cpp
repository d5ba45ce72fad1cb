// Formula text the formula library would read past its end, or wrap onto another cell, is
// refused with a message; references within the sheet still read as before.

#include <gtest/gtest.h>

#include <string>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

struct RefusedCase {
  const char* Text;
  const char* Message;  // part of the message
};

class RefusedFormulas : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFormulas, AreAParseErrorAndLeaveTheCellAlone) {
  Workbook book;
  Cell cell = book.GetSheet(0).GetCell(1, 1);
  cell.SetText("7");
  const RefusedCase& c = GetParam();
  try {
    cell.SetText(c.Text);
    ADD_FAILURE() << c.Text << " was accepted as " << cell.Text();
  } catch (const SheetError& e) {
    EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
  }
  EXPECT_EQ(cell.Text(), "7") << c.Text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFormulas,
    ::testing::Values(
        // Read past the end of the text by the library.
        RefusedCase{"=SUM(1,2,3,4,5,6,7,8)+$", "\"$\""}, RefusedCase{"=$", "\"$\""},
        RefusedCase{"=1$", "\"$\""}, RefusedCase{"=$A$", "\"$\""}, RefusedCase{"=A$$1", "\"$\""},
        RefusedCase{"='", "not closed"}, RefusedCase{"=A1+'", "not closed"},
        RefusedCase{"='''", "not closed"}, RefusedCase{"=\"abc", "not closed"},
        RefusedCase{"=Sheet1!", "followed by a reference"},
        // A garbage column once; a row number wrapped at 2^32 onto another cell.
        RefusedCase{"=$1", "\"$\""}, RefusedCase{"=SUM(A4294967298)", "A4294967298 lies beyond"},
        RefusedCase{"=A:12621264126", "a column to a row"},
        RefusedCase{"=A70000", "A70000 lies beyond"}, RefusedCase{"=1:65537", "65537 lies beyond"},
        RefusedCase{"=A1:B65537", "B65537 lies beyond"},
        // A column joined to a row: it read, printed as a text that did not read again.
        RefusedCase{"=E:3", "a column to a row"}, RefusedCase{"=NT:E:3.", "a column to a row"},
        RefusedCase{"=$3:$B", "a column to a row"}, RefusedCase{"=1: B", "a column to a row"},
        RefusedCase{"=R4294967298C1", "lies beyond"},
        RefusedCase{"=R[-4294967295]C", "lies beyond"}));

TEST(FormulaText, ReferencesWithinTheSheetStillRead) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("2");
  s.GetCell(0, 65535).SetText("3");
  const char* const accepted[][2] = {
      {"=A65536*$A$1", "6"},        {"=SUM($1:$2)", "2"},       {"=LOG10(100)", "2"},
      {"=\"a$'b\"&\"!\"", "a$'b!"}, {"='Sheet1'!A1+.5e1", "7"}, {"=SUM(A1:A65536)", "5"},
      {"=IF(1,\"x\",#REF!)", "x"},  {"=Sheet1!$A1+A$1", "4"},
  };
  for (const auto& [text, shown] : accepted) {
    Cell c = s.GetCell(3, 3);
    ASSERT_NO_THROW(c.SetText(text)) << text;
    EXPECT_EQ(c.DisplayText(), shown) << text;
  }
}

}  // namespace

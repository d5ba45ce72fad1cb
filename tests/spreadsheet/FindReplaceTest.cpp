// Find and Replace over a workbook: matching rules, search order, what a replace may change,
// and Replace All as one undo step.

#include <gtest/gtest.h>

#include "numora/sheet/SheetFind.h"

using namespace numora::sheet;

namespace {

struct MatchCase {
  const char* Text;
  const char* What;
  bool MatchCase, WholeCell;
  bool Matches;
};

class Matching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(Matching, FollowsCaseAndWholeCell) {
  const MatchCase& p = GetParam();
  FindOptions o{p.What, FindIn::Formulas, p.MatchCase, p.WholeCell, false};
  EXPECT_EQ(TextMatches(p.Text, o), p.Matches) << p.Text << " / " << p.What;
}

INSTANTIATE_TEST_SUITE_P(Table, Matching,
                         ::testing::Values(MatchCase{"Apple pie", "apple", false, false, true},
                                           MatchCase{"Apple pie", "apple", true, false, false},
                                           MatchCase{"Apple pie", "pie", true, false, true},
                                           MatchCase{"Apple", "apple", false, true, true},
                                           MatchCase{"Apple pie", "apple", false, true, false},
                                           MatchCase{"Apple", "Apple", true, true, true},
                                           MatchCase{"apple", "Apple", true, true, false},
                                           // Letters beyond ASCII fold too.
                                           MatchCase{"ÉCLAIR", "éclair", false, true, true},
                                           MatchCase{"Crème brûlée", "BRÛLÉE", false, false, true},
                                           MatchCase{"Crème brûlée", "BRÛLÉE", true, false, false},
                                           MatchCase{"abc", "", false, false, false},
                                           MatchCase{"", "a", false, false, false}));

struct ReplaceCase {
  const char* Text;
  const char* What;
  const char* With;
  bool MatchCase, WholeCell;
  const char* Result;
  int Count;
};

class Replacing : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(Replacing, ReplacesEveryMatchLeftToRight) {
  const ReplaceCase& p = GetParam();
  FindOptions o{p.What, FindIn::Formulas, p.MatchCase, p.WholeCell, false};
  std::string text = p.Text;
  EXPECT_EQ(ReplaceInText(text, o, p.With), p.Count);
  EXPECT_EQ(text, p.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Replacing,
    ::testing::Values(ReplaceCase{"aaa", "a", "bb", false, false, "bbbbbb", 3},
                      // Matches do not overlap and the replacement is not searched again.
                      ReplaceCase{"banana", "ana", "X", false, false, "bXna", 1},
                      ReplaceCase{"aa", "a", "aa", false, false, "aaaa", 2},
                      ReplaceCase{"Cat cat CAT", "cat", "dog", false, false, "dog dog dog", 3},
                      ReplaceCase{"Cat cat CAT", "cat", "dog", true, false, "Cat dog CAT", 1},
                      ReplaceCase{"cat", "CAT", "dog", false, true, "dog", 1},
                      ReplaceCase{"cats", "cat", "dog", false, true, "cats", 0},
                      ReplaceCase{"Straße", "ß", "ss", true, false, "Strasse", 1},
                      ReplaceCase{"x", "y", "z", false, false, "x", 0}));

// A1 =1+2 (shows 3), A2 3, B1 =SUM(A1:A2) (6), B2 "Total 3", C1 a date showing 3/15/2023.
class Book : public ::testing::Test {
 protected:
  void SetUp() override {
    Sheet& s = book.GetSheet(0);
    s.GetCell(0, 0).SetText("=1+2");
    s.GetCell(0, 1).SetText("3");
    s.GetCell(1, 0).SetText("=SUM(A1:A2)");
    s.GetCell(1, 1).SetText("Total 3");
    s.GetCell(2, 0).SetValue(CellValue::FromNumber(45000));
    s.GetCell(2, 0).SetFormat(14);
    Sheet& t = book.AppendSheet("Other");
    t.GetCell(3, 4).SetText("total");
    book.ClearHistory();
  }
  static FindOptions Opts(const char* what, FindIn in, bool all = false) {
    return FindOptions{what, in, false, false, all};
  }
  Workbook book;
};

TEST_F(Book, ValuesSearchWhatIsShownAndFormulasWhatIsTyped) {
  const std::vector<CellPos> values = FindAll(book, Opts("3", FindIn::Values), 0);
  // Row by row: A1 (3), C1 (3/15/2023), A2, B2.
  EXPECT_EQ(values, (std::vector<CellPos>{{0, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 1, 1}}));
  // As typed, A1 is "=1+2" and the date is edited as a date text.
  const std::vector<CellPos> typed = FindAll(book, Opts("SUM", FindIn::Formulas), 0);
  EXPECT_EQ(typed, (std::vector<CellPos>{{0, 1, 0}}));
  EXPECT_TRUE(FindAll(book, Opts("SUM", FindIn::Values), 0).empty());
}

TEST_F(Book, FindNextGoesRowByRowWrapsAndCrossesSheets) {
  FindOptions o = Opts("total", FindIn::Values);
  EXPECT_EQ(FindNext(book, o, {0, 0, 0}), (CellPos{0, 1, 1}));
  // Alone on its sheet, the match after itself is itself.
  EXPECT_EQ(FindNext(book, o, {0, 1, 1}), (CellPos{0, 1, 1}));
  o.AllSheets = true;
  EXPECT_EQ(FindNext(book, o, {0, 1, 1}), (CellPos{1, 3, 4}));
  EXPECT_EQ(FindNext(book, o, {1, 3, 4}), (CellPos{0, 1, 1}));
  EXPECT_EQ(FindNext(book, o, {0, 1, 1}, true), (CellPos{1, 3, 4}));
  o.MatchCase = true;
  EXPECT_EQ(FindNext(book, o, {0, 0, 0}), (CellPos{1, 3, 4}));
  o.What = "nowhere";
  EXPECT_FALSE(FindNext(book, o, {0, 0, 0}));
}

TEST_F(Book, ReplaceAllIsOneUndoStepNamedReplace) {
  Sheet& s = book.GetSheet(0);
  const int n = ReplaceAll(book, Opts("3", FindIn::Formulas), "4", 0);
  // A2, B2 and the date, typed as 3/15/2023; the formulas hold no 3.
  EXPECT_EQ(n, 3);
  EXPECT_EQ(s.GetCell(2, 0).Value().Number, 45397);  // every 3 replaced: 4/15/2024
  EXPECT_EQ(s.GetCell(0, 1).Value().Number, 4);
  EXPECT_EQ(s.GetCell(1, 1).Text(), "Total 4");
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 7);  // recalculated
  ASSERT_EQ(book.UndoList().size(), 1u);
  EXPECT_EQ(book.UndoList().front(), "Replace");
  book.Undo();
  EXPECT_EQ(s.GetCell(0, 1).Value().Number, 3);
  EXPECT_EQ(s.GetCell(1, 1).Text(), "Total 3");
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 6);
  EXPECT_EQ(s.GetCell(2, 0).Value().Number, 45000);
}

TEST_F(Book, ReplaceChangesFormulasAsTypedButNeverACalculatedValue) {
  Sheet& s = book.GetSheet(0);
  EXPECT_EQ(ReplaceAll(book, Opts("A2", FindIn::Formulas), "A1", 0), 1);
  EXPECT_EQ(s.GetCell(1, 0).Text(), "=SUM(A1)");
  EXPECT_EQ(s.GetCell(1, 0).Value().Number, 3);
  // In values A1 shows 3 but only its formula could change it: left alone.
  EXPECT_FALSE(CanReplace(book, Opts("3", FindIn::Values), {0, 0, 0}));
  EXPECT_EQ(ReplaceAll(book, Opts("3", FindIn::Values), "5", 0), 3);  // A2, B2, C1
  EXPECT_EQ(s.GetCell(0, 0).Text(), "=1+2");
  EXPECT_EQ(s.GetCell(0, 1).Value().Number, 5);
}

TEST_F(Book, AReplacedTextIsReadAsTypedAndABrokenFormulaIsLeftAlone) {
  Sheet& s = book.GetSheet(0);
  s.GetCell(3, 0).SetText("x12");
  s.GetCell(3, 1).SetText("=A2+1");
  int failed = 0;
  EXPECT_EQ(ReplaceAll(book, Opts("x", FindIn::Formulas), "", 0, &failed), 1);
  EXPECT_EQ(s.GetCell(3, 0).Value().Kind, ValueKind::Number);
  EXPECT_EQ(ReplaceAll(book, Opts("+", FindIn::Formulas), "+(", 0, &failed), 0);
  EXPECT_EQ(failed, 2);  // =1+2 and =A2+1 would not read
  EXPECT_EQ(s.GetCell(3, 1).Text(), "=A2+1");
  EXPECT_EQ(s.GetCell(0, 0).Text(), "=1+2");
}

TEST_F(Book, AllSheetsReplacesEverywhereInOneStep) {
  EXPECT_EQ(ReplaceAll(book, FindOptions{"total", FindIn::Values, false, true, true}, "sum", 0), 1);
  EXPECT_EQ(book.GetSheet(1).GetCell(3, 4).Text(), "sum");
  EXPECT_EQ(book.GetSheet(0).GetCell(1, 1).Text(), "Total 3");  // not the whole cell
  EXPECT_EQ(ReplaceAll(book, Opts("total", FindIn::Values, true), "Sum", 0), 1);
  EXPECT_EQ(book.GetSheet(0).GetCell(1, 1).Text(), "Sum 3");
  EXPECT_EQ(book.UndoList(), (std::vector<std::string>{"Replace", "Replace"}));
}

}  // namespace

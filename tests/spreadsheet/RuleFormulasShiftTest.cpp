// The formulas of conditional formats and validations through inserted and deleted cells:
// relative references stay with the rule's cells, absolute ones follow the cells they name,
// as a cell formula's references do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

struct TShiftCase {
  const char* Name;
  Rect Area;
  std::string Formula;
  bool Insert;
  Rect Cells;
  ShiftMode Mode;
  Rect AreaAfter;
  std::string FormulaAfter;
};

TEST(RuleFormulasShift, FollowInsertedAndDeletedCells) {
  // clang-format off
  const TShiftCase cases[] = {
      {"rows above", {2, 4, 2, 9}, "C5>$A$1",
       true, {0, 0, 0, 1}, ShiftMode::Rows, {2, 6, 2, 11}, "C7>$A$3"},
      {"rows between", {2, 4, 2, 9}, "C5>$A$10",
       true, {0, 5, 0, 5}, ShiftMode::Rows, {2, 4, 2, 10}, "C5>$A$11"},
      {"rows below the area", {2, 4, 2, 9}, "C5>$A$30",
       true, {0, 19, 0, 19}, ShiftMode::Rows, {2, 4, 2, 9}, "C5>$A$31"},
      {"a range grows", {2, 4, 2, 9}, "C5>SUM($A$1:$A$10)",
       true, {0, 4, 0, 4}, ShiftMode::Rows, {2, 5, 2, 10}, "C6>SUM($A$1:$A$11)"},
      {"column deleted", {2, 4, 2, 9}, "C5>$B$1",
       false, {0, 0, 0, 0}, ShiftMode::Columns, {1, 4, 1, 9}, "B5>$A$1"},
      {"named cell deleted", {2, 4, 2, 9}, "C5>$A$1",
       false, {0, 0, 0, 0}, ShiftMode::Rows, {2, 3, 2, 8}, "C4>#REF!"},
      {"mixed parts", {2, 4, 2, 9}, "C$5+$A5>0",
       true, {0, 0, 1, 0}, ShiftMode::Columns, {4, 4, 4, 9}, "E$5+$C5>0"},
      {"cells shifted down beside the area", {2, 4, 2, 9}, "C5>$A$1",
       true, {0, 0, 0, 0}, ShiftMode::Vertically, {2, 4, 2, 9}, "C5>$A$2"},
      {"top rows of the area deleted", {2, 4, 2, 9}, "C5>$A$20",
       false, {0, 4, 0, 5}, ShiftMode::Rows, {2, 4, 2, 7}, "C5>$A$18"},
  };
  // clang-format on
  for (const TShiftCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Workbook book;
    Sheet& s = book.GetSheet(0);
    ConditionalRule rule;
    rule.IsFormula = true;
    rule.Formula1 = c.Formula;
    s.SetConditionalFormats({ConditionalFormat{{c.Area}, {rule}}});
    Validation v;
    v.Areas = {c.Area};
    v.Type = ValidationType::Custom;
    v.Formula1 = c.Formula;
    s.SetValidations({v});
    if (c.Insert)
      s.InsertCells(c.Cells, c.Mode);
    else
      s.DeleteCells(c.Cells, c.Mode);
    ASSERT_EQ(s.ConditionalFormats().size(), 1u);
    EXPECT_EQ(s.ConditionalFormats()[0].Areas, std::vector<Rect>{c.AreaAfter});
    EXPECT_EQ(s.ConditionalFormats()[0].Rules[0].Formula1, c.FormulaAfter);
    ASSERT_EQ(s.Validations().size(), 1u);
    EXPECT_EQ(s.Validations()[0].Areas, std::vector<Rect>{c.AreaAfter});
    EXPECT_EQ(s.Validations()[0].Formula1, c.FormulaAfter);
    book.Undo();
    EXPECT_EQ(s.ConditionalFormats()[0].Rules[0].Formula1, c.Formula);
    EXPECT_EQ(s.Validations()[0].Areas, std::vector<Rect>{c.Area});
  }
}

// What the rule shows after the insertion: the absolute limit is read where it went, and a
// list reads its items where they went.
TEST(RuleFormulasShift, RulesStillReadTheirCells) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("10");  // A1: the limit
  for (int row = 4; row < 8; ++row) s.GetCell(2, row).SetText(std::to_string(row * 4));
  for (int row = 0; row < 3; ++row) s.GetCell(4, row).SetText("item" + std::to_string(row));
  ConditionalRule rule;
  rule.IsFormula = true;
  rule.Formula1 = "C5>$A$1";  // C5:C8 hold 16, 20, 24, 28
  rule.Style.FontColor = 2;
  s.SetConditionalFormats({ConditionalFormat{{Rect{2, 4, 2, 7}}, {rule}}});
  Validation list;
  list.Areas = {Rect{3, 4, 3, 7}};
  list.Type = ValidationType::List;
  list.Formula1 = "$E$1:$E$3";
  s.SetValidations({list});
  s.GetCell(0, 0).SetText("20");
  EXPECT_FALSE(s.ConditionalStyleAt(2, 5).has_value());  // 20 > 20 fails
  EXPECT_TRUE(s.ConditionalStyleAt(2, 6).has_value());

  s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);  // everything one row down
  EXPECT_EQ(s.GetCell(0, 1).Value().Number, 20);
  EXPECT_FALSE(s.ConditionalStyleAt(2, 6).has_value());
  EXPECT_TRUE(s.ConditionalStyleAt(2, 7).has_value());
  s.GetCell(0, 0).SetText("100");  // the new A1 is no limit
  EXPECT_TRUE(s.ConditionalStyleAt(2, 7).has_value());
  EXPECT_EQ(s.ValidationList(3, 5), (std::vector<std::string>{"item0", "item1", "item2"}));
}

}  // namespace

// Sorting by up to three keys with the first row as labels.

#include <gtest/gtest.h>

#include "numora/sheet/SheetSort.h"

using namespace numora::sheet;

namespace {

// Name, Dept, Salary with a label row; B and C hold blanks and mixed kinds.
class Sorting : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::vector<std::string>> rows{
        {"Name", "Dept", "Salary"}, {"Ann", "sales", "300"}, {"Bob", "IT", "200"},
        {"Cid", "Sales", "500"},    {"Dot", "", "100"},      {"Eve", "IT", "200"},
        {"Fay", "IT", ""},          {"Gus", "7", "50"}};
    for (size_t r = 0; r < rows.size(); ++r)
      for (size_t c = 0; c < 3; ++c)
        if (!rows[r][c].empty())
          book.GetSheet(0).GetCell(static_cast<int>(c), static_cast<int>(r)).SetText(rows[r][c]);
    book.ClearHistory();
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int r = 0; r < 8; ++r) out.push_back(book.GetSheet(0).GetCell(0, r).Text());
    return out;
  }
  Workbook book;
};

TEST_F(Sorting, KeysDecideInTurnAndTheLabelRowStays) {
  SortByKeys(book.GetSheet(0), Rect{0, 0, 2, 7}, {{1, true}, {2, false}, {0, false}}, true);
  // Dept ascending: the number 7 first, then texts without case (IT before sales), the
  // blank last; within a dept Salary descending, the blank salary last; Eve before Bob by
  // the third key.
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Name", "Gus", "Eve", "Bob", "Fay", "Cid", "Ann", "Dot"}));
  EXPECT_EQ(book.UndoList(), std::vector<std::string>{"Sort"});
  book.Undo();
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Name", "Ann", "Bob", "Cid", "Dot", "Eve", "Fay", "Gus"}));
}

TEST_F(Sorting, DescendingKeepsBlanksLastAndEqualRowsInOrder) {
  SortByKeys(book.GetSheet(0), Rect{0, 1, 2, 7}, {{1, false}}, false);
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"Name", "Ann", "Cid", "Bob", "Eve", "Fay", "Gus", "Dot"}));
}

TEST_F(Sorting, WithoutLabelsTheFirstRowSortsToo) {
  SortByKeys(book.GetSheet(0), Rect{0, 0, 2, 7}, {{0, false}}, false);
  EXPECT_EQ(Names().front(), "Name");  // "Name" > "Gus" without case
  SortByKeys(book.GetSheet(0), Rect{0, 0, 2, 7}, {{2, true}}, false);
  EXPECT_EQ(Names().front(), "Gus");  // 50 first, the label text after the numbers
  EXPECT_EQ(book.GetSheet(0).GetCell(0, 6).Text(), "Name");
}

TEST_F(Sorting, BadKeysAreRefused) {
  EXPECT_THROW(SortByKeys(book.GetSheet(0), Rect{0, 0, 1, 7}, {{2, true}}, true), SheetError);
  EXPECT_THROW(SortByKeys(book.GetSheet(0), Rect{0, 0, 2, 7},
                          {{0, true}, {1, true}, {2, true}, {0, false}}, true),
               SheetError);
  EXPECT_TRUE(book.UndoList().empty());
}

}  // namespace

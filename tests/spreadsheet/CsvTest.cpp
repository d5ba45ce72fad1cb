// Comma-separated text: reading, writing, the sheet through it, and gnumeric reading what
// we write (and we reading what it writes).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numora/sheet/SheetCsv.h"

using namespace numora::sheet;

namespace {

using Rows = std::vector<std::vector<std::string>>;

struct ParseCase {
  const char* Text;
  char Separator;
  Rows Expected;
};

class Parsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parsing, SplitsFieldsAndLines) {
  EXPECT_EQ(ParseCsv(GetParam().Text, GetParam().Separator), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Parsing,
    ::testing::Values(ParseCase{"a,b\n1,2\n", ',', {{"a", "b"}, {"1", "2"}}},
                      ParseCase{"a,b\r\n1,2", ',', {{"a", "b"}, {"1", "2"}}},
                      ParseCase{"a;b,c\r1;2", ';', {{"a", "b,c"}, {"1", "2"}}},
                      ParseCase{"\"x,y\",\"say \"\"hi\"\"\"\n", ',', {{"x,y", "say \"hi\""}}},
                      ParseCase{"\"two\nlines\",z\n", ',', {{"two\nlines", "z"}}},
                      ParseCase{"a,,\n,\n", ',', {{"a", "", ""}, {"", ""}}},
                      ParseCase{"\xEF\xBB\xBFk\n", ',', {{"k"}}}, ParseCase{"", ',', {}},
                      ParseCase{"\n", ',', {{""}}},
                      // A quote inside an unquoted field is a letter.
                      ParseCase{"5\" disk,x", ',', {{"5\" disk", "x"}}},
                      ParseCase{"\"open", ',', {{"open"}}}));

TEST(CsvGuess, TheFirstLinesCommonestSeparatorOutsideQuotes) {
  const char locale = LocaleCsvSeparator();
  EXPECT_EQ(GuessCsvSeparator("a;b;c\n1,5;2,5;3\n"), ';');
  EXPECT_EQ(GuessCsvSeparator("\"x;y;z\",b,c\n"), ',');
  EXPECT_EQ(GuessCsvSeparator("a\tb\tc\n"), '\t');
  EXPECT_EQ(GuessCsvSeparator("single\n1,2,3;4;5;6\n"), locale);  // nothing on the first line
  EXPECT_EQ(GuessCsvSeparator("a,b;c\n"), locale);                // a tie
}

TEST(CsvWriting, QuotesOnlyWhereNeededAndReadsBack) {
  const Rows rows{{"a", "b,c", "say \"hi\""}, {" lead", "two\nlines", ""}, {"1.5", "Ünï"}};
  const std::string text = CsvText(rows, ',');
  EXPECT_EQ(text, "a,\"b,c\",\"say \"\"hi\"\"\"\n\" lead\",\"two\nlines\",\n1.5,Ünï\n");
  EXPECT_EQ(ParseCsv(text, ','), rows);
  EXPECT_EQ(CsvText({{"1,5", "x;y"}}, ';'), "1,5;\"x;y\"\n");
}

TEST(CsvSheet, FieldsAreReadAsTypedExceptFormulas) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(5, 5).SetText("old");
  ReadCsvInto(s, "Item,Price,When\nTea,1.5,TRUE\n=1+2,12%,\n", ',');
  EXPECT_TRUE(s.GetCell(5, 5).IsEmpty());
  EXPECT_EQ(s.GetCell(1, 1).Value(), CellValue::FromNumber(1.5));
  EXPECT_EQ(s.GetCell(2, 1).Value(), CellValue::FromBoolean(true));
  EXPECT_EQ(s.GetCell(1, 2).Value(), CellValue::FromNumber(0.12));
  EXPECT_FALSE(s.GetCell(0, 2).IsFormula());
  EXPECT_EQ(s.GetCell(0, 2).Value(), CellValue::FromText("=1+2"));
  EXPECT_EQ(s.UsedColumns(), 3);
  EXPECT_EQ(s.UsedRows(), 3);
}

TEST(CsvSheet, WritesValuesAsShown) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("=2/4");
  s.GetCell(1, 0).SetText("12%");
  s.GetCell(2, 1).SetText("a, b");
  s.GetCell(0, 1).SetValue(CellValue::FromNumber(45000));
  s.GetCell(0, 1).SetFormat(14);
  book.SetShowFormulas(true);  // what the window shows does not matter
  EXPECT_EQ(SheetAsCsv(s, ','), "0.5,12%,\n3/15/23,,\"a, b\"\n");
}

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Gnumeric reads our text into the same fields and writes them back the same way.
TEST(CsvPeer, GnumericReadsWhatWeWrite) {
  if (!std::filesystem::exists("/usr/bin/ssconvert")) GTEST_SKIP() << "ssconvert is missing";
  const auto dir =
      std::filesystem::temp_directory_path() /
      ("numora-csv-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  const Rows rows{{"name", "note", "qty"},
                  {"a,b", "say \"hi\"", "3"},
                  {"two\nlines", " lead", "-4"},
                  {"Ünï", "x;y", "7"}};
  std::ofstream(dir / "ours.csv", std::ios::binary) << CsvText(rows, ',');
  const std::string cmd = "/usr/bin/ssconvert '" + (dir / "ours.csv").string() + "' '" +
                          (dir / "theirs.csv").string() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string theirs = Slurp(dir / "theirs.csv");
  EXPECT_EQ(ParseCsv(theirs, ','), rows) << theirs;
  std::filesystem::remove_all(dir);
}

}  // namespace

// Series of the fill handle and the Fill Series command. The expected continuations are
// those Gnumeric and LibreOffice Calc give when a selection is dragged by its corner.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "numora/sheet/SheetSeries.h"

using namespace numora::sheet;

namespace {

// A run given as texts: "n:1.5" a number, "d:45000" a date serial, "=..." a formula,
// anything else a text. Expected entries "copy" mean the source cell is repeated.
SeriesCell Item(const std::string& s) {
  if (s.rfind("n:", 0) == 0) return {CellValue::FromNumber(std::stod(s.substr(2))), false, false};
  if (s.rfind("d:", 0) == 0) return {CellValue::FromNumber(std::stod(s.substr(2))), true, false};
  if (s.rfind("=", 0) == 0) return {CellValue::FromNumber(1), false, true};
  return {CellValue::FromText(s), false, false};
}

std::string Shown(const std::optional<CellValue>& v) {
  if (!v) return "copy";
  if (v->Kind == ValueKind::Text) return v->Text;
  char buf[32];
  snprintf(buf, sizeof buf, "%.10g", v->Number);
  return buf;
}

struct RunCase {
  std::vector<std::string> Run;
  std::vector<std::string> Next;
};

class Continuing : public ::testing::TestWithParam<RunCase> {};

TEST_P(Continuing, AsTheEverydaySpreadsheetsDo) {
  const RunCase& p = GetParam();
  std::vector<SeriesCell> run;
  for (const std::string& s : p.Run) run.push_back(Item(s));
  std::vector<std::string> got;
  for (const auto& v : ContinueRun(run, static_cast<int>(p.Next.size()))) got.push_back(Shown(v));
  EXPECT_EQ(got, p.Next);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Continuing,
    ::testing::Values(RunCase{{"n:1", "n:2"}, {"3", "4"}}, RunCase{{"n:10", "n:8"}, {"6", "4"}},
                      RunCase{{"n:0.1", "n:0.2"}, {"0.3", "0.4"}},
                      RunCase{{"n:1", "n:3", "n:5"}, {"7", "9", "11"}},
                      // A single number, or numbers without one step, are copied.
                      RunCase{{"n:7"}, {"copy", "copy"}},
                      RunCase{{"n:1", "n:2", "n:4"}, {"copy", "copy", "copy"}},
                      // A single date goes on by days; dates a week apart by weeks.
                      RunCase{{"d:45000"}, {"45001", "45002"}},
                      RunCase{{"d:45000", "d:45007"}, {"45014"}},
                      // 2023-03-15, 2023-04-15 -> 2023-05-15.
                      RunCase{{"d:45000", "d:45031"}, {"45061"}},
                      // 2024-01-31, 2024-02-29 -> 2024-03-31, 2024-04-30.
                      RunCase{{"d:45322", "d:45351"}, {"45382", "45412"}},
                      // 2024-12-31, 2025-01-31 -> 2025-02-28.
                      RunCase{{"d:45657", "d:45688"}, {"45716"}}));

INSTANTIATE_TEST_SUITE_P(
    Names, Continuing,
    ::testing::Values(RunCase{{"Mon"}, {"Tue", "Wed"}}, RunCase{{"Sat"}, {"Sun", "Mon"}},
                      RunCase{{"Monday", "Wednesday"}, {"Friday", "Sunday", "Tuesday"}},
                      RunCase{{"Jan"}, {"Feb", "Mar"}}, RunCase{{"JAN"}, {"FEB"}},
                      RunCase{{"dec"}, {"jan"}}, RunCase{{"November"}, {"December", "January"}},
                      RunCase{{"May"}, {"Jun"}}, RunCase{{"Mar", "Jun"}, {"Sep", "Dec", "Mar"}},
                      // Names of different lists, or steps that differ, are copied.
                      RunCase{{"Mon", "Jan"}, {"copy"}}, RunCase{{"Mon", "Tue", "Thu"}, {"copy"}}));

INSTANTIATE_TEST_SUITE_P(
    Texts, Continuing,
    ::testing::Values(RunCase{{"Item 9"}, {"Item 10", "Item 11"}}, RunCase{{"Q1", "Q3"}, {"Q5"}},
                      RunCase{{"File 007"}, {"File 008"}}, RunCase{{"abc"}, {"copy", "copy"}},
                      RunCase{{"A1", "B2"}, {"copy"}},  // different starts
                      RunCase{{"Mon", "n:1"}, {"copy", "copy"}}, RunCase{{"=A1", "n:2"}, {"copy"}},
                      RunCase{{"123"}, {"copy"}}));

TEST(Dates, MonthsKeepToTheMonthsLastDayAndWeekdaysSkipWeekends) {
  EXPECT_EQ(AddMonths(45322, 1), 45351);         // 2024-01-31 -> 2024-02-29
  EXPECT_EQ(AddMonths(45322, 13), 45716);        // -> 2025-02-28
  EXPECT_EQ(AddMonths(45351, 12), 45716);        // 2024-02-29 -> 2025-02-28
  EXPECT_EQ(AddMonths(45000.25, -1), 44972.25);  // 2023-02-15, the time kept
  EXPECT_EQ(AddMonths(61, -1), 32);              // 1900-03-01 -> 1900-02-01
  EXPECT_EQ(AddWeekdays(45366, 1), 45369);       // Friday 2024-03-15 -> Monday
  EXPECT_EQ(AddWeekdays(45369, -1), 45366);
  EXPECT_EQ(AddWeekdays(45366, 5), 45373);
}

class Filling : public ::testing::Test {
 protected:
  void SetUp() override { book.ClearHistory(); }
  Sheet& S() { return book.GetSheet(0); }
  std::string Text(int col, int row) { return S().GetCell(col, row).Text(); }
  double Number(int col, int row) { return S().GetCell(col, row).Value().Number; }
  Workbook book;
};

TEST_F(Filling, DraggingDownContinuesEachColumnAsOneUndoStep) {
  S().GetCell(0, 0).SetText("1");
  S().GetCell(0, 1).SetText("2");
  S().GetCell(1, 0).SetText("Mon");
  S().GetCell(2, 0).SetText("=A1*10");
  S().GetCell(2, 0).SetFontStyle(1);
  book.ClearHistory();
  AutoFill(S(), Rect{0, 0, 2, 1}, FillDirection::Down, 3);
  EXPECT_EQ(Number(0, 2), 3);
  EXPECT_EQ(Number(0, 4), 5);
  // A name with a blank below it in the source is a mix: copied with the blank.
  EXPECT_EQ(Text(1, 2), "Mon");
  EXPECT_TRUE(S().GetCell(1, 3).IsEmpty());
  // The formula is moved as a paste moves it, and keeps its format.
  EXPECT_EQ(Text(2, 2), "=A3*10");
  EXPECT_EQ(Number(2, 2), 30);
  EXPECT_EQ(S().GetCell(2, 2).Style().FontStyle, 1);
  EXPECT_EQ(book.UndoList(), std::vector<std::string>{"Fill"});
  book.Undo();
  for (int r = 2; r <= 4; ++r)
    for (int c = 0; c <= 2; ++c) EXPECT_TRUE(S().GetCell(c, r).IsEmpty()) << c << "," << r;
}

TEST_F(Filling, DraggingUpOrLeftRunsBackwards) {
  S().GetCell(1, 3).SetText("Tue");
  S().GetCell(1, 4).SetText("Wed");
  AutoFill(S(), Rect{1, 3, 1, 4}, FillDirection::Up, 3);
  EXPECT_EQ(Text(1, 2), "Mon");
  EXPECT_EQ(Text(1, 0), "Sat");
  S().GetCell(3, 6).SetText("5");
  S().GetCell(4, 6).SetText("10");
  AutoFill(S(), Rect{3, 6, 4, 6}, FillDirection::Left, 2);
  EXPECT_EQ(Number(2, 6), 0);
  EXPECT_EQ(Number(1, 6), -5);
  S().GetCell(0, 8).SetText("Jan");
  AutoFill(S(), Rect{0, 8, 0, 8}, FillDirection::Right, 2);
  EXPECT_EQ(Text(2, 8), "Mar");
}

TEST_F(Filling, ADateKeepsItsFormatAndTheGridsEdgeStopsTheFill) {
  S().GetCell(0, 0).SetValue(CellValue::FromNumber(45000));
  S().GetCell(0, 0).SetFormat(14);
  AutoFill(S(), CellRect(0, 0), FillDirection::Down, 1);
  EXPECT_EQ(Number(0, 1), 45001);
  EXPECT_EQ(S().GetCell(0, 1).Style().Format, 14);
  EXPECT_THROW(AutoFill(S(), CellRect(0, 0), FillDirection::Up, 1), SheetError);
  EXPECT_THROW(AutoFill(S(), CellRect(kMaxColumns - 1, 0), FillDirection::Right, 1), SheetError);
}

TEST_F(Filling, FillSeriesStepsStopsAndTakesTheFirstCellsStyle) {
  S().GetCell(0, 0).SetText("1");
  S().GetCell(0, 0).SetFontStyle(1);
  S().GetCell(1, 0).SetText("1");
  S().GetCell(2, 0).SetValue(CellValue::FromNumber(45322));  // 2024-01-31
  S().GetCell(3, 0).SetValue(CellValue::FromNumber(45366));  // Friday 2024-03-15
  S().GetCell(4, 0).SetText("text");
  book.ClearHistory();
  FillSeries(S(), Rect{0, 0, 0, 5}, SeriesOptions{true, SeriesType::Linear, DateUnit::Day, 2, 7});
  EXPECT_EQ(Number(0, 3), 7);
  EXPECT_TRUE(S().GetCell(0, 4).IsEmpty());
  EXPECT_EQ(S().GetCell(0, 3).Style().FontStyle, 1);
  FillSeries(S(), Rect{1, 0, 1, 3}, SeriesOptions{true, SeriesType::Growth, DateUnit::Day, 3, {}});
  EXPECT_EQ(Number(1, 3), 27);
  FillSeries(S(), Rect{2, 0, 2, 2}, SeriesOptions{true, SeriesType::Date, DateUnit::Month, 1, {}});
  EXPECT_EQ(Number(2, 1), 45351);
  EXPECT_EQ(Number(2, 2), 45382);
  FillSeries(S(), Rect{3, 0, 4, 2},
             SeriesOptions{true, SeriesType::Date, DateUnit::Weekday, 1, {}});
  EXPECT_EQ(Number(3, 1), 45369);
  EXPECT_EQ(Number(3, 2), 45370);
  EXPECT_TRUE(S().GetCell(4, 1).IsEmpty());  // no number to start from
  EXPECT_EQ(book.UndoList().size(), 4u);
  EXPECT_EQ(book.UndoList().front(), "Fill Series");
  // Across a row.
  S().GetCell(0, 9).SetText("10");
  FillSeries(S(), Rect{0, 9, 3, 9},
             SeriesOptions{false, SeriesType::Linear, DateUnit::Day, -2.5, {}});
  EXPECT_EQ(Number(3, 9), 2.5);
}

}  // namespace

// Workbook and cell basics: sheets, typed text, view flags, used area, notices.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

struct TypedCase {
  const char* Typed;
  ValueKind Kind;
  double Number;
  const char* Shown;    // display text with the cell's resulting format
  const char* AsTyped;  // the text as typed read back
};

class Typing : public ::testing::TestWithParam<TypedCase> {};

TEST_P(Typing, RecognisesNumbersPercentagesAndBooleans) {
  Workbook book;
  Cell c = book.GetSheet(0).GetCell(2, 3);
  const TypedCase& t = GetParam();
  c.SetText(t.Typed);
  CellValue v = c.Value();
  EXPECT_EQ(static_cast<int>(v.Kind), static_cast<int>(t.Kind)) << t.Typed;
  if (t.Kind == ValueKind::Number) {
    EXPECT_DOUBLE_EQ(v.Number, t.Number) << t.Typed;
  }
  EXPECT_EQ(c.DisplayText(), t.Shown) << t.Typed;
  EXPECT_EQ(c.Text(), t.AsTyped) << t.Typed;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Typing,
    ::testing::Values(TypedCase{"42", ValueKind::Number, 42, "42", "42"},
                      TypedCase{"-1.25", ValueKind::Number, -1.25, "-1.25", "-1.25"},
                      TypedCase{"1,234.5", ValueKind::Number, 1234.5, "1234.5", "1234.5"},
                      TypedCase{"1e3", ValueKind::Number, 1000, "1000", "1000"},
                      TypedCase{"15%", ValueKind::Number, 0.15, "15%", "15%"},
                      TypedCase{"12.5%", ValueKind::Number, 0.125, "12.50%", "12.5%"},
                      TypedCase{"true", ValueKind::Boolean, 1, "TRUE", "TRUE"},
                      TypedCase{"1,23", ValueKind::Text, 0, "1,23", "1,23"},
                      TypedCase{"12abc", ValueKind::Text, 0, "12abc", "12abc"},
                      TypedCase{"#N/A", ValueKind::Error, 0, "#N/A", "#N/A"},
                      TypedCase{"=", ValueKind::Text, 0, "=", "="},
                      TypedCase{"", ValueKind::Empty, 0, "", ""}));

TEST(TypingLocale, UsesTheLocaleSeparators) {
  numora::SetLocaleHook([] { return numora::TNmSeparators{",", "."}; });
  Workbook book;
  Cell c = book.GetSheet(0).GetCell(0, 0);
  c.SetText("1.234,5");
  EXPECT_EQ(c.Value(), CellValue::FromNumber(1234.5));
  EXPECT_EQ(c.Text(), "1234,5");
  c.SetText("1.5");  // a "." is no decimal point here
  EXPECT_EQ(c.Value().Kind, ValueKind::Text);
  // Formulas: "," in numbers, ";" between arguments; kept in the usual form inside.
  Cell f = book.GetSheet(0).GetCell(1, 0);
  f.SetText("=SUM(1,5;2)+LEN(\"x;y,z\")");
  EXPECT_EQ(f.Value().Number, 8.5);
  EXPECT_EQ(f.Text(), "=SUM(1,5;2)+LEN(\"x;y,z\")");
  EXPECT_EQ(f.FormulaText(), "SUM(1.5,2)+LEN(\"x;y,z\")");
  Cell g = book.GetSheet(0).GetCell(2, 0);
  g.SetText("=2,5E-3*2&\"a\"\";b\"");
  EXPECT_EQ(g.Value(), CellValue::FromText("0,005a\";b"));
  EXPECT_EQ(g.Text(), "=0,0025*2&\"a\"\";b\"");
  numora::SetLocaleHook({});
  EXPECT_EQ(f.Text(), "=SUM(1.5,2)+LEN(\"x;y,z\")");
}

TEST(Cells, RawTextStaysText) {
  Workbook book;
  Cell c = book.GetSheet(0).GetCell(0, 0);
  c.SetTextRaw("=1+2");
  EXPECT_EQ(c.Value(), CellValue::FromText("=1+2"));
  EXPECT_FALSE(c.IsFormula());
  c.SetText("=1+2");
  EXPECT_TRUE(c.IsFormula());
  EXPECT_EQ(c.Value().Number, 3);
  book.SetShowFormulas(true);
  EXPECT_EQ(c.DisplayText(), "=1+2");
  book.SetShowFormulas(false);
  EXPECT_EQ(c.DisplayText(), "3");
  EXPECT_THROW(book.GetSheet(0).GetCell(kMaxColumns, 0), std::out_of_range);
  EXPECT_THROW(book.GetSheet(0).GetCell(0, kMaxRows), std::out_of_range);
}

// Names hold up to 31 characters as Excel counts them (UTF-16 units), however many bytes.
TEST(Sheets, NamesCountCharactersNotBytes) {
  Workbook book;
  auto repeat = [](const char* c, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += c;
    return s;
  };
  const std::string cyrillic31 = repeat("\xD0\x96", 31);  // 62 bytes
  book.RenameSheet(0, cyrillic31);
  EXPECT_EQ(book.GetSheet(0).Name(), cyrillic31);
  EXPECT_THROW(book.RenameSheet(0, repeat("\xD0\x96", 32)), SheetError);
  book.RenameSheet(0, repeat("\xF0\x9F\x98\x80", 15) + "x");  // astral: two units each
  EXPECT_THROW(book.RenameSheet(0, repeat("\xF0\x9F\x98\x80", 16)), SheetError);
}

// A taken name gets " (2)", " (3)", ... (compared without case) within the 31 characters a
// name may have, counted as Excel counts them: a Cyrillic letter is one, an emoji two.
TEST(Sheets, UniqueNamesStayWithinTheLimit) {
  Workbook book;
  const std::string Long31(31, 'x');
  const std::string Cyrillic = "\xD0\x96";       // one character, two bytes
  const std::string Emoji = "\xF0\x9F\x98\x80";  // two characters, four bytes
  book.RenameSheet(0, "Loan");
  book.AppendSheet("loan (2)");
  book.AppendSheet(Long31);
  std::string Cyrillic31;
  for (int i = 0; i < 31; ++i) Cyrillic31 += Cyrillic;
  book.AppendSheet(Cyrillic31);
  const struct {
    std::string Asked, Given;
  } Cases[] = {
      {"Tape", "Tape"},
      {"LOAN", "LOAN (3)"},
      {Long31, std::string(27, 'x') + " (2)"},
      {Long31 + "yz", std::string(27, 'x') + " (2)"},
      {std::string(40, 'z'), std::string(31, 'z')},
      {Cyrillic31, Cyrillic31.substr(0, 27 * 2) + " (2)"},
      {std::string(29, 'e') + Emoji, std::string(29, 'e') + Emoji},
      {std::string(30, 'e') + Emoji, std::string(30, 'e')},
  };
  for (const auto& C : Cases) EXPECT_EQ(book.UniqueSheetName(C.Asked), C.Given) << C.Asked;
  // What it answers is a name the workbook takes.
  for (const auto& C : Cases) EXPECT_NO_THROW(book.AppendSheet(book.UniqueSheetName(C.Asked)));
}

TEST(Sheets, AppendDeleteRenameAndCount) {
  Workbook book;
  EXPECT_EQ(book.SheetCount(), 1);
  EXPECT_EQ(book.GetSheet(0).Name(), "Sheet1");
  book.SetSheetCount(3);
  EXPECT_EQ(book.GetSheet(2).Name(), "Sheet3");
  EXPECT_THROW(book.RenameSheet(2, "sheet1"), SheetError);
  EXPECT_THROW(book.RenameSheet(2, "a/b"), SheetError);
  book.RenameSheet(2, "Totals");
  EXPECT_EQ(book.FindSheet("TOTALS"), 2);
  book.SetActiveSheet(2);
  EXPECT_EQ(&book.ActiveSheet(), &book.GetSheet(2));
  book.DeleteSheet(2);
  EXPECT_EQ(book.ActiveSheetIndex(), 1);
  EXPECT_EQ(book.SheetCount(), 2);
  book.DeleteSheet(0);
  EXPECT_THROW(book.DeleteSheet(0), SheetError);
  EXPECT_EQ(book.GetSheet(0).Name(), "Sheet2");
  book.Undo(3);
  EXPECT_EQ(book.SheetCount(), 3);
  EXPECT_EQ(book.GetSheet(2).Name(), "Sheet3");
  // Raising the count is one action however many sheets it adds.
  EXPECT_EQ(book.UndoList(), (std::vector<std::string>{"Add sheet"}));
}

// Hidden sheets keep calculating; one sheet always stays visible, and the active sheet is
// always a visible one.
TEST(Sheets, HiddenSheets) {
  Workbook book;
  book.SetSheetCount(3);
  book.GetSheet(2).GetCell(0, 0).SetText("=Sheet2!A1*2");
  book.ClearHistory();
  book.SetActiveSheet(1);
  book.GetSheet(1).SetVisibility(SheetVisibility::Hidden);
  EXPECT_EQ(book.ActiveSheetIndex(), 2);  // the next visible sheet
  book.GetSheet(1).GetCell(0, 0).SetText("21");
  EXPECT_EQ(book.GetSheet(2).GetCell(0, 0).DisplayText(), "42");
  book.GetSheet(2).SetVisibility(SheetVisibility::VeryHidden);
  EXPECT_EQ(book.ActiveSheetIndex(), 0);  // none after it: the one before
  EXPECT_THROW(book.GetSheet(0).SetVisibility(SheetVisibility::Hidden), SheetError);
  EXPECT_THROW(book.DeleteSheet(0), SheetError);  // the last visible one
  EXPECT_THROW(book.GetSheet(0).SetVisibility(SheetVisibility(3)), SheetError);
  book.GetSheet(1).ClearSheet();
  EXPECT_EQ(book.GetSheet(1).Visibility(), SheetVisibility::Hidden);
  book.Undo();  // the clearing
  ASSERT_EQ(book.UndoList().front(), "Hide sheet");
  book.Undo();
  EXPECT_EQ(book.GetSheet(2).Visibility(), SheetVisibility::Visible);
  EXPECT_EQ(book.ActiveSheetIndex(), 2);
  book.Redo();
  EXPECT_EQ(book.GetSheet(2).Visibility(), SheetVisibility::VeryHidden);
  EXPECT_EQ(book.ActiveSheetIndex(), 0);
  // Deleting the active sheet never leaves a hidden one active.
  book.GetSheet(2).SetVisibility(SheetVisibility::Visible);
  book.SetActiveSheet(0);
  book.DeleteSheet(0);
  EXPECT_EQ(book.GetSheet(book.ActiveSheetIndex()).Name(), "Sheet3");
}

TEST(Sheets, FlagsAndLayout) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  EXPECT_TRUE(book.ShowCaptionBar() && book.ShowHeaders() && s.ShowGrid());
  EXPECT_FALSE(book.ShowFormulas() || book.R1C1ReferenceStyle());
  EXPECT_TRUE(book.AutoRecalc());
  s.SetShowGrid(false);
  EXPECT_FALSE(s.ShowGrid());
  s.SetRowHeight(3, 30);
  EXPECT_EQ(s.RowHeight(3), 30);
  EXPECT_EQ(s.RowHeight(4), Sheet::kDefaultRowHeight);
  EXPECT_EQ(s.UsedColumns(), 0);
  s.GetCell(4, 9).SetText("x");
  s.GetCell(7, 2).SetFontStyle(fsBold);  // formatting alone is no data
  EXPECT_EQ(s.UsedColumns(), 5);
  EXPECT_EQ(s.UsedRows(), 10);
  s.SetSelection(Rect{3, 3, 1, 1});
  EXPECT_EQ(s.Selection(), (Rect{1, 1, 3, 3}));
}

struct Recorder : WorkbookObserver {
  std::vector<ChangeNotice> Notices;
  void WorkbookChanged(const ChangeNotice& n) override { Notices.push_back(n); }
};

// Freezing, scrolling and zoom: what the sheet keeps of each request.
TEST(Sheets, ViewStateKeepsFrozenPanesScrollAndZoom) {
  struct Step {
    const char* What;
    std::function<void(Sheet&)> Do;
    // Frozen columns, rows, first column and row shown, zoom, first column and row of the
    // frozen part.
    SheetViewState Want;
  };
  const Step steps[] = {
      {"fresh", [](Sheet&) {}, {0, 0, 0, 0, 100}},
      {"scrolled", [](Sheet& s) { s.SetScrollPosition(3, 40); }, {0, 0, 3, 40, 100}},
      {"frozen below the scroll", [](Sheet& s) { s.FreezePanes(1, 2); }, {1, 2, 3, 40, 100}},
      {"frozen past the scroll", [](Sheet& s) { s.FreezePanes(5, 50); }, {5, 50, 5, 50, 100}},
      {"scrolled into the frozen part",
       [](Sheet& s) { s.SetScrollPosition(0, 7); },
       {5, 50, 5, 50, 100}},
      {"frozen beyond the grid",
       [](Sheet& s) { s.FreezePanes(900, 70000); },
       {kMaxColumns - 1, kMaxRows - 1, kMaxColumns - 1, kMaxRows - 1, 100}},
      {"frozen from what is in sight",
       [](Sheet& s) { s.FreezePanes(6, 30, 2, 20); },
       {6, 30, kMaxColumns - 1, kMaxRows - 1, 100, 2, 20}},
      {"frozen from beyond its own end",
       [](Sheet& s) { s.FreezePanes(3, 4, 9, -2); },
       {3, 4, kMaxColumns - 1, kMaxRows - 1, 100, 2, 0}},
      {"unfrozen", [](Sheet& s) { s.FreezePanes(0, 0); }, {0, 0, 0, 0, 100}},
      {"zoomed", [](Sheet& s) { s.SetZoom(135); }, {0, 0, 0, 0, 135}},
      {"zoomed too far in", [](Sheet& s) { s.SetZoom(1000); }, {0, 0, 0, 0, 400}},
      {"zoomed too far out", [](Sheet& s) { s.SetZoom(0); }, {0, 0, 0, 0, 10}},
  };
  Workbook book;
  Sheet& s = book.GetSheet(0);
  Recorder rec;
  book.AddObserver(&rec);
  for (const Step& step : steps) {
    const SheetViewState before = s.ViewState();
    rec.Notices.clear();
    step.Do(s);
    EXPECT_EQ(s.ViewState(), step.Want) << step.What;
    // A change of panes or zoom is a change of layout (the file changes), scrolling is not;
    // neither is an entry of the history.
    const bool layout = before.FrozenColumns != step.Want.FrozenColumns ||
                        before.FrozenRows != step.Want.FrozenRows ||
                        before.Zoom != step.Want.Zoom ||
                        before.FrozenLeftColumn != step.Want.FrozenLeftColumn ||
                        before.FrozenTopRow != step.Want.FrozenTopRow;
    EXPECT_EQ(rec.Notices.size(), layout ? 1u : 0u) << step.What;
    if (layout) {
      EXPECT_EQ(rec.Notices[0].What, chLayout) << step.What;
    }
  }
  EXPECT_TRUE(book.UndoList().empty());
  // Each sheet has its own.
  EXPECT_EQ(book.AppendSheet().ViewState(), SheetViewState{});
  book.RemoveObserver(&rec);
}

// Rows without a height of their own take the sheet's default; automatic heights never go
// below it, heights set by hand do.
TEST(Sheets, DefaultRowHeightIsTheFloorOfAutomaticHeights) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.SetRowHeight(1, 12);
  s.GetCell(0, 2).SetFontSize(20);
  s.GetCell(0, 3).SetFontSize(11);
  s.SetDefaultRowHeight(20);
  s.FitRowHeights(0, 5);
  struct {
    int Row;
    int Height;
    bool Manual;
  } const rows[] = {
      {0, 20, false},                           // no height of its own
      {1, 12, true},                            // set by hand, lower than the default
      {2, Sheet::RowHeightForFont(20), false},  // a large font
      {3, 20, false},                           // a font that needs less than the default
      {kMaxRows - 1, 20, false},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(s.RowHeight(r.Row), r.Height) << r.Row;
    EXPECT_EQ(s.IsRowHeightManual(r.Row), r.Manual) << r.Row;
  }
  EXPECT_EQ(Sheet::RowHeightForFont(20), 34);
  s.SetDefaultRowHeight(0);
  EXPECT_EQ(s.DefaultRowHeight(), 1);
}

TEST(Notices, EachKindOfChangeIsReported) {
  Workbook book;
  Recorder rec;
  book.AddObserver(&rec);
  Sheet& s = book.GetSheet(0);
  s.GetCell(1, 1).SetText("1");
  uint32_t all = 0;
  for (auto& n : rec.Notices) all |= n.What;
  EXPECT_TRUE(all & chCells);
  EXPECT_TRUE(all & chHistory);
  rec.Notices.clear();
  s.ClearCells(Rect{0, 0, 2, 2}, true);
  all = 0;
  for (auto& n : rec.Notices) all |= n.What;
  EXPECT_TRUE(all & chCleared);
  rec.Notices.clear();
  book.AppendSheet();
  book.DeleteSheet(1);
  all = 0;
  for (auto& n : rec.Notices) all |= n.What;
  EXPECT_TRUE(all & chSheetDeleted);
  rec.Notices.clear();
  s.SetSelection(Rect{2, 2, 2, 2});
  ASSERT_EQ(rec.Notices.size(), 1u);
  EXPECT_EQ(rec.Notices[0].What, chSelection);
  book.RemoveObserver(&rec);
}

}  // namespace

// Typed dates and times become day serials (checked against the calendar: 46369 days from
// 1899-12-30 to 2026-12-13) shown as typed, and edit as text that reads back the same.
struct DateCase {
  DateOrder Order;
  const char* Typed;
  double Serial;      // 0 with Shown null: stays text
  const char* Shown;  // the displayed text
};

class TypedDates : public ::testing::TestWithParam<DateCase> {
 protected:
  void TearDown() override { SetDateOrder(DateOrder::MonthDayYear); }
};

TEST_P(TypedDates, BecomeSerialsWithADateFormat) {
  const DateCase& c = GetParam();
  SetDateOrder(c.Order);
  Workbook book;
  Cell cell = book.GetSheet(0).GetCell(1, 1);
  cell.SetText(c.Typed);
  if (!c.Shown) {
    EXPECT_EQ(cell.Value(), CellValue::FromText(c.Typed)) << c.Typed;
    return;
  }
  ASSERT_EQ(cell.Value().Kind, ValueKind::Number) << c.Typed;
  EXPECT_NEAR(cell.Value().Number, c.Serial, 1e-9) << c.Typed;
  EXPECT_EQ(cell.DisplayText(), c.Shown) << c.Typed;
  // What the cell edits as reads back to the same value.
  Cell again = book.GetSheet(0).GetCell(2, 2);
  again.SetText(cell.Text());
  EXPECT_NEAR(again.Value().Number, c.Serial, 1e-9) << cell.Text();
  // Arithmetic on dates works on the serial.
  book.GetSheet(0).GetCell(3, 3).SetText("=B2+1");
  EXPECT_NEAR(book.GetSheet(0).GetCell(3, 3).Value().Number, c.Serial + 1, 1e-9);
}

constexpr auto MDY = DateOrder::MonthDayYear;
constexpr auto DMY = DateOrder::DayMonthYear;
constexpr auto YMD = DateOrder::YearMonthDay;

INSTANTIATE_TEST_SUITE_P(
    Table, TypedDates,
    ::testing::Values(
        DateCase{MDY, "2026-12-13", 46369, "2026-12-13"},
        DateCase{DMY, "2026-12-13", 46369, "2026-12-13"},
        DateCase{DMY, "13/12/2026", 46369, "13/12/2026"},
        DateCase{MDY, "12/13/2026", 46369, "12/13/2026"},
        DateCase{MDY, "12/13/26", 46369, "12/13/26"},
        DateCase{DMY, "13.12.2026", 46369, "13.12.2026"},
        DateCase{YMD, "2026/12/13", 46369, "2026/12/13"},
        DateCase{DMY, "13-Dec-2026", 46369, "13-Dec-2026"},
        DateCase{MDY, "December-13-2026", 46369, "Dec-13-2026"},
        DateCase{DMY, "29/2/2000", 36585, "29/2/2000"}, DateCase{DMY, "5/1/99", 36165, "5/1/99"},
        DateCase{DMY, "31/12/29", 47483, "31/12/29"}, DateCase{DMY, "1/1/30", 10959, "1/1/30"},
        DateCase{MDY, "1900-01-01", 1, "1900-01-01"}, DateCase{MDY, "1900-02-29", 60, "1900-02-29"},
        DateCase{MDY, "1900-03-01", 61, "1900-03-01"},
        DateCase{MDY, "14:30", 0.6041666666666666, "14:30"},
        DateCase{MDY, "14:30:15", 0.6043402777777778, "14:30:15"},
        DateCase{MDY, "2026-12-13 14:30", 46369.604166666667, "2026-12-13 14:30"},
        DateCase{MDY, "3:43 PM", 0.65486111111111111, "3:43 PM"},
        DateCase{MDY, "12:30:15 am", 0.021006944444444444, "12:30:15 AM"},
        DateCase{MDY, "3 PM", 0.625, "3:00 PM"},
        DateCase{MDY, "2026-12-13 12:05 PM", 46369.503472222222, "2026-12-13 12:05 PM"},
        // Not dates: no such day, month or time, a version number, two parts that are no day.
        DateCase{MDY, "13/13/2026", 0, nullptr}, DateCase{DMY, "29/2/2001", 0, nullptr},
        DateCase{MDY, "2026-12-13x", 0, nullptr}, DateCase{MDY, "25:00", 0, nullptr},
        DateCase{MDY, "1.2.3.4", 0, nullptr}, DateCase{MDY, "2/30", 0, nullptr},
        DateCase{MDY, "13:30 PM", 0, nullptr}));

// A day and month without a year are that day of this year, in the locale's order.
TEST(TypedDates, WithoutAYearAreThisYears) {
  const std::tuple<DateOrder, const char*, int, int, const char*> cases[] = {
      {MDY, "2/1", 2, 1, "1-Feb"},
      {DMY, "2/1", 1, 2, "2-Jan"},
      {MDY, "15-Mar", 3, 15, "15-Mar"},
      {DMY, "Mar-15", 3, 15, "15-Mar"},
  };
  for (const auto& [order, typed, month, day, shown] : cases) {
    SetDateOrder(order);
    Workbook book;
    Sheet& s = book.GetSheet(0);
    s.GetCell(0, 0).SetText(typed);
    s.GetCell(1, 0).SetText("=DATE(YEAR(TODAY())," + std::to_string(month) + "," +
                            std::to_string(day) + ")");
    s.GetCell(2, 0).SetText(std::string("=DATEVALUE(\"") + typed + "\")");
    EXPECT_EQ(s.GetCell(0, 0).Value().Number, s.GetCell(1, 0).Value().Number) << typed;
    EXPECT_EQ(s.GetCell(2, 0).Value().Number, s.GetCell(1, 0).Value().Number) << typed;
    EXPECT_EQ(s.GetCell(0, 0).DisplayText(), shown) << typed;
  }
  SetDateOrder(MDY);
}

TEST(TypedDates, KeepADateFormatTheCellHas) {
  Workbook book;
  Cell cell = book.GetSheet(0).GetCell(0, 0);
  cell.SetFormat(15);  // d-mmm-yy
  cell.SetText("2026-12-13");
  EXPECT_EQ(cell.DisplayText(), "13-Dec-26");
  EXPECT_EQ(cell.Style().Format, 15);
  EXPECT_EQ(cell.Text(), "12/13/2026");
}

// Randomised checks of three promises: inserting cells never changes what a formula reads,
// undoing every action restores the workbook exactly (redoing them all restores the end), and
// the values after an edit are those a workbook calculated from nothing gives, also where
// OFFSET, INDEX and INDIRECT choose the cells read.

#include <gtest/gtest.h>

#include <random>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace numora::sheet {
void PrintTo(const CellValue& v, std::ostream* os) {
  switch (v.Kind) {
    case ValueKind::Number:
      *os << v.Number;
      break;
    case ValueKind::Text:
      *os << '"' << v.Text << '"';
      break;
    case ValueKind::Boolean:
      *os << (v.Number != 0 ? "TRUE" : "FALSE");
      break;
    case ValueKind::Error:
      *os << ErrorText(v.Error);
      break;
    case ValueKind::Empty:
      *os << "(empty)";
      break;
  }
}
}  // namespace numora::sheet

namespace {

constexpr int kCols = 8;
constexpr int kRows = 12;

std::string RandomRef(std::mt19937& rng, int lastCol = kCols - 1) {
  std::uniform_int_distribution<int> col(0, lastCol), row(0, kRows - 1), abs(0, 3);
  std::string ref;
  int a = abs(rng);
  if (a & 1) ref += '$';
  ref += ColumnName(col(rng));
  if (a & 2) ref += '$';
  return ref + std::to_string(row(rng) + 1);
}

// A block of numbers, texts and formulas over single cells and ranges.
void Populate(Sheet& s, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 5), num(-50, 50);
  for (int c = 0; c < kCols; ++c) {
    for (int r = 0; r < kRows; ++r) {
      switch (kind(rng)) {
        case 0:
        case 1:
          s.GetCell(c, r).SetText(std::to_string(num(rng)));
          break;
        case 2:
          s.GetCell(c, r).SetText("t" + std::to_string(num(rng)));
          break;
        case 3: {
          // Only cells to the left or above, so there are no cycles.
          if (c == 0) break;
          std::uniform_int_distribution<int> pc(0, c - 1);
          s.GetCell(c, r).SetText("=" + ColumnName(pc(rng)) + std::to_string(r + 1) + "*2+1");
          break;
        }
        case 4:
          if (c == 0) break;
          s.GetCell(c, r).SetText("=SUM(A1:" + ColumnName(c - 1) + std::to_string(kRows) + ")+" +
                                  RandomRef(rng) + "*0");
          break;
        default:
          break;
      }
    }
  }
}

struct Dump {
  std::vector<std::string> Texts;
  std::vector<CellValue> Values;
  std::vector<CellStyle> Styles;
  std::vector<Rect> Merges;
  std::vector<bool> Hidden;
  std::vector<std::string> Names;
  bool operator==(const Dump&) const = default;
};

Dump Take(Workbook& book) {
  Dump d;
  for (int i = 0; i < book.SheetCount(); ++i) {
    Sheet& s = book.GetSheet(i);
    d.Names.push_back(s.Name());
    for (int c = 0; c < kCols + 4; ++c) {
      for (int r = 0; r < kRows + 4; ++r) {
        Cell cell = s.GetCell(c, r);
        d.Texts.push_back(cell.Text());
        d.Values.push_back(cell.Value());
        d.Styles.push_back(cell.Style());
      }
      d.Hidden.push_back(s.IsColumnHidden(c));
    }
    for (int r = 0; r < kRows + 4; ++r) d.Hidden.push_back(s.IsRowHidden(r));
    d.Merges.insert(d.Merges.end(), s.MergedAreas().begin(), s.MergedAreas().end());
  }
  return d;
}

class Randomised : public ::testing::TestWithParam<int> {};

TEST_P(Randomised, InsertingKeepsEveryFormulaValue) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  Workbook book;
  Sheet& s = book.GetSheet(0);
  Populate(s, rng);
  std::uniform_int_distribution<int> mode(0, 3), col(0, kCols - 1), row(0, kRows - 1), n(1, 3);
  for (int step = 0; step < 6; ++step) {
    // Values of every formula, keyed by the text of a marker beside nothing: follow cells
    // by where they move instead.
    Rect r{col(rng), row(rng), 0, 0};
    r.Right = r.Left + n(rng) - 1;
    r.Bottom = r.Top + n(rng) - 1;
    auto m = static_cast<ShiftMode>(mode(rng));
    std::vector<std::tuple<int, int, CellValue>> before;
    for (int c = 0; c < kCols + 6; ++c) {
      for (int rr = 0; rr < kRows + 12; ++rr) {
        Cell cell = s.GetCell(c, rr);
        if (!cell.IsFormula()) continue;
        // Where the cell goes.
        int nc = c, nr = rr;
        bool vertical = m == ShiftMode::Vertically || m == ShiftMode::Rows;
        bool inBand = m == ShiftMode::Rows || m == ShiftMode::Columns ||
                      (vertical ? (c >= r.Left && c <= r.Right) : (rr >= r.Top && rr <= r.Bottom));
        if (inBand && vertical && rr >= r.Top) nr += r.Height();
        if (inBand && !vertical && c >= r.Left) nc += r.Width();
        before.emplace_back(nc, nr, cell.Value());
      }
    }
    s.InsertCells(r, m);
    SCOPED_TRACE("insert " + CellPositionText(r) + " mode " + std::to_string(static_cast<int>(m)));
    // Whole rows and columns move every reference with its data, so no value may change.
    // Shifting part of a range changes what the range holds: then the values must at least
    // be those a full recalculation gives.
    bool whole = m == ShiftMode::Rows || m == ShiftMode::Columns;
    std::vector<CellValue> after;
    for (const auto& [c, rr, v] : before) {
      Cell cell = s.GetCell(c, rr);
      ASSERT_TRUE(cell.IsFormula()) << "seed " << GetParam() << " step " << step;
      after.push_back(cell.Value());
      if (whole) {
        EXPECT_EQ(cell.Value(), v) << "seed " << GetParam() << " step " << step << " at "
                                   << ColumnName(c) << rr + 1 << " " << cell.Text();
      }
    }
    book.Recalculate();
    for (size_t i = 0; i < before.size(); ++i) {
      auto [c, rr, v] = before[i];
      EXPECT_EQ(s.GetCell(c, rr).Value(), after[i])
          << "seed " << GetParam() << " step " << step << " at " << ColumnName(c) << rr + 1;
    }
  }
}

TEST_P(Randomised, UndoAllThenRedoAllRestoresExactly) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  Workbook book;
  book.SetMaxUndo(1000);
  Populate(book.GetSheet(0), rng);
  book.ClearHistory();
  Dump start = Take(book);
  std::uniform_int_distribution<int> op(0, 13), col(0, kCols - 1), row(0, kRows - 1), n(1, 3);
  int actions = 0;
  for (int step = 0; step < 25; ++step) {
    Sheet& s = book.GetSheet(std::uniform_int_distribution<int>(0, book.SheetCount() - 1)(rng));
    Rect r{col(rng), row(rng), 0, 0};
    r.Right = std::min(kCols - 1, r.Left + n(rng) - 1);
    r.Bottom = std::min(kRows - 1, r.Top + n(rng) - 1);
    size_t had = book.UndoList().size();
    try {
      switch (op(rng)) {
        case 0:
          s.GetCell(r.Left, r.Top).SetText(std::to_string(step));
          break;
        case 1:
          // Only to the left: the values of a cycle would depend on the order of calculation.
          if (r.Left > 0) s.GetCell(r.Left, r.Top).SetText("=" + RandomRef(rng, r.Left - 1) + "+1");
          break;
        case 2:
          s.InsertCells(r, static_cast<ShiftMode>(n(rng)));
          break;
        case 3:
          s.DeleteCells(r, static_cast<ShiftMode>(n(rng) - 1));
          break;
        case 4:
          s.Sort(r, r.Left, step % 2 == 0);
          break;
        case 5:
          s.Merge(r);
          break;
        case 6:
          s.Split(r);
          break;
        case 7:
          s.ClearCells(r, step % 2 == 0);
          break;
        case 8:
          s.Copy(r);
          s.Paste(Rect{col(rng), row(rng), 0, 0});
          break;
        case 9:
          s.HideColumns(r.Left, r.Right, step % 3 != 0);
          break;
        case 10:
          s.ModifyStyles(r, [&](CellStyle& st, int, int) { st.FontStyle ^= fsBold; });
          break;
        case 12:
          s.Cut(r);
          book.GetSheet(step % book.SheetCount()).Paste(Rect{col(rng), row(rng), 0, 0});
          break;
        case 13:
          // Whole columns or whole rows.
          s.ModifyStyles(
              step % 2 ? Rect{r.Left, 0, r.Right, kMaxRows - 1}
                       : Rect{0, r.Top, kMaxColumns - 1, r.Bottom},
              [&](CellStyle& st, int, int) { st.BrushBackground = static_cast<uint8_t>(step); });
          break;
        default:
          if (book.SheetCount() < 3) {
            book.AppendSheet();
          } else {
            book.DeleteSheet(1);
          }
          break;
      }
    } catch (const SheetError&) {
      // Refused operations must leave no history behind.
      EXPECT_EQ(book.UndoList().size(), had);
    }
    actions = static_cast<int>(book.UndoList().size());
  }
  Dump end = Take(book);
  book.Undo(actions);
  EXPECT_TRUE(Take(book) == start) << "seed " << GetParam();
  book.Redo(actions);
  EXPECT_TRUE(Take(book) == end) << "seed " << GetParam();
}

// A formula in column c reading cells left of it only (so that there are no circles), some
// through OFFSET, INDEX (over an area that holds the formula itself) and INDIRECT.
std::string ChoosingFormula(std::mt19937& rng, int c) {
  std::uniform_int_distribution<int> pc(0, c - 1), pr(0, kRows - 1), kind(0, 4), n(1, 3);
  const std::string left = ColumnName(pc(rng)) + std::to_string(pr(rng) + 1);
  switch (kind(rng)) {
    case 0:
      return "=" + left + "*2+1";
    case 1:
      return "=SUM(OFFSET($A$1," + std::to_string(pr(rng)) + "," + std::to_string(pc(rng)) + "," +
             std::to_string(n(rng)) + ",1))";
    case 2:
      return "=INDEX($A$1:$H$12," + std::to_string(pr(rng) + 1) + "," +
             std::to_string(pc(rng) + 1) + ")+1";
    case 3:
      return "=SUM(A1:INDEX(" + ColumnName(pc(rng)) + ":" + ColumnName(pc(rng)) + "," +
             std::to_string(pr(rng) + 1) + "))";
    default:
      return "=INDIRECT(\"" + left + "\")-1";
  }
}

TEST_P(Randomised, EditsGiveWhatACalculationFromNothingGives) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()));
  std::uniform_int_distribution<int> col(0, kCols - 1), row(0, kRows - 1), num(-9, 9), kind(0, 2);
  std::vector<std::string> texts(static_cast<size_t>(kCols * kRows));
  auto text = [&](int c, int r) -> std::string& {
    return texts[static_cast<size_t>(c * kRows + r)];
  };
  auto next = [&](int c) {
    return c == 0 || kind(rng) == 0 ? std::to_string(num(rng)) : ChoosingFormula(rng, c);
  };
  Workbook book;
  Sheet& s = book.GetSheet(0);
  for (int c = 0; c < kCols; ++c) {
    for (int r = 0; r < kRows; ++r) s.GetCell(c, r).SetText(text(c, r) = next(c));
  }
  for (int step = 0; step < 30; ++step) {
    const int c = col(rng), r = row(rng);
    s.GetCell(c, r).SetText(text(c, r) = next(c));
    Workbook fresh;
    Sheet& f = fresh.GetSheet(0);
    fresh.BeginUpdate();
    for (int cc = 0; cc < kCols; ++cc) {
      for (int rr = 0; rr < kRows; ++rr) f.GetCell(cc, rr).SetText(text(cc, rr));
    }
    fresh.EndUpdate();
    ASSERT_TRUE(book.CircularReferences().empty());
    for (int cc = 0; cc < kCols; ++cc) {
      for (int rr = 0; rr < kRows; ++rr) {
        ASSERT_EQ(s.GetCell(cc, rr).Value(), f.GetCell(cc, rr).Value())
            << "seed " << GetParam() << " step " << step << " at " << ColumnName(cc) << rr + 1
            << " " << text(cc, rr);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Randomised, ::testing::Range(1, 13));

}  // namespace

// Speed of formula calculation: 100,000 exact-match VLOOKUPs over a 10,000-row table after
// one change of the table, a full recalculation of 1,048,576 cells of mixed formulas, 255
// sheets added one by one, 65,536 sums of a whole column (built, then one input edited), a
// LINEST over 65,536 rows, a full recalculation of 20,000 rows whose lookups mostly miss
// (errors caught by IFERROR and ISNA), running totals through INDEX and a running maximum
// over the range above.
// With NUMORA_BENCH_XLS=path set, the second also saves its workbook there, so that
// `ssconvert --recalc path out.csv` can be timed on the same file.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

using namespace numora::sheet;

namespace {

constexpr int kTableRows = 10000;
constexpr int kLookups = 100000;

void BM_VlookupAfterOneChange(benchmark::State& state) {
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  Sheet& s = book->GetSheet(0);
  book->BeginUpdate();
  for (int r = 0; r < kTableRows; ++r) {
    s.GetCell(0, r).SetValue(CellValue::FromNumber(r + 1));
    s.GetCell(1, r).SetValue(CellValue::FromNumber((r + 1) * 0.5));
  }
  // Two columns of 50,000 lookups of keys spread over the table.
  for (int i = 0; i < kLookups; ++i) {
    int col = 3 + i / 50000, row = i % 50000;
    int key = (i * 7919) % kTableRows + 1;
    s.GetCell(col, row).SetText("=VLOOKUP(" + std::to_string(key) + ",$A$1:$B$10000,2,FALSE)");
  }
  book->EndUpdate();
  double value = 1;
  for (auto _ : state) {
    // One input change: a value of the table, which every lookup reads.
    s.GetCell(1, 4999).SetValue(CellValue::FromNumber(value += 1));
  }
  int key = (1 * 7919) % kTableRows + 1;
  if (s.GetCell(3, 1).Value().Number != key * 0.5) state.SkipWithError("wrong lookup result");
  state.counters["lookups"] = kLookups;
}
BENCHMARK(BM_VlookupAfterOneChange)->Unit(benchmark::kMillisecond);

// 65,536 rows x 16 columns: 8 of numbers, 8 of formulas of different kinds.
void FillMixed(Workbook& book) {
  Sheet& s = book.GetSheet(0);
  book.BeginUpdate();
  for (int r = 0; r < kMaxRows; ++r) {
    for (int c = 0; c < 8; ++c)
      s.GetCell(c, r).SetValue(CellValue::FromNumber((r * 31 + c * 17) % 997 + 0.25));
    std::string n = std::to_string(r + 1);
    const std::string formulas[8] = {"=A" + n + "*2+B" + n,
                                     "=IF(C" + n + ">D" + n + ",C" + n + ",D" + n + ")",
                                     "=ROUND(E" + n + "/3,2)",
                                     "=SUM(A" + n + ":H" + n + ")",
                                     "=AVERAGE(A" + n + ":D" + n + ")",
                                     "=MAX(I" + n + ",J" + n + ")-MIN(K" + n + ",L" + n + ")",
                                     "=LEN(TEXT(F" + n + ",\"0.00\"))",
                                     "=AND(G" + n + ">100,H" + n + "<900)"};
    for (int c = 0; c < 8; ++c) s.GetCell(8 + c, r).SetText(formulas[c]);
  }
  book.EndUpdate();
}

void BM_FullRecalculationOfAMillionCells(benchmark::State& state) {
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  FillMixed(*book);
  if (const char* path = std::getenv("NUMORA_BENCH_XLS")) numora::xls::SaveWorkbook(path, *book);
  for (auto _ : state) book->Recalculate();
  state.counters["cells"] = 16.0 * kMaxRows;
}
BENCHMARK(BM_FullRecalculationOfAMillionCells)->Unit(benchmark::kMillisecond)->Iterations(3);

// 255 small sheets, each reading a cell of the one before, added as a file loader adds
// them: each sheet must cost its own work, not a pass over every other sheet.
void BM_AddSheets(benchmark::State& state) {
  const int sheets = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Workbook book;
    book.SetRecording(false);
    book.BeginUpdate();
    book.RenameSheet(0, "S1");
    for (int i = 0; i < sheets; ++i) {
      Sheet& s = i ? book.AppendSheet("S" + std::to_string(i + 1)) : book.GetSheet(0);
      s.GetCell(0, 0).SetValue(CellValue::FromNumber(i + 1));
      s.GetCell(0, 1).SetText(i ? "=S" + std::to_string(i) + "!A2+A1" : "=A1");
    }
    book.EndUpdate();
    if (book.GetSheet(sheets - 1).GetCell(0, 1).Value().Number != sheets * (sheets + 1) / 2.0)
      state.SkipWithError("wrong chain");
  }
}
BENCHMARK(BM_AddSheets)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond);

// 65,536 numbers in A and SUM(A1:A65536) in every row of B: built and calculated, with the
// heap it takes; then one input edited under the 65,536 formulas reading it.
std::unique_ptr<Workbook> ColumnSums() {
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  Sheet& s = book->GetSheet(0);
  book->BeginUpdate();
  for (int r = 0; r < kMaxRows; ++r) {
    s.GetCell(0, r).SetValue(CellValue::FromNumber(r % 100));
    s.GetCell(1, r).SetText("=SUM(A1:A65536)");
  }
  book->EndUpdate();
  return book;
}

void BM_WholeColumnSums(benchmark::State& state) {
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    auto book = ColumnSums();
    state.counters["heap_MB"] = static_cast<double>(mallinfo2().uordblks - before) / 1048576.0;
    if (book->GetSheet(0).GetCell(1, 7).Value().Number != 655 * 4950 + 36 * 35 / 2.0)
      state.SkipWithError("wrong sum");
  }
}
BENCHMARK(BM_WholeColumnSums)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EditUnderColumnSums(benchmark::State& state) {
  auto book = ColumnSums();
  Sheet& s = book->GetSheet(0);
  double v = 0;
  for (auto _ : state) s.GetCell(0, 30000).SetValue(CellValue::FromNumber(v += 1));
  if (s.GetCell(1, 65535).Value().Number != 655 * 4950 + 36 * 35 / 2.0 + v)
    state.SkipWithError("wrong sum after the edit");
}
BENCHMARK(BM_EditUnderColumnSums)->Unit(benchmark::kMillisecond)->Iterations(5);

// LINEST with its statistics over 65,536 rows of y and 5 x columns (the fit works in
// quadruple precision), calculated again after one input changes.
void BM_LinestOverAColumn(benchmark::State& state) {
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  Sheet& s = book->GetSheet(0);
  book->BeginUpdate();
  for (int r = 0; r < kMaxRows; ++r) {
    double x = r * 0.001;
    for (int c = 1; c <= 5; ++c) s.GetCell(c, r).SetValue(CellValue::FromNumber(std::pow(x, c)));
    s.GetCell(0, r).SetValue(CellValue::FromNumber(1 + x + (r % 7) * 0.01));
  }
  s.SetArrayFormula(Rect{7, 0, 12, 4}, "=LINEST(A1:A65536,B1:F65536,TRUE,TRUE)");
  book->EndUpdate();
  double v = 1;
  for (auto _ : state) s.GetCell(0, 0).SetValue(CellValue::FromNumber(v += 0.5));
  if (s.GetCell(7, 3).Value().Kind != ValueKind::Number) state.SkipWithError("no fit");
}
BENCHMARK(BM_LinestOverAColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20,000 rows of keys of which one in twenty is in a 1,000-row table: each row looks its key
// up five ways, so most formulas meet #N/A, #NUM! or #VALUE! and catch it. What an error
// costs on its way to IFERROR is what this measures.
void BM_ErrorHeavyRecalculation(benchmark::State& state) {
  constexpr int kRows = 20000, kTable = 1000;
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  Sheet& s = book->GetSheet(0);
  book->BeginUpdate();
  for (int r = 0; r < kTable; ++r) {
    s.GetCell(0, r).SetValue(CellValue::FromNumber((r + 1) * 20));
    s.GetCell(1, r).SetValue(CellValue::FromNumber(r + 0.5));
  }
  for (int r = 0; r < kRows; ++r) {
    std::string key = "E" + std::to_string(r + 1);
    s.GetCell(4, r).SetValue(CellValue::FromNumber(r + 1));
    const std::string formulas[5] = {
        "=IFERROR(VLOOKUP(" + key + ",$A$1:$B$1000,2,FALSE)+1,0)",
        "=ISNA(MATCH(" + key + ",$A$1:$A$1000,0))",
        "=IFERROR(INDEX($B$1:$B$1000,MATCH(" + key + ",$A$1:$A$1000,0)),0)",
        "=IFERROR(SQRT(-MOD(" + key + ",20)),-1)", "=IFERROR(VALUE(\"x\"&" + key + "),0)"};
    for (int c = 0; c < 5; ++c) s.GetCell(5 + c, r).SetText(formulas[c]);
  }
  book->EndUpdate();
  for (auto _ : state) book->Recalculate();
  // Row 40 holds key 40, the table's second key; row 41 misses.
  if (s.GetCell(5, 39).Value().Number != 2.5 || s.GetCell(5, 40).Value().Number != 0 ||
      s.GetCell(6, 40).Value().Number != 1 || s.GetCell(7, 39).Value().Number != 1.5)
    state.SkipWithError("wrong lookup results");
  state.counters["cells"] = 5.0 * kRows;
}
BENCHMARK(BM_ErrorHeavyRecalculation)->Unit(benchmark::kMillisecond)->Repetitions(5);

// A chain down column C over the inputs in A: C1 =A1, then C(n) = FORMULA(n) from row 2 to
// the benchmark's argument, A(n) = INPUT(n - 1) below A1. A1 is edited once an iteration
// (every formula of the chain changes); answers the last formula's value less A1 and whether
// any circle was reported.
template <typename Input, typename Formula>
std::pair<double, bool> EditUnderAChain(benchmark::State& state, Input input, Formula formula) {
  const int rows = static_cast<int>(state.range(0));
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  Sheet& s = book->GetSheet(0);
  book->BeginUpdate();
  s.GetCell(2, 0).SetText("=A1");
  for (int r = 0; r < rows; ++r) {
    s.GetCell(0, r).SetValue(CellValue::FromNumber(r == 0 ? 1 : input(r)));
    if (r > 0) s.GetCell(2, r).SetText(formula(r + 1));
  }
  book->EndUpdate();
  double first = 1;
  for (auto _ : state) s.GetCell(0, 0).SetValue(CellValue::FromNumber(first += 1));
  return {s.GetCell(2, rows - 1).Value().Number - first, !book->CircularReferences().empty()};
}

// Running totals that take the row above through INDEX into their own column,
// =A2+INDEX(C:C,ROW()-1), over 10,000 rows: every formula reads the whole column as an area
// without being circular.
void BM_RunningTotalsThroughIndex(benchmark::State& state) {
  auto [rest, circle] = EditUnderAChain(
      state, [](int r) { return r + 1.0; },
      [](int n) { return "=A" + std::to_string(n) + "+INDEX(C:C,ROW()-1)"; });
  const double n = static_cast<double>(state.range(0));
  if (rest != n * (n + 1) / 2 - 1 || circle) state.SkipWithError("wrong running total");
}
BENCHMARK(BM_RunningTotalsThroughIndex)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// A running maximum over the range above, =A2+MAX(C$1:C1) down 10,000 rows: each formula
// reads every formula above it, a chain 10,000 deep with 50 million reads to order.
void BM_RunningMaximumOverTheRangeAbove(benchmark::State& state) {
  auto [rest, circle] = EditUnderAChain(
      state, [](int) { return 1.0; },
      [](int n) { return "=A" + std::to_string(n) + "+MAX(C$1:C" + std::to_string(n - 1) + ")"; });
  if (rest != static_cast<double>(state.range(0)) - 1 || circle)
    state.SkipWithError("wrong running maximum");
}
BENCHMARK(BM_RunningMaximumOverTheRangeAbove)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

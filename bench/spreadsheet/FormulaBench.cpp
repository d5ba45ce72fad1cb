// Speed of formula calculation: 100,000 exact-match VLOOKUPs over a 10,000-row table after
// one change of the table, and a full recalculation of 1,048,576 cells of mixed formulas.
// With NUMORA_BENCH_XLS=path set, the second also saves its workbook there, so that
// `ssconvert --recalc path out.csv` can be timed on the same file.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "numora/Workbook.h"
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

}  // namespace

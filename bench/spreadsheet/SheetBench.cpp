// Speed and memory of the spreadsheet model: filling, recalculating, inserting, sorting,
// formatting the whole sheet.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>
#include <random>
#include <string>

#include "numora/sheet/NumberFormat.h"
#include "numora/sheet/SheetCommands.h"
#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

size_t HeapInUse() {
  return mallinfo2().uordblks;
}

// 65536 x 16 numbers through the public interface, the way a file loader writes them
// (history off); the memory counter is the heap growth per cell.
void BM_FillNumbers(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Workbook>();
    book->SetRecording(false);
    Sheet& s = book->GetSheet(0);
    size_t before = HeapInUse();
    state.ResumeTiming();
    book->BeginUpdate();
    for (int c = 0; c < 16; ++c) {
      for (int r = 0; r < kMaxRows; ++r)
        s.GetCell(c, r).SetValue(CellValue::FromNumber(r * 0.5 + c));
    }
    book->EndUpdate();
    state.PauseTiming();
    state.counters["bytes_per_cell"] =
        static_cast<double>(HeapInUse() - before) / (16.0 * kMaxRows);
    book.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FillNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same fill typed, as one undoable batch.
void BM_FillNumbersUndoable(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto book = std::make_unique<Workbook>();
    Sheet& s = book->GetSheet(0);
    state.ResumeTiming();
    book->BeginUpdate();
    for (int c = 0; c < 16; ++c) {
      for (int r = 0; r < kMaxRows; ++r) s.GetCell(c, r).SetValue(CellValue::FromNumber(r + c));
    }
    book->EndUpdate();
    state.PauseTiming();
    book.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FillNumbersUndoable)->Unit(benchmark::kMillisecond)->Iterations(3);

// 100000 formulas of ten cells each in columns B and C (50000 rows each), over 50009 inputs
// in column A. `shared`: all of them sum $A$1:$A$10, so changing A1 recalculates every one;
// otherwise each sums its own window A(r):A(r+9).
constexpr int kFormulaRows = 50000;

std::unique_ptr<Workbook> SumSheet(bool shared) {
  auto book = std::make_unique<Workbook>();
  book->SetRecording(false);
  Sheet& s = book->GetSheet(0);
  book->BeginUpdate();
  for (int r = 0; r < kFormulaRows + 9; ++r) s.GetCell(0, r).SetValue(CellValue::FromNumber(r % 7));
  for (int k = 0; k < 2 * kFormulaRows; ++k) {
    int r = k % kFormulaRows;
    std::string f = shared ? "=SUM($A$1:$A$10)"
                           : "=SUM(A" + std::to_string(r + 1) + ":A" + std::to_string(r + 10) + ")";
    s.GetCell(1 + k / kFormulaRows, r).SetText(f);
  }
  book->EndUpdate();
  book->SetRecording(true);
  return book;
}

void BM_RecalcSumsAllDirty(benchmark::State& state) {
  auto book = SumSheet(true);
  Sheet& s = book->GetSheet(0);
  int i = 0;
  for (auto _ : state) s.GetCell(0, 0).SetValue(CellValue::FromNumber(++i));
  // A2:A10 hold 1 2 3 4 5 6 0 1 2.
  if (s.GetCell(2, kFormulaRows - 1).Value().Number != i + 24) state.SkipWithError("wrong sum");
}
BENCHMARK(BM_RecalcSumsAllDirty)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RecalcSumsOneWindow(benchmark::State& state) {
  size_t before = HeapInUse();
  auto book = SumSheet(false);
  // Heap per formula, the 50009 input numbers (16 bytes each) taken out.
  state.counters["bytes_per_formula"] =
      (static_cast<double>(HeapInUse() - before) - 16.0 * (kFormulaRows + 9)) /
      (2.0 * kFormulaRows);
  Sheet& s = book->GetSheet(0);
  int i = 0;
  for (auto _ : state) s.GetCell(0, 25000).SetValue(CellValue::FromNumber(++i));
}
BENCHMARK(BM_RecalcSumsOneWindow)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_InsertRowAtTop(benchmark::State& state) {
  auto book = SumSheet(false);
  Sheet& s = book->GetSheet(0);
  book->SetMaxUndo(25);
  for (auto _ : state) s.InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
  // What the undo history of the insertions holds: the heap it frees when cleared.
  size_t with = HeapInUse();
  book->ClearHistory();
  state.counters["history_bytes_per_insert"] =
      (static_cast<double>(with) - static_cast<double>(HeapInUse())) /
      static_cast<double>(state.iterations());
  // The formulas still sum the same ten inputs.
  int n = static_cast<int>(state.iterations());
  if (s.GetCell(1, n).Text() !=
      "=SUM(A" + std::to_string(n + 1) + ":A" + std::to_string(n + 10) + ")")
    state.SkipWithError("references not kept");
}
BENCHMARK(BM_InsertRowAtTop)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Sort65536Rows(benchmark::State& state) {
  auto book = std::make_unique<Workbook>();
  Sheet& s = book->GetSheet(0);
  book->SetRecording(false);
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> dist(0, 1e6);
  book->BeginUpdate();
  for (int r = 0; r < kMaxRows; ++r) {
    s.GetCell(0, r).SetValue(CellValue::FromNumber(dist(rng)));
    s.GetCell(1, r).SetValue(CellValue::FromNumber(r));
  }
  book->EndUpdate();
  book->SetRecording(true);
  book->SetMaxUndo(25);
  bool ascending = true;
  for (auto _ : state) {
    s.Sort(Rect{0, 0, 1, kMaxRows - 1}, 0, ascending);
    ascending = !ascending;
  }
}
BENCHMARK(BM_Sort65536Rows)->Unit(benchmark::kMillisecond)->Iterations(5);

// What painting one screen of cells costs: the display texts of 60 x 40 numbers under a
// mix of formats (General, grouped with decimals, percent, date, currency).
void BM_DisplayTextScreen(benchmark::State& state) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  const int formats[] = {0, 4, 10, 14, 7};
  for (int c = 0; c < 60; ++c) {
    for (int r = 0; r < 40; ++r) {
      Cell cell = s.GetCell(c, r);
      cell.SetValue(CellValue::FromNumber((r * 60 + c) * 37.25 + 0.5));
      cell.SetFormat(formats[(c + r) % 5]);
    }
  }
  size_t chars = 0;
  for (auto _ : state) {
    for (int c = 0; c < 60; ++c) {
      for (int r = 0; r < 40; ++r) chars += s.GetCell(c, r).DisplayText().size();
    }
  }
  benchmark::DoNotOptimize(chars);
}
BENCHMARK(BM_DisplayTextScreen)->Unit(benchmark::kMicrosecond);

// Whole-sheet formatting of a sheet holding 65536 x 16 numbers, undoable: bold on and off
// in turn, and a border preset with inner lines (every column and row gets an edge).
std::unique_ptr<Workbook> NumberSheet() {
  auto book = std::make_unique<Workbook>();
  Sheet& s = book->GetSheet(0);
  book->SetRecording(false);
  book->BeginUpdate();
  for (int c = 0; c < 16; ++c) {
    for (int r = 0; r < kMaxRows; ++r) s.GetCell(c, r).SetValue(CellValue::FromNumber(r + c));
  }
  book->EndUpdate();
  book->SetRecording(true);
  book->SetMaxUndo(25);
  return book;
}

const Rect kWholeSheet{0, 0, kMaxColumns - 1, kMaxRows - 1};

void BM_BoldWholeSheet(benchmark::State& state) {
  auto book = NumberSheet();
  Sheet& s = book->GetSheet(0);
  bool bold = true;
  for (auto _ : state) {
    ApplyCellFormat(s, kWholeSheet, cfBold, HAlign::General, bold ? fsBold : 0, "", 10);
    bold = !bold;
  }
  if (s.GetCell(200, 60000).Style().FontStyle != (bold ? 0 : fsBold))
    state.SkipWithError("blank cell not restyled");
}
BENCHMARK(BM_BoldWholeSheet)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_UndoBoldWholeSheet(benchmark::State& state) {
  auto book = NumberSheet();
  Sheet& s = book->GetSheet(0);
  for (auto _ : state) {
    state.PauseTiming();
    ApplyCellFormat(s, kWholeSheet, cfBold, HAlign::General, fsBold, "", 10);
    state.ResumeTiming();
    book->Undo();
  }
  if (s.GetCell(3, 3).Style().FontStyle != 0) state.SkipWithError("undo left bold");
}
BENCHMARK(BM_UndoBoldWholeSheet)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_AllBordersWholeSheet(benchmark::State& state) {
  auto book = NumberSheet();
  Sheet& s = book->GetSheet(0);
  for (auto _ : state) ApplyBorderPreset(s, kWholeSheet, 5);
}
BENCHMARK(BM_AllBordersWholeSheet)->Unit(benchmark::kMillisecond)->Iterations(4);

// 30,000 rows hidden one by one and 10,000 areas merged in one undoable batch: the heap
// the history holds afterwards.
void BM_HideRowsAndMergeInOneBatch(benchmark::State& state) {
  for (auto _ : state) {
    auto book = std::make_unique<Workbook>();
    Sheet& s = book->GetSheet(0);
    size_t before = HeapInUse();
    book->BeginUpdate();
    for (int r = 0; r < 30000; ++r) s.HideRows(2 * r, 2 * r, true);
    for (int m = 0; m < 10000; ++m) s.Merge(Rect{0, 2 * m, 1, 2 * m});
    book->EndUpdate();
    state.counters["history_MB"] = static_cast<double>(HeapInUse() - before) / 1e6;
  }
}
BENCHMARK(BM_HideRowsAndMergeInOneBatch)->Unit(benchmark::kMillisecond)->Iterations(1);

// One value shown as a fraction with 1 to 10 denominator digits: the cost should not
// grow with the digits.
void BM_FractionFormat(benchmark::State& state) {
  const std::string places(static_cast<size_t>(state.range(0)), '?');
  const std::string code = "# " + places + "/" + places;
  double v = 3.14159265358979;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatNumber(v, code));
    v += 1e-7;
  }
}
BENCHMARK(BM_FractionFormat)->Arg(1)->Arg(3)->Arg(9)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace

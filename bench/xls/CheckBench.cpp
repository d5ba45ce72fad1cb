// The workbook audit on a workbook of 100000 formulas: loading it (which calculates every
// formula) against loading it with its saved results and comparing them all. The audit
// is meant to take less than twice the load.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "numora/sheet/Workbook.h"
#include "numora/sheet/WorkbookCheck.h"
#include "numora/xls/XlsWorkbook.h"

namespace {

using namespace numora;
using namespace numora::sheet;

constexpr int kFormulas = 100000;
constexpr int kPerSheet = 50000;

// Rows of two numbers and five formulas of different kinds (a sum, arithmetic, a
// condition, a text and a lookup of the row above), over as many sheets as needed.
const std::string& FormulaFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "numora-bench-check.xls").string();
    Workbook book;
    {
      UpdateBatch batch(book);
      book.SetRecording(false);
      constexpr int kPerRow = 5;
      for (int i = 0; i < kFormulas / kPerRow; ++i) {
        const int sheet = i / (kPerSheet / kPerRow);
        while (book.SheetCount() <= sheet) book.AppendSheet();
        Sheet& s = book.GetSheet(sheet);
        const int r = i % (kPerSheet / kPerRow);
        const std::string row = std::to_string(r + 1);
        s.GetCell(0, r).SetValue(CellValue::FromNumber(i * 0.1));
        s.GetCell(1, r).SetValue(CellValue::FromNumber(i % 97));
        s.GetCell(2, r).SetText("=SUM(A" + row + ":B" + row + ")");
        s.GetCell(3, r).SetText("=A" + row + "*B" + row + "/7");
        s.GetCell(4, r).SetText("=IF(B" + row + ">50,\"high\",\"low\")");
        s.GetCell(5, r).SetText("=E" + row + "&\" \"&ROUND(D" + row + ",2)");
        s.GetCell(6, r).SetText(r == 0 ? std::string("=C1")
                                       : "=G" + std::to_string(r) + "+C" + row);
      }
    }
    xls::SaveWorkbook(p, book);
    return p;
  }();
  return path;
}

void BM_LoadFormulas(benchmark::State& state) {
  const std::string& path = FormulaFile();
  for (auto _ : state) {
    Workbook book;
    xls::LoadWorkbook(path, book);
    benchmark::DoNotOptimize(book.SheetCount());
  }
}
BENCHMARK(BM_LoadFormulas)->Unit(benchmark::kMillisecond);

// What `numora-cli xls check` does: the load with the saved results kept, and the audit.
void BM_CheckFormulas(benchmark::State& state) {
  const std::string& path = FormulaFile();
  for (auto _ : state) {
    Workbook book;
    std::vector<SavedResult> saved;
    xls::LoadOptions options;
    options.savedResults = &saved;
    xls::LoadWorkbook(path, book, options);
    const CheckReport report = CheckWorkbook(book, saved);
    if (report.Checked != static_cast<size_t>(kFormulas) || !report.AllAgree())
      state.SkipWithError("the audit did not compare every formula, or found differences");
    benchmark::DoNotOptimize(report.Agreeing);
  }
}
BENCHMARK(BM_CheckFormulas)->Unit(benchmark::kMillisecond);

// The comparison alone, on a loaded workbook (what the window's Check Workbook does).
void BM_CompareOnly(benchmark::State& state) {
  const std::string& path = FormulaFile();
  Workbook book;
  std::vector<SavedResult> saved;
  xls::LoadOptions options;
  options.savedResults = &saved;
  xls::LoadWorkbook(path, book, options);
  for (auto _ : state) {
    const CheckReport report = CheckWorkbook(book, saved);
    benchmark::DoNotOptimize(report.Agreeing);
  }
}
BENCHMARK(BM_CompareOnly)->Unit(benchmark::kMillisecond);

}  // namespace

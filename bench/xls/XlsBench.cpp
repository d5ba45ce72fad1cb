// Reading and writing Excel 97 workbooks: 65536 x 16 numbers and 100000 formulas, and the
// numeric one printed as CSV by numora-cli beside gnumeric's ssconvert doing the same.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsOle.h"
#include "numora/xls/XlsWorkbook.h"

namespace {

using namespace numora;
using namespace numora::sheet;

constexpr int kRows = 65536;
constexpr int kCols = 16;
constexpr int kFormulas = 100000;

std::string TempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void FillNumbers(Workbook& book) {
  UpdateBatch batch(book);
  Sheet& s = book.GetSheet(0);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) s.GetCell(c, r).SetValue(CellValue::FromNumber(r * 0.25 + c));
}

// 100000 rows of three numbers and their SUM (the file has to hold 65536 rows at most per
// sheet, so the rows go on over two sheets).
void FillFormulas(Workbook& book) {
  UpdateBatch batch(book);
  book.AppendSheet();
  for (int i = 0; i < kFormulas; ++i) {
    Sheet& s = book.GetSheet(i / 50000);
    int r = i % 50000;
    for (int c = 0; c < 3; ++c) s.GetCell(c, r).SetValue(CellValue::FromNumber(i + c));
    std::string row = std::to_string(r + 1);
    s.GetCell(3, r).SetText("=SUM(A" + row + ":C" + row + ")");
  }
}

// 20000 rows of 8 numbers, every cell with a format of its own (bold, a border, a number
// format in turn), as files from other spreadsheets style each cell.
constexpr int kStyledRows = 20000;
constexpr int kStyledCols = 8;

const std::string& StyledFile() {
  static const std::string path = [] {
    std::string p = TempPath("numora-bench-styled.xls");
    Workbook book;
    {
      UpdateBatch batch(book);
      book.SetRecording(false);
      Sheet& s = book.GetSheet(0);
      for (int r = 0; r < kStyledRows; ++r)
        for (int c = 0; c < kStyledCols; ++c) {
          Cell cell = s.GetCell(c, r);
          cell.SetValue(CellValue::FromNumber(r + c * 0.5));
          CellStyle st = cell.Style();
          st.FontStyle = (r + c) % 2 ? fsBold : fsItalic;
          st.Edges[esBottom].Style = LineStyle::Thin;
          st.Format = static_cast<std::uint16_t>((r + c) % 4 + 1);
          cell.SetStyle(st);
        }
    }
    xls::SaveWorkbook(p, book);
    return p;
  }();
  return path;
}

// 2950 rows of a key, a value, a key looked up, and VLOOKUP, MATCH and INDEX of it over the
// whole table: about 17,700 cells, a third of them exact-match lookups.
constexpr int kLookupRows = 2950;

const std::string& LookupFile() {
  static const std::string path = [] {
    std::string p = TempPath("numora-bench-lookups.xls");
    Workbook book;
    book.SetRecording(false);
    {
      UpdateBatch batch(book);
      Sheet& s = book.GetSheet(0);
      const std::string table = std::to_string(kLookupRows);
      for (int r = 0; r < kLookupRows; ++r) {
        const std::string row = std::to_string(r + 1);
        s.GetCell(0, r).SetValue(CellValue::FromNumber(r * 7 % kLookupRows));
        s.GetCell(1, r).SetValue(CellValue::FromNumber(r * 0.5));
        s.GetCell(2, r).SetValue(CellValue::FromNumber((r * 13 + 5) % kLookupRows));
        s.GetCell(3, r).SetText("=VLOOKUP(C" + row + ",$A$1:$B$" + table + ",2,FALSE)");
        s.GetCell(4, r).SetText("=MATCH(C" + row + ",$A$1:$A$" + table + ",0)");
        s.GetCell(5, r).SetText("=INDEX($B$1:$B$" + table + ",E" + row + ")");
      }
    }
    xls::SaveWorkbook(p, book);
    return p;
  }();
  return path;
}

const std::string& NumericFile() {
  static const std::string path = [] {
    std::string p = TempPath("numora-bench-numbers.xls");
    Workbook book;
    FillNumbers(book);
    xls::SaveWorkbook(p, book);
    return p;
  }();
  return path;
}

const std::string& FormulaFile() {
  static const std::string path = [] {
    std::string p = TempPath("numora-bench-formulas.xls");
    Workbook book;
    FillFormulas(book);
    book.Recalculate();
    xls::SaveWorkbook(p, book);
    return p;
  }();
  return path;
}

void BM_WriteNumbers(benchmark::State& state) {
  Workbook book;
  FillNumbers(book);
  std::string path = TempPath("numora-bench-write.xls");
  for (auto _ : state) xls::SaveWorkbook(path, book);
  state.counters["bytes"] = double(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadNumbers(benchmark::State& state) {
  const std::string& path = NumericFile();
  for (auto _ : state) {
    Workbook book;
    xls::LoadWorkbook(path, book);
    benchmark::DoNotOptimize(book.GetSheet(0).UsedRows());
  }
}
BENCHMARK(BM_ReadNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFormulas(benchmark::State& state) {
  Workbook book;
  FillFormulas(book);
  book.Recalculate();
  std::string path = TempPath("numora-bench-write.xls");
  for (auto _ : state) xls::SaveWorkbook(path, book);
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadFormulas(benchmark::State& state) {
  const std::string& path = FormulaFile();
  for (auto _ : state) {
    Workbook book;
    xls::LoadWorkbook(path, book);
    benchmark::DoNotOptimize(book.GetSheet(0).UsedRows());
  }
}
BENCHMARK(BM_ReadFormulas)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadStyled(benchmark::State& state) {
  const std::string& path = StyledFile();
  for (auto _ : state) {
    Workbook book;
    xls::LoadWorkbook(path, book);
    benchmark::DoNotOptimize(book.GetSheet(0).UsedRows());
  }
}
BENCHMARK(BM_ReadStyled)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading the lookups, every formula calculated once as the load ends: cells set one by
// one must not each recalculate what reads them (that made this file take minutes).
void BM_ReadLookups(benchmark::State& state) {
  const std::string& path = LookupFile();
  for (auto _ : state) {
    Workbook book;
    xls::LoadWorkbook(path, book);
    benchmark::DoNotOptimize(book.GetSheet(0).GetCell(5, kLookupRows - 1).Value().Number);
  }
}
BENCHMARK(BM_ReadLookups)->Unit(benchmark::kMillisecond)->Iterations(3);

// Whole programs, wall-clock time: the numeric file to CSV.
void RunCommand(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      break;
    }
  }
}

void BM_CsvNumoraCli(benchmark::State& state) {
  RunCommand(state, std::string(NUMORA_CLI) + " xls csv " + NumericFile() + " > " +
                        TempPath("numora-bench-ours.csv"));
}
BENCHMARK(BM_CsvNumoraCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CsvSsconvert(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/ssconvert")) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  RunCommand(state, "ssconvert --export-type=Gnumeric_stf:stf_csv " + NumericFile() + " " +
                        TempPath("numora-bench-theirs.csv") + " 2>/dev/null");
}
BENCHMARK(BM_CsvSsconvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The lookups recalculated after loading, by both programs.
void BM_CsvLookupsNumoraCli(benchmark::State& state) {
  RunCommand(state, std::string(NUMORA_CLI) + " xls csv " + LookupFile() + " > " +
                        TempPath("numora-bench-ours.csv"));
}
BENCHMARK(BM_CsvLookupsNumoraCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CsvLookupsSsconvert(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/ssconvert")) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  RunCommand(state, "ssconvert --recalc --export-type=Gnumeric_stf:stf_csv " + LookupFile() + " " +
                        TempPath("numora-bench-theirs.csv") + " 2>/dev/null");
}
BENCHMARK(BM_CsvLookupsSsconvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same for the file whose every cell has a format of its own.
void BM_CsvStyledNumoraCli(benchmark::State& state) {
  RunCommand(state, std::string(NUMORA_CLI) + " xls csv " + StyledFile() + " > " +
                        TempPath("numora-bench-ours.csv"));
}
BENCHMARK(BM_CsvStyledNumoraCli)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CsvStyledSsconvert(benchmark::State& state) {
  if (!std::filesystem::exists("/usr/bin/ssconvert")) {
    state.SkipWithError("ssconvert is not installed");
    return;
  }
  RunCommand(state, "ssconvert --export-type=Gnumeric_stf:stf_csv " + StyledFile() + " " +
                        TempPath("numora-bench-theirs.csv") + " 2>/dev/null");
}
BENCHMARK(BM_CsvStyledSsconvert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

// numora-cli xls: Excel 97 workbooks seen from the terminal: dump one as JSON, build one
// from JSON, print a sheet's recalculated values as CSV.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "XlsCheckCommand.h"
#include "XlsCopyCommand.h"
#include "XlsJson.h"
#include "XlsPdfCommand.h"
#include "numora/NumberFormat.h"
#include "numora/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsRecords.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {
namespace {

using namespace numora::sheet;

const char* kUsage =
    "xls dump FILE.xls | xls build OUT.xls < JSON | xls csv FILE.xls [--sheet N] | "
    "xls copy IN.xls OUT.xls [--password TEXT] | xls pdf FILE.xls OUT.pdf [--sheet N] | "
    "xls check FILE.xls [--sheet N] [--json] | xls plot FILE.xls RANGE OUT.png  "
    "(Excel 97 workbooks; sheets count from 0)";

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- helpers ----

// What the dump writes for the numbers JSON cannot hold; the build reads them back.
std::string NumberText(double v) {
  if (std::isnan(v)) return "NaN";
  return v > 0 ? "Infinity" : "-Infinity";
}

std::string KindName(const Cell& cell, const CellValue& v) {
  return cell.IsFormula() ? "formula" : ValueKindName(v);
}

void WriteValue(JsonWriter& w, const CellValue& v) {
  switch (v.Kind) {
    case ValueKind::Number:
      if (std::isfinite(v.Number))
        w.Number(v.Number);
      else
        w.String(NumberText(v.Number));
      break;
    case ValueKind::Text:
      w.String(v.Text);
      break;
    case ValueKind::Boolean:
      w.Bool(v.Number != 0);
      break;
    case ValueKind::Error:
      w.String(ErrorText(v.Error));
      break;
    default:
      w.Raw("null");
      break;
  }
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings)
    std::fprintf(stderr, "numora-cli xls: warning: %s\n", w.c_str());
}

std::unique_ptr<Workbook> Load(const std::string& path) {
  auto book = std::make_unique<Workbook>();
  // Loading calculates every formula once, as the load's batch of edits ends.
  PrintWarnings(xls::LoadWorkbook(path, *book));
  return book;
}

// ---- the three subcommands ----

int Dump(const std::string& path) {
  auto book = Load(path);
  JsonWriter w;
  w.BeginObject().Key("r1c1").Bool(book->R1C1ReferenceStyle()).Key("sheets").BeginArray();
  for (int si = 0; si < book->SheetCount(); ++si) {
    Sheet& sheet = book->GetSheet(si);
    w.BeginObject();
    w.Key("name").String(sheet.Name());
    w.Key("used_cols").Int(sheet.UsedColumns());
    w.Key("used_rows").Int(sheet.UsedRows());
    w.Key("merges").BeginArray();
    for (const Rect& m : sheet.MergedAreas()) w.String(RangeReferenceText(m));
    w.EndArray();
    const sheet::SheetViewState& view = sheet.ViewState();
    w.Key("frozen").BeginArray().Int(view.FrozenColumns).Int(view.FrozenRows).EndArray();
    w.Key("zoom").Int(view.Zoom);
    w.Key("hidden_cols").BeginArray();
    for (int c = 0; c < kMaxColumns; ++c)
      if (sheet.IsColumnHidden(c)) w.String(ColumnName(c));
    w.EndArray();
    w.Key("hidden_rows").BeginArray();
    for (int r = 0; r < kMaxRows; ++r)
      if (sheet.IsRowHidden(r)) w.Int(r + 1);
    w.EndArray();
    w.Key("col_widths").BeginObject();
    for (int c = 0; c < kMaxColumns; ++c)
      if (sheet.ColumnWidth(c) != sheet.DefaultColumnWidth())
        w.Key(ColumnName(c)).Int(sheet.ColumnWidth(c));
    w.EndObject();
    w.Key("default_row_height").Int(sheet.DefaultRowHeight());
    w.Key("row_heights").BeginObject();
    for (int r = 0; r < kMaxRows; ++r)
      if (sheet.RowHeight(r) != sheet.DefaultRowHeight())
        w.Key(std::to_string(r + 1)).Int(sheet.RowHeight(r));
    w.EndObject();
    // Cells row by row.
    std::vector<std::pair<int, int>> cells;
    sheet.VisitCells([&](int col, int row) { cells.push_back({row, col}); });
    std::sort(cells.begin(), cells.end());
    w.Key("cells").BeginArray();
    for (const auto& [row, col] : cells) {
      Cell cell = sheet.GetCell(col, row);
      CellValue v = cell.Value();
      CellStyle s = cell.Style();
      w.BeginObject();
      w.Key("ref").String(ColumnName(col) + std::to_string(row + 1));
      w.Key("input").String(cell.Text());
      w.Key("kind").String(KindName(cell, v));
      w.Key("value");
      WriteValue(w, v);
      w.Key("display").String(cell.DisplayText());
      w.Key("format").Int(s.Format);
      // The code too, so that a dump builds the same workbook again (custom indices are
      // the workbook's own).
      w.Key("format_code").String(book->Formats().Code(s.Format));
      w.Key("align").Int(int(s.Align));
      w.Key("font").BeginObject();
      w.Key("name").String(s.FontName);
      w.Key("size").Number(s.FontPoints());
      w.Key("bold").Bool(s.FontStyle & fsBold);
      w.Key("italic").Bool(s.FontStyle & fsItalic);
      w.Key("underline").Bool(s.FontStyle & fsUnderline);
      w.Key("strikeout").Bool(s.FontStyle & fsStrikeOut);
      w.Key("color").Int(s.FontColor);
      w.EndObject();
      w.Key("borders").BeginObject();
      w.Key("left").Int(int(s.Edges[esLeft].Style));
      w.Key("top").Int(int(s.Edges[esTop].Style));
      w.Key("right").Int(int(s.Edges[esRight].Style));
      w.Key("bottom").Int(int(s.Edges[esBottom].Style));
      w.EndObject();
      w.Key("fill").Int(s.Fill == fsNone ? -1 : s.BrushBackground);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray().EndObject();
  std::printf("%s\n", w.str().c_str());
  return 0;
}

int Build(const std::string& path) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  Workbook book;
  BuildWorkbookFromJson(input, book);
  PrintWarnings(xls::SaveWorkbook(path, book));
  return 0;
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos &&
      (s.empty() || (s.front() != ' ' && s.back() != ' ')))
    return s;
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

int Csv(const std::string& path, int sheetIndex) {
  auto book = Load(path);
  if (sheetIndex < 0 || sheetIndex >= book->SheetCount())
    throw Failure("the workbook has no sheet " + std::to_string(sheetIndex) + " (it has " +
                  std::to_string(book->SheetCount()) + ", counted from 0)");
  Sheet& sheet = book->GetSheet(sheetIndex);
  int cols = sheet.UsedColumns(), rows = sheet.UsedRows();
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c) out += ',';
      CellValue v = sheet.GetCell(c, r).Value();
      switch (v.Kind) {
        case ValueKind::Number:
          out += PlainNumberText(v.Number);
          break;
        case ValueKind::Text:
          out += CsvField(v.Text);
          break;
        case ValueKind::Boolean:
          out += v.Number != 0 ? "TRUE" : "FALSE";
          break;
        case ValueKind::Error:
          out += ErrorText(v.Error);
          break;
        default:
          break;
      }
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  try {
    if (!args.empty() && args[0] == "copy") return XlsCopy({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "check") return XlsCheck({args.begin() + 1, args.end()});
    if (!args.empty() && args[0] == "plot") {
      if (!XlsPlotVerb) throw Failure("this numora-cli was built without the windows: no plot");
      return XlsPlotVerb(args);
    }
    if (!args.empty() && args[0] == "pdf") {
      if (!XlsPdfVerb) throw Failure("this numora-cli was built without the windows: no pdf");
      return XlsPdfVerb(args);
    }
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    if (args.size() == 2 && args[0] == "build") return Build(args[1]);
    if ((args.size() == 2 || args.size() == 4) && args[0] == "csv") {
      int sheet = 0;
      if (args.size() == 4) {
        if (args[2] != "--sheet") throw Failure("unknown option '" + args[2] + "'");
        auto r = std::from_chars(args[3].data(), args[3].data() + args[3].size(), sheet);
        if (r.ec != std::errc() || r.ptr != args[3].data() + args[3].size())
          throw Failure("--sheet needs a number, not '" + args[3] + "'");
      }
      return Csv(args[1], sheet);
    }
    std::fprintf(stderr, "usage: numora-cli %s\n", kUsage);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numora-cli xls: %s\n", e.what());
    return 1;
  }
}

}  // namespace

NUMORA_CLI_COMMAND(xls, "xls", kUsage, Run);

}  // namespace numora::cli

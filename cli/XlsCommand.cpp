// numora-cli xls: Excel 97 workbooks seen from the terminal: dump one as JSON, build one
// from JSON, print a sheet's recalculated values as CSV.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "XlsCheckCommand.h"
#include "XlsCopyCommand.h"
#include "XlsJson.h"
#include "XlsPdfCommand.h"
#include "numora/sheet/NumberFormat.h"
#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {
namespace {

using namespace numora::sheet;

const char* kUsage =
    "xls dump FILE.xls | xls build OUT.xls < JSON | xls csv FILE.xls [--sheet N] | "
    "xls copy IN.xls OUT.xls [--password TEXT] | xls pdf FILE.xls OUT.pdf [--sheet N] | "
    "xls check FILE.xls [--sheet N] [--json] | xls plot FILE.xls RANGE OUT.png";

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- helpers ----

std::string KindName(const Cell& cell, const CellValue& v) {
  return cell.IsFormula() ? "formula" : ValueKindName(v);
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
    // Frozen while scrolled, the first column and row of the frozen part follow.
    w.Key("frozen").BeginArray().Int(view.FrozenColumns).Int(view.FrozenRows);
    if (view.FrozenLeftColumn > 0 || view.FrozenTopRow > 0)
      w.Int(view.FrozenLeftColumn).Int(view.FrozenTopRow);
    w.EndArray();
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
      WriteCellValue(w, v);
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
    // Written as it goes: a large sheet's text need not be held whole.
    if (out.size() >= 1 << 16) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

// The verbs that fail by exception: the message on standard error, exit status 1.
int Guarded(const std::function<int()>& verb) {
  try {
    return verb();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numora-cli xls: %s\n", e.what());
    return 1;
  }
}

int ReadSheet(const std::optional<std::string>& text) {
  int sheet = 0;
  if (!text) return sheet;
  const std::string& n = *text;
  auto r = std::from_chars(n.data(), n.data() + n.size(), sheet);
  if (r.ec != std::errc() || r.ptr != n.data() + n.size())
    throw Failure("--sheet needs a number, not '" + n + "'");
  return sheet;
}

// The arguments of every verb, filled by the parse.
struct XlsArgs {
  std::optional<std::string> file, out, sheet, password, range;
  bool json = false;
};

void SetUp(CLI::App& parent) {
  CLI::App& xls = AddCommand(parent, "xls", kUsage, "Excel 97 workbooks; sheets count from 0.", 1);
  static XlsArgs a;
  const char* sheetHelp = "the sheet, counted from 0 (default the first)";

  CLI::App& dump = AddCommand(xls, "dump", "xls dump FILE.xls",
                              "Prints a workbook's cells, styles and layout as JSON.", 1);
  AddArgument(dump, "FILE.xls", a.file, "the workbook", true);
  OnRun(dump, [] { return Guarded([] { return Dump(*a.file); }); });

  CLI::App& build = AddCommand(
      xls, "build", "xls build OUT.xls < JSON",
      "Writes a workbook from the JSON that xls dump prints, read from standard input.", 1);
  AddArgument(build, "OUT.xls", a.out, "the workbook to write", true);
  OnRun(build, [] { return Guarded([] { return Build(*a.out); }); });

  CLI::App& csv = AddCommand(xls, "csv", "xls csv FILE.xls [--sheet N]",
                             "Prints a sheet's recalculated values as CSV.", 1);
  AddArgument(csv, "FILE.xls", a.file, "the workbook", true);
  AddText(csv, "--sheet", "N", a.sheet, sheetHelp);
  OnRun(csv, [] { return Guarded([] { return Csv(*a.file, ReadSheet(a.sheet)); }); });

  // A password that starts with a dash is given as --password=TEXT, or on standard input.
  CLI::App& copy = AddCommand(xls, "copy", "xls copy IN.xls OUT.xls [--password TEXT]",
                              "Opens a workbook and saves it again as the spreadsheet window "
                              "does, printing every warning of either side.",
                              1);
  AddArgument(copy, "IN.xls", a.file, "the workbook to open", true);
  AddArgument(copy, "OUT.xls", a.out, "the workbook to write", true);
  AddText(copy, "--password", "TEXT", a.password,
          "the password of an encrypted workbook; - reads it from the first line of standard "
          "input");
  OnRun(copy, [] { return XlsCopy(*a.file, *a.out, a.password); });

  CLI::App& pdf =
      AddCommand(xls, "pdf", "xls pdf FILE.xls OUT.pdf [--sheet N]",
                 "Prints a sheet to a PDF file as the spreadsheet window prints it.", 1);
  AddArgument(pdf, "FILE.xls", a.file, "the workbook", true);
  AddArgument(pdf, "OUT.pdf", a.out, "the PDF file to write", true);
  AddText(pdf, "--sheet", "N", a.sheet, sheetHelp);
  OnRun(pdf, [] {
    if (!XlsPdfVerb)
      return Fail("numora-cli xls: this numora-cli was built without the windows: no pdf");
    return XlsPdfVerb(*a.file, *a.out, a.sheet);
  });

  CLI::App& check = AddCommand(
      xls, "check", "xls check FILE.xls [--sheet N] [--json]",
      "Lists the formulas whose recalculated value differs from the value saved in the file; "
      "exits with 0 when all agree, 1 when some differ, 2 when the file cannot be read.",
      2);
  AddArgument(check, "FILE.xls", a.file, "the workbook", true);
  AddText(check, "--sheet", "N", a.sheet, "the sheet, counted from 0 (default all)");
  check.add_flag("--json", a.json, "the findings as JSON");
  OnRun(check, [] { return XlsCheck(*a.file, a.sheet, a.json); });

  CLI::App& plot = AddCommand(xls, "plot", "xls plot FILE.xls RANGE OUT.png",
                              "Draws a block of numbers as the 3D plot draws a surface, into an "
                              "800 x 600 picture; needs a display (xvfb-run) for OpenGL.",
                              1);
  AddArgument(plot, "FILE.xls", a.file, "the workbook", true);
  AddArgument(plot, "RANGE", a.range, "the block, such as B2:F9 or Data!B2:F9", true);
  AddArgument(plot, "OUT.png", a.out, "the picture: PNG, JPEG or BMP by its extension", true);
  OnRun(plot, [] {
    if (!XlsPlotVerb)
      return Fail("numora-cli xls: this numora-cli was built without the windows: no plot");
    return XlsPlotVerb(*a.file, *a.range, *a.out);
  });
}

}  // namespace

NUMORA_CLI_COMMAND(xls, "xls", SetUp);

}  // namespace numora::cli

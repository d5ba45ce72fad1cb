// numora-cli xls check: the workbook audit from the terminal.
#include "XlsCheckCommand.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "Json.h"
#include "XlsJson.h"
#include "numora/sheet/Workbook.h"
#include "numora/sheet/WorkbookCheck.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {
namespace {

using namespace numora::sheet;

constexpr int kAgree = 0, kDiffer = 1, kUnreadable = 2;

void WriteValue(JsonWriter& w, const CellValue& v) {
  w.BeginObject().Key("kind").String(ValueKindName(v)).Key("value");
  WriteCellValue(w, v);
  w.EndObject();
}

std::string CellName(const CheckFinding& f) {
  return ColumnName(f.Pos.Col) + std::to_string(f.Pos.Row + 1);
}

std::string Summary(const CheckReport& r) {
  return std::to_string(r.Checked) + (r.Checked == 1 ? " formula" : " formulas") +
         " checked: " + std::to_string(r.Agreeing) + " agree, " +
         std::to_string(r.Findings.size()) + " differ";
}

void PrintJson(const std::string& path, const CheckReport& r) {
  JsonWriter w;
  w.BeginObject().Key("file").String(path);
  w.Key("checked").Int(static_cast<long long>(r.Checked));
  w.Key("agree").Int(static_cast<long long>(r.Agreeing));
  w.Key("differ").Int(static_cast<long long>(r.Findings.size()));
  w.Key("cells").BeginArray();
  for (const CheckFinding& f : r.Findings) {
    w.BeginObject();
    w.Key("sheet").String(f.Sheet).Key("cell").String(CellName(f));
    w.Key("formula").String(f.Formula);
    w.Key("saved");
    WriteValue(w, f.Saved);
    w.Key("ours");
    if (f.Calculated)
      WriteValue(w, f.Ours);
    else
      w.Raw("null");
    w.Key("reason");
    if (f.Reason == CheckReason::Unknown)
      w.Raw("null");
    else
      w.String(CheckReasonText(f.Reason));
    if (!f.Note.empty()) w.Key("note").String(f.Note);
    w.EndObject();
  }
  w.EndArray().Key("summary").String(Summary(r)).EndObject();
  std::printf("%s\n", w.str().c_str());
}

void PrintText(const CheckReport& r) {
  for (const CheckFinding& f : r.Findings) {
    std::string line = QuotedSheetName(f.Sheet) + "!" + CellName(f) + "\t" +
                       (f.Formula.empty() ? std::string("(formula not read)") : f.Formula) +
                       "\tsaved " + CheckValueText(f.Saved) + "\tours " +
                       (f.Calculated ? CheckValueText(f.Ours) : std::string("(not calculated)"));
    if (f.Reason != CheckReason::Unknown) line += "\t" + std::string(CheckReasonText(f.Reason));
    if (!f.Note.empty()) line += " (" + f.Note + ")";
    std::printf("%s\n", line.c_str());
  }
  std::printf("%s\n", Summary(r).c_str());
}

}  // namespace

int XlsCheck(const std::string& path, const std::optional<std::string>& sheetText, bool json) {
  int sheet = -1;
  if (sheetText) {
    const std::string& n = *sheetText;
    auto r = std::from_chars(n.data(), n.data() + n.size(), sheet);
    if (r.ec != std::errc() || r.ptr != n.data() + n.size() || sheet < 0) {
      std::fprintf(stderr, "numora-cli xls check: --sheet needs a number, not '%s'\n", n.c_str());
      return kUnreadable;
    }
  }
  Workbook book;
  std::vector<SavedResult> saved;
  try {
    xls::LoadOptions options;
    options.savedResults = &saved;
    // Loading calculates every formula once; the warnings belong to `xls copy`, not here.
    xls::LoadWorkbook(path, book, options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numora-cli xls check: %s: %s\n", path.c_str(), e.what());
    return kUnreadable;
  }
  if (sheet >= book.SheetCount()) {
    std::fprintf(stderr, "numora-cli xls check: the workbook has no sheet %d (it has %d)\n", sheet,
                 book.SheetCount());
    return kUnreadable;
  }
  const CheckReport report = CheckWorkbook(book, saved, sheet);
  if (json)
    PrintJson(path, report);
  else
    PrintText(report);
  return report.AllAgree() ? kAgree : kDiffer;
}

}  // namespace numora::cli

// The workbook audit: recalculated formula values against the values saved in the file.
#include "numora/sheet/WorkbookCheck.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <set>

#include "formula/FunctionTable.h"

namespace numora::sheet {

namespace {

// X rounded to 15 significant digits, as a text that compares equal exactly when the
// rounded values do ("-0" is 0).
std::string Digits15(double x) {
  if (x == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", x);
  return buf;
}

bool NameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

// What the function names of a formula text say about it: the names called (a name
// followed by "("), outside strings and quoted sheet names.
struct FormulaTraits {
  bool Volatile = false;
  bool Unavailable = false;
  bool External = false;
};

FormulaTraits TraitsOf(std::string_view text) {
  FormulaTraits t;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"' || c == '\'') {
      // A doubled quote stays inside.
      for (++i; i < text.size(); ++i) {
        if (text[i] != c) continue;
        if (i + 1 < text.size() && text[i + 1] == c) {
          ++i;
          continue;
        }
        break;
      }
      ++i;
      continue;
    }
    if (c == '[') t.External = true;  // [Book.xls]Sheet!A1
    if (!NameChar(c)) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && NameChar(text[i])) ++i;
    if (i < text.size() && text[i] == '(' &&
        std::isalpha(static_cast<unsigned char>(text[start]))) {
      const formula::FunctionInfo* f = formula::FindFunction(text.substr(start, i - start));
      if (!f)
        t.Unavailable = true;
      else if (f->Flags & formula::ffVolatile)
        t.Volatile = true;
    }
  }
  return t;
}

// Why a formula the file held could not be calculated here, from its text or, where it
// could not be read, from the reader's words.
CheckReason ReasonNotCalculated(const SavedResult& s) {
  if (!s.Formula.empty()) {
    const FormulaTraits t = TraitsOf(s.Formula);
    if (t.External) return CheckReason::ExternalReference;
    if (t.Unavailable) return CheckReason::FunctionUnavailable;
    return CheckReason::NotCalculated;
  }
  const std::string& n = s.Note;
  if (n.find("external") != std::string::npos || n.find("unknown sheet") != std::string::npos ||
      n.find("another workbook") != std::string::npos)
    return CheckReason::ExternalReference;
  if (n.find("function") != std::string::npos) return CheckReason::FunctionUnavailable;
  return CheckReason::NotCalculated;
}

}  // namespace

std::string_view CheckReasonText(CheckReason reason) {
  switch (reason) {
    case CheckReason::Volatile:
      return "volatile function";
    case CheckReason::ExternalReference:
      return "external reference";
    case CheckReason::FunctionUnavailable:
      return "function not available";
    case CheckReason::Circular:
      return "circular";
    case CheckReason::NotCalculated:
      return "formula not read";
    case CheckReason::Unknown:
      break;
  }
  return {};
}

bool ValuesAgree(const CellValue& saved, const CellValue& ours) {
  if (saved.Kind != ours.Kind) return false;
  switch (saved.Kind) {
    case ValueKind::Number:
      if (std::isnan(saved.Number) || std::isnan(ours.Number))
        return std::isnan(saved.Number) && std::isnan(ours.Number);
      return Digits15(saved.Number) == Digits15(ours.Number);
    case ValueKind::Text:
      return saved.Text == ours.Text;
    case ValueKind::Boolean:
      return (saved.Number != 0) == (ours.Number != 0);
    case ValueKind::Error:
      return saved.Error == ours.Error;
    default:
      return true;
  }
}

std::string CheckValueText(const CellValue& value) {
  switch (value.Kind) {
    case ValueKind::Number: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.15g", value.Number);
      return buf;
    }
    case ValueKind::Text:
      return FormulaStringText(value.Text);
    case ValueKind::Boolean:
      return value.Number != 0 ? "TRUE" : "FALSE";
    case ValueKind::Error:
      return ErrorText(value.Error);
    default:
      return "(empty)";
  }
}

CheckReport CheckWorkbook(Workbook& book, const std::vector<SavedResult>& saved, int sheet) {
  CheckReport report;
  std::set<CellPos> circular;
  bool circularRead = false;
  for (const SavedResult& s : saved) {
    if (sheet >= 0 && s.Pos.Sheet != sheet) continue;
    if (s.Pos.Sheet < 0 || s.Pos.Sheet >= book.SheetCount()) continue;
    Sheet& sh = book.GetSheet(s.Pos.Sheet);
    Cell cell = sh.GetCell(s.Pos.Col, s.Pos.Row);
    ++report.Checked;
    const bool calculated = cell.IsFormula() || cell.IsArrayFormula();
    const CellValue ours = cell.Value();
    if (calculated && ValuesAgree(s.Value, ours)) {
      ++report.Agreeing;
      continue;
    }
    CheckFinding f;
    f.Pos = s.Pos;
    f.Sheet = sh.Name();
    f.Saved = s.Value;
    f.Ours = ours;
    f.Calculated = calculated;
    f.Note = s.Note;
    if (!calculated) {
      f.Formula = s.Formula.empty() ? std::string() : "=" + s.Formula;
      f.Reason = ReasonNotCalculated(s);
    } else {
      const Rect area = cell.ArrayArea();
      std::string text = cell.FormulaText();
      if (text.empty() && area.Right >= area.Left)
        text = sh.GetCell(area.Left, area.Top).FormulaText();
      f.Formula = "=" + text;
      if (!circularRead) {
        for (const CellPos& p : book.CircularReferences()) circular.insert(p);
        circularRead = true;
      }
      const FormulaTraits t = TraitsOf(text);
      if (circular.count(s.Pos))
        f.Reason = CheckReason::Circular;
      else if (t.External)
        f.Reason = CheckReason::ExternalReference;
      else if (t.Unavailable)
        f.Reason = CheckReason::FunctionUnavailable;
      else if (t.Volatile)
        f.Reason = CheckReason::Volatile;
    }
    report.Findings.push_back(std::move(f));
  }
  std::sort(report.Findings.begin(), report.Findings.end(),
            [](const CheckFinding& a, const CheckFinding& b) { return a.Pos < b.Pos; });
  return report;
}

}  // namespace numora::sheet

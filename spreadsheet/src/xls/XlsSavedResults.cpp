// The saved results of a file's formulas, beside the workbook made from it.
#include "XlsSavedResults.h"

#include <memory>
#include <string_view>
#include <unordered_map>

#include "formula/FormulaContext.h"
#include "formula/FormulaText.h"
#include "formula/FormulaTokens.h"

namespace numora::xls {

namespace {

sheet::CellValue SavedValue(const XlsValue& v) {
  switch (v.kind) {
    case XlsKind::Number:
      return sheet::CellValue::FromNumber(v.number);
    case XlsKind::Text:
      return sheet::CellValue::FromText(v.text);
    case XlsKind::Boolean:
      return sheet::CellValue::FromBoolean(v.boolean);
    case XlsKind::Error:
      return sheet::CellValue::FromError(static_cast<sheet::ErrorCode>(v.error));
    default:
      return {};
  }
}

}  // namespace

std::vector<sheet::SavedResult> SavedResults(const XlsBook& book) {
  // The reader names the cell first in a warning about it: "sheet 'S' cell B3: ...".
  std::unordered_map<std::string, const std::string*> notes;
  for (const std::string& w : book.warnings) {
    const size_t colon = w.find(": ");
    if (colon != std::string::npos) notes.try_emplace(w.substr(0, colon), &w);
  }
  // The formulas' texts, for the report that compares them.
  sheet::formula::FormulaContext cxt(book.strings ? book.strings
                                                  : std::make_shared<sheet::formula::StringPool>());
  std::vector<std::string> names;
  for (const XlsSheet& s : book.sheets) names.push_back(s.name);
  cxt.SetSheetNames(std::move(names));
  std::vector<sheet::SavedResult> out;
  for (size_t si = 0; si < book.sheets.size(); ++si) {
    const XlsSheet& s = book.sheets[si];
    for (const XlsCell& c : s.cells) {
      // A formula; a cell of an array formula; a formula the reader could not read (kept
      // as its value, with its tokens).
      const bool formula = c.kind == XlsKind::Formula;
      if (!formula && !c.array && c.keptTokens.empty()) continue;
      sheet::SavedResult r;
      r.Pos = {int(si), c.col, c.row};
      if (formula && c.formula)
        r.Formula = sheet::formula::PrintTokens(
            cxt, sheet::formula::abs_address_t(int(si), c.row, c.col), false, *c.formula);
      r.Value = SavedValue(c.value);
      if (!formula && !c.array) {
        if (auto it = notes.find(CellPlace(s.name, c.col, c.row)); it != notes.end()) {
          std::string_view n = *it->second;
          n = n.substr(n.find(": ") + 2);
          constexpr std::string_view kKept = "; its last value is kept";
          if (n.ends_with(kKept)) n.remove_suffix(kKept.size());
          r.Note = std::string(n);
        }
      }
      out.push_back(std::move(r));
    }
  }
  return out;
}

}  // namespace numora::xls

// Formula text where a person reads it (messages, rules the workbook keeps as text) or
// writes it (a book built by hand): the workbook's own printer and reader over the book's
// sheets and texts.
#include <memory>

#include "XlsFormula.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaText.h"
#include "formula/FormulaTokens.h"
#include "numora/xls/XlsBook.h"

namespace numora::xls {

namespace fm = sheet::formula;

namespace {

std::vector<std::string> SheetNames(const XlsBook& book) {
  std::vector<std::string> names;
  names.reserve(book.sheets.size());
  for (const XlsSheet& s : book.sheets) names.push_back(s.name);
  return names;
}

}  // namespace

std::string FormulaText(const fm::Formula& f, const std::vector<std::string>& sheetNames,
                        const std::shared_ptr<fm::StringPool>& strings, int sheet, int row, int col,
                        bool allSheets) {
  fm::FormulaContext cxt(strings ? strings : std::make_shared<fm::StringPool>());
  cxt.SetSheetNames(sheetNames);
  return fm::PrintTokens(cxt, fm::abs_address_t(sheet, row, col), false, f, allSheets);
}

std::string FormulaText(const XlsBook& book, int sheet, int row, int col, const XlsFormulaTokens& f,
                        bool allSheets) {
  if (!f) return {};
  return FormulaText(*f, SheetNames(book), book.strings, sheet, row, col, allSheets);
}

std::shared_ptr<fm::StringPool> NewFormulaStrings() {
  return std::make_shared<fm::StringPool>();
}

XlsFormulaTokens ReadFormulaText(XlsBook& book, int sheet, int row, int col,
                                 std::string_view text) {
  if (!book.strings) book.strings = std::make_shared<fm::StringPool>();
  fm::FormulaContext cxt(book.strings);
  cxt.SetSheetNames(SheetNames(book));
  if (!text.empty() && text[0] == '=') text.remove_prefix(1);
  return std::make_shared<const fm::Formula>(
      fm::ReadFormula(cxt, fm::abs_address_t(sheet, row, col), false, text));
}

}  // namespace numora::xls

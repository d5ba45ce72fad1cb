// Every function of the function table against gnumeric: the cases of
// tests/fixtures/formulas/functions.cases over the cells of functions.data.tsv, with the
// values ssconvert --recalc computed (functions.expected.tsv). Where gnumeric departs from
// Excel's documented behaviour, functions.excel.tsv holds Excel's value and the reason.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DelimitedText.h"
#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

constexpr int kFirstRow = 100;  // K101
constexpr int kCaseColumn = 10;

// A case table of tests/fixtures/formulas: tab-separated, unquoted, "#" lines comments.
std::vector<std::vector<std::string>> ReadTsv(const std::string& name) {
  const auto rows = numora::test::ReadDelimited(
      std::string(NUMORA_FIXTURES_DIR) + "/formulas/" + name, {'\t', false, true});
  EXPECT_FALSE(rows.empty()) << name;
  return rows;
}

void CellOf(const std::string& ref, int& col, int& row) {
  size_t i = 0;
  col = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])))
    col = col * 26 + (ref[i++] - 'A' + 1);
  col -= 1;
  row = std::atoi(ref.c_str() + i) - 1;
}

// Does our value match the text gnumeric exported for it?
bool Same(const CellValue& v, const std::string& expected, std::string& ours) {
  switch (v.Kind) {
    case ValueKind::Number: {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", v.Number);
      ours = buf;
      char* end = nullptr;
      double e = std::strtod(expected.c_str(), &end);
      if (expected.empty() || *end != '\0') return false;
      return std::fabs(v.Number - e) <= 1e-9 * std::max(1.0, std::fabs(e));
    }
    case ValueKind::Boolean:
      ours = v.Number != 0 ? "TRUE" : "FALSE";
      return expected == ours;
    case ValueKind::Error:
      ours = ErrorText(v.Error);
      return expected == ours;
    case ValueKind::Text:
      ours = "\"" + v.Text + "\"";
      return expected == v.Text;
    case ValueKind::Empty:
      ours = "(empty)";
      return expected.empty();
  }
  return false;
}

TEST(FunctionTable, EveryCaseGivesWhatThePeerGives) {
  Workbook book;
  book.RenameSheet(0, "Cases");
  book.AppendSheet("Other Sheet");
  Sheet& s = book.GetSheet(0);
  book.BeginUpdate();
  for (const auto& d : ReadTsv("functions.data.tsv")) {
    int col, row;
    CellOf(d[0], col, row);
    if (d[1] == "s") {
      s.GetCell(col, row).SetTextRaw(d[2]);
    } else {
      s.GetCell(col, row).SetText(d[2]);
    }
  }
  std::map<std::string, std::pair<std::string, std::string>> excel;
  for (const auto& o : ReadTsv("functions.excel.tsv"))
    excel[o[0]] = {o[1], o.size() > 2 ? o[2] : ""};
  auto cases = ReadTsv("functions.expected.tsv");
  ASSERT_GT(cases.size(), 400u);
  for (size_t i = 0; i < cases.size(); ++i) {
    ASSERT_NO_THROW(s.GetCell(kCaseColumn, kFirstRow + static_cast<int>(i)).SetText(cases[i][0]))
        << cases[i][0];
  }
  book.EndUpdate();
  int failures = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string formula = cases[i][0];
    std::string expected = cases[i].size() > 1 ? cases[i][1] : "";
    if (auto it = excel.find(formula); it != excel.end()) expected = it->second.first;
    std::string ours;
    bool same =
        Same(s.GetCell(kCaseColumn, kFirstRow + static_cast<int>(i)).Value(), expected, ours);
    if (!same) ++failures;
    EXPECT_TRUE(same) << formula << "  gives " << ours << ", expected " << expected;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace

// Statistics on hard data (NIST StRD style: tests/fixtures/accuracy) against values computed
// exactly from the same stored doubles by make-reference.py: each statistic must get at
// least 12 significant digits right. The digits are printed per dataset.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"

using namespace numora::sheet;

namespace {

std::string Dir() {
  return std::string(NUMORA_FIXTURES_DIR) + "/accuracy/";
}

struct Dataset {
  std::string Model;
  std::vector<std::vector<std::string>> Rows;  // y first, then the x columns, as written
};

Dataset ReadDat(const std::string& name) {
  std::ifstream in(Dir() + name + ".dat");
  EXPECT_TRUE(in) << name;
  Dataset d;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# model: ", 0) == 0) d.Model = line.substr(9);
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, '\t');) fields.push_back(f);
    d.Rows.push_back(fields);
  }
  return d;
}

std::string Col(int c) {
  std::string s;
  for (++c; c > 0; c = (c - 1) / 26) s.insert(s.begin(), char('A' + (c - 1) % 26));
  return s;
}

// The formula giving a statistic over y in column A and the x columns from B.
std::string FormulaFor(const std::string& stat, int n, int k, bool constant) {
  std::string y = "A1:A" + std::to_string(n);
  std::string x = "B1:" + Col(k) + std::to_string(n);
  if (stat.rfind("LINEST ", 0) == 0) {
    return "=INDEX(LINEST(" + y + "," + x + "," + (constant ? "TRUE" : "FALSE") + ",TRUE)," +
           stat.substr(7) + ")";
  }
  if (stat == "TREND 1") return "=INDEX(TREND(" + y + "," + x + "," + x + "),1)";
  if (stat == "FORECAST") return "=FORECAST(B1," + y + "," + x + ")";
  if (stat == "SLOPE" || stat == "INTERCEPT" || stat == "STEYX" || stat == "RSQ")
    return "=" + stat + "(" + y + "," + x + ")";
  if (stat == "CORREL" || stat == "COVAR") return "=" + stat + "(" + x + "," + y + ")";
  return "=" + stat + "(" + y + ")";
}

// Significant digits of `ours` that agree with `exact` (log relative error, as NIST counts
// them); against an exact 0 the absolute error. From 0 (not one digit right) to 15.9, what a
// double can hold.
double Digits(double ours, long double exact) {
  long double err = std::fabs(static_cast<long double>(ours) - exact);
  if (err == 0) return 15.9;
  long double rel = exact == 0 ? err : err / std::fabs(exact);
  return std::clamp(static_cast<double>(-std::log10(rel)), 0.0, 15.9);
}

TEST(Accuracy, StatisticsGetTheDigitsTheStoredDataAllow) {
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> refs;
  {
    std::ifstream in(Dir() + "reference.tsv");
    ASSERT_TRUE(in);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      size_t a = line.find('\t'), b = line.find('\t', a + 1);
      refs[line.substr(0, a)].emplace_back(line.substr(a + 1, b - a - 1), line.substr(b + 1));
    }
  }
  ASSERT_GE(refs.size(), 14u);
  for (const auto& [name, stats] : refs) {
    Dataset d = ReadDat(name);
    ASSERT_FALSE(d.Rows.empty()) << name;
    int n = static_cast<int>(d.Rows.size()), k = static_cast<int>(d.Rows[0].size()) - 1;
    Workbook book;
    Sheet& s = book.GetSheet(0);
    book.BeginUpdate();
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c <= k; ++c) s.GetCell(c, r).SetText(d.Rows[size_t(r)][size_t(c)]);
    }
    int out = k + 2;
    for (size_t i = 0; i < stats.size(); ++i)
      s.GetCell(out, static_cast<int>(i))
          .SetText(FormulaFor(stats[i].first, n, k, d.Model == "linear"));
    book.EndUpdate();
    const double need = 12;
    std::string line = name + ":";
    double worst = 99;
    for (size_t i = 0; i < stats.size(); ++i) {
      CellValue v = s.GetCell(out, static_cast<int>(i)).Value();
      EXPECT_EQ(static_cast<int>(v.Kind), static_cast<int>(ValueKind::Number))
          << name << " " << stats[i].first;
      long double exact = std::strtold(stats[i].second.c_str(), nullptr);
      double digits = v.Kind == ValueKind::Number ? Digits(v.Number, exact) : 0;
      worst = std::min(worst, digits);
      char buf[64];
      std::snprintf(buf, sizeof buf, " %s %.1f", stats[i].first.c_str(), digits);
      line += buf;
      EXPECT_GE(digits, need) << name << " " << stats[i].first << ": " << v.Number << " vs "
                              << stats[i].second;
    }
    std::printf("%s (fewest %.1f)\n", line.c_str(), worst);
  }
}

TEST(Accuracy, SumsCancelWithoutLosingTheSmallTerms) {
  Workbook book;
  Sheet& s = book.GetSheet(0);
  s.GetCell(0, 0).SetText("1E16");
  s.GetCell(0, 1).SetText("1");
  s.GetCell(0, 2).SetText("-1E16");
  s.GetCell(1, 0).SetText("1");
  s.GetCell(1, 1).SetText("1");
  s.GetCell(1, 2).SetText("1");
  // Exact results; plain double addition from the top gives 0 for each.
  const std::pair<const char*, double> cases[] = {
      {"=SUM(A1:A3)", 1},           {"=SUM(1E16,1,-1E16)", 1},   {"=SUMPRODUCT(A1:A3,B1:B3)", 1},
      {"=AVERAGE(A1:A3)", 1.0 / 3}, {"=DSUM(A1:A3,1,A1:A1)", 0}, {"=SUBTOTAL(9,A1:A3)", 1},
  };
  for (const auto& [formula, expected] : cases) {
    s.GetCell(3, 0).SetText(formula);
    EXPECT_EQ(s.GetCell(3, 0).Value().Number, expected) << formula;
  }
}

TEST(Accuracy, WholeNumberResultsAreTheExactValuesRoundedOnce) {
  std::ifstream in(Dir() + "whole-numbers.tsv");
  ASSERT_TRUE(in);
  Workbook book;
  Sheet& s = book.GetSheet(0);
  int checked = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    std::string formula = line.substr(0, tab), expected = line.substr(tab + 1);
    s.GetCell(0, 0).SetText(formula);
    CellValue v = s.GetCell(0, 0).Value();
    if (expected[0] == '#') {
      EXPECT_EQ(v.Kind, ValueKind::Error) << formula;
    } else {
      EXPECT_EQ(v.Number, std::strtod(expected.c_str(), nullptr)) << formula;
    }
    ++checked;
  }
  EXPECT_GT(checked, 171);
}

}  // namespace

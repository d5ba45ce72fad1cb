// Recognition of typed text: numbers, amounts, percentages and their edit texts.

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

namespace numora::sheet {

// Amounts as the user's locale writes them carry its currency symbol before or after the
// number, with ordinary, no-break or narrow no-break spaces ("1.199,10 €", "£5", "€ -3"):
// the symbol goes, the number stays. "$" is read apart (it gives the cell a currency format).
static void StripLocalCurrency(std::string& s) {
  const std::string symbol = CurrencySymbol();
  if (symbol.empty() || symbol == "$") return;
  auto isSpaceAt = [&](size_t i) -> size_t {  // the length of a space at i, or 0
    if (i < s.size() && (s[i] == ' ' || s[i] == '\t')) return 1;
    if (s.compare(i, 2, "\xC2\xA0") == 0) return 2;
    if (s.compare(i, 3, "\xE2\x80\xAF") == 0) return 3;
    return 0;
  };
  auto spaceEndingAt = [&](size_t end) -> size_t {
    for (size_t n : {size_t(1), size_t(2), size_t(3)})
      if (end >= n && isSpaceAt(end - n) == n) return n;
    return 0;
  };
  if (s.size() > symbol.size() && s.compare(s.size() - symbol.size(), symbol.size(), symbol) == 0) {
    s.erase(s.size() - symbol.size());
    while (size_t n = spaceEndingAt(s.size())) s.erase(s.size() - n);
    return;
  }
  const size_t at = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (s.compare(at, symbol.size(), symbol) == 0) {
    s.erase(at, symbol.size());
    while (size_t n = isSpaceAt(at)) s.erase(at, n);
  }
}

TypedValue RecogniseTyped(std::string_view text) {
  TypedValue out;
  std::string s(text);
  auto trim = [](std::string& t) {
    size_t a = t.find_first_not_of(" \t");
    size_t b = t.find_last_not_of(" \t");
    t = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
  };
  trim(s);
  if (s.empty()) {
    out.Kind = CellKind::Empty;
    return out;
  }
  const std::string upper = AsciiUpper(s);
  if (upper == "TRUE" || upper == "FALSE") {
    out.Kind = CellKind::Boolean;
    out.Number = upper == "TRUE" ? 1 : 0;
    return out;
  }
  if (RecogniseDate(s, out.Number, out.DateCode)) {
    out.Kind = CellKind::Number;
    return out;
  }
  if (s.back() == '%') {
    out.Percent = true;
    s.pop_back();
    trim(s);
  }
  const std::string dec = DecimalSeparator();
  const std::string thou = ThousandSeparator();
  std::string plain;  // digits with "." as decimal point
  size_t i = 0;
  bool neg = false;
  // Texts copied from other spreadsheets: "(20.00)" and U+2212 for negatives, a "$" sign.
  if (s.size() > 2 && s.front() == '(' && s.back() == ')') {
    s = s.substr(1, s.size() - 2);
    trim(s);
    neg = true;
  }
  if (s.compare(0, 3, "\xE2\x88\x92") == 0) s.replace(0, 3, "-");
  StripLocalCurrency(s);
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    if (neg) return out;
    neg = s[i] == '-';
    ++i;
  }
  if (i < s.size() && s[i] == '$') {
    out.Currency = true;
    ++i;
    if (!neg && i < s.size() && s[i] == '-') {
      neg = true;
      ++i;
    }
  }
  bool digits = false, point = false, exponent = false;
  size_t lastGroup = std::string::npos;
  int sinceGroup = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      plain += c;
      digits = true;
      ++sinceGroup;
      ++i;
    } else if (!point && !exponent && s.compare(i, dec.size(), dec) == 0) {
      if (lastGroup != std::string::npos && sinceGroup != 3) return out;
      plain += '.';
      point = true;
      out.HasDecimals = true;
      i += dec.size();
    } else if (!point && !exponent && digits && !thou.empty() &&
               s.compare(i, thou.size(), thou) == 0) {
      if (lastGroup != std::string::npos && sinceGroup != 3) return out;
      lastGroup = i;
      sinceGroup = 0;
      i += thou.size();
    } else if ((c == 'e' || c == 'E') && digits && !exponent) {
      if (lastGroup != std::string::npos && !point && sinceGroup != 3) return out;
      exponent = true;
      plain += 'e';
      ++i;
      if (i < s.size() && (s[i] == '-' || s[i] == '+')) plain += s[i++];
      if (i >= s.size() || s[i] < '0' || s[i] > '9') return out;
    } else {
      return out;
    }
  }
  if (!digits) return out;
  if (lastGroup != std::string::npos && !point && !exponent && sinceGroup != 3) return out;
  double v = std::strtod(plain.c_str(), nullptr);
  if (!std::isfinite(v)) return out;
  out.Kind = CellKind::Number;
  out.Number = (neg ? -v : v) / (out.Percent ? 100.0 : 1.0);
  return out;
}

std::string EditText(double value, bool percent) {
  if (percent) return GeneralNumberText(value * 100, true) + "%";
  return GeneralNumberText(value, true);
}

}  // namespace numora::sheet

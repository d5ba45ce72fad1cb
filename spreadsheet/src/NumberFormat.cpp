// Number format codes as a spreadsheet reads them: up to four sections (positive; negative;
// zero; text), colours and conditions in brackets, digit placeholders 0 # ?, grouping and
// scaling commas, percent, scientific notation, fractions, dates and times, literals.

#include "numora/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "numora/NmLocale.h"

namespace numora::sheet {

namespace {

const std::string kGeneral = "General";

const char* const kBuiltIn[NumberFormats::kBuiltInCount] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "$#,##0_);($#,##0)",
    "$#,##0_);[Red]($#,##0)",
    "$#,##0.00_);($#,##0.00)",
    "_($#,##0.00_);[Red]($#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/??",
    "m/d/yy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy h:mm",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // 23 to 36: left to
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // the locale
    "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)",
    "#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "##0.0E+0",
    "@",
};

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// ---- tokens ----

enum class Tok {
  Literal,  // text shown as is
  Digit,    // 0 # ?
  Point,    // decimal point
  Comma,    // grouping or scaling
  Percent,
  Exponent,  // E+ E- (Text holds the sign)
  Slash,     // fraction bar
  Text,      // @
  General,
  Date,       // y m d h s AM/PM [h] ... (Text holds the code in lower case)
  SubSecond,  // .0 .00 after seconds
};

struct Token {
  Tok Kind;
  std::string Text;
};

struct Section {
  std::vector<Token> Tokens;
  int Color = -1;
  bool HasCondition = false;
  char CondOp[3] = {0, 0, 0};
  double CondValue = 0;
  bool IsDate = false;
  bool HasDigits = false;
  bool HasText = false;
  bool HasGeneral = false;
};

int ColorIndex(std::string_view name) {
  static const std::pair<const char*, int> named[] = {
      {"black", 0}, {"white", 1},  {"red", 2},     {"green", 3},
      {"blue", 4},  {"yellow", 5}, {"magenta", 6}, {"cyan", 7},
  };
  for (const auto& [n, i] : named) {
    if (SameText(name, n)) return i;
  }
  if (name.size() > 5 && SameText(name.substr(0, 5), "color")) {
    int n = std::atoi(std::string(name.substr(5)).c_str());
    if (n >= 1 && n <= kPaletteSize) return n - 1;
  }
  return -2;  // not a colour
}

Section ParseSection(std::string_view s) {
  Section sec;
  size_t i = 0;
  auto literal = [&sec](std::string text) {
    if (!sec.Tokens.empty() && sec.Tokens.back().Kind == Tok::Literal) {
      sec.Tokens.back().Text += text;
    } else {
      sec.Tokens.push_back({Tok::Literal, std::move(text)});
    }
  };
  bool lastWasSeconds = false;
  while (i < s.size()) {
    char c = s[i];
    char lc = Lower(c);
    if (c == '"') {
      size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) throw std::invalid_argument("Unclosed quote in format");
      literal(std::string(s.substr(i + 1, end - i - 1)));
      i = end + 1;
      continue;
    }
    // The character after \\, _ and * is one UTF-8 sequence, never part of one.
    auto charLength = [&s](size_t at) {
      size_t len = 1;
      while (at + len < s.size() && (static_cast<unsigned char>(s[at + len]) & 0xC0) == 0x80) ++len;
      return len;
    };
    if (c == '\\') {
      if (i + 1 >= s.size()) throw std::invalid_argument("Format ends after \\");
      size_t len = charLength(i + 1);
      literal(std::string(s.substr(i + 1, len)));
      i += 1 + len;
      continue;
    }
    if (c == '_') {  // a space as wide as the next character
      if (i + 1 >= s.size()) throw std::invalid_argument("Format ends after _");
      literal(" ");
      i += 1 + charLength(i + 1);
      continue;
    }
    if (c == '*') {  // fill character: a cell of fixed width is not known here
      i += i + 1 < s.size() ? 1 + charLength(i + 1) : 1;
      continue;
    }
    if (c == '[') {
      size_t end = s.find(']', i);
      if (end == std::string_view::npos) throw std::invalid_argument("Unclosed [ in format");
      std::string_view inner = s.substr(i + 1, end - i - 1);
      i = end + 1;
      if (inner.empty()) throw std::invalid_argument("Empty [] in format");
      int color = ColorIndex(inner);
      if (color >= -1) {
        sec.Color = color;
        continue;
      }
      if (inner[0] == '<' || inner[0] == '>' || inner[0] == '=') {
        size_t k = 0;
        while (k < inner.size() && k < 2 && (inner[k] == '<' || inner[k] == '>' || inner[k] == '='))
          sec.CondOp[k] = inner[k], ++k;
        sec.HasCondition = true;
        sec.CondValue = std::atof(std::string(inner.substr(k)).c_str());
        continue;
      }
      std::string lowered;
      for (char x : inner) lowered += Lower(x);
      if (lowered == "h" || lowered == "hh" || lowered == "m" || lowered == "mm" ||
          lowered == "s" || lowered == "ss") {
        sec.Tokens.push_back({Tok::Date, "[" + lowered.substr(0, 1) + "]"});
        sec.IsDate = true;
        lastWasSeconds = lowered[0] == 's';
        continue;
      }
      if (inner[0] == '$') {  // currency and locale: keep the symbol part
        size_t dash = inner.find('-');
        literal(std::string(
            inner.substr(1, dash == std::string_view::npos ? inner.size() - 1 : dash - 1)));
        continue;
      }
      throw std::invalid_argument("Unknown [" + std::string(inner) + "] in format");
    }
    if (SameText(s.substr(i, 7), "General")) {
      sec.Tokens.push_back({Tok::General, {}});
      sec.HasGeneral = true;
      i += 7;
      continue;
    }
    if (SameText(s.substr(i, 5), "AM/PM")) {
      sec.Tokens.push_back({Tok::Date, "am/pm"});
      sec.IsDate = true;
      i += 5;
      continue;
    }
    if (SameText(s.substr(i, 3), "A/P")) {
      sec.Tokens.push_back({Tok::Date, "a/p"});
      sec.IsDate = true;
      i += 3;
      continue;
    }
    if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
      size_t j = i;
      while (j < s.size() && Lower(s[j]) == lc) ++j;
      sec.Tokens.push_back({Tok::Date, std::string(j - i, lc)});
      sec.IsDate = true;
      lastWasSeconds = lc == 's';
      i = j;
      continue;
    }
    if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      sec.Tokens.push_back({Tok::Exponent, std::string(1, s[i + 1])});
      i += 2;
      continue;
    }
    if (c == '0' || c == '#' || c == '?') {
      if (c == '0' && lastWasSeconds && !sec.Tokens.empty() &&
          (sec.Tokens.back().Kind == Tok::Point || sec.Tokens.back().Kind == Tok::SubSecond)) {
        if (sec.Tokens.back().Kind == Tok::Point) sec.Tokens.back() = {Tok::SubSecond, ""};
        sec.Tokens.back().Text += '0';
        i++;
        continue;
      }
      sec.Tokens.push_back({Tok::Digit, std::string(1, c)});
      sec.HasDigits = true;
      ++i;
      continue;
    }
    static constexpr std::pair<char, Tok> kSingle[] = {{'.', Tok::Point},
                                                       {',', Tok::Comma},
                                                       {'%', Tok::Percent},
                                                       {'/', Tok::Slash},
                                                       {'@', Tok::Text}};
    auto single = std::find_if(std::begin(kSingle), std::end(kSingle),
                               [c](const auto& p) { return p.first == c; });
    if (single != std::end(kSingle)) {
      sec.Tokens.push_back({single->second, {}});
      sec.HasText |= single->second == Tok::Text;
      ++i;
      continue;
    }
    // Any other character is shown as it stands (one UTF-8 sequence).
    size_t len = 1;
    while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
    literal(std::string(s.substr(i, len)));
    i += len;
  }
  if (sec.IsDate) {
    // A point in a date section is a literal unless it starts sub-seconds.
    for (Token& t : sec.Tokens) {
      if (t.Kind == Tok::Point) t = {Tok::Literal, "."};
      if (t.Kind == Tok::Slash) t = {Tok::Literal, "/"};
      if (t.Kind == Tok::Comma) t = {Tok::Literal, ","};
      if (t.Kind == Tok::Digit) t = {Tok::Literal, t.Text};
    }
  }
  return sec;
}

std::vector<Section> ParseCode(std::string_view code) {
  std::vector<Section> sections;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= code.size(); ++i) {
    if (i < code.size()) {
      char c = code[i];
      if (c == '"') quoted = !quoted;
      if (c == '\\' && !quoted) {
        // The escaped character belongs to this section; a code cannot end in the escape.
        if (i + 1 >= code.size()) throw std::invalid_argument("Format ends after \\");
        ++i;
        continue;
      }
      if (quoted || c != ';') continue;
    }
    sections.push_back(ParseSection(code.substr(start, i - start)));
    start = i + 1;
  }
  if (quoted) throw std::invalid_argument("Unclosed quote in format");
  if (sections.size() > 4) throw std::invalid_argument("A format has at most four sections");
  return sections;
}

// The sections of a code, parsed once per thread: painting renders the same few codes over
// and over. The table is emptied when it grows large, so odd codes cannot pile up.
const std::vector<Section>& ParsedCode(std::string_view code) {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  thread_local std::unordered_map<std::string, std::vector<Section>, Hash, std::equal_to<>> parsed;
  auto it = parsed.find(code);
  if (it != parsed.end()) return it->second;
  std::vector<Section> sections = ParseCode(code);  // throws for a code it cannot read
  if (parsed.size() >= 256) parsed.clear();
  return parsed.emplace(std::string(code), std::move(sections)).first->second;
}

bool Matches(const Section& s, double v) {
  std::string op(s.CondOp);
  double x = s.CondValue;
  if (op == "<") return v < x;
  if (op == ">") return v > x;
  if (op == "=") return v == x;
  if (op == "<=") return v <= x;
  if (op == ">=") return v >= x;
  if (op == "<>") return v != x;
  return true;
}

// ---- numbers ----

// Digits of a non-negative integer value (already rounded).
std::string IntegerDigits(double v) {
  if (v < 1) return "";
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.0f", std::floor(v));
  return buf;
}

// The fraction nearest to X (X >= 0) with a denominator of at most MAXDEN: answers the
// numerator and sets DEN. From the continued fraction of X's exact value: the last
// convergent within the bound or the best semiconvergent after it, whichever is nearer,
// so 9 denominator digits cost what 1 does.
double NearestFraction(double x, long long maxDen, long long& den) {
  den = 1;
  if (!(x > 0) || !std::isfinite(x)) return 0;
  const double whole = std::floor(x);
  const double f = x - whole;  // exact
  // Below half the smallest step the nearest fraction is whole/1.
  if (f * 2 * static_cast<double>(maxDen) < 1) return whole;
  // f = a / b exactly: a 53-bit mantissa over a power of two (f >= 2^-51 here).
  using U = unsigned __int128;
  int e = 0;
  const double m = std::frexp(f, &e);
  U a = static_cast<U>(std::ldexp(m, 53));
  U b = static_cast<U>(1) << (53 - e);
  while ((a & 1) == 0 && b > 1) a >>= 1, b >>= 1;
  if (b <= static_cast<U>(maxDen)) {
    den = static_cast<long long>(b);
    return whole * static_cast<double>(den) + static_cast<double>(a);
  }
  long long p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  U n = a, d = b;
  for (;;) {
    const U k = n / d;
    if (q1 != 0 && k > static_cast<U>((maxDen - q0) / q1)) break;
    const long long q2 = q0 + static_cast<long long>(k) * q1;
    const long long p2 = p0 + static_cast<long long>(k) * p1;
    p0 = p1, q0 = q1, p1 = p2, q1 = q2;
    const U r = n - k * d;
    n = d, d = r;
    if (d == 0) break;
  }
  const long long k = (maxDen - q0) / q1;
  const long long sp = p0 + k * p1, sq = q0 + k * q1;
  const long double lf = f;
  auto gap = [&](long long p, long long q) {
    return std::fabs(static_cast<long double>(p) / static_cast<long double>(q) - lf);
  };
  long long p = p1, q = q1;
  if (gap(sp, sq) < gap(p1, q1)) p = sp, q = sq;
  den = q;
  return whole * static_cast<double>(q) + static_cast<double>(p);
}

std::string RenderNumber(const Section& sec, double value, bool negative) {
  const auto& t = sec.Tokens;
  // Layout of the section.
  int firstDigit = -1, lastDigit = -1, point = -1, exponent = -1, slash = -1;
  int percents = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    int k = static_cast<int>(i);
    switch (t[i].Kind) {
      case Tok::Digit:
        if (firstDigit < 0) firstDigit = k;
        lastDigit = k;
        break;
      case Tok::Point:
        if (point < 0 && exponent < 0) point = k;
        break;
      case Tok::Exponent:
        if (exponent < 0) exponent = k;
        break;
      case Tok::Slash:
        if (slash < 0 && firstDigit >= 0) slash = k;
        break;
      case Tok::Percent:
        ++percents;
        break;
      default:
        break;
    }
  }
  // Commas: grouping when between digits of the integer part, scaling when right after the
  // last integer digit.
  bool grouping = false;
  int scale = 0;
  int intEnd = point >= 0 ? point : exponent >= 0 ? exponent : lastDigit + 1;
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    if (t[static_cast<size_t>(i)].Kind != Tok::Comma) continue;
    bool digitBefore = false, digitAfterInInt = false, digitAfter = false;
    for (int j = 0; j < i; ++j) digitBefore |= t[static_cast<size_t>(j)].Kind == Tok::Digit;
    for (int j = i + 1; j < static_cast<int>(t.size()); ++j) {
      bool d = t[static_cast<size_t>(j)].Kind == Tok::Digit;
      digitAfter |= d;
      digitAfterInInt |= d && j < intEnd;
    }
    if (digitBefore && digitAfterInInt && i < intEnd) {
      grouping = true;
    } else if (digitBefore && !digitAfter) {
      ++scale;
    }
  }
  double v = std::fabs(value) * std::pow(100.0, percents) / std::pow(1000.0, scale);
  std::string dec = DecimalSeparator();
  std::string out;
  if (negative) out += '-';

  if (slash >= 0) {
    // Fraction: [integer placeholders] [literal] numerator / denominator.
    int numStart = slash - 1;
    while (numStart > 0 && t[static_cast<size_t>(numStart - 1)].Kind == Tok::Digit) --numStart;
    bool hasInteger = false;
    for (int i = 0; i < numStart; ++i) hasInteger |= t[static_cast<size_t>(i)].Kind == Tok::Digit;
    int denDigits = 0, fixedDen = 0;
    std::string denText;
    int denEnd = slash + 1;
    while (denEnd < static_cast<int>(t.size()) &&
           (t[static_cast<size_t>(denEnd)].Kind == Tok::Digit ||
            (t[static_cast<size_t>(denEnd)].Kind == Tok::Literal &&
             std::isdigit(static_cast<unsigned char>(t[static_cast<size_t>(denEnd)].Text[0]))))) {
      if (t[static_cast<size_t>(denEnd)].Kind == Tok::Digit) {
        ++denDigits;
      } else {
        denText += t[static_cast<size_t>(denEnd)].Text;
      }
      ++denEnd;
    }
    if (!denText.empty()) fixedDen = std::atoi(denText.c_str());
    double whole = hasInteger ? std::floor(v) : 0;
    double frac = v - whole;
    double bestN = 0;
    long long bestD = 1;
    if (fixedDen > 0) {
      bestD = fixedDen;
      bestN = std::round(frac * fixedDen);
    } else {
      // Beyond 15 digits a double has no more to show.
      long long maxDen = 9;
      for (int i = 1; i < std::min(denDigits, 15); ++i) maxDen = maxDen * 10 + 9;
      bestN = NearestFraction(frac, maxDen, bestD);
    }
    if (hasInteger && bestN == static_cast<double>(bestD)) {
      whole += 1;
      bestN = 0;
    }
    // Integer part and its literals.
    std::string head;
    if (hasInteger) {
      std::string digits = IntegerDigits(whole);
      int count = 0;
      for (int i = 0; i < numStart; ++i) count += t[static_cast<size_t>(i)].Kind == Tok::Digit;
      int placed = 0;
      for (int i = 0; i < numStart; ++i) {
        const Token& k = t[static_cast<size_t>(i)];
        if (k.Kind == Tok::Literal) {
          head += k.Text;
        } else if (k.Kind == Tok::Digit) {
          int idx = static_cast<int>(digits.size()) - count + placed;
          if (placed == 0 && idx > 0) head += digits.substr(0, static_cast<size_t>(idx));
          if (idx >= 0 && idx < static_cast<int>(digits.size())) {
            head += digits[static_cast<size_t>(idx)];
          } else if (k.Text == "0" && (bestN == 0 || whole > 0)) {
            head += '0';
          } else if (k.Text == "?") {
            head += ' ';
          }
          ++placed;
        }
      }
    }
    if (bestN == 0 && hasInteger) {
      // No fraction part: Excel shows the integer and blanks for the fraction.
      if (whole == 0) head = "0";
      std::string blanks(static_cast<size_t>(denEnd - numStart), ' ');
      out += head + blanks;
    } else {
      std::string num = bestN >= 1 ? IntegerDigits(bestN) : "0", den = std::to_string(bestD);
      int numDigits = slash - numStart;
      while (static_cast<int>(num.size()) < numDigits) num = " " + num;
      if (fixedDen == 0) {
        while (static_cast<int>(den.size()) < denDigits) den += " ";
      }
      out += head;
      out += num + "/" + den;
    }
    for (int i = denEnd; i < static_cast<int>(t.size()); ++i) {
      if (t[static_cast<size_t>(i)].Kind == Tok::Literal) out += t[static_cast<size_t>(i)].Text;
      if (t[static_cast<size_t>(i)].Kind == Tok::Percent) out += '%';
    }
    if (!hasInteger) {
      std::string prefix;
      for (int i = 0; i < numStart; ++i) {
        if (t[static_cast<size_t>(i)].Kind == Tok::Literal)
          prefix += t[static_cast<size_t>(i)].Text;
      }
      out = (negative ? "-" : "") + prefix + out.substr(negative ? 1 : 0);
    }
    return out;
  }

  // Digits before and after the point.
  int intCount = 0, decCount = 0;
  int decEnd = exponent >= 0 ? exponent : static_cast<int>(t.size());
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    if (t[static_cast<size_t>(i)].Kind != Tok::Digit) continue;
    if (i < intEnd) {
      ++intCount;
    } else if (i < decEnd) {
      ++decCount;
    }
  }

  // The decimal and exponent forms work in extended precision: a percent or a division by
  // ten may carry a double beyond its range, and the exponent of the smallest doubles too.
  long double w = std::fabs(static_cast<long double>(value)) *
                  std::pow(100.0L, static_cast<long double>(percents)) /
                  std::pow(1000.0L, static_cast<long double>(scale));
  if (!std::isfinite(w)) return std::string(11, '#');  // beyond any number a cell can show
  int exp10 = 0;
  if (exponent >= 0 && w != 0) {
    exp10 = static_cast<int>(std::floor(std::log10(w)));
    bool engineering = intCount > 1 && t[static_cast<size_t>(firstDigit)].Text == "#";
    if (engineering) {
      exp10 = static_cast<int>(std::floor(static_cast<double>(exp10) / intCount)) * intCount;
    } else if (intCount > 1) {
      exp10 -= intCount - 1;
    }
    w /= std::pow(10.0L, static_cast<long double>(exp10));
    // Rounding may carry into another digit.
    long double rounded = std::round(w * std::pow(10.0L, static_cast<long double>(decCount))) /
                          std::pow(10.0L, static_cast<long double>(decCount));
    if (rounded >=
        std::pow(10.0L, static_cast<long double>(engineering ? intCount : std::max(1, intCount)))) {
      w = rounded / (engineering ? std::pow(10.0L, static_cast<long double>(intCount)) : 10.0L);
      exp10 += engineering ? intCount : 1;
    }
  }
  // Round half away from zero to the shown decimals (printf would round half to even).
  std::string intDigits, decDigits;
  {
    long double scaled = w * std::pow(10.0L, static_cast<long double>(decCount));
    if (scaled < 9e15L) {
      char buf[64];
      scaled = std::round(static_cast<double>(scaled) *
                          (1 + 4 * std::numeric_limits<double>::epsilon()));
      std::snprintf(buf, sizeof buf, "%.0Lf", scaled);
      std::string all = buf;
      if (static_cast<int>(all.size()) <= decCount)
        all = std::string(static_cast<size_t>(decCount) + 1 - all.size(), '0') + all;
      intDigits = all.substr(0, all.size() - static_cast<size_t>(decCount));
      decDigits = all.substr(all.size() - static_cast<size_t>(decCount));
    } else {
      // As long as the digits need: up to 4933 integer digits and every decimal asked for.
      std::string fixed(static_cast<size_t>(std::snprintf(nullptr, 0, "%.*Lf", decCount, w)), '\0');
      std::snprintf(fixed.data(), fixed.size() + 1, "%.*Lf", decCount, w);
      size_t dot = fixed.find('.');
      intDigits = fixed.substr(0, dot);
      decDigits = dot == std::string::npos ? "" : fixed.substr(dot + 1);
    }
  }
  if (intDigits == "0") intDigits.clear();
  if (negative && intDigits.empty() && decDigits.find_first_not_of('0') == std::string::npos &&
      exponent < 0) {
    out.clear();  // -0.001 shown as 0.00 is no negative number
  }

  // Integer placeholders: right to left alignment.
  int placed = 0;
  int totalInt = std::max(static_cast<int>(intDigits.size()), 0);
  // Pad with zeros for '0' placeholders beyond the digits.
  int zerosNeeded = 0;
  {
    int k = 0;
    for (int i = 0; i < intEnd; ++i) {
      if (t[static_cast<size_t>(i)].Kind != Tok::Digit) continue;
      int fromRight = intCount - k;  // 1-based position from the right
      if (t[static_cast<size_t>(i)].Text == "0" && fromRight > totalInt)
        zerosNeeded = std::max(zerosNeeded, fromRight - totalInt);
      ++k;
    }
  }
  std::string padded = std::string(static_cast<size_t>(zerosNeeded), '0') + intDigits;
  int nDigits = static_cast<int>(padded.size());
  const std::string thousands = grouping ? ThousandSeparator() : std::string();
  auto emitDigits = [&](int from, int to) {  // padded[from, to)
    for (int j = from; j < to; ++j) {
      out += padded[static_cast<size_t>(j)];
      int left = nDigits - 1 - j;
      if (grouping && left > 0 && left % 3 == 0) out += thousands;
    }
  };
  for (int i = 0; i < static_cast<int>(t.size()); ++i) {
    const Token& k = t[static_cast<size_t>(i)];
    if (i < intEnd) {
      if (k.Kind == Tok::Digit) {
        int fromRight = intCount - placed;  // position of this placeholder from the right
        int idx = nDigits - fromRight;      // digit that lands here
        if (placed == 0 && idx > 0) emitDigits(0, idx);
        if (idx >= 0) {
          emitDigits(idx, idx + 1);
        } else if (k.Text == "?") {
          out += ' ';
        }
        ++placed;
      } else if (k.Kind == Tok::Literal) {
        out += k.Text;
      } else if (k.Kind == Tok::Percent) {
        out += '%';
      } else if (k.Kind == Tok::General) {
        out += GeneralNumberText(value);
      }
      continue;
    }
    if (i == point) {
      out += dec;
      continue;
    }
    if (i == exponent) {
      out += 'E';
      char sign = exp10 < 0 ? '-' : (k.Text == "+" ? '+' : '\0');
      if (sign) out += sign;
      int expDigits = 0;
      for (int j = i + 1;
           j < static_cast<int>(t.size()) && t[static_cast<size_t>(j)].Kind == Tok::Digit; ++j)
        ++expDigits;
      std::string e = std::to_string(std::abs(exp10));
      while (static_cast<int>(e.size()) < expDigits) e = "0" + e;
      out += e;
      i += expDigits;
      continue;
    }
    if (k.Kind == Tok::Digit) {
      // Decimal placeholder: the next decimal digit; trailing zeros vanish for # and turn into
      // spaces for ?.
      int index = 0;
      for (int j = intEnd; j < i; ++j) index += t[static_cast<size_t>(j)].Kind == Tok::Digit;
      char d =
          index < static_cast<int>(decDigits.size()) ? decDigits[static_cast<size_t>(index)] : '0';
      bool restZero =
          decDigits.find_first_not_of('0', static_cast<size_t>(index)) == std::string::npos;
      if (k.Text == "0" || !restZero) {
        out += d;
      } else if (k.Text == "?") {
        out += ' ';
      }
      continue;
    }
    if (k.Kind == Tok::Literal) out += k.Text;
    if (k.Kind == Tok::Percent) out += '%';
  }
  return out;
}

// ---- dates ----

struct DateParts {
  int Year, Month, Day, Weekday;
  int Hour, Minute, Second;
  double SubSecond;  // fraction of a second
  double Serial;
};

DateParts SplitSerial(double serial, int subDigits) {
  DateParts p{};
  p.Serial = serial;
  double days = std::floor(serial);
  double unit = 86400.0 * std::pow(10.0, subDigits);
  double t = std::round((serial - days) * unit);
  if (t >= unit) {
    days += 1;
    t -= unit;
  }
  double secondsTotal = t / std::pow(10.0, subDigits);
  long long whole = static_cast<long long>(std::floor(secondsTotal));
  p.SubSecond = secondsTotal - static_cast<double>(whole);
  p.Hour = static_cast<int>(whole / 3600);
  p.Minute = static_cast<int>(whole / 60 % 60);
  p.Second = static_cast<int>(whole % 60);
  long long d = static_cast<long long>(days);
  if (d == 60) {  // the 29 February 1900 spreadsheets have always counted
    p.Year = 1900;
    p.Month = 2;
    p.Day = 29;
    p.Weekday = 3;
    return p;
  }
  if (d < 60) d += 1;  // serials before it are one day off the proleptic calendar
  // Days from 1899-12-30 to a civil date (algorithm of H. Hinnant).
  long long z = d - 25569 + 719468;  // 25569 = serial of 1970-01-01
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  p.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  p.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  p.Year = static_cast<int>(y + (p.Month <= 2));
  long long unixDays = d - 25569;
  p.Weekday = static_cast<int>(((unixDays % 7) + 7 + 4) % 7);  // 0 Sunday
  return p;
}

std::string Two(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

std::string RenderDate(const Section& sec, double serial) {
  static const char* const months[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};
  static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
  const auto& t = sec.Tokens;
  int subDigits = 0;
  bool twelve = false;
  for (const Token& k : t) {
    if (k.Kind == Tok::SubSecond) subDigits = std::max(subDigits, static_cast<int>(k.Text.size()));
    if (k.Kind == Tok::Date && (k.Text == "am/pm" || k.Text == "a/p")) twelve = true;
  }
  // Before 1900 or after 9999-12-31 there is no date to show.
  constexpr double kDayAfterLastDate = 2958466;
  if (!(serial >= 0 && serial < kDayAfterLastDate)) return std::string(11, '#');
  DateParts p = SplitSerial(serial, subDigits);
  std::string out;
  for (size_t i = 0; i < t.size(); ++i) {
    const Token& k = t[i];
    if (k.Kind == Tok::Literal) {
      out += k.Text;
      continue;
    }
    if (k.Kind == Tok::SubSecond) {
      char b[32];
      std::snprintf(b, sizeof b, "%.*f", static_cast<int>(k.Text.size()), p.SubSecond);
      out += DecimalSeparator() + std::string(b + 2);
      continue;
    }
    if (k.Kind != Tok::Date) {
      if (k.Kind == Tok::General) out += GeneralNumberText(serial);
      continue;
    }
    const std::string& c = k.Text;
    if (c == "[h]") {
      out += std::to_string(static_cast<long long>(std::floor(serial)) * 24 + p.Hour);
    } else if (c == "[m]") {
      out += std::to_string((static_cast<long long>(std::floor(serial)) * 24 + p.Hour) * 60 +
                            p.Minute);
    } else if (c == "[s]") {
      out += std::to_string(
          ((static_cast<long long>(std::floor(serial)) * 24 + p.Hour) * 60 + p.Minute) * 60 +
          p.Second);
    } else if (c[0] == 'y') {
      out += c.size() <= 2 ? Two(p.Year % 100) : std::to_string(p.Year);
    } else if (c[0] == 'd') {
      if (c.size() == 1)
        out += std::to_string(p.Day);
      else if (c.size() == 2)
        out += Two(p.Day);
      else if (c.size() == 3)
        out += std::string(days[p.Weekday]).substr(0, 3);
      else
        out += days[p.Weekday];
    } else if (c[0] == 'h') {
      int h = p.Hour;
      if (twelve) h = h % 12 == 0 ? 12 : h % 12;
      out += c.size() == 1 ? std::to_string(h) : Two(h);
    } else if (c[0] == 's') {
      out += c.size() == 1 ? std::to_string(p.Second) : Two(p.Second);
    } else if (c[0] == 'm') {
      // Minutes right after hours or right before seconds, months otherwise.
      bool minute = false;
      for (size_t j = i; j-- > 0;) {
        if (t[j].Kind == Tok::Date) {
          minute = t[j].Text[0] == 'h' || t[j].Text == "[h]";
          break;
        }
      }
      for (size_t j = i + 1; j < t.size() && !minute; ++j) {
        if (t[j].Kind == Tok::Date) {
          minute = t[j].Text[0] == 's' || t[j].Text == "[s]";
          break;
        }
      }
      if (minute && c.size() <= 2) {
        out += c.size() == 1 ? std::to_string(p.Minute) : Two(p.Minute);
      } else if (c.size() == 1) {
        out += std::to_string(p.Month);
      } else if (c.size() == 2) {
        out += Two(p.Month);
      } else if (c.size() == 3) {
        out += std::string(months[p.Month - 1]).substr(0, 3);
      } else if (c.size() == 5) {
        out += months[p.Month - 1][0];
      } else {
        out += months[p.Month - 1];
      }
    } else if (c == "am/pm") {
      out += p.Hour < 12 ? "AM" : "PM";
    } else if (c == "a/p") {
      out += p.Hour < 12 ? "A" : "P";
    }
  }
  return out;
}

// "E+20" style from printf's exponent ("+020", "-5"): a sign and at least two digits.
std::string ExponentPart(const std::string& ex) {
  std::string digits = ex.substr(1);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() < 2) digits = "0" + digits;
  return "E" + ex.substr(0, 1) + digits;
}

std::string Localise(std::string s) {
  std::string dec = DecimalSeparator();
  if (dec == ".") return s;
  size_t p = s.find('.');
  if (p != std::string::npos) s.replace(p, 1, dec);
  return s;
}

}  // namespace

// ---- general ----

std::string GeneralNumberText(double value, bool full) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return "#NUM!";
  char buf[64];
  double a = std::fabs(value);
  if (full) {
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    size_t e = s.find('E');
    if (e != std::string::npos) s = s.substr(0, e) + ExponentPart(s.substr(e + 1));
    return Localise(s);
  }
  if (a >= 1e11 || a < 1e-9) {
    std::snprintf(buf, sizeof buf, "%.5E", value);
    std::string s = buf;
    size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
    return Localise(mant + ExponentPart(s.substr(e + 1)));
  }
  int intDigits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
  int decimals = std::max(0, 10 - intDigits);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return Localise(s);
}

std::string PlainNumberText(double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "#NUM!";
  if (std::isinf(value)) return "#NUM!";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", value);
  std::string s = buf;
  // The C library's notation whatever locale the program runs in.
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  return s;
}

// ---- rendering ----

FormattedText FormatValue(const CellValue& value, std::string_view code) {
  FormattedText out;
  switch (value.Kind) {
    case ValueKind::Empty:
      return out;
    case ValueKind::Boolean:
      out.Text = value.Number != 0 ? "TRUE" : "FALSE";
      return out;
    case ValueKind::Error:
      out.Text = ErrorText(value.Error);
      return out;
    default:
      break;
  }
  const std::vector<Section>& sections = [&]() -> const std::vector<Section>& {
    try {
      return ParsedCode(code);
    } catch (const std::invalid_argument&) {
      return ParsedCode("General");
    }
  }();
  if (value.Kind == ValueKind::Text) {
    const Section* sec = nullptr;
    if (sections.size() == 4) {
      sec = &sections[3];
    } else if (sections.size() == 1 && sections[0].HasText) {
      sec = &sections[0];
    }
    if (!sec) {
      out.Text = value.Text;
      return out;
    }
    out.Color = sec->Color;
    for (const Token& t : sec->Tokens) {
      if (t.Kind == Tok::Text)
        out.Text += value.Text;
      else if (t.Kind == Tok::Literal)
        out.Text += t.Text;
    }
    return out;
  }
  if (sections.empty()) {  // not produced by the parser; never read past the list
    out.Text = GeneralNumberText(value.Number);
    return out;
  }
  double v = value.Number;
  // Pick the section.
  const Section* sec = &sections[0];
  bool negativeSign = false;
  bool conditional = std::any_of(sections.begin(), sections.end(),
                                 [](const Section& s) { return s.HasCondition; });
  if (conditional) {
    size_t numeric = std::min<size_t>(sections.size(), 3);
    sec = nullptr;
    for (size_t i = 0; i < numeric && !sec; ++i) {
      if (sections[i].HasCondition ? Matches(sections[i], v) : i == numeric - 1) sec = &sections[i];
    }
    if (!sec) sec = &sections[std::min<size_t>(numeric, sections.size()) - 1];
    negativeSign = v < 0 && !(sec->HasCondition && sec->CondOp[0] == '<');
  } else if (v < 0 && sections.size() >= 2 && !sections[1].Tokens.empty()) {
    sec = &sections[1];
  } else if (v < 0 && sections.size() >= 2) {
    sec = &sections[1];
  } else if (v == 0 && sections.size() >= 3) {
    sec = &sections[2];
  } else {
    negativeSign = v < 0;
  }
  out.Color = sec->Color;
  if (sec->IsDate) {
    out.Text = RenderDate(*sec, v);
    return out;
  }
  if (!sec->HasDigits) {
    // General, or literals only.
    for (const Token& t : sec->Tokens) {
      if (t.Kind == Tok::General) {
        out.Text += GeneralNumberText(negativeSign ? v : std::fabs(v));
      } else if (t.Kind == Tok::Literal) {
        out.Text += t.Text;
      } else if (t.Kind == Tok::Percent) {
        out.Text += '%';
      } else if (t.Kind == Tok::Text) {
        out.Text += GeneralNumberText(v);
      }
    }
    if (sec->Tokens.empty() && sections.size() == 1) out.Text = GeneralNumberText(v);
    return out;
  }
  out.Text = RenderNumber(*sec, v, negativeSign);
  return out;
}

std::string FormatNumber(double value, std::string_view code) {
  return FormatValue(CellValue::FromNumber(value), code).Text;
}

bool IsDateTimeFormat(std::string_view code) {
  try {
    const auto& sections = ParsedCode(code);
    return !sections.empty() && sections[0].IsDate;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

void CheckFormatCode(std::string_view code) {
  if (code.empty()) throw std::invalid_argument("A format code cannot be empty");
  ParseCode(code);
}

// ---- registry ----

NumberFormats::NumberFormats() = default;

const std::string& NumberFormats::BuiltInCode(int index) {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> v;
    for (const char* c : kBuiltIn) v.emplace_back(c ? c : "General");
    return v;
  }();
  if (index < 0 || index >= kBuiltInCount) return kGeneral;
  return codes[static_cast<size_t>(index)];
}

bool NumberFormats::Contains(int index) const {
  if (index >= 0 && index < kBuiltInCount) return true;
  return index >= kFirstCustom && index - kFirstCustom < static_cast<int>(custom_.size());
}

const std::string& NumberFormats::Code(int index) const {
  if (index >= 0 && index < kBuiltInCount) return BuiltInCode(index);
  if (index >= kFirstCustom && index - kFirstCustom < static_cast<int>(custom_.size()))
    return custom_[static_cast<size_t>(index - kFirstCustom)];
  return kGeneral;
}

int NumberFormats::Find(std::string_view code) const {
  for (int i = 0; i < kBuiltInCount; ++i) {
    if (kBuiltIn[i] && code == kBuiltIn[i]) return i;
  }
  if (SameText(code, "General")) return 0;
  for (size_t i = 0; i < custom_.size(); ++i) {
    if (custom_[i] == code) return kFirstCustom + static_cast<int>(i);
  }
  return -1;
}

int NumberFormats::Add(std::string_view code) {
  int found = Find(code);
  if (found >= 0) return found;
  CheckFormatCode(code);
  if (kFirstCustom + custom_.size() >= 0xFFFF) throw std::invalid_argument("Too many formats");
  custom_.emplace_back(code);
  return kFirstCustom + static_cast<int>(custom_.size()) - 1;
}

std::vector<std::pair<int, std::string>> NumberFormats::Custom() const {
  std::vector<std::pair<int, std::string>> out;
  for (size_t i = 0; i < custom_.size(); ++i)
    out.emplace_back(kFirstCustom + static_cast<int>(i), custom_[i]);
  return out;
}

void NumberFormats::ClearCustom() {
  custom_.clear();
}

}  // namespace numora::sheet

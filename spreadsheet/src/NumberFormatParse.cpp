// Number format codes read into sections of tokens.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "NumberFormatSections.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/NumberFormat.h"

namespace numora::sheet::detail {

namespace {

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

}  // namespace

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

}  // namespace numora::sheet::detail

#include "formula/UnicodeText.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>

#include "numora/engine/NmUtf8.h"

namespace numora::sheet::formula {

namespace {

std::string ToUtf8(const icu::UnicodeString& u) {
  std::string out;
  u.toUTF8String(out);
  return out;
}

icu::UnicodeString FromUtf8(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

// Case-folded characters, one string each, for pattern matching.
std::vector<std::string> Folded(std::string_view s) {
  icu::UnicodeString u = FromUtf8(s);
  u.foldCase();
  return Utf8Characters(ToUtf8(u));
}

struct Item {
  std::string Char;
  int Kind;  // 0 literal, 1 any one, 2 any run
};

std::vector<Item> Pattern(std::string_view what) {
  std::vector<Item> pattern;
  std::vector<std::string> chars = Folded(what);
  for (size_t i = 0; i < chars.size(); ++i) {
    if (chars[i] == "~" && i + 1 < chars.size() &&
        (chars[i + 1] == "?" || chars[i + 1] == "*" || chars[i + 1] == "~")) {
      pattern.push_back({chars[++i], 0});
    } else {
      int kind = chars[i] == "?" ? 1 : chars[i] == "*" ? 2 : 0;
      if (kind == 2 && !pattern.empty() && pattern.back().Kind == 2) continue;
      pattern.push_back({chars[i], kind});
    }
  }
  return pattern;
}

// Does the pattern match text[t...] (to its end when `whole`)? On a mismatch the last run
// (*) takes one character more: no recursion, at most pattern x text steps.
bool MatchAt(const std::vector<Item>& pattern, const std::vector<std::string>& text, size_t t,
             bool whole) {
  size_t p = 0, runP = std::string::npos, runT = 0;
  for (;;) {
    if (p == pattern.size() && (!whole || t == text.size())) return true;
    if (p < pattern.size() && pattern[p].Kind == 2) {
      runP = p++;
      runT = t;
    } else if (p < pattern.size() && t < text.size() &&
               (pattern[p].Kind == 1 || pattern[p].Char == text[t])) {
      ++p;
      ++t;
    } else if (runP != std::string::npos && runT < text.size()) {
      p = runP + 1;
      t = ++runT;
    } else {
      return false;
    }
  }
}

}  // namespace

std::string UnicodeUpper(std::string_view s) {
  // Function names and references are ASCII: no need for the full mapping there.
  if (std::all_of(s.begin(), s.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  icu::UnicodeString u = FromUtf8(s);
  u.toUpper("");
  return ToUtf8(u);
}

std::string UnicodeLower(std::string_view s) {
  icu::UnicodeString u = FromUtf8(s);
  u.toLower("");
  return ToUtf8(u);
}

std::string UnicodeProper(std::string_view s) {
  icu::UnicodeString u = FromUtf8(s), out;
  bool afterLetter = false;
  for (int32_t i = 0; i < u.length();) {
    UChar32 c = u.char32At(i);
    i += U16_LENGTH(c);
    icu::UnicodeString one(c);
    if (afterLetter) {
      one.toLower("");
    } else {
      one.toUpper("");
    }
    out += one;
    afterLetter = u_isalpha(c);
  }
  return ToUtf8(out);
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
  int8_t c = FromUtf8(a).caseCompare(FromUtf8(b), U_FOLD_CASE_DEFAULT);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += !IsUtf8Continuation(c);
  return n;
}

size_t Utf8Offset(std::string_view s, size_t chars) {
  size_t i = 0;
  for (; i < s.size() && chars > 0; --chars) {
    ++i;
    while (i < s.size() && IsUtf8Continuation(s[i])) ++i;
  }
  return i;
}

std::vector<std::string> Utf8Characters(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    while (j < s.size() && IsUtf8Continuation(s[j])) ++j;
    out.emplace_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}

unsigned FirstCodePoint(std::string_view s) {
  icu::UnicodeString u = FromUtf8(s);
  return u.isEmpty() ? 0 : static_cast<unsigned>(u.char32At(0));
}

std::string CodePointText(unsigned cp) {
  return ToUtf8(icu::UnicodeString(static_cast<UChar32>(cp)));
}

bool WildcardMatch(std::string_view pattern, std::string_view text) {
  return MatchAt(Pattern(pattern), Folded(text), 0, true);
}

long WildcardSearch(std::string_view what, std::string_view within, size_t from) {
  std::vector<Item> pattern = Pattern(what);
  std::vector<std::string> text = Folded(within);
  for (size_t start = from; start <= text.size(); ++start) {
    if (MatchAt(pattern, text, start, false)) return static_cast<long>(start);
  }
  return -1;
}

}  // namespace numora::sheet::formula

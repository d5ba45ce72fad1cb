#include "formula/FormulaTextCheck.h"

#include <stdexcept>
#include <string>

#include "numora/sheet/SheetStyle.h"

namespace numora::sheet {

namespace {

bool Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool Digit(char c) {
  return c >= '0' && c <= '9';
}
bool NameChar(char c) {
  return Letter(c) || Digit(c) || c == '_' || c == '.' || c == '$' || c == '\\' ||
         static_cast<unsigned char>(c) >= 0x80;
}

[[noreturn]] void Refuse(const std::string& why) {
  throw std::invalid_argument(why);
}

// Past the closing quote of the quoted part starting at i; a doubled quote stands for one.
size_t AfterQuoted(std::string_view s, size_t i, const char* what) {
  const char quote = s[i];
  for (size_t j = i + 1; j < s.size(); ++j) {
    if (s[j] != quote) continue;
    if (j + 1 < s.size() && s[j + 1] == quote) {
      ++j;
      continue;
    }
    return j + 1;
  }
  Refuse(std::string(what) + " is not closed");
}

// A run of digits that numbers a row (or an R1C1 offset or column): no sheet reaches
// beyond kMaxRows.
void CheckRowNumber(std::string_view s, size_t from, size_t to, std::string_view shown) {
  size_t first = from;
  while (first < to && s[first] == '0') ++first;
  if (to - first > 6 || std::stoul(std::string(s.substr(from, to - from))) > kMaxRows)
    Refuse(std::string(shown) + " lies beyond the sheet");
}

char NextNonBlank(std::string_view s, size_t i) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
  return i < s.size() ? s[i] : '\0';
}

bool IsReferenceChar(char c) {
  return Letter(c) || Digit(c) || c == '$';
}

bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The letters, digits and "$" before position End, and from Start on, past any blanks (the
// formula prints without them).
std::string_view TokenBefore(std::string_view s, size_t End) {
  while (End > 0 && Blank(s[End - 1])) --End;
  size_t Start = End;
  while (Start > 0 && IsReferenceChar(s[Start - 1])) --Start;
  return s.substr(Start, End - Start);
}
std::string_view TokenAfter(std::string_view s, size_t Start) {
  while (Start < s.size() && Blank(s[Start])) ++Start;
  size_t End = Start;
  while (End < s.size() && IsReferenceChar(s[End])) ++End;
  return s.substr(Start, End - Start);
}

// A column (E, $AB) or a row (3, $12): letters only, or digits only, beside "$".
bool IsColumnOnly(std::string_view t) {
  bool Any = false;
  for (char c : t) {
    if (Digit(c)) return false;
    Any = Any || Letter(c);
  }
  return Any;
}
bool IsRowOnly(std::string_view t) {
  bool Any = false;
  for (char c : t) {
    if (Letter(c)) return false;
    Any = Any || Digit(c);
  }
  return Any;
}

const char* const kDollar = "\"$\" stands only before the column or row of a reference";

}  // namespace

void CheckFormulaText(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      i = AfterQuoted(s, i, "a text in quotes");
      continue;
    }
    if (c == '\'') {
      i = AfterQuoted(s, i, "a sheet name in quotes");
      continue;
    }
    if (c == '#') {  // an error constant such as #REF! or #DIV/0!
      ++i;
      while (i < s.size() && (Letter(s[i]) || Digit(s[i]) || s[i] == '/')) ++i;
      if (i < s.size() && (s[i] == '!' || s[i] == '?')) ++i;
      continue;
    }
    if (c == '!') {
      // After a sheet name comes the reference itself.
      const char next = i + 1 < s.size() ? s[i + 1] : '\0';
      if (!(Letter(next) || Digit(next) || next == '$'))
        Refuse("a sheet name must be followed by a reference");
      ++i;
      continue;
    }
    if (c == ':') {
      // A range joins two columns, two rows or two cells: a column to a row (E:3) names no
      // cells.
      const std::string_view Before = TokenBefore(s, i), After = TokenAfter(s, i + 1);
      if ((IsColumnOnly(Before) && IsRowOnly(After)) || (IsRowOnly(Before) && IsColumnOnly(After)))
        Refuse("a range cannot join a column to a row");
      ++i;
      continue;
    }
    if (c == '[') {  // an R1C1 offset such as R[-2]
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
      const size_t from = j;
      while (j < s.size() && Digit(s[j])) ++j;
      if (j > from) CheckRowNumber(s, from, j, s.substr(i, j - i + 1));
      i = j;
      continue;
    }
    if (Digit(c) || c == '.') {
      // A number; whole numbers beside a colon are rows (1:5).
      size_t j = i;
      while (j < s.size() && Digit(s[j])) ++j;
      const bool whole = j > i && (j >= s.size() || (s[j] != '.' && s[j] != 'e' && s[j] != 'E'));
      if (whole && ((i > 0 && s[i - 1] == ':') || (j < s.size() && s[j] == ':')))
        CheckRowNumber(s, i, j, s.substr(i, j - i));
      if (!whole) {
        while (j < s.size() && (Digit(s[j]) || s[j] == '.')) ++j;
        if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
          ++j;
          if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
          while (j < s.size() && Digit(s[j])) ++j;
        }
      }
      i = j;
      continue;
    }
    if (!NameChar(c)) {
      ++i;
      continue;
    }
    // A name: a reference, a function, a sheet name or a defined name.
    size_t end = i;
    while (end < s.size() && NameChar(s[end])) ++end;
    const std::string_view name = s.substr(i, end - i);
    const char after = NextNonBlank(s, end);
    for (size_t k = 0; k < name.size(); ++k) {
      if (name[k] != '$') continue;
      const char next = k + 1 < name.size() ? name[k + 1] : '\0';
      if (Letter(next)) continue;
      // "$1" alone names no cell; only a row range such as $1:$3 does.
      const bool inRowRange = Digit(next) && (after == ':' || (i > 0 && s[i - 1] == ':'));
      if (!(Digit(next) && (k > 0 || inRowRange))) Refuse(kDollar);
    }
    if (after != '(' && after != '!') {
      for (size_t k = 0; k < name.size();) {
        if (!Digit(name[k])) {
          ++k;
          continue;
        }
        size_t j = k;
        while (j < name.size() && Digit(name[j])) ++j;
        if (k > 0) CheckRowNumber(name, k, j, name);
        k = j;
      }
    }
    i = end;
  }
}

}  // namespace numora::sheet

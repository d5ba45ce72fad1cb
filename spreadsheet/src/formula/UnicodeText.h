#pragma once
// Texts of formulas are UTF-8. Positions and lengths count characters; case mapping and
// comparison without case follow Unicode (ICU), not ASCII tables.

#include <string>
#include <string_view>
#include <vector>

namespace numora::sheet::formula {

std::string UnicodeUpper(std::string_view s);
std::string UnicodeLower(std::string_view s);
// Each word's first letter upper case, the other letters lower case (PROPER).
std::string UnicodeProper(std::string_view s);
// -1, 0 or 1: the texts compared without case ("Ä" equals "ä").
int CompareTextNoCase(std::string_view a, std::string_view b);

size_t Utf8Length(std::string_view s);
// Byte offset of character `chars` (the size of the text when it has fewer).
size_t Utf8Offset(std::string_view s, size_t chars);
std::vector<std::string> Utf8Characters(std::string_view s);
// The code point of the first character (0 for an empty text), and the UTF-8 of a code point.
unsigned FirstCodePoint(std::string_view s);
std::string CodePointText(unsigned cp);

// Does `text` match the pattern: ? any one character, * any run, ~ escapes them; without case.
bool WildcardMatch(std::string_view pattern, std::string_view text);
// Character index where the pattern first matches a part of `within` at or after `from`, or -1.
long WildcardSearch(std::string_view pattern, std::string_view within, size_t from);

}  // namespace numora::sheet::formula

#pragma once
// UTF-8 bytes: the one place every library checks, counts and writes them. It lives in the
// engine because the engine links neither Qt nor ICU and every other library links the
// engine; ICU stays where texts need case mapping and collation.

#include <string>
#include <string_view>

namespace numora {

// A byte that continues a character rather than starting one.
constexpr bool IsUtf8Continuation(char C) {
  return (static_cast<unsigned char>(C) & 0xC0) == 0x80;
}

// What NextUtf8 returns where no character starts.
inline constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The code point that starts at S[I], moving I past it. Strict UTF-8: an overlong form, a
// surrogate, a code point beyond U+10FFFF, a byte that cannot lead or a cut-off character
// give kNotUtf8 and move I by one byte.
char32_t NextUtf8(std::string_view S, size_t& I);

// Is all of S strict UTF-8?
bool IsUtf8(std::string_view S);

// Bytes of Latin-1 (ISO 8859-1) as UTF-8: each byte is the code point of its value.
std::string Latin1ToUtf8(std::string_view S);

// Appends the UTF-8 of one code point (up to U+10FFFF).
void AppendUtf8(std::string& Out, char32_t C);

// UTF-16 code units of UTF-8; each byte that starts no character becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view S);
// Appends UTF-16 code units as UTF-8, joining surrogate pairs; a lone surrogate is U+FFFD.
void AppendUtf16AsUtf8(std::string& Out, std::u16string_view Units);

}  // namespace numora

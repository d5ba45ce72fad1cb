// UTF-8 checks against Python's strict codec (bytes.decode("utf-8") accepts exactly the
// rows marked valid) and encodings against Python's str.encode("utf-8").

#include <gtest/gtest.h>

#include <string>

#include "numora/engine/NmUtf8.h"

using namespace numora;

namespace {

TEST(NmUtf8, AcceptsOnlyStrictUtf8) {
  const std::pair<std::string, bool> Cases[] = {
      {"", true},
      {"plain ascii", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC", true},       // U+20AC
      {"\xF0\x9F\x98\x80", true},   // U+1F600
      {"\xF4\x8F\xBF\xBF", true},   // U+10FFFF, the last code point
      {"\xED\x9F\xBF", true},       // U+D7FF, just below the surrogates
      {"\xEE\x80\x80", true},       // U+E000, just above them
      {"\xC0\x80", false},          // overlong NUL
      {"\xC1\xBF", false},          // overlong U+007F
      {"\xE0\x9F\xBF", false},      // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", false},  // overlong U+FFFF
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xED\xBF\xBF", false},      // surrogate U+DFFF
      {"\xF4\x90\x80\x80", false},  // U+110000
      {"\xF5\x80\x80\x80", false},  // a lead byte past U+10FFFF
      {"\xFF", false},
      {"\x80", false},          // a continuation without a lead
      {"caf\xE9", false},       // Latin-1
      {"\xC3", false},          // cut off
      {"\xE2\x82", false},      // cut off
      {"\xE2(\xA1", false},     // a lead followed by a plain character
      {"\xC3\xA9\x80", false},  // one continuation too many
  };
  for (const auto& [Bytes, Valid] : Cases) EXPECT_EQ(IsUtf8(Bytes), Valid) << Bytes;
}

TEST(NmUtf8, EncodesCodePointsAndLatin1) {
  const std::pair<char32_t, std::string> Points[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [Code, Bytes] : Points) {
    std::string Out = "x";
    AppendUtf8(Out, Code);
    EXPECT_EQ(Out, "x" + Bytes) << static_cast<unsigned>(Code);
    EXPECT_TRUE(IsUtf8(Out));
  }
  EXPECT_EQ(Latin1ToUtf8("Caf\xE9 \xB1\xFF\x80!"), "Caf\xC3\xA9 \xC2\xB1\xC3\xBF\xC2\x80!");
  EXPECT_EQ(Latin1ToUtf8(""), "");
}

// Every code point goes to UTF-8 and UTF-16 and back unchanged, and the UTF-8 passes the
// strict check.
TEST(NmUtf8, EveryCodePointRoundTrips) {
  for (char32_t C = 0; C <= 0x10FFFF; ++C) {
    if (C == 0xD800) C = 0xE000;
    std::string Bytes;
    AppendUtf8(Bytes, C);
    ASSERT_TRUE(IsUtf8(Bytes)) << static_cast<unsigned>(C);
    size_t At = 0;
    ASSERT_EQ(NextUtf8(Bytes, At), C);
    ASSERT_EQ(At, Bytes.size());
    const std::u16string Units = Utf8ToUtf16(Bytes);
    ASSERT_EQ(Units.size(), C < 0x10000 ? 1u : 2u);
    std::string Back;
    AppendUtf16AsUtf8(Back, Units);
    ASSERT_EQ(Back, Bytes) << static_cast<unsigned>(C);
  }
}

// Valid texts as Python's str.encode("utf-16-le") has them; each byte that starts no
// character (an overlong form too) is one U+FFFD, and so is a lone surrogate.
TEST(NmUtf8, ConvertsToUtf16AndReplacesWhatIsNotUtf8) {
  const std::pair<std::string, std::u16string> Cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\xD83D\xDE00"},
      {"\xC0\x80", u"\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xE2\x82", u"\uFFFD\uFFFD"},
      {"x\xFFy", u"x\uFFFDy"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& [Bytes, Units] : Cases) EXPECT_EQ(Utf8ToUtf16(Bytes), Units) << Bytes;
  std::string Out;
  AppendUtf16AsUtf8(Out, u"\xD800|\xDC00\xD800|\xD83D\xDE00");
  EXPECT_EQ(Out, "\xEF\xBF\xBD|\xEF\xBF\xBD\xEF\xBF\xBD|\xF0\x9F\x98\x80");
}

}  // namespace

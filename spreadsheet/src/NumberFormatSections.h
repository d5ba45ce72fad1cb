#pragma once
// Inside of number formats: a code's sections as tokens, read once and rendered by the
// number and the date renderers.

#include <string>
#include <string_view>
#include <vector>

namespace numora::sheet::detail {

inline char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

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

// The sections of CODE (at most four); throws std::invalid_argument for a code it cannot read.
std::vector<Section> ParseCode(std::string_view code);
// ParseCode, remembered per thread.
const std::vector<Section>& ParsedCode(std::string_view code);
// Whether V meets the section's condition (true without one).
bool Matches(const Section& s, double v);

std::string RenderNumber(const Section& sec, double value, bool negative);
std::string RenderDate(const Section& sec, double serial);

}  // namespace numora::sheet::detail

// libFuzzer target over the number texts: ParseValue and ParseInteger of any text, under
// separators taken from the input (multi-byte ones too), and every formatting routine of
// the extended value the input's first ten bytes spell (NaN, INF, subnormals included).
// A crash, an out-of-bounds read or a display text longer than its limit is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace {

// Takes a short separator from the front of the input: its length (0 to 3), then its bytes.
std::string TakeSeparator(std::string_view& In) {
  if (In.empty()) return ".";
  const size_t Length = static_cast<unsigned char>(In[0]) % 4;
  In.remove_prefix(1);
  const std::string Sep(In.substr(0, Length));
  In.remove_prefix(Sep.size());
  return Sep;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  std::string_view In(reinterpret_cast<const char*>(Data), Size);
  const uint8_t Mode = In.empty() ? 0 : static_cast<uint8_t>(In[0]);
  if (!In.empty()) In.remove_prefix(1);
  TNmSeparators Seps{".", ","};
  if (Mode & 1) {
    Seps.Decimal = TakeSeparator(In);
    Seps.Thousands = TakeSeparator(In);
  }
  SetLocaleHook([Seps] { return Seps; });

  const extended Parsed = ParseValue(In);
  (void)ParseInteger(In);

  extended X = Parsed;
  if ((Mode & 2) && In.size() >= 10) std::memcpy(&X, In.data(), 10);  // any 80-bit pattern
  const uint8_t Decimals = static_cast<uint8_t>(Mode >> 3);           // 0 to 31: beyond 18 too
  TNmDisplayOptions Options;
  Options.Decimals = Decimals;
  Options.UseLakhFormatting = Mode & 4;
  Options.StripTrailingZeros = Decimals & 1;
  Options.ScientificDisplay = Decimals & 2;
  Options.AutoScientific = Decimals & 4;
  Options.UseThousandsSep = !(Decimals & 8);
  const std::string Shown = FormatValue(Options, X);
  if (TextLength(Shown) > Options.MaxDisplayLength) std::abort();
  (void)FixedText(Decimals, X);
  (void)FixedTextStripped(Decimals, X);
  (void)GroupedText(Decimals, Mode & 4, X);
  (void)GroupedTextStripped(Decimals, Mode & 4, X);
  (void)ExponentText(Decimals, X);
  // A text the display shows reads back as a number (or 0), never a fault.
  (void)ParseValue(Shown);
  SetLocaleHook({});
  return 0;
}

// libFuzzer target over the fraction reader: any text through TextToFraction, then the
// fraction's own routines on what it read. A crash, an out-of-bounds read or undefined
// behaviour (an overflow in the arithmetic of the parts) is a finding.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "numora/fractions/NmFractions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  try {
    const TFraction F = TextToFraction(Text);
    (void)FractionToText(F);
    (void)FractionToFloat(F);
    (void)FractionIsZero(F);
    const TFraction R = ReduceFraction(F);
    (void)FractionsEqual(F, R, true);
    (void)FractionToText(R);
    (void)FloatToFraction(static_cast<uint8_t>(Size % 20), FractionToFloat(F));
  } catch (const std::exception&) {
    // Refusing a text with a message is what a reader may do.
  }
  return 0;
}

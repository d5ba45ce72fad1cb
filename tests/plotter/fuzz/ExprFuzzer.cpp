// libFuzzer target over the plotter's formulas: any text compiled, and what compiles
// evaluated at a few points, also extreme ones. Syntax and arithmetic errors are the
// formula's own answer; a crash, an out-of-bounds read, undefined behaviour or a hang is a
// finding.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "numora/plot/Express.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  TExpress E;
  try {
    E.SetExpression(Text);
  } catch (const EExpressError&) {
    return 0;
  }
  const extended Big = std::numeric_limits<extended>::max();
  const extended Points[][3] = {{0, 0, 0},      {0.5L, -0.25L, 1}, {-1, 1, -1},
                                {1e300L, 0, 1}, {-Big, Big, 0},    {1e-4950L, -1e-4950L, 0}};
  for (const auto& P : Points) {
    try {
      (void)E.Evaluate(P[0], P[1], P[2]);
    } catch (const EMathError&) {
    }
  }
  return 0;
}

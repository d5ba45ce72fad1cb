// libFuzzer target over number format codes: any code checked, registered and rendered with
// values from the ends of the double range, dates, text, and a value from the input's last
// eight bytes. A refusal (std::invalid_argument) is the answer to a bad code; a crash, an
// out-of-bounds read, undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "numora/sheet/NumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora::sheet;
  const std::string_view Code(reinterpret_cast<const char*>(Data), Size);
  double Own = 0;
  if (Size >= 8) std::memcpy(&Own, Data + Size - 8, 8);
  try {
    CheckFormatCode(Code);
    NumberFormats Formats;
    (void)Formats.Add(Code);
  } catch (const std::invalid_argument&) {
    // Rendering still works: an unreadable code shows General.
  }
  const double Values[] = {0,
                           -0.0,
                           1,
                           -1.5,
                           0.125,
                           1234567.891,
                           39448.75,
                           2958465,
                           2958466,
                           1e300,
                           -1e308,
                           1e-320,
                           std::numeric_limits<double>::infinity(),
                           Own};
  for (double V : Values) (void)FormatNumber(V, Code);
  (void)FormatValue(CellValue::FromText("text"), Code);
  (void)IsDateTimeFormat(Code);
  return 0;
}

// libFuzzer target over the tape file: any bytes as its contents (UTF-8 or the Latin-1 of
// older versions), the lines kept from them and their text again. A crash, an
// out-of-bounds read, undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numora/TapeFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string> Lines = ParseTapeText(Bytes);
  for (const std::string& Line : Lines) (void)IsBlankTapeLine(Line);
  const std::vector<std::string> Kept = TapeLinesToKeep(std::move(Lines));
  const std::string Text = TapeText(Kept);
  // What is kept reads back as the same lines.
  if (TapeLinesToKeep(ParseTapeText(Text)) != Kept) __builtin_trap();
  return 0;
}

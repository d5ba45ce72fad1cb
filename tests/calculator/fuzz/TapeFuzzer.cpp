// libFuzzer target over the tape file: any bytes as its contents (UTF-8 or the Latin-1 of
// older versions), the keys line taken out of them, the lines and keys kept and their text
// again; and each line's keys typed again as a changed number would have them. A crash, an
// out-of-bounds read, undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numora/calc/TapeFile.h"
#include "numora/calc/TapeReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  std::vector<std::string> Lines = ParseTapeText(Bytes);
  for (const std::string& Line : Lines) (void)IsBlankTapeLine(Line);
  std::vector<std::string> Keys = TakeTapeKeys(Lines);
  if (Keys.size() != Lines.size()) __builtin_trap();
  const std::string Text = TapeFileText(Lines, Keys);
  // What is written reads back as the same lines and keys: written again, the same text.
  std::vector<std::string> Again = ParseTapeText(Text);
  const std::vector<std::string> AgainKeys = TakeTapeKeys(Again);
  if (TapeFileText(Again, AgainKeys) != Text) __builtin_trap();
  // A change on any line with keys: refused or replayed, never more than the tape.
  size_t Replays = 0;
  for (size_t I = 0; I < Lines.size() && Replays < 4; ++I) {
    if (!IsReplayableTapeLine(Lines, Keys, I)) continue;
    ++Replays;
    const TNmTapeReplay R = ReplayTapeEdit(Lines, Keys, I, "7");
    if (R.Refused.empty() && (R.Block.First + R.Block.Count > Lines.size() ||
                              R.Block.Lines.size() != R.Block.Keys.size()))
      __builtin_trap();
  }
  return 0;
}

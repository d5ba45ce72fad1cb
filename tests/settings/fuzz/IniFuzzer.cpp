// libFuzzer target over numora.ini: any bytes as the file, every kind of key read from it,
// one written back now and then (the atomic replacement runs too), and the value forms on their
// own. A crash, an out-of-bounds read, undefined behaviour or a hang is a finding.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "numora/settings/NmStoreCtrl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  (void)ParseSettingInteger(Bytes);
  (void)ParseSettingFloat(Bytes);
  (void)ParseSettingExtended(Bytes);

  static const std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("numora-ini-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(Folder);
  const std::filesystem::path File = Folder / "numora.ini";
  std::ofstream(File, std::ios::binary | std::ios::trunc).write(Bytes.data(), Bytes.size());
  {
    TNmStoreCtrl Store(File);
    Store.OpenStore();
    for (const char* Key : {"Decimals", "Memory", "Colour", "ShowHints", "Width", "X", ""}) {
      (void)Store.ReadString(Key, "");
      (void)Store.ReadInteger(Key, 0);
      (void)Store.ReadBool(Key, false);
      (void)Store.ReadFloat(Key, 0);
      (void)Store.ReadExtended(Key, 0);
      (void)Store.ReadColor(Key, 0);
    }
    // Writing syncs the disk: one input in sixteen, so that the reading gets the runs.
    if (Size % 16 == 0) Store.WriteExtended("Memory", 1.0L / 3);
    Store.CloseStore();
  }
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
  return 0;
}

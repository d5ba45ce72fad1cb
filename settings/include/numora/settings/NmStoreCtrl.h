#pragma once
// The settings store: one INI file with one section, read and written key by key in the
// value forms every window of the suite relies on. A key that is absent or unreadable
// gives the caller's default. The file is replaced atomically; a file that could not be
// read is never overwritten, and one that holds binary junk is kept aside before it is.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "numora/engine/NmMath.h"
#include "numora/settings/NmColors.h"

namespace numora {

class TNmStoreCtrl {
 public:
  explicit TNmStoreCtrl(std::filesystem::path FileName, std::string Section = "Defaults");
  ~TNmStoreCtrl();
  TNmStoreCtrl(const TNmStoreCtrl&) = delete;
  TNmStoreCtrl& operator=(const TNmStoreCtrl&) = delete;

  const std::filesystem::path& FileName() const { return FFileName; }

  // Brackets a batch of reads and writes; the file is read at the first open and written
  // at the last close when something changed. Every operation opens the store itself
  // when it is not open.
  void OpenStore();
  void CloseStore();
  bool IsOpen() const { return FOpenCount > 0; }

  // Why the last close did not write the file, or empty.
  const std::string& LastError() const { return FLastError; }

  std::string ReadString(std::string_view Key, std::string_view Default);
  void WriteString(std::string_view Key, std::string_view Value);
  int32_t ReadInteger(std::string_view Key, int32_t Default);
  void WriteInteger(std::string_view Key, int32_t Value);
  bool ReadBool(std::string_view Key, bool Default);
  void WriteBool(std::string_view Key, bool Value);
  double ReadFloat(std::string_view Key, double Default);
  void WriteFloat(std::string_view Key, double Value);
  // Every digit of an 80-bit value (the calculator's memory).
  extended ReadExtended(std::string_view Key, extended Default);
  void WriteExtended(std::string_view Key, extended Value);

  TNmColor ReadColor(std::string_view Key, TNmColor Default);
  void WriteColor(std::string_view Key, TNmColor Value);

 private:
  struct TIni;
  std::optional<std::string> RawValue(std::string_view Key);
  void SetRawValue(std::string_view Key, const std::string& Value);
  void Load();
  void Save();

  std::filesystem::path FFileName;
  std::string FSection;
  std::unique_ptr<TIni> FIni;
  int FOpenCount = 0;
  bool FModified = false;
  bool FReadOnly = false;     // the file exists but could not be read: never replace it
  bool FKeepDamaged = false;  // the file held binary junk: keep a copy before replacing it
  std::string FLastError;
};

// Brackets a batch of store operations; the store is closed also when one fails.
class TNmStoreBatch {
 public:
  explicit TNmStoreBatch(TNmStoreCtrl& Store) : FStore(Store) { FStore.OpenStore(); }
  ~TNmStoreBatch() { FStore.CloseStore(); }
  TNmStoreBatch(const TNmStoreBatch&) = delete;
  TNmStoreBatch& operator=(const TNmStoreBatch&) = delete;

 private:
  TNmStoreCtrl& FStore;
};

// The value forms, apart for reuse and testing.
// Integers: trimmed, the locale's thousands separators removed, "0x", "0X" or "$" for
// hexadecimal (up to 8 digits, read as a 32-bit pattern); nothing when the text is no
// whole number or lies outside the signed 32-bit range.
std::optional<int32_t> ParseSettingInteger(std::string_view Text);
// Numbers are written in one form whatever the user's locale ("." as the decimal mark) and
// read in it or in the forms older versions wrote in the user's locale ("2,5").
// Floats: 15 significant digits, fixed point without trailing fraction zeros, scientific
// from 1E15 up and wherever fixed point would lose significant digits.
std::string FloatSettingText(double Value);
// Nothing when the text is empty, unreadable or outside the range of a double.
std::optional<double> ParseSettingFloat(std::string_view Text);
// 80-bit values: the shortest text that reads back as the same value ("0" for INF and NaN).
std::string ExtendedSettingText(extended Value);
std::optional<extended> ParseSettingExtended(std::string_view Text);

}  // namespace numora

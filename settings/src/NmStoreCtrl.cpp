#include "numora/settings/NmStoreCtrl.h"

// Texts are UTF-8 end to end: no character conversion.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "numora/engine/NmFiles.h"
#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace numora {

struct TNmStoreCtrl::TIni {
  CSimpleIniA Ini{/*IsUtf8=*/true, /*MultiKey=*/false, /*MultiLine=*/false};
};

namespace {

bool IsBlank(char C) {
  return static_cast<unsigned char>(C) <= ' ';
}

std::string_view Trimmed(std::string_view S) {
  while (!S.empty() && IsBlank(S.front())) S.remove_prefix(1);
  while (!S.empty() && IsBlank(S.back())) S.remove_suffix(1);
  return S;
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// One number in the file's forms: the locale-independent one ("2.5", "1.5E-20"), and the
// forms older versions wrote in the user's locale ("2,5" with a decimal comma, a locale's own
// separators); grouping is never written but tolerated. Nothing for anything else.
std::optional<extended> ParseSettingNumber(std::string_view Text) {
  std::string S(Trimmed(Text));
  const std::string Decimal = DecimalSeparator(), Thousands = ThousandSeparator();
  auto ReplaceAll = [&S](const std::string& From, const std::string& To) {
    if (From.empty() || From == To) return;
    for (size_t At = S.find(From); At != std::string::npos; At = S.find(From, At + To.size()))
      S.replace(At, From.size(), To);
  };
  // A locale's own separators that are neither "." nor ",".
  if (Thousands != "." && Thousands != ",") ReplaceAll(Thousands, "");
  if (Decimal != "." && Decimal != ",") ReplaceAll(Decimal, ".");
  // Of "." and ",", the last one is the decimal mark when both appear; a single "," alone is
  // the decimal comma of an older file (grouping was never written).
  const size_t Dot = S.rfind('.'), Comma = S.rfind(',');
  if (Comma != std::string::npos) {
    const bool CommaIsDecimal = Dot == std::string::npos ? S.find(',') == Comma : Comma > Dot;
    if (CommaIsDecimal) {
      S.erase(std::remove(S.begin(), S.end(), '.'), S.end());  // dots before it were grouping
      S[S.rfind(',')] = '.';
    }
    S.erase(std::remove(S.begin(), S.end(), ','), S.end());
  }
  if (!S.empty() && S[0] == '+') S.erase(0, 1);
  if (S.empty() || S[0] == '+') return std::nullopt;
  // Only a plain decimal number: no hexadecimal, "inf" or "nan" forms.
  if (S.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  // The C library in the "C" locale reads subnormal values too (from_chars refuses them).
  static const locale_t CLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* End = nullptr;
  const extended Value = strtold_l(S.c_str(), &End, CLocale);
  if (End != S.c_str() + S.size() || !std::isfinite(Value)) return std::nullopt;
  return Value == 0 ? 0 : Value;
}

}  // namespace

std::optional<int32_t> ParseSettingInteger(std::string_view Text) {
  std::string S = RemoveAll(Trimmed(Text), ThousandSeparator());
  std::string_view V = Trimmed(S);
  bool Negative = false;
  if (!V.empty() && (V.front() == '-' || V.front() == '+')) {
    Negative = V.front() == '-';
    V.remove_prefix(1);
  }
  if (V.empty()) return std::nullopt;
  bool Hex = false;
  if (V.front() == '$') {
    Hex = true;
    V.remove_prefix(1);
  } else if (V.size() > 1 && V[0] == '0' && (V[1] == 'x' || V[1] == 'X')) {
    Hex = true;
    V.remove_prefix(2);
  }
  if (V.empty()) return std::nullopt;
  if (Hex) {
    if (V.size() > 8) return std::nullopt;
    uint32_t N = 0;
    for (char C : V) {
      int D = HexDigit(C);
      if (D < 0) return std::nullopt;
      N = N * 16 + uint32_t(D);
    }
    int32_t Value = static_cast<int32_t>(N);
    return Negative ? int32_t(0u - N) : Value;
  }
  int64_t N = 0;
  for (char C : V) {
    if (C < '0' || C > '9') return std::nullopt;
    N = N * 10 + (C - '0');
    if (N > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (Negative) N = -N;
  if (N < INT32_MIN || N > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(N);
}

std::string FloatSettingText(double Value) {
  if (!std::isfinite(Value) || Value == 0) Value = 0;  // no "-0"; INF and NaN are never kept
  char Buf[64];
  // 15 significant digits, and the exponent they come to after rounding.
  std::snprintf(Buf, sizeof Buf, "%.14E", Value);
  const char* E = std::strchr(Buf, 'E');
  const int Exponent = E ? std::atoi(E + 1) : 0;
  const double Rounded = std::strtod(Buf, nullptr);
  if (Value != 0 && Exponent >= 15) return Buf;
  const int Places = std::clamp(14 - Exponent, 0, 15);
  char Fixed[400];
  std::snprintf(Fixed, sizeof Fixed, "%.*f", Places, Rounded);
  // Fixed point would drop significant digits of a tiny value: keep them in scientific form.
  if (std::strtod(Fixed, nullptr) != Rounded) return Buf;
  std::string S = Fixed;
  if (S.find('.') != std::string::npos) S = StripTrailing(StripTrailing(S, "0"), ".");
  if (S == "-0") S = "0";
  return S;
}

std::optional<double> ParseSettingFloat(std::string_view Text) {
  const std::optional<extended> X = ParseSettingNumber(Text);
  if (!X || std::fabs(*X) > DBL_MAX) return std::nullopt;
  return static_cast<double>(*X);
}

std::string ExtendedSettingText(extended Value) {
  if (!std::isfinite(Value) || Value == 0) return "0";
  char Buf[64];
  // The shortest text that reads back as the same 80-bit value.
  const auto Result = std::to_chars(Buf, Buf + sizeof Buf, Value);
  return std::string(Buf, Result.ptr);
}

std::optional<extended> ParseSettingExtended(std::string_view Text) {
  return ParseSettingNumber(Text);
}

TNmStoreCtrl::TNmStoreCtrl(std::filesystem::path FileName, std::string Section)
    : FFileName(std::move(FileName)), FSection(std::move(Section)), FIni(std::make_unique<TIni>()) {
  FIni->Ini.SetSpaces(false);
}

TNmStoreCtrl::~TNmStoreCtrl() {
  if (FOpenCount > 0) {
    FOpenCount = 1;
    CloseStore();
  }
}

void TNmStoreCtrl::Load() {
  FIni->Ini.Reset();
  FReadOnly = false;
  FKeepDamaged = false;
  std::error_code Ec;
  if (!std::filesystem::exists(FFileName, Ec)) return;
  std::ifstream In(FFileName, std::ios::binary);
  std::ostringstream Data;
  if (In) Data << In.rdbuf();
  if (!In || In.bad() || !std::filesystem::is_regular_file(FFileName, Ec)) {
    FReadOnly = true;  // unreadable: work from the defaults, leave the file as it is
    return;
  }
  std::string Text = Data.str();
  if (Text.find('\0') != std::string::npos) {
    FKeepDamaged = true;
    Text.erase(Text.find('\0'));
  }
  if (FIni->Ini.LoadData(Text) < 0) {
    FIni->Ini.Reset();
    FReadOnly = true;
  }
}

void TNmStoreCtrl::Save() {
  FLastError.clear();
  if (FReadOnly) {
    FLastError = "the settings file could not be read and is left untouched";
    return;
  }
  std::string Text;
  if (FIni->Ini.Save(Text) < 0) {
    FLastError = "cannot format the settings";
    return;
  }
  if (FKeepDamaged) {
    std::ifstream In(FFileName, std::ios::binary);
    std::ostringstream Old;
    Old << In.rdbuf();
    std::filesystem::path Copy = FFileName;
    Copy += ".damaged";
    FLastError = WriteFileAtomically(Copy, Old.str());
    if (!FLastError.empty()) return;
    FKeepDamaged = false;
  }
  FLastError = WriteFileAtomically(FFileName, Text);
}

void TNmStoreCtrl::OpenStore() {
  if (FOpenCount++ == 0) {
    Load();
    FModified = false;
  }
}

void TNmStoreCtrl::CloseStore() {
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0 && FModified) {
    Save();
    FModified = false;
  }
}

std::optional<std::string> TNmStoreCtrl::RawValue(std::string_view Key) {
  OpenStore();
  const char* V = FIni->Ini.GetValue(FSection.c_str(), std::string(Key).c_str(), nullptr);
  std::optional<std::string> Result;
  if (V) Result = V;
  CloseStore();
  return Result;
}

void TNmStoreCtrl::SetRawValue(std::string_view Key, const std::string& Value) {
  OpenStore();
  const char* Old = FIni->Ini.GetValue(FSection.c_str(), std::string(Key).c_str(), nullptr);
  if (!Old || Value != Old) {
    FIni->Ini.SetValue(FSection.c_str(), std::string(Key).c_str(), Value.c_str());
    FModified = true;
  }
  CloseStore();
}

std::string TNmStoreCtrl::ReadString(std::string_view Key, std::string_view Default) {
  std::optional<std::string> V = RawValue(Key);
  return V ? *V : std::string(Default);
}

void TNmStoreCtrl::WriteString(std::string_view Key, std::string_view Value) {
  // One line per key: line breaks would split the value.
  std::string S(Value);
  for (char& C : S)
    if (C == '\r' || C == '\n') C = ' ';
  SetRawValue(Key, S);
}

int32_t TNmStoreCtrl::ReadInteger(std::string_view Key, int32_t Default) {
  std::optional<std::string> V = RawValue(Key);
  if (!V) return Default;
  return ParseSettingInteger(*V).value_or(Default);
}

void TNmStoreCtrl::WriteInteger(std::string_view Key, int32_t Value) {
  SetRawValue(Key, IntegerText(Value));
}

bool TNmStoreCtrl::ReadBool(std::string_view Key, bool Default) {
  std::optional<std::string> V = RawValue(Key);
  if (!V) return Default;
  std::optional<int32_t> N = ParseSettingInteger(*V);
  return N ? *N != 0 : Default;
}

void TNmStoreCtrl::WriteBool(std::string_view Key, bool Value) {
  SetRawValue(Key, Value ? "1" : "0");
}

double TNmStoreCtrl::ReadFloat(std::string_view Key, double Default) {
  std::optional<std::string> V = RawValue(Key);
  if (!V) return Default;
  return ParseSettingFloat(*V).value_or(Default);
}

void TNmStoreCtrl::WriteFloat(std::string_view Key, double Value) {
  SetRawValue(Key, FloatSettingText(Value));
}

extended TNmStoreCtrl::ReadExtended(std::string_view Key, extended Default) {
  std::optional<std::string> V = RawValue(Key);
  if (!V) return Default;
  return ParseSettingExtended(*V).value_or(Default);
}

void TNmStoreCtrl::WriteExtended(std::string_view Key, extended Value) {
  SetRawValue(Key, ExtendedSettingText(Value));
}

TNmColor TNmStoreCtrl::ReadColor(std::string_view Key, TNmColor Default) {
  return static_cast<TNmColor>(ReadInteger(Key, static_cast<int32_t>(Default)));
}

void TNmStoreCtrl::WriteColor(std::string_view Key, TNmColor Value) {
  WriteInteger(Key, static_cast<int32_t>(Value));
}

}  // namespace numora

#include "numora/calc/TapeFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "numora/engine/NmFiles.h"
#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"
#include "numora/engine/NmUtf8.h"

namespace numora {

namespace {

// The spaces a locale may group digits with, in UTF-8.
constexpr std::string_view Spaces[] = {" ", "\u00a0", "\u202f", "\u2009", "\u2007"};

bool IsSpaceSeparator(std::string_view S) {
  for (std::string_view Space : Spaces)
    if (S == Space) return true;
  return false;
}

void RemoveEvery(std::string& S, std::string_view What) {
  if (What.empty()) return;
  for (size_t At = S.find(What); At != std::string::npos; At = S.find(What, At))
    S.erase(At, What.size());
}

void TrimSpaces(std::string& S) {
  bool Trimmed = true;
  while (Trimmed && !S.empty()) {
    Trimmed = false;
    for (std::string_view Space : Spaces) {
      if (S.starts_with(Space)) S.erase(0, Space.size()), Trimmed = true;
      if (S.ends_with(Space)) S.erase(S.size() - Space.size()), Trimmed = true;
    }
    while (!S.empty() && (S.front() == '\t' || S.front() == '\r' || S.front() == '\n'))
      S.erase(0, 1), Trimmed = true;
    while (!S.empty() && (S.back() == '\t' || S.back() == '\r' || S.back() == '\n'))
      S.pop_back(), Trimmed = true;
  }
}

bool IsDigit(char C) {
  return C >= '0' && C <= '9';
}

// [+-] (digits [sep digits*] | sep digits) [(e|E) [+-] digits], the whole text.
bool IsPlainNumber(std::string_view S, std::string_view Decimal) {
  size_t I = 0;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) ++I;
  size_t Digits = 0;
  while (I < S.size() && IsDigit(S[I])) ++I, ++Digits;
  if (!Decimal.empty() && S.substr(I, Decimal.size()) == Decimal) {
    I += Decimal.size();
    while (I < S.size() && IsDigit(S[I])) ++I, ++Digits;
  }
  if (Digits == 0) return false;
  if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
    ++I;
    if (I < S.size() && (S[I] == '+' || S[I] == '-')) ++I;
    size_t Exponent = 0;
    while (I < S.size() && IsDigit(S[I])) ++I, ++Exponent;
    if (Exponent == 0) return false;
  }
  return I == S.size();
}

}  // namespace

std::optional<extended> ReadTapeNumber(std::string_view Text) {
  const std::optional<std::string> S = PlainTapeNumber(Text);
  if (!S) return std::nullopt;
  return ParseValue(*S);
}

std::optional<std::string> PlainTapeNumber(std::string_view Text) {
  std::string S(Text);
  TrimSpaces(S);
  // A memory line: "[M: value ]".
  if (S.starts_with("[M:") && S.ends_with("]")) {
    S = S.substr(3, S.size() - 4);
    TrimSpaces(S);
  }
  const std::string Decimal = DecimalSeparator(), Group = ThousandSeparator();
  if (IsSpaceSeparator(Group)) {
    for (std::string_view Space : Spaces) RemoveEvery(S, Space);
  } else {
    RemoveEvery(S, Group);
  }
  if (!IsPlainNumber(S, Decimal)) return std::nullopt;
  return S;
}

std::string TapeCsv(const std::vector<std::string>& Lines) {
  std::string Csv;
  for (const std::string& Line : Lines) {
    Csv += '"';
    for (char C : Line) Csv += C == '"' ? std::string("\"\"") : std::string(1, C);
    Csv += '"';
    if (const std::optional<extended> Value = ReadTapeNumber(Line)) {
      char Buf[64];
      const auto End = std::to_chars(Buf, Buf + sizeof Buf, *Value == 0 ? 0.0L : *Value).ptr;
      Csv += ',';
      Csv.append(Buf, End);
    }
    Csv += "\r\n";
  }
  return Csv;
}

std::vector<TNmTapeRow> TapeCalculations(const std::vector<std::string>& Lines) {
  std::vector<TNmTapeRow> Rows;
  TNmTapeRow Open;  // the calculation being read
  auto Close = [&] {
    if (!Open.empty()) Rows.push_back(std::move(Open));
    Open.clear();
  };
  // A note ends the calculation before it, so that the rows keep the tape's order.
  auto Note = [&](const std::string& Line) {
    Close();
    Rows.push_back({TNmTapeCell{std::nullopt, Line}});
  };
  bool InComment = false, ResultNext = false;
  for (const std::string& Line : Lines) {
    if (IsBlankTapeLine(Line) || Line == TapeEndLine) continue;
    if (Line == "---Comment---") {
      Close();
      InComment = true;
      continue;
    }
    if (InComment) {
      if (Line == "-------------")
        InComment = false;
      else
        Note(Line);
      continue;
    }
    // "- - - ... -" marks where an all clear restarted the calculation.
    if (Line.find_first_not_of("- ") == std::string::npos) {
      Close();
      continue;
    }
    if (Line.starts_with("[M:")) {  // a memory line
      Note(Line);
      continue;
    }
    const std::optional<extended> Number = ReadTapeNumber(Line);
    Open.push_back({Number, Line});
    if (ResultNext) {
      ResultNext = false;
      Close();
    } else if (Line == "=") {
      ResultNext = true;
    }
  }
  Close();
  return Rows;
}

bool IsBlankTapeLine(std::string_view Line) {
  for (char C : Line)
    if (static_cast<unsigned char>(C) > ' ') return false;
  return true;
}

std::vector<std::string> ParseTapeText(std::string_view Bytes) {
  const std::string Text = IsUtf8(Bytes) ? std::string(Bytes) : Latin1ToUtf8(Bytes);
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) End = Text.size();
    size_t Stop = End;
    if (Stop > Start && Text[Stop - 1] == '\r') --Stop;
    Lines.emplace_back(Text, Start, Stop - Start);
    Start = End + 1;
  }
  return Lines;
}

namespace {

// Beyond the part of an oversized file that is kept, this much more is read, so that the
// kept part can begin with a whole calculation.
constexpr std::uintmax_t CalculationSearchBytes = 64 * 1024;

// A line of dashes, as an all clear, an error or the end of a comment writes; "-" alone is
// the minus operator.
bool IsSeparatorLine(std::string_view Line) {
  if (Line.starts_with("- - ")) return true;  // also "- - - - ERROR - - - -"
  return Line.size() >= 3 && Line.find_first_not_of("- ") == std::string_view::npos;
}

// Line I closes a calculation: the result after "=", a separator, the end of a session.
bool EndsCalculation(const std::vector<std::string>& Lines, size_t I) {
  const std::string& Line = Lines[I];
  if (IsBlankTapeLine(Line) || Line == TapeEndLine || IsSeparatorLine(Line)) return true;
  return I > 0 && Lines[I - 1] == "=";
}

}  // namespace

TNmTapeLoad LoadTapeFile(const std::filesystem::path& Path) {
  TNmTapeLoad Result;
  std::error_code Error;
  const auto Status = std::filesystem::status(Path, Error);
  if (Status.type() == std::filesystem::file_type::not_found) return Result;
  auto Refuse = [&](std::string Why) {
    Result.Unreadable = true;
    Result.Error = std::move(Why);
    return Result;
  };
  if (Error) return Refuse(Error.message());
  if (!std::filesystem::is_regular_file(Status)) return Refuse("it is not a file");
  const auto Size = std::filesystem::file_size(Path, Error);
  if (Error) return Refuse(Error.message());
  std::ifstream In(Path, std::ios::binary);
  if (!In) return Refuse(std::strerror(errno));
  // Of a tape over the cap, only its newest part is read, from a line's start on.
  const bool Oversized = Size > MaxTapeBytes;
  if (Oversized) In.seekg(std::streamoff(Size - TapeTrimBytes - CalculationSearchBytes));
  std::ostringstream Data;
  Data << In.rdbuf();
  if (In.bad()) return Refuse("it could not be read");
  std::string Bytes = Data.str();
  if (Oversized) {
    if (const size_t Break = Bytes.find('\n'); Break != std::string::npos)
      Bytes.erase(0, Break + 1);
  }
  Result.Lines = ParseTapeText(Bytes);
  Result.Keys = TakeTapeKeys(Result.Lines);
  if (Oversized) {
    // The keys name lines by their place in the whole file.
    Result.Keys.assign(Result.Lines.size(), std::string());
    const std::uintmax_t Have = TapeFileBytes(Result.Lines);
    if (Have > TapeTrimBytes) {
      const size_t Drop = TapeLinesToDrop(Result.Lines, Have - TapeTrimBytes);
      Result.Lines.erase(Result.Lines.begin(), Result.Lines.begin() + std::ptrdiff_t(Drop));
      Result.Keys.erase(Result.Keys.begin(), Result.Keys.begin() + std::ptrdiff_t(Drop));
    }
    Result.LeftOutBytes = Size - std::min<std::uintmax_t>(Size, TapeFileBytes(Result.Lines));
  }
  return Result;
}

std::uintmax_t TapeFileBytes(const std::vector<std::string>& Lines) {
  size_t First = 0;
  while (First < Lines.size() && Lines[First].empty()) ++First;
  if (First == Lines.size()) return 0;
  std::uintmax_t Bytes = 0;
  for (size_t I = First; I < Lines.size(); ++I) Bytes += Lines[I].size() + 2;
  if (Lines.back() != TapeEndLine) Bytes += TapeEndLine.size() + 2;
  return Bytes;
}

size_t TapeLinesToDrop(const std::vector<std::string>& Lines, std::uintmax_t Bytes) {
  std::uintmax_t Freed = 0;
  size_t Count = 0;
  while (Count < Lines.size() && Freed < Bytes) Freed += Lines[Count++].size() + 2;
  if (Count == 0 || Count == Lines.size() || EndsCalculation(Lines, Count - 1)) return Count;
  // On to the end of the calculation the cut falls into; the newest line always stays.
  std::uintmax_t Further = 0;
  for (size_t I = Count; I + 1 < Lines.size() && Further < CalculationSearchBytes; ++I) {
    Further += Lines[I].size() + 2;
    if (EndsCalculation(Lines, I)) return I + 1;
  }
  return Count;
}

size_t TrimTape(std::vector<std::string>& Lines) {
  const std::uintmax_t Bytes = TapeFileBytes(Lines);
  if (Bytes <= MaxTapeBytes) return 0;
  const size_t Drop = TapeLinesToDrop(Lines, Bytes - TapeTrimBytes);
  Lines.erase(Lines.begin(), Lines.begin() + std::ptrdiff_t(Drop));
  return Drop;
}

size_t TrimTape(std::vector<std::string>& Lines, std::vector<std::string>& Keys) {
  // The keys line counts towards the cap too.
  std::uintmax_t KeysBytes = 0;
  if (Keys.size() == Lines.size())
    for (size_t I = 0; I < Keys.size(); ++I)
      if (!Keys[I].empty()) KeysBytes += std::to_string(I).size() + Keys[I].size() + 2;
  if (KeysBytes > 0) KeysBytes += TapeKeysLineStart.size() + 2;
  const std::uintmax_t Bytes = TapeFileBytes(Lines) + KeysBytes;
  if (Bytes <= MaxTapeBytes) return 0;
  const size_t Drop = TapeLinesToDrop(Lines, Bytes - TapeTrimBytes);
  Lines.erase(Lines.begin(), Lines.begin() + std::ptrdiff_t(Drop));
  if (Keys.size() >= Drop) Keys.erase(Keys.begin(), Keys.begin() + std::ptrdiff_t(Drop));
  return Drop;
}

std::string TapeKeysLine(const std::vector<std::string>& Keys) {
  std::string Line;
  for (size_t I = 0; I < Keys.size(); ++I) {
    if (Keys[I].empty()) continue;
    if (!Line.empty()) Line += ';';
    Line += std::to_string(I) + "=" + Keys[I];
  }
  return Line.empty() ? Line : std::string(TapeKeysLineStart) + Line;
}

namespace {

bool IsKeysLineAt(const std::vector<std::string>& Lines, size_t I) {
  return Lines[I].starts_with(TapeKeysLineStart) && I + 1 < Lines.size() &&
         Lines[I + 1] == TapeEndLine;
}

}  // namespace

std::vector<std::string> TakeTapeKeys(std::vector<std::string>& Lines) {
  // The last one: a version without keys may have added lines after it.
  size_t At = Lines.size();
  while (At > 0 && !IsKeysLineAt(Lines, At - 1)) --At;
  if (At == 0) return std::vector<std::string>(Lines.size());
  const size_t KeysAt = At - 1;
  const std::string_view Text = std::string_view(Lines[KeysAt]).substr(TapeKeysLineStart.size());
  std::vector<std::string> Keys(Lines.size() - 1);
  size_t From = 0;
  while (From < Text.size()) {
    size_t End = Text.find(';', From);
    if (End == std::string_view::npos) End = Text.size();
    const std::string_view Entry = Text.substr(From, End - From);
    From = End + 1;
    const size_t Equals = Entry.find('=');
    if (Equals == std::string_view::npos || Equals + 1 == Entry.size()) continue;
    size_t Index = 0;
    const auto Read = std::from_chars(Entry.data(), Entry.data() + Equals, Index);
    if (Read.ec != std::errc() || Read.ptr != Entry.data() + Equals || Index >= KeysAt) continue;
    Keys[Index] = std::string(Entry.substr(Equals + 1));
  }
  Lines.erase(Lines.begin() + std::ptrdiff_t(KeysAt));
  return Keys;
}

std::filesystem::path KeepTapeFileCopy(const std::filesystem::path& Path) {
  for (int N = 1; N < 100; ++N) {
    std::filesystem::path Copy = Path;
    Copy += N == 1 ? std::string(".old") : ".old" + std::to_string(N);
    std::error_code Error;
    if (std::filesystem::exists(Copy, Error) || Error) continue;
    // Never over an existing file, even one made in the meantime.
    if (std::filesystem::copy_file(Path, Copy, std::filesystem::copy_options::none, Error))
      return Copy;
    if (Error != std::errc::file_exists) return {};
  }
  return {};
}

std::vector<std::string> TapeLinesToKeep(std::vector<std::string> Lines) {
  size_t First = 0;
  while (First < Lines.size() && Lines[First].empty()) ++First;
  Lines.erase(Lines.begin(), Lines.begin() + static_cast<std::ptrdiff_t>(First));
  bool Blank = true;
  for (const std::string& Line : Lines)
    if (!IsBlankTapeLine(Line)) Blank = false;
  if (Blank) return {};
  if (Lines.back() != TapeEndLine) Lines.emplace_back(TapeEndLine);
  return Lines;
}

std::string TapeText(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  return Text;
}

std::string TapeFileText(const std::vector<std::string>& Lines,
                         const std::vector<std::string>& Keys) {
  std::vector<std::string> Kept = TapeLinesToKeep(Lines);
  if (Kept.empty()) return {};
  // The keys follow their lines past the leading empty lines that are not kept.
  size_t First = 0;
  while (First < Lines.size() && Lines[First].empty()) ++First;
  std::vector<std::string> KeptKeys(Kept.size());
  if (Keys.size() == Lines.size())
    for (size_t I = First; I < Lines.size(); ++I) KeptKeys[I - First] = Keys[I];
  std::string KeysLine = TapeKeysLine(KeptKeys);
  // A tape line that reads like a keys line is never taken for one: the file's own keys
  // line comes after it.
  if (KeysLine.empty())
    for (const std::string& Line : Kept)
      if (Line.starts_with(TapeKeysLineStart)) KeysLine = TapeKeysLineStart;
  if (!KeysLine.empty()) Kept.insert(Kept.end() - 1, std::move(KeysLine));
  return TapeText(Kept);
}

std::string SaveTapeFile(const std::filesystem::path& Path, const std::vector<std::string>& Lines,
                         const std::vector<std::string>& Keys) {
  const std::string Text = TapeFileText(Lines, Keys);
  if (Text.empty()) {
    std::error_code Error;
    std::filesystem::remove(Path, Error);
    return Error ? Error.message() : std::string();
  }
  return WriteFileAtomically(Path, Text);
}

}  // namespace numora

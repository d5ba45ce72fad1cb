#include "numora/TapeFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "numora/NmFiles.h"

namespace numora {
namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(std::string_view S) {
  size_t I = 0;
  while (I < S.size()) {
    const unsigned char C = static_cast<unsigned char>(S[I]);
    size_t Length;
    uint32_t Min;
    if (C < 0x80) {
      ++I;
      continue;
    } else if (C >= 0xC2 && C <= 0xDF) {
      Length = 2, Min = 0x80;
    } else if (C >= 0xE0 && C <= 0xEF) {
      Length = 3, Min = 0x800;
    } else if (C >= 0xF0 && C <= 0xF4) {
      Length = 4, Min = 0x10000;
    } else {
      return false;
    }
    if (I + Length > S.size()) return false;
    uint32_t Code = C & (0xFF >> (Length + 1));
    for (size_t K = 1; K < Length; ++K) {
      const unsigned char Next = static_cast<unsigned char>(S[I + K]);
      if ((Next & 0xC0) != 0x80) return false;
      Code = (Code << 6) | (Next & 0x3F);
    }
    if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return false;
    I += Length;
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view S) {
  std::string Out;
  Out.reserve(S.size() * 2);
  for (char Ch : S) {
    const unsigned char C = static_cast<unsigned char>(Ch);
    if (C < 0x80) {
      Out += Ch;
    } else {
      Out += static_cast<char>(0xC0 | (C >> 6));
      Out += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return Out;
}

}  // namespace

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
  if (Size > MaxTapeBytes) return Refuse("it is larger than 16 MB");
  std::ifstream In(Path, std::ios::binary);
  if (!In) return Refuse(std::strerror(errno));
  std::ostringstream Data;
  Data << In.rdbuf();
  if (In.bad()) return Refuse("it could not be read");
  Result.Lines = ParseTapeText(Data.str());
  return Result;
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

std::string SaveTapeFile(const std::filesystem::path& Path, const std::vector<std::string>& Lines) {
  const std::vector<std::string> Kept = TapeLinesToKeep(Lines);
  if (Kept.empty()) {
    std::error_code Error;
    std::filesystem::remove(Path, Error);
    return Error ? Error.message() : std::string();
  }
  return WriteFileAtomically(Path, TapeText(Kept));
}

}  // namespace numora

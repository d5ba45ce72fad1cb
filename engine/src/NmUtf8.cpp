#include "numora/engine/NmUtf8.h"

namespace numora {

char32_t NextUtf8(std::string_view S, size_t& I) {
  const unsigned char C = static_cast<unsigned char>(S[I]);
  size_t Length;
  char32_t Min;
  if (C < 0x80) {
    ++I;
    return C;
  } else if (C >= 0xC2 && C <= 0xDF) {
    Length = 2, Min = 0x80;
  } else if (C >= 0xE0 && C <= 0xEF) {
    Length = 3, Min = 0x800;
  } else if (C >= 0xF0 && C <= 0xF4) {
    Length = 4, Min = 0x10000;
  } else {
    ++I;
    return kNotUtf8;
  }
  if (I + Length > S.size()) {
    ++I;
    return kNotUtf8;
  }
  char32_t Code = C & (0xFF >> (Length + 1));
  for (size_t K = 1; K < Length; ++K) {
    if (!IsUtf8Continuation(S[I + K])) {
      ++I;
      return kNotUtf8;
    }
    Code = (Code << 6) | (static_cast<unsigned char>(S[I + K]) & 0x3F);
  }
  if (Code < Min || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) {
    ++I;
    return kNotUtf8;
  }
  I += Length;
  return Code;
}

bool IsUtf8(std::string_view S) {
  for (size_t I = 0; I < S.size();)
    if (NextUtf8(S, I) == kNotUtf8) return false;
  return true;
}

std::string Latin1ToUtf8(std::string_view S) {
  std::string Out;
  Out.reserve(S.size() * 2);
  for (char Ch : S) AppendUtf8(Out, static_cast<unsigned char>(Ch));
  return Out;
}

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += static_cast<char>(C);
  } else if (C < 0x800) {
    Out += static_cast<char>(0xC0 | (C >> 6));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += static_cast<char>(0xE0 | (C >> 12));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (C >> 18));
    Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (C & 0x3F));
  }
}

std::u16string Utf8ToUtf16(std::string_view S) {
  std::u16string Out;
  Out.reserve(S.size());
  for (size_t I = 0; I < S.size();) {
    char32_t C = NextUtf8(S, I);
    if (C == kNotUtf8) {
      Out += u'\uFFFD';
    } else if (C >= 0x10000) {
      C -= 0x10000;
      Out += static_cast<char16_t>(0xD800 + (C >> 10));
      Out += static_cast<char16_t>(0xDC00 + (C & 0x3FF));
    } else {
      Out += static_cast<char16_t>(C);
    }
  }
  return Out;
}

void AppendUtf16AsUtf8(std::string& Out, std::u16string_view Units) {
  for (size_t I = 0; I < Units.size(); ++I) {
    char32_t C = Units[I];
    if (C >= 0xD800 && C < 0xDC00 && I + 1 < Units.size() && Units[I + 1] >= 0xDC00 &&
        Units[I + 1] < 0xE000) {
      C = 0x10000 + ((C - 0xD800) << 10) + (Units[I + 1] - 0xDC00);
      ++I;
    } else if (C >= 0xD800 && C < 0xE000) {
      C = 0xFFFD;  // a lone surrogate
    }
    AppendUtf8(Out, C);
  }
}

}  // namespace numora

#include "XlsCodePage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "XlsRecords.h"

namespace numora::xls::detail {

namespace {

// The iconv name of a Windows code page number.
std::string IconvName(int codePage) {
  switch (codePage) {
    case 367:
      return "ASCII";
    case 10000:
    case 32768:  // Apple Roman, as Excel on the Macintosh writes it
      return "MACINTOSH";
    case 32769:  // Windows 1252 under another number (Excel 2 and 3)
      return "CP1252";
    default:
      return "CP" + std::to_string(codePage);
  }
}

iconv_t Open(const std::string& name) {
  return iconv_open("UTF-8", name.c_str());
}

}  // namespace

CodePageText::CodePageText(int codePage) : codePage_(codePage) {
  if (codePage == kUtf16) return;
  iconv_t cd = Open(IconvName(codePage));
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    known_ = false;
    cd = Open("CP1252");
  }
  cd_ = cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd;
}

CodePageText::~CodePageText() {
  if (cd_) iconv_close(static_cast<iconv_t>(cd_));
}

std::string CodePageText::decode(const std::uint8_t* bytes, std::size_t n) const {
  std::string out;
  if (codePage_ == kUtf16) {
    // Gnumeric writes Excel 95 files so: plain ASCII texts as bytes, others as UTF-16LE
    // with their count of bytes. A zero or high byte tells the second kind.
    bool wide = n % 2 == 0 &&
                std::any_of(bytes, bytes + n, [](std::uint8_t b) { return b == 0 || b >= 0x80; });
    if (!wide) {
      for (std::size_t i = 0; i < n; ++i) out += bytes[i] < 0x80 ? char(bytes[i]) : '?';
      return out;
    }
    std::u16string units;
    for (std::size_t i = 0; i + 1 < n; i += 2) units += char16_t(bytes[i] | (bytes[i + 1] << 8));
    AppendUtf16AsUtf8(out, units);
    return out;
  }
  if (!cd_) {  // no iconv at all: ASCII stays, the rest is unknown
    for (std::size_t i = 0; i < n; ++i) out += bytes[i] < 0x80 ? char(bytes[i]) : '?';
    return out;
  }
  iconv_t cd = static_cast<iconv_t>(cd_);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a fresh shift state
  std::vector<char> buf(n * 4 + 16);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  std::size_t inLeft = n;
  while (inLeft > 0) {
    char* o = buf.data();
    std::size_t outLeft = buf.size();
    std::size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
    out.append(buf.data(), std::size_t(o - buf.data()));
    if (r != std::size_t(-1)) break;
    if (errno == E2BIG) continue;
    // An unmapped or cut sequence: one byte becomes U+FFFD and reading goes on after it.
    out += "\xEF\xBF\xBD";
    ++in;
    --inLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::optional<std::string> EncodeInCodePage(const std::string& utf8, int codePage) {
  iconv_t cd = iconv_open(IconvName(codePage).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::vector<char> buf(utf8.size() * 4 + 16);
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = buf.data();
  std::size_t outLeft = buf.size();
  const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != std::size_t(-1) &&
                  iconv(cd, nullptr, nullptr, &o, &outLeft) != std::size_t(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  return std::string(buf.data(), std::size_t(o - buf.data()));
}

}  // namespace numora::xls::detail

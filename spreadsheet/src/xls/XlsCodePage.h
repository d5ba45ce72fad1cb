#pragma once
// Texts of Excel 5 and 95 workbooks: bytes in the workbook's code page (the CODEPAGE
// record), turned into UTF-8 through the C library's iconv; and texts turned into a code
// page's bytes (passwords).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace numora::xls::detail {

class CodePageText {
 public:
  // Windows code page number as the CODEPAGE record gives it (1252 when there is none).
  explicit CodePageText(int codePage = 1252);
  ~CodePageText();
  CodePageText(const CodePageText&) = delete;
  CodePageText& operator=(const CodePageText&) = delete;

  // False when the C library knows no such code page: texts are then read as code page 1252.
  bool known() const { return known_; }
  int codePage() const { return codePage_; }
  // BYTES as UTF-8; a byte the code page does not map becomes U+FFFD.
  std::string decode(const std::uint8_t* bytes, std::size_t n) const;

 private:
  static constexpr int kUtf16 = 1200;
  void* cd_ = nullptr;  // iconv_t
  int codePage_;
  bool known_ = true;
};

// UTF8 in a Windows code page; none when the C library knows no such code page or the code
// page has no place for one of its characters.
std::optional<std::string> EncodeInCodePage(const std::string& utf8, int codePage);

}  // namespace numora::xls::detail

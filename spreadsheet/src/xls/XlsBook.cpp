#include "numora/xls/XlsBook.h"

namespace numora::xls {

const char* ErrorText(int code) {
  switch (code) {
    case kErrNull:
      return "#NULL!";
    case kErrDiv0:
      return "#DIV/0!";
    case kErrValue:
      return "#VALUE!";
    case kErrRef:
      return "#REF!";
    case kErrName:
      return "#NAME?";
    case kErrNum:
      return "#NUM!";
    case kErrNA:
      return "#N/A";
    default:
      return "";
  }
}

int ErrorCode(const std::string& text) {
  for (int code : {kErrNull, kErrDiv0, kErrValue, kErrRef, kErrName, kErrNum, kErrNA})
    if (text == ErrorText(code)) return code;
  return -1;
}

const std::array<std::uint32_t, 56>& DefaultPalette() {
  static const std::array<std::uint32_t, 56> kPalette = {
      0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
      0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
      0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
      0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
      0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
      0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
      0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};
  return kPalette;
}

void AddStandardFormats(XlsBook& book) {
  if (book.fonts.empty()) book.fonts.push_back(XlsFont{});
  if (!book.xfs.empty()) return;
  XlsXf style;
  style.style = true;
  // The Normal style, then the fourteen outline-level styles (font 1 for the first two).
  book.xfs.push_back(style);
  for (int i = 1; i < 15; ++i) {
    XlsXf s = style;
    s.font = (i <= 2 && book.fonts.size() > 1) ? 1 : 0;
    book.xfs.push_back(s);
  }
  XlsXf cell;
  book.xfs.push_back(cell);  // 15: the default cell format
}

}  // namespace numora::xls

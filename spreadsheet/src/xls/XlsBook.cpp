#include "numora/xls/XlsBook.h"

#include "numora/sheet/SheetStyle.h"

namespace numora::xls {

const char* ErrorText(int code) {
  for (int known : {kErrNull, kErrDiv0, kErrValue, kErrRef, kErrName, kErrNum, kErrNA})
    if (code == known) return sheet::ErrorText(sheet::ErrorCode(code));
  return "";
}

int ErrorCode(const std::string& text) {
  sheet::ErrorCode code;
  return sheet::ErrorFromText(text, code) ? int(code) : -1;
}

std::string CellPlace(const std::string& sheet, int col, int row) {
  return "sheet '" + sheet + "' cell " + sheet::ColumnName(col) + std::to_string(row + 1);
}

const std::array<std::uint32_t, 56>& DefaultPalette() {
  static const std::array<std::uint32_t, 56> kPalette = [] {
    std::array<std::uint32_t, 56> p{};
    for (int i = 0; i < 56; ++i) p[std::size_t(i)] = sheet::PaletteRgb(i);
    return p;
  }();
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

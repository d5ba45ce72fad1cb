// The workbook reader: the records of the workbook's looks. Fonts, number formats, cell
// styles (STYLE, STYLEEXT), the cell formats (XF) and the palette.
#include <string>

#include "XlsReaderImpl.h"
#include "numora/xls/XlsError.h"

namespace numora::xls::detail {

void Reader::readFont(Record& r) {
  XlsFont f;
  f.heightTwips = r.u16();
  std::uint16_t grbit = r.u16();
  f.italic = grbit & 0x02;
  f.strikeout = grbit & 0x08;
  f.color = r.u16();
  f.bold = r.u16() >= 600;
  r.skip(2);  // super- and subscript
  f.underline = r.u8();
  r.skip(3);  // family, character set, reserved
  f.name = text8(r);
  if (book_.fonts.size() < 0x10000) book_.fonts.push_back(f);
}

void Reader::readFormat(Record& r) {
  int index = r.u16();
  if (biff5_) {
    std::size_t count = r.u8();
    book_.formats[index] = bytesText(r, std::min(count, r.remaining()));
    return;
  }
  std::size_t start = r.pos();
  try {
    book_.formats[index] = r.unicodeString16();
  } catch (const XlsRecordFault&) {
    // Some writers count one character more than they store: keep the characters there.
    r.seek(start);
    std::size_t count = r.u16();
    bool wide = (r.u8() & 0x01) != 0;
    std::size_t present = std::min(count, r.remaining() / (wide ? 2 : 1));
    book_.formats[index] = r.chars(present, wide);
    warn("number format " + std::to_string(index) + " \"" + book_.formats[index] +
         "\" is shorter than its record says; the characters present were kept (at byte " +
         std::to_string(r.offset) + ")");
  }
}

void Reader::readStyle(Record& r) {
  lastStyle_ = LastStyle::Dropped;
  if (biff5_) return;
  const std::uint16_t word = r.u16();
  XlsStyle s;
  s.xf = word & 0x0FFF;
  s.builtIn = (word & 0x8000) != 0;
  const std::size_t n = r.remaining();
  const std::uint8_t* p = r.bytes(n);
  // Normal is every workbook's own (the writer writes it); a style without a format is of
  // no use.
  if (s.builtIn && n >= 1 && p[0] == 0) {
    lastStyle_ = LastStyle::Normal;
    return;
  }
  if (std::size_t(s.xf) >= book_.xfs.size()) return;
  s.record.assign(p, p + n);
  book_.styles.push_back(std::move(s));
  lastStyle_ = LastStyle::Kept;
}

void Reader::readStyleExt(Record& r) {
  // It follows its STYLE record, or comes in a block of its own further on (some writers
  // move them): then it goes back where it was.
  if (lastStyle_ == LastStyle::Kept && book_.styles.back().ext.empty())
    appendRaw(r, book_.styles.back().ext);
  else if (lastStyle_ == LastStyle::Normal && book_.normalStyleExt.empty())
    appendRaw(r, book_.normalStyleExt);
  else if (lastStyle_ == LastStyle::None)
    appendRaw(r, book_.keptGlobals);
  lastStyle_ = LastStyle::None;
}

void Reader::readXf(Record& r) {
  if (book_.xfs.size() >= 0x10000) return;
  XlsXf x;
  int font = r.u16();
  x.font = font >= 4 ? font - 1 : font;  // the file has no font 4
  x.format = r.u16();
  x.style = (r.u16() & 0x0004) != 0;
  std::uint8_t align = r.u8();
  x.halign = align & 0x07;
  x.wrap = (align & 0x08) != 0;
  x.valign = (align >> 4) & 0x07;
  if (biff5_) {
    // Excel 5 and 95 pack fill and lines otherwise.
    r.skip(1);  // orientation, used-attribute flags
    std::uint32_t fillAndBottom = r.u32();
    std::uint32_t lines = r.u32();
    x.patternColor = fillAndBottom & 0x7F;
    x.patternBack = (fillAndBottom >> 7) & 0x7F;
    x.pattern = (fillAndBottom >> 16) & 0x3F;
    x.border[kBottom] = (fillAndBottom >> 22) & 0x07;
    x.borderColor[kBottom] = (fillAndBottom >> 25) & 0x7F;
    x.border[kTop] = lines & 0x07;
    x.border[kLeft] = (lines >> 3) & 0x07;
    x.border[kRight] = (lines >> 6) & 0x07;
    x.borderColor[kTop] = (lines >> 9) & 0x7F;
    x.borderColor[kLeft] = (lines >> 16) & 0x7F;
    x.borderColor[kRight] = (lines >> 23) & 0x7F;
    book_.xfs.push_back(x);
    return;
  }
  r.skip(3);  // rotation, indent, used-attribute flags
  std::uint32_t b1 = r.u32();
  std::uint32_t b2 = r.u32();
  std::uint16_t fill = r.u16();
  x.border[kLeft] = b1 & 0x0F;
  x.border[kRight] = (b1 >> 4) & 0x0F;
  x.border[kTop] = (b1 >> 8) & 0x0F;
  x.border[kBottom] = (b1 >> 12) & 0x0F;
  x.borderColor[kLeft] = (b1 >> 16) & 0x7F;
  x.borderColor[kRight] = (b1 >> 23) & 0x7F;
  x.borderColor[kTop] = b2 & 0x7F;
  x.borderColor[kBottom] = (b2 >> 7) & 0x7F;
  x.pattern = (b2 >> 26) & 0x3F;
  x.patternColor = fill & 0x7F;
  x.patternBack = (fill >> 7) & 0x7F;
  book_.xfs.push_back(x);
}

void Reader::readPalette(Record& r) {
  int n = r.u16();
  std::array<std::uint32_t, 56> pal = DefaultPalette();
  for (int i = 0; i < n; ++i) {
    std::uint32_t rgb = r.u32();
    if (i < 56) pal[std::size_t(i)] = ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
  }
  book_.palette = pal;
}

}  // namespace numora::xls::detail

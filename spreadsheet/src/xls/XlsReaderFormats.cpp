// Conditional formats (a CONDFMT record, then its CF records, and Excel 2007's CONDFMT12
// and CF12 records where they compare values or calculate a formula), data validation (DV
// records) and the tab colour (SHEETEXT), read to be shown; the records themselves are
// carried through unchanged.

#include <algorithm>

#include "XlsReaderImpl.h"

namespace numora::xls::detail {

namespace {

XlsRange ReadRef8(Record& r) {
  XlsRange x;
  x.firstRow = r.u16();
  x.lastRow = r.u16();
  x.firstCol = r.u16();
  x.lastCol = r.u16();
  return x;
}

// A list of ranges: its count, then each range.
std::vector<XlsRange> ReadSqref(Record& r) {
  const std::size_t n = r.u16();
  if (n > r.remaining() / 8) r.fail("a list of ranges runs past the record");
  std::vector<XlsRange> out;
  for (std::size_t i = 0; i < n; ++i) {
    XlsRange x = ReadRef8(r);
    // Excel 97 sheets end at column IV.
    if (x.firstCol > 255 || x.firstRow > x.lastRow || x.firstCol > x.lastCol) continue;
    x.lastCol = std::min(x.lastCol, 255);
    out.push_back(x);
  }
  return out;
}

// The model's font style bits.
constexpr int kBold = 1, kItalic = 2, kUnderline = 4, kStrikeOut = 8;

// The format of a CF record (its DXFN part, at the record's position): which parts it
// changes, flagged in its first 32 bits, then the blocks of the parts it holds.
void ReadCfFormat(Record& r, std::size_t end, XlsCfRule& rule) {
  const std::uint32_t flags = r.u32();
  const std::uint16_t more = r.u16();
  auto fits = [&](std::size_t n) { return r.pos() + n <= end; };
  auto has = [&](int bit) { return (flags >> bit) & 1u; };
  // The number format: its index, or a format of its own with its size first.
  if (has(25)) {
    if (more & 1u) {
      if (!fits(2)) return;
      const std::size_t cb = r.u16();
      if (cb < 2 || !fits(cb - 2)) return;
      r.bytes(cb - 2);
    } else {
      if (!fits(2)) return;
      r.u16();
    }
  }
  if (has(26)) {
    if (!fits(118)) return;
    const std::size_t at = r.pos();
    r.seek(at + 68);
    const std::uint32_t ts = r.u32();
    const int weight = r.u16();
    r.u16();  // superscript and subscript
    const int underline = r.u8();
    r.seek(at + 80);
    const std::uint32_t color = r.u32();
    r.u32();
    const std::uint32_t tsUnchanged = r.u32();
    r.u32();  // superscript unchanged
    const std::uint32_t underlineUnchanged = r.u32();
    const std::uint32_t weightUnchanged = r.u32();
    if (color != 0xFFFFFFFFu && color != 0x7FFF) rule.fontColor = int(color & 0x7F);
    auto decide = [&](int bit, bool on) {
      rule.fontStyleMask |= bit;
      if (on) rule.fontStyle |= bit;
    };
    if (weightUnchanged == 0 && weight >= 100) decide(kBold, weight >= 600);
    if (!(tsUnchanged & 0x02)) decide(kItalic, ts & 0x02);
    if (!(tsUnchanged & 0x80)) decide(kStrikeOut, ts & 0x80);
    if (underlineUnchanged == 0) decide(kUnderline, underline != 0);
    r.seek(at + 118);
  }
  if (has(27)) {
    if (!fits(8)) return;
    r.bytes(8);
  }
  if (has(28)) {
    if (!fits(8)) return;
    const std::uint32_t a = r.u32(), b = r.u32();
    const int styles[4] = {int(a & 0xF), int((a >> 8) & 0xF), int((a >> 4) & 0xF),
                           int((a >> 12) & 0xF)};
    const int colors[4] = {int((a >> 16) & 0x7F), int(b & 0x7F), int((a >> 23) & 0x7F),
                           int((b >> 7) & 0x7F)};
    // Unchanged edges are flagged left, right, top, bottom.
    const int unchangedBit[4] = {10, 12, 11, 13};
    for (int e = 0; e < 4; ++e) {
      if (has(unchangedBit[e])) continue;
      rule.border[std::size_t(e)] = styles[e];
      rule.borderColor[std::size_t(e)] = colors[e];
    }
  }
  if (has(29)) {
    if (!fits(4)) return;
    const int fls = (r.u16() >> 10) & 0x3F;
    const std::uint16_t c = r.u16();
    const int fore = c & 0x7F, back = (c >> 7) & 0x7F;
    if (!has(16)) rule.pattern = fls;
    if (!has(17)) rule.patternColor = fore;
    if (!has(18)) rule.patternBack = back;
  }
}

}  // namespace

void Reader::readCondFmt(Record& r, SheetState& s) {
  if (biff5_) return;
  s.cfLeft = r.u16();
  const int id = r.u16() >> 1;
  ReadRef8(r);  // the ranges' bounds
  XlsCondFormat f;
  f.ranges = ReadSqref(r);
  if (f.ranges.empty()) s.cfLeft = 0;
  s.cfById[id] = s.sheet.condFormats.size();
  s.sheet.condFormats.push_back(std::move(f));
}

void Reader::readCf(Record& r, SheetState& s) {
  if (biff5_ || s.cfLeft <= 0 || s.sheet.condFormats.empty()) return;
  --s.cfLeft;
  XlsCondFormat& f = s.sheet.condFormats.back();
  XlsCfRule rule;
  rule.type = r.u8();
  rule.op = r.u8();
  const std::size_t cce1 = r.u16(), cce2 = r.u16();
  if (cce1 + cce2 > r.remaining()) r.fail("the formulas of a conditional format run past it");
  // The formulas end the record, after a format whose parts the record flags.
  const std::size_t formulas = r.size() - cce1 - cce2;
  ReadCfFormat(r, formulas, rule);
  addCfRule(r, s, f, std::move(rule), formulas, cce1, cce2);
}

void Reader::addCfRule(Record& r, SheetState& s, XlsCondFormat& f, XlsCfRule rule,
                       std::size_t formulas, std::size_t cce1, std::size_t cce2) {
  if (f.ranges.empty()) return;
  const XlsRange& at = f.ranges.front();
  try {
    const std::uint8_t* p = r.data.data() + formulas;
    if (cce1 > 0) rule.formula1 = formulaText(p, cce1, s.index, at.firstRow, at.firstCol);
    if (cce2 > 0) rule.formula2 = formulaText(p + cce1, cce2, s.index, at.firstRow, at.firstCol);
  } catch (const XlsError& e) {
    warn("sheet '" + s.sheet.name + "': a conditional format's formula cannot be read (" +
         e.what() + "); it is kept for saving but not shown");
    return;
  }
  if (rule.type != 1 && rule.type != 2) return;
  f.rules.push_back(std::move(rule));
}

// Excel 2007's records begin with a 12-byte header: their own type, flags and a range.
constexpr std::size_t kFutureHeader = 12;

void Reader::readCondFmt12(Record& r, SheetState& s) {
  if (biff5_ || r.size() < kFutureHeader + 14) return;
  r.seek(kFutureHeader);
  const int count = r.u16();
  const int id = r.u16() >> 1;
  ReadRef8(r);
  XlsCondFormat f;
  f.ranges = ReadSqref(r);
  s.cf12Left = f.ranges.empty() ? 0 : count;
  s.cf12Format = s.sheet.condFormats.size();
  s.cfById[id] = s.cf12Format;
  s.sheet.condFormats.push_back(std::move(f));
}

void Reader::readCfEx(Record& r, SheetState& s) {
  if (biff5_ || r.size() < kFutureHeader + 6) return;
  r.seek(kFutureHeader);
  const bool conditionFollows = r.u32() != 0;
  const auto format = s.cfById.find(r.u16());
  // A CF12 record after it adds a condition to an Excel 97 format.
  s.cf12Left = conditionFollows && format != s.cfById.end() ? 1 : 0;
  if (s.cf12Left) s.cf12Format = format->second;
}

// A condition of Excel 2007: its type and operator as a CF record numbers them, its format
// (a DXFN, its size first, then extended colours this sheet does not show), then its
// formulas; what follows them (priority, templates) the record keeps for saving.
void Reader::readCf12(Record& r, SheetState& s) {
  if (biff5_ || s.cf12Left <= 0 || s.cf12Format >= s.sheet.condFormats.size()) return;
  --s.cf12Left;
  if (r.size() < kFutureHeader + 10) return;
  r.seek(kFutureHeader);
  XlsCfRule rule;
  rule.type = r.u8();
  rule.op = r.u8();
  const std::size_t cce1 = r.u16(), cce2 = r.u16();
  const std::size_t cbdxf = r.u32();
  if (cbdxf > r.remaining() || cce1 + cce2 > r.remaining() - cbdxf)
    r.fail("the format or formulas of a conditional format run past it");
  const std::size_t formulas = r.pos() + cbdxf;
  if (cbdxf >= 6) ReadCfFormat(r, formulas, rule);
  addCfRule(r, s, s.sheet.condFormats[s.cf12Format], std::move(rule), formulas, cce1, cce2);
}

void Reader::readDv(Record& r, SheetState& s) {
  if (biff5_) return;
  const std::uint32_t flags = r.u32();
  XlsValidation v;
  v.type = int(flags & 0xF);
  v.errorStyle = int((flags >> 4) & 0x7);
  v.allowBlank = flags & (1u << 8);
  v.dropDown = !(flags & (1u << 9));
  v.showPrompt = flags & (1u << 18);
  v.showError = flags & (1u << 19);
  v.op = int((flags >> 20) & 0xF);
  // An empty text is stored as one null character.
  auto text = [&] {
    std::string t = text16(r);
    return t == std::string(1, '\0') ? std::string() : t;
  };
  v.promptTitle = text();
  v.errorTitle = text();
  v.prompt = text();
  v.error = text();
  std::vector<std::uint8_t> rgce[2];
  for (auto& tokens : rgce) {
    const std::size_t cce = r.u16();
    r.u16();
    if (cce > r.remaining()) r.fail("a validation's formula runs past the record");
    const std::uint8_t* p = r.bytes(cce);
    tokens.assign(p, p + cce);
  }
  v.ranges = ReadSqref(r);
  if (v.ranges.empty()) return;
  const XlsRange& at = v.ranges.front();
  std::string* texts[2] = {&v.formula1, &v.formula2};
  try {
    for (int i = 0; i < 2; ++i)
      if (!rgce[i].empty())
        *texts[i] = formulaText(rgce[i].data(), rgce[i].size(), s.index, at.firstRow, at.firstCol);
  } catch (const XlsError& e) {
    warn("sheet '" + s.sheet.name + "': a data validation's formula cannot be read (" + e.what() +
         "); it is kept for saving but not checked");
    return;
  }
  // A written-out list keeps its items apart by nulls; typed, they are apart by commas.
  if (v.type == 3) std::replace(v.formula1.begin(), v.formula1.end(), '\0', ',');
  s.sheet.validations.push_back(std::move(v));
}

void Reader::readSheetExt(Record& r, SheetState& s) {
  if (r.size() < 20) return;
  r.seek(16);
  const int icv = int(r.u32() & 0x7F);
  // 0x7F: no colour of its own.
  s.sheet.tabColor = icv < 64 ? icv : -1;
}

}  // namespace numora::xls::detail

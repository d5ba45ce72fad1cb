// The .xls writer: the globals substream (fonts, formats, XFs, sheets, links and names) and
// the shared string table.

#include "XlsWriterImpl.h"

namespace numora::xls::writing {

// The books and reference entries of the file the workbook came from, in its order, so
// that what is carried through still points where it pointed; this workbook's own
// entries follow their sheets by name (-1 where the sheet is gone).
void Writer::setUpLinks(const std::vector<std::string>& names) {
  supBooks_ = book_.supBooks;
  for (std::size_t i = 0; i < supBooks_.size(); ++i) {
    if (supBooks_[i].self && selfBook_ < 0) selfBook_ = int(i);
    if (supBooks_[i].addIn && addInBook_ < 0) {
      addInBook_ = int(i);
      addIns_ = supBooks_[i].addInNames;
    }
  }
  const int fileSelf = selfBook_;
  if (selfBook_ < 0) {
    selfBook_ = int(supBooks_.size());
    supBooks_.push_back({true, false, {}, {}});
  }
  // A sheet of the file: found by where it stood, else by its name; gone: 0xFFFF.
  auto sheetAt = [&](const std::string& name, int original) {
    if (original == -2 || original < 0 || original >= 0xFFFE) return original & 0xFFFF;
    for (std::size_t i = 0; i < book_.sheets.size(); ++i)
      if (book_.sheets[i].fileEntry == original) return int(i);
    for (std::size_t i = 0; i < charts_.size(); ++i)
      if (charts_[i]->fileEntry == original) return int(names.size() + i);
    for (std::size_t i = 0; i < names.size(); ++i)
      if (book_.sheets[i].fileEntry < 0 &&
          (SameName(names[i], name) || SameName(book_.sheets[i].name, name)))
        return int(i);
    return 0xFFFF;
  };
  // Without a file's table, sheet i is entry i, as formulas ask for them.
  if (book_.xti.empty())
    for (std::size_t i = 0; i < names.size(); ++i) xti_.push_back({selfBook_, int(i), int(i)});
  for (const XlsXti& x : book_.xti) {
    if (x.supBook == fileSelf && fileSelf >= 0)
      xti_.push_back({selfBook_, sheetAt(x.firstName, x.first), sheetAt(x.lastName, x.last)});
    else
      xti_.push_back({x.supBook, x.first & 0xFFFF, x.last & 0xFFFF});
  }
}

// The reference entry of a supporting book's sheets FIRST to LAST, added when new.
int Writer::entry(int book, int first, int last) {
  std::array<int, 3> e{book, first, last};
  auto it = std::find(xti_.begin(), xti_.end(), e);
  if (it == xti_.end()) it = xti_.insert(xti_.end(), e);
  return int(it - xti_.begin());
}

// A name as NAME and EXTERNNAME records store it: a flags byte, then the characters.
void Writer::NameChars(RecordBuilder& b, const std::string& utf8) {
  std::u16string u = Utf8ToUtf16(utf8);
  bool wide = false;
  for (char16_t c : u) wide |= c > 0xFF;
  b.u8(wide ? 1 : 0);
  for (char16_t c : u) wide ? (void)b.u16(c) : (void)b.u8(std::uint8_t(c));
}

// Sheet names as Excel accepts them: 1 to 31 characters, none of []:*?/\ .
std::vector<std::string> Writer::sheetNames() {
  std::vector<std::string> names;
  for (const XlsSheet& s : book_.sheets) {
    std::string n = s.name;
    for (char& c : n)
      if (std::string_view("[]:*?/\\").find(c) != std::string_view::npos) c = '_';
    n = CutText(n, kMaxSheetName);
    if (n.empty()) n = "Sheet" + std::to_string(names.size() + 1);
    if (n != s.name) warn("sheet '" + s.name + "' is stored as '" + n + "'");
    for (const std::string& other : names)
      if (SameName(other, n)) throw XlsError("two sheets are named '" + n + "'");
    names.push_back(n);
  }
  return names;
}

std::uint32_t Writer::sstIndex(const std::string& s, const std::vector<std::pair<int, int>>& runs) {
  ++sstTotal_;
  if (!runs.empty()) {
    auto [it, added] = richIndex_.try_emplace({s, runs}, std::uint32_t(sst_.size()));
    if (added) {
      sstRuns_[it->second] = &it->first.second;
      sst_.push_back(&it->first.first);
    }
    return it->second;
  }
  auto [it, added] = sstIndex_.try_emplace(s, std::uint32_t(sst_.size()));
  if (added) sst_.push_back(&it->first);
  return it->second;
}

void Writer::writeGlobals(Bytes& out, const std::vector<std::string>& names,
                          std::vector<std::size_t>& boundSheetAt) {
  PutBof(out, kBofGlobals);
  Put16(out, rec::kInterfaceHdr, 0x04B0);
  Put16(out, rec::kMms, 0);
  AppendRecord(out, rec::kInterfaceEnd, {});
  {
    RecordBuilder b;
    b.unicodeString16("Numora Pro");
    b.data().resize(112, ' ');
    Put(out, rec::kWriteAccess, b);
  }
  Put16(out, rec::kCodePage, 0x04B0);
  Put16(out, rec::kDsf, 0);
  {
    RecordBuilder b;
    for (std::size_t i = 0; i < names.size() + charts_.size(); ++i) b.u16(std::uint16_t(i + 1));
    Put(out, rec::kTabId, b);
  }
  Put16(out, rec::kFnGroupCount, 0x0E);
  Put16(out, rec::kWindowProtect, 0);
  Put16(out, rec::kProtect, 0);
  Put16(out, rec::kPassword, 0);
  Put16(out, rec::kProt4Rev, 0);
  Put16(out, rec::kProt4RevPass, 0);
  Put16(out, rec::kBackup, 0);
  Put16(out, rec::kHideObj, 0);
  {
    RecordBuilder b;
    b.u16(0x0168)
        .u16(0x001E)
        .u16(0x3A5C)
        .u16(0x2B5C)
        .u16(book_.showTabs ? 0x0038 : 0x0018)
        .u16(std::uint16_t(active()))  // the sheet shown
        .u16(0)
        .u16(1)
        .u16(0x0258);
    Put(out, rec::kWindow1, b);
  }
  Put16(out, rec::kDateMode, book_.date1904 ? 1 : 0);
  Put16(out, rec::kPrecision, 1);
  Put16(out, rec::kRefreshAll, 0);
  Put16(out, rec::kBookBool, 0);

  // Fonts: the file numbers them without a font 4, and wants at least four before it.
  std::vector<XlsFont> fonts = book_.fonts;
  if (fonts.empty()) fonts.push_back(XlsFont{});
  while (fonts.size() < 4) fonts.push_back(fonts[0]);
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const XlsFont& f = fonts[i];
    RecordBuilder b;
    b.u16(std::uint16_t(std::clamp(f.heightTwips, 20, 8191)))
        .u16(std::uint16_t((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) | (f.strikeout ? 0x08 : 0)))
        .u16(std::uint16_t(f.color))
        .u16(f.bold ? 700 : 400)
        .u16(0)
        .u8(std::uint8_t(f.underline))
        .u8(0)
        .u8(0)
        .u8(0)
        .unicodeString8(f.name.empty() ? "Arial" : f.name);
    Put(out, rec::kFont, b);
  }
  for (const auto& [index, code] : book_.formats) {
    if (index < 0 || index > 0xFFFF) continue;
    RecordBuilder b;
    b.u16(std::uint16_t(index)).unicodeString16(CutText(code, 255));
    Put(out, rec::kFormat, b);
  }
  XlsBook standard;
  const std::vector<XlsXf>* xfs = &book_.xfs;
  if (xfs->empty()) {
    AddStandardFormats(standard);
    xfs = &standard.xfs;
  }
  for (const XlsXf& x : *xfs) writeXf(out, x, fonts.size());
  {
    RecordBuilder b;  // the built-in Normal style
    b.u16(0x8000).u8(0).u8(0xFF);
    Put(out, rec::kStyle, b);
    out.insert(out.end(), book_.normalStyleExt.begin(), book_.normalStyleExt.end());
  }
  for (const XlsStyle& s : book_.styles) {
    if (s.xf < 0 || std::size_t(s.xf) >= xfs->size()) continue;
    RecordBuilder b;
    b.u16(std::uint16_t(s.xf | (s.builtIn ? 0x8000 : 0))).bytes(s.record.data(), s.record.size());
    Put(out, rec::kStyle, b);
    out.insert(out.end(), s.ext.begin(), s.ext.end());
  }
  if (book_.palette) {
    RecordBuilder b;
    b.u16(56);
    for (std::uint32_t rgb : *book_.palette)
      b.u8(std::uint8_t(rgb >> 16)).u8(std::uint8_t(rgb >> 8)).u8(std::uint8_t(rgb)).u8(0);
    Put(out, rec::kPalette, b);
  }
  Put16(out, rec::kUsesElfs, 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    RecordBuilder b;
    const XlsSheet& sheet = book_.sheets[i];
    b.u32(0).u8(std::uint8_t(sheet.visibility)).u8(0).unicodeString8(names[i]);
    boundSheetAt.push_back(out.size() + 4);
    Put(out, rec::kBoundSheet, b);
  }
  for (const XlsChartSheet* c : charts_) {
    RecordBuilder b;
    b.u32(0).u8(std::uint8_t(c->visibility)).u8(2).unicodeString8(c->name);
    boundSheetAt.push_back(out.size() + 4);
    Put(out, rec::kBoundSheet, b);
  }
  {
    RecordBuilder b;
    b.u16(1).u16(1);
    Put(out, rec::kCountry, b);
  }
  {
    // Formulas refer to sheet i through reference entry i; spans of sheets and add-in
    // functions have entries after those.
    for (const XlsSupBook& book : supBooks_) {
      if (!book.self && !book.addIn) {  // another workbook: as the file had it
        out.insert(out.end(), book.records.begin(), book.records.end());
      } else if (book.self) {
        RecordBuilder sb;
        sb.u16(std::uint16_t(names.size() + charts_.size())).u16(0x0401);
        Put(out, rec::kSupBook, sb);
      } else {
        RecordBuilder ab;
        ab.u16(1).u16(0x3A01);  // the add-in functions' book
        Put(out, rec::kSupBook, ab);
        for (const std::string& f : addIns_) {
          RecordBuilder en;
          en.u16(0).u16(0).u16(0).u8(std::uint8_t(Utf8ToUtf16(f).size()));
          NameChars(en, f);
          en.u16(2).u8(0x1C).u8(kErrRef);  // an add-in name's formula is #REF!
          Put(out, rec::kExternName, en);
        }
      }
    }
    RecordBuilder xs;
    xs.u16(std::uint16_t(xti_.size()));
    for (const auto& e : xti_)
      xs.u16(std::uint16_t(e[0])).u16(std::uint16_t(e[1])).u16(std::uint16_t(e[2]));
    Put(out, rec::kExternSheet, xs);
    for (std::size_t i = 0; i < names_.size(); ++i) {
      const XlsName& n = names_[i];
      if (!n.record.empty()) {
        // The record as it came, on its sheet where that is now.
        Bytes r = n.record;
        if (r.size() >= 14) {
          std::uint16_t itab = std::uint16_t(n.sheet + 1);
          r[12] = std::uint8_t(itab);
          r[13] = std::uint8_t(itab >> 8);
        }
        out.insert(out.end(), r.begin(), r.end());
        continue;
      }
      const EncodedFormula& f = nameTokens_[i];
      RecordBuilder nb;
      nb.u16(0)
          .u8(0)
          .u8(std::uint8_t(Utf8ToUtf16(n.name).size()))
          .u16(std::uint16_t(f.tokens.size()));
      nb.u16(0).u16(std::uint16_t(n.sheet >= 0 ? n.sheet + 1 : 0)).u8(0).u8(0).u8(0).u8(0);
      NameChars(nb, n.name);
      nb.bytes(f.tokens.data(), f.tokens.size()).bytes(f.extra.data(), f.extra.size());
      Put(out, rec::kName, nb);
    }
  }
  out.insert(out.end(), book_.keptGlobals.begin(), book_.keptGlobals.end());
  writeSst(out);
  AppendRecord(out, rec::kEof, {});
}

void Writer::writeXf(Bytes& out, const XlsXf& x, std::size_t fontCount) {
  int font = x.font >= 0 && std::size_t(x.font) < fontCount ? x.font : 0;
  RecordBuilder b;
  b.u16(std::uint16_t(font >= 4 ? font + 1 : font)).u16(std::uint16_t(x.format));
  b.u16(x.style ? 0xFFF5 : 0x0001);  // style: locked, parent none; cell: locked, parent 0
  b.u8(std::uint8_t((x.halign & 7) | (x.wrap ? 0x08 : 0) | ((x.valign & 7) << 4)));
  b.u8(0).u8(0);
  b.u8(x.style ? 0 : 0xFC);  // a cell format sets all its attributes itself
  auto style = [&](int e) { return std::uint32_t(std::clamp(x.border[std::size_t(e)], 0, 13)); };
  auto color = [&](int e) { return std::uint32_t(x.borderColor[std::size_t(e)] & 0x7F); };
  std::uint32_t b1 = style(kLeft) | (style(kRight) << 4) | (style(kTop) << 8) |
                     (style(kBottom) << 12) | (color(kLeft) << 16) | (color(kRight) << 23);
  std::uint32_t b2 = color(kTop) | (color(kBottom) << 7) | (std::uint32_t(x.pattern & 0x3F) << 26);
  b.u32(b1).u32(b2);
  b.u16(std::uint16_t((x.patternColor & 0x7F) | ((x.patternBack & 0x7F) << 7)));
  Put(out, rec::kXf, b);
}

// The shared string table, split over CONTINUE records where a string crosses the
// record size, with its index (EXTSST) of every eighth string.
void Writer::writeSst(Bytes& out) {
  // Excel keeps at most 128 index entries.
  const std::size_t kBucket = std::max<std::size_t>(8, (sst_.size() + 127) / 128);
  std::vector<std::pair<std::uint32_t, std::uint16_t>> index;
  std::vector<std::uint8_t> cur;
  std::uint16_t code = rec::kSst;
  auto put = [&](std::uint8_t v) { cur.push_back(v); };
  auto put16 = [&](std::uint16_t v) { put(std::uint8_t(v)), put(std::uint8_t(v >> 8)); };
  auto put32 = [&](std::uint32_t v) { put16(std::uint16_t(v)), put16(std::uint16_t(v >> 16)); };
  auto flush = [&]() {
    AppendRecord(out, code, cur);
    cur.clear();
    code = rec::kContinue;
  };
  put32(sstTotal_);
  put32(std::uint32_t(sst_.size()));
  for (std::size_t i = 0; i < sst_.size(); ++i) {
    std::u16string u = Utf8ToUtf16(*sst_[i]);
    bool wide = std::any_of(u.begin(), u.end(), [](char16_t c) { return c > 0xFF; });
    std::size_t unit = wide ? 2 : 1;
    auto rich = sstRuns_.find(std::uint32_t(i));
    const std::vector<std::pair<int, int>>* runs = rich != sstRuns_.end() ? rich->second : nullptr;
    if (cur.size() + 3 + (runs ? 2 : 0) + (u.empty() ? 0 : unit) > kMaxRecordData) flush();
    if (i % kBucket == 0)
      index.push_back({std::uint32_t(out.size() + 4 + cur.size()), std::uint16_t(4 + cur.size())});
    put16(std::uint16_t(u.size()));
    put(std::uint8_t((wide ? 0x01 : 0) | (runs ? 0x08 : 0)));
    if (runs) put16(std::uint16_t(runs->size()));
    std::size_t done = 0;
    while (done < u.size()) {
      std::size_t n = std::min((kMaxRecordData - cur.size()) / unit, u.size() - done);
      if (n == 0) {
        flush();
        put(wide ? 1 : 0);  // the string goes on with its flag byte
        continue;
      }
      for (std::size_t k = done; k < done + n; ++k) {
        if (wide)
          put16(u[k]);
        else
          put(std::uint8_t(u[k]));
      }
      done += n;
    }
    // The runs go on in the next record without a flag byte; a run is not split.
    for (const auto& [first, font] : runs ? *runs : std::vector<std::pair<int, int>>{}) {
      if (cur.size() + 4 > kMaxRecordData) flush();
      put16(std::uint16_t(first));
      put16(std::uint16_t(font >= 4 ? font + 1 : font));  // the file has no font 4
    }
  }
  flush();
  RecordBuilder b;
  b.u16(std::uint16_t(kBucket));
  for (const auto& [pos, off] : index) b.u32(pos).u16(off).u16(0);
  AppendRecord(out, rec::kExtSst, b);
}

}  // namespace numora::xls::writing

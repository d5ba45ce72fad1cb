// Cell comments of a sheet: a NOTE record ties a cell and an author to a drawing object,
// whose OBJ record is followed by the TXO record holding the comment's text. Hyperlinks:
// HLINK records, each with its tip in the HLINKTOOLTIP record after it.

#include <algorithm>

#include "XlsReaderImpl.h"

namespace numora::xls::detail {

namespace {

constexpr int kObjComment = 0x19;  // the object kind of a comment's box

const std::uint8_t kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                      0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
const std::uint8_t kFileMoniker[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};

// UTF-16 characters up to the first null among N.
std::string Utf16Text(Record& r, std::size_t n) {
  std::u16string u;
  for (std::size_t i = 0; i < n; ++i) u.push_back(char16_t(r.u16()));
  if (auto end = u.find(u'\0'); end != std::u16string::npos) u.resize(end);
  std::string out;
  AppendUtf16AsUtf8(out, u);
  return out;
}

// A hyperlink's string: its character count (the null included), then the characters.
std::string LinkString(Record& r) {
  const std::size_t n = r.u32();
  if (n > r.remaining() / 2) r.fail("a hyperlink's text runs past the record");
  return Utf16Text(r, n);
}

}  // namespace

void Reader::readObj(Record& r, SheetState& s) {
  s.objKind = s.objId = -1;
  if (r.size() < 8 || r.u16() != 0x15) return;  // the common part comes first
  r.u16();
  s.objKind = r.u16();
  s.objId = r.u16();
}

void Reader::readTxo(Record& r, SheetState& s) {
  if (biff5_ || s.objKind != kObjComment || s.objId < 0) return;
  r.seek(10);
  const std::size_t count = r.u16();
  std::string text;
  if (count > 0) {
    // The characters begin in the first CONTINUE record, with their flag byte.
    if (r.breaks.empty()) r.fail("the text of a comment is missing");
    r.seek(r.breaks.front());
    text = r.chars(count, false);
  }
  // Excel ends lines in comments with a lone carriage return or CR LF.
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  s.commentTexts[s.objId] = std::move(lines);
}

void Reader::readNote(Record& r, SheetState& s) {
  if (biff5_) return;  // Excel 5 notes hold their text themselves and no author
  XlsComment c;
  c.row = r.u16();
  c.col = r.u16();
  r.u16();  // shown always or on hover
  c.objId = r.u16();
  c.author = text16(r);
  if (c.col >= kFileCols) return;
  s.sheet.comments.push_back(std::move(c));
}

void Reader::readHlink(Record& r, SheetState& s) {
  if (biff5_) return;
  XlsLink link;
  link.ordinal = s.hlinks++;
  link.range.firstRow = r.u16();
  link.range.lastRow = r.u16();
  link.range.firstCol = r.u16();
  link.range.lastCol = r.u16();
  r.skip(16 + 4);  // the class id and the stream version
  const std::uint32_t flags = r.u32();
  if (flags & 0x10) link.description = LinkString(r);
  if (flags & 0x80) LinkString(r);  // a frame to open it in
  if (flags & 0x01) {
    if (flags & 0x100) {
      link.target = LinkString(r);
    } else {
      const std::uint8_t* id = r.bytes(16);
      if (std::equal(id, id + 16, kUrlMoniker)) {
        const std::size_t bytes = r.u32();
        if (bytes > r.remaining()) r.fail("a hyperlink's address runs past the record");
        const std::size_t start = r.pos();
        link.target = Utf16Text(r, bytes / 2);
        r.seek(start + bytes);
      } else if (std::equal(id, id + 16, kFileMoniker)) {
        const int up = r.u16();  // folders up from the workbook's
        const std::size_t ansi = r.u32();
        const std::uint8_t* path = r.bytes(ansi);
        std::string name =
            codePage_->decode(path, std::size_t(std::find(path, path + ansi, 0) - path));
        r.skip(2 + 2 + 16 + 4);
        if (const std::size_t size = r.u32(); size > 0) {
          const std::size_t bytes = r.u32();
          r.skip(2);
          name = Utf16Text(r, bytes / 2);
        }
        for (int i = 0; i < up; ++i) name = "..\\" + name;
        link.target = name;
      } else {
        warn("sheet '" + s.sheet.name + "': a hyperlink of a kind not read here is kept as it is");
        return;
      }
    }
  }
  if (flags & 0x08) link.location = LinkString(r);
  s.sheet.links.push_back(std::move(link));
}

void Reader::readHlinkTooltip(Record& r, SheetState& s) {
  if (s.sheet.links.empty() || r.size() < 10) return;
  r.skip(2);
  XlsRange range;
  range.firstRow = r.u16();
  range.lastRow = r.u16();
  range.firstCol = r.u16();
  range.lastCol = r.u16();
  XlsLink& link = s.sheet.links.back();
  if (range.firstRow != link.range.firstRow || range.firstCol != link.range.firstCol) return;
  link.tooltip = Utf16Text(r, r.remaining() / 2);
}

void Reader::finishComments(SheetState& s) {
  std::vector<XlsComment>& comments = s.sheet.comments;
  for (XlsComment& c : comments) {
    auto text = s.commentTexts.find(c.objId);
    if (text != s.commentTexts.end()) c.text = text->second;
  }
  // One comment a cell: the last note of a cell wins, as for cells.
  std::stable_sort(comments.begin(), comments.end(), [](const XlsComment& a, const XlsComment& b) {
    return std::make_pair(a.row, a.col) < std::make_pair(b.row, b.col);
  });
  std::vector<XlsComment> unique;
  for (XlsComment& c : comments) {
    if (!unique.empty() && unique.back().row == c.row && unique.back().col == c.col)
      unique.back() = std::move(c);
    else
      unique.push_back(std::move(c));
  }
  comments = std::move(unique);
}

}  // namespace numora::xls::detail

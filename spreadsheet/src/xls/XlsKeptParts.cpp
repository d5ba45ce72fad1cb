#include "XlsKeptParts.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>

#include "SheetInternal.h"
#include "XlsRecords.h"
#include "formula/FormulaTokens.h"

namespace numora::xls::detail {

using sheet::FileParts;
using sheet::FilePiece;

namespace {

// Tags of the pieces.
constexpr const char* kPage = "xls.page";
constexpr const char* kObjects = "xls.objects";
constexpr const char* kView = "xls.view";
constexpr const char* kTail = "xls.tail";
constexpr const char* kWindow2 = "xls.window2";
constexpr const char* kGlobals = "xls.globals";
constexpr const char* kName = "xls.name";
constexpr const char* kSupBook = "xls.supbook";
constexpr const char* kXti = "xls.xti";
constexpr const char* kLost = "xls.lost";
constexpr const char* kOleStorage = "xls.ole.storage";
constexpr const char* kOleStream = "xls.ole.stream";
constexpr const char* kFormula = "xls.formula";
constexpr const char* kOrigin = "xls.origin";
constexpr const char* kChartSheet = "xls.chartsheet";
constexpr const char* kPalette = "xls.palette";
constexpr const char* kStyle = "xls.style";
constexpr const char* kRichText = "xls.richtext";
constexpr const char* kNormalStyleExt = "xls.normalstyleext";
constexpr const char* kComment = "xls.comment";
constexpr const char* kLink = "xls.link";

void Add(FileParts& parts, const char* kind, const std::vector<std::uint8_t>& bytes) {
  if (!bytes.empty()) parts.push_back({kind, bytes});
}

const FilePiece* Find(const FileParts& parts, const char* kind) {
  for (const FilePiece& p : parts)
    if (p.Kind == kind) return &p;
  return nullptr;
}

std::vector<std::uint8_t> Take(const FileParts& parts, const char* kind) {
  const FilePiece* p = Find(parts, kind);
  return p ? p->Bytes : std::vector<std::uint8_t>{};
}

// A piece's fields, read back with the record reader's checks.
Record Reader(const FilePiece& p) {
  Record r;
  r.data = p.Bytes;
  return r;
}

std::string RestOf(Record& r) {
  std::size_t n = r.remaining();
  const std::uint8_t* p = r.bytes(n);
  return std::string(reinterpret_cast<const char*>(p), n);
}

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

void PutValue(RecordBuilder& b, const XlsValue& v) {
  b.u8(std::uint8_t(v.kind)).f64(v.number).u8(v.boolean ? 1 : 0).u8(std::uint8_t(v.error));
  b.u32(std::uint32_t(v.text.size()));
  b.bytes(reinterpret_cast<const std::uint8_t*>(v.text.data()), v.text.size());
}

XlsValue GetValue(Record& r) {
  XlsValue v;
  v.kind = XlsKind(r.u8());
  v.number = r.f64();
  v.boolean = r.u8() != 0;
  v.error = r.u8();
  std::size_t n = r.u32();
  const std::uint8_t* p = r.bytes(n);
  v.text.assign(reinterpret_cast<const char*>(p), n);
  return v;
}

bool SameValue(const XlsValue& a, const XlsValue& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case XlsKind::Number:
      return a.number == b.number;
    case XlsKind::Text:
      return a.text == b.text;
    case XlsKind::Boolean:
      return a.boolean == b.boolean;
    case XlsKind::Error:
      return a.error == b.error;
    default:
      return true;
  }
}

// What identifies a formula's tokens for as long as the workbook holds them: two unrelated
// 64-bit hashes of their bytes (texts are ids in the workbook's pool) and of the names they
// use. Empty, matching nothing, for tokens with constant arrays, which are written from the
// workbook's tokens.
std::string FormulaKey(const XlsFormulaTokens& f) {
  if (!f || !f->Arrays.empty()) return {};
  std::string bytes(reinterpret_cast<const char*>(f->Tokens.data()),
                    f->Tokens.size() * sizeof(sheet::formula::Token));
  for (const std::string& n : f->Names) bytes.append(n).push_back('\0');
  std::uint64_t fnv = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) fnv = (fnv ^ c) * 0x100000001b3ull;
  const std::uint64_t hashes[2] = {std::uint64_t(std::hash<std::string>()(bytes)), fnv};
  return std::string(reinterpret_cast<const char*>(hashes), sizeof hashes);
}

// Puts back the kept formulas of cells that still hold the value they were loaded with.
void RestoreFormulas(const FileParts& parts, XlsSheet& xs) {
  for (const FilePiece& p : parts) {
    if (p.Kind != kFormula) continue;
    Record r = Reader(p);
    const int row = r.u16(), col = r.u16();
    const XlsValue value = GetValue(r);
    std::size_t n = r.u32();
    const std::uint8_t* key = r.bytes(n);
    const std::string formula(reinterpret_cast<const char*>(key), n);
    const std::string tokens = RestOf(r);
    auto it = std::lower_bound(xs.cells.begin(), xs.cells.end(), std::make_pair(row, col),
                               [](const XlsCell& c, const std::pair<int, int>& key) {
                                 return std::make_pair(c.row, c.col) < key;
                               });
    if (it == xs.cells.end() || it->row != row || it->col != col) continue;
    // A formula the workbook holds must be the tokens it was (at the same cell, they read
    // the same cells); a value must be the one it was.
    if (it->kind == XlsKind::Formula
            ? formula.empty() || FormulaKey(it->formula) != formula || it->array.has_value()
            : !formula.empty() || !SameValue(it->value, value))
      continue;
    it->keptTokens.assign(tokens.begin(), tokens.end());
  }
}

void PutFont(RecordBuilder& b, const XlsFont& font) {
  b.unicodeString16(font.name).u16(std::uint16_t(font.heightTwips)).u16(std::uint16_t(font.color));
  b.u8(font.bold ? 1 : 0).u8(font.italic ? 1 : 0).u8(font.strikeout ? 1 : 0);
  b.u8(std::uint8_t(font.underline));
}

XlsFont GetFont(Record& r) {
  XlsFont font;
  font.name = r.unicodeString16();
  font.heightTwips = r.u16();
  font.color = r.u16();
  font.bold = r.u8() != 0;
  font.italic = r.u8() != 0;
  font.strikeout = r.u8() != 0;
  font.underline = r.u8();
  return font;
}

// The index of FONT in XLS's fonts, added when it is not there.
int FontIndex(XlsBook& xls, const XlsFont& font) {
  auto known = std::find(xls.fonts.begin(), xls.fonts.end(), font);
  if (known == xls.fonts.end()) known = xls.fonts.insert(known, font);
  return int(known - xls.fonts.begin());
}

// A rich text: the cell, its text and its runs with their fonts.
FilePiece RichTextPiece(const XlsBook& xls, const XlsCell& c) {
  RecordBuilder b;
  b.u16(std::uint16_t(c.row)).u16(std::uint16_t(c.col)).u32(std::uint32_t(c.value.text.size()));
  b.bytes(reinterpret_cast<const std::uint8_t*>(c.value.text.data()), c.value.text.size());
  b.u16(std::uint16_t(c.runs.size()));
  for (const auto& [first, font] : c.runs) {
    b.u16(std::uint16_t(first));
    PutFont(b, font >= 0 && std::size_t(font) < xls.fonts.size() ? xls.fonts[std::size_t(font)]
                                                                 : XlsFont{});
  }
  return {kRichText, b.data()};
}

// Gives the cells that still hold the text they were loaded with their runs again.
void RestoreRichTexts(const FileParts& parts, XlsSheet& xs, XlsBook& xls) {
  for (const FilePiece& p : parts) {
    if (p.Kind != kRichText) continue;
    Record r = Reader(p);
    const int row = r.u16(), col = r.u16();
    const std::size_t n = r.u32();
    const std::uint8_t* text = r.bytes(n);
    auto it = std::lower_bound(xs.cells.begin(), xs.cells.end(), std::make_pair(row, col),
                               [](const XlsCell& c, const std::pair<int, int>& key) {
                                 return std::make_pair(c.row, c.col) < key;
                               });
    if (it == xs.cells.end() || it->row != row || it->col != col || it->kind != XlsKind::Text ||
        it->value.text != std::string(reinterpret_cast<const char*>(text), n))
      continue;
    it->runs.clear();
    for (int k = r.u16(); k > 0; --k) {
      const int first = r.u16();
      it->runs.emplace_back(first, FontIndex(xls, GetFont(r)));
    }
  }
}

// Number formats below this index are built in and need no FORMAT record.
constexpr int kFirstCustomFormat = 164;

// A style: its record, its format's fields, font and number format code. Colours are
// indices of the file's palette, which is kept with it.
FilePiece StylePiece(const XlsBook& xls, const XlsStyle& s) {
  const XlsXf& x = xls.xfs[std::size_t(s.xf)];
  const XlsFont font = x.font >= 0 && std::size_t(x.font) < xls.fonts.size()
                           ? xls.fonts[std::size_t(x.font)]
                           : XlsFont{};
  auto code = xls.formats.find(x.format);
  RecordBuilder b;
  b.u8(s.builtIn ? 1 : 0)
      .u32(std::uint32_t(s.record.size()))
      .bytes(s.record.data(), s.record.size());
  b.u32(std::uint32_t(s.ext.size())).bytes(s.ext.data(), s.ext.size());
  for (int v : {x.halign, x.valign, int(x.wrap), x.pattern, x.patternColor, x.patternBack})
    b.u16(std::uint16_t(v));
  for (int e = 0; e < 4; ++e)
    b.u16(std::uint16_t(x.border[std::size_t(e)]))
        .u16(std::uint16_t(x.borderColor[std::size_t(e)]));
  b.u16(std::uint16_t(x.format));
  // The file's own code also for a built-in index: the locale's codes differ.
  b.unicodeString16(code != xls.formats.end() ? code->second : "");
  PutFont(b, font);
  return {kStyle, b.data()};
}

// Puts a kept style back into XLS: its font and number format among the workbook's, its
// style format after the cell formats.
void RestoreStyle(const FilePiece& p, XlsBook& xls) {
  Record r = Reader(p);
  XlsStyle s;
  s.builtIn = r.u8() != 0;
  std::size_t n = r.u32();
  const std::uint8_t* bytes = r.bytes(n);
  s.record.assign(bytes, bytes + n);
  n = r.u32();
  bytes = r.bytes(n);
  s.ext.assign(bytes, bytes + n);
  XlsXf x;
  x.style = true;
  for (int* v : {&x.halign, &x.valign}) *v = r.u16();
  x.wrap = r.u16() != 0;
  for (int* v : {&x.pattern, &x.patternColor, &x.patternBack}) *v = r.u16();
  for (int e = 0; e < 4; ++e) {
    x.border[std::size_t(e)] = r.u16();
    x.borderColor[std::size_t(e)] = r.u16();
  }
  x.format = r.u16();
  const std::string code = r.unicodeString16();
  if (!code.empty()) {
    int index = -1, next = kFirstCustomFormat;
    for (const auto& [i, c] : xls.formats) {
      if (c == code) index = i;
      next = std::max(next, i + 1);
    }
    if (index < 0) xls.formats[index = next] = code;
    x.format = index;
  }
  x.font = FontIndex(xls, GetFont(r));
  s.xf = int(xls.xfs.size());
  xls.xfs.push_back(x);
  xls.styles.push_back(std::move(s));
}

// A copied sheet is no sheet of the file: what finds sheets by their place in the file
// must not take it for its original. Its drawing comes along under ids of its own (its
// comments are written anew); a drawing that cannot be read so is named as lost.
void ForgetOriginal(int index, XlsSheet& xs, XlsBook& xls, DrawingGroup& group) {
  std::vector<std::string>& lost = xls.lost;
  // The names of its original the workbook does not hold (print area, print titles,
  // filters) read the original; those it holds the copy has of its own.
  int names = 0;
  for (const XlsName& n : xls.names) {
    if (n.record.empty() || xs.readIndex < 0 || n.sheet != xs.readIndex) continue;
    const bool held = std::any_of(xls.names.begin(), xls.names.end(), [&](const XlsName& m) {
      return m.sheet == index && m.record.empty() && SameText(m.name, n.name);
    });
    if (!held) ++names;
  }
  if (names > 0)
    lost.push_back("the print area, print titles or filter of sheet '" + xs.name +
                   "' (a copy of another sheet does not take them)");
  xs.fileEntry = -1;
  xs.readIndex = -1;
  if (CopyDrawing(group, xs.keptObjects)) return;
  bool drawn = false;
  for (std::size_t at = 0; at + 4 <= xs.keptObjects.size();) {
    const int code = xs.keptObjects[at] | (xs.keptObjects[at + 1] << 8);
    const std::size_t n = std::size_t(xs.keptObjects[at + 2] | (xs.keptObjects[at + 3] << 8));
    // An object record begins with its common part: its kind at 4 (0x19 a comment).
    if (code == rec::kObj && n >= 6 && at + 10 <= xs.keptObjects.size() &&
        (xs.keptObjects[at + 8] | (xs.keptObjects[at + 9] << 8)) != 0x19)
      drawn = true;
    at += 4 + n;
  }
  if (drawn)
    lost.push_back("the pictures, charts and shapes of sheet '" + xs.name +
                   "' (a copy of another sheet takes only its comments)");
  xs.keptObjects.clear();
}

}  // namespace

FilePiece KeptFormula(const XlsCell& c) {
  RecordBuilder b;
  b.u16(std::uint16_t(c.row)).u16(std::uint16_t(c.col));
  PutValue(b, c.value);
  const std::string formula = c.kind == XlsKind::Formula ? FormulaKey(c.formula) : std::string();
  b.u32(std::uint32_t(formula.size()));
  b.bytes(reinterpret_cast<const std::uint8_t*>(formula.data()), formula.size());
  b.bytes(c.keptTokens.data(), c.keptTokens.size());
  return {kFormula, b.data()};
}

void KeepFileParts(const XlsBook& xls, const std::vector<bool>& namesDefined,
                   sheet::Workbook& book) {
  FileParts& parts = book.KeptParts();
  Add(parts, kGlobals, xls.keptGlobals);
  Add(parts, kNormalStyleExt, xls.normalStyleExt);
  // A name the workbook holds goes back as its record while its formula is the one it
  // was loaded with: the file's own tokens say it best (unions, relative areas).
  const std::vector<sheet::DefinedName>& held = sheet::BookState::Of(book.GetSheet(0)).Names;
  for (std::size_t i = 0; i < xls.names.size(); ++i) {
    const XlsName& n = xls.names[i];
    const bool record = i >= namesDefined.size() || !namesDefined[i];
    std::string loaded;
    for (const sheet::DefinedName& d : held)
      if (d.Scope == n.sheet && SameText(d.Name, n.name)) loaded = FormulaKey(d.Tokens);
    RecordBuilder b;
    b.u16(std::uint16_t(n.sheet + 1)).unicodeString16(n.name).u8(record ? 1 : 0);
    b.u32(std::uint32_t(loaded.size()))
        .bytes(reinterpret_cast<const std::uint8_t*>(loaded.data()), loaded.size());
    b.bytes(n.record.data(), n.record.size());
    parts.push_back({kName, b.data()});
  }
  for (const XlsStyle& s : xls.styles) parts.push_back(StylePiece(xls, s));
  for (const XlsSupBook& s : xls.supBooks) {
    RecordBuilder b;
    b.u8(s.self ? 0 : s.addIn ? 1 : 2).u16(std::uint16_t(s.addInNames.size()));
    for (const std::string& name : s.addInNames) b.unicodeString16(name);
    b.bytes(s.records.data(), s.records.size());
    parts.push_back({kSupBook, b.data()});
  }
  for (const XlsXti& x : xls.xti) {
    RecordBuilder b;
    b.u16(std::uint16_t(x.supBook)).u16(std::uint16_t(x.first)).u16(std::uint16_t(x.last));
    b.unicodeString16(x.firstName).unicodeString16(x.lastName);
    parts.push_back({kXti, b.data()});
  }
  for (const XlsChartSheet& c : xls.chartSheets) {
    RecordBuilder b;
    b.u16(std::uint16_t(c.fileEntry)).u8(std::uint8_t(c.visibility)).unicodeString16(c.name);
    b.bytes(c.records.data(), c.records.size());
    parts.push_back({kChartSheet, b.data()});
  }
  for (const std::string& lost : xls.lost)
    parts.push_back({kLost, std::vector<std::uint8_t>(lost.begin(), lost.end())});
  for (std::size_t i = 0; i < xls.sheets.size() && int(i) < book.SheetCount(); ++i) {
    const XlsSheet& xs = xls.sheets[i];
    FileParts& sp = book.GetSheet(int(i)).KeptParts();
    Add(sp, kPage, xs.keptPage);
    Add(sp, kObjects, xs.keptObjects);
    Add(sp, kView, xs.keptView);
    Add(sp, kTail, xs.keptTail);
    Add(sp, kWindow2, xs.window2);
    for (const XlsCell& c : xs.cells)
      if (!c.runs.empty() && c.kind == XlsKind::Text) sp.push_back(RichTextPiece(xls, c));
    for (const XlsComment& c : xs.comments) {
      RecordBuilder b;
      b.u16(std::uint16_t(c.row)).u16(std::uint16_t(c.col)).u16(std::uint16_t(c.objId));
      b.unicodeString16(c.author).unicodeString16(c.text);
      sp.push_back({kComment, b.data()});
    }
    for (const XlsLink& l : xs.links) {
      RecordBuilder b;
      b.u16(std::uint16_t(l.ordinal)).u16(std::uint16_t(l.range.firstRow));
      b.u16(std::uint16_t(l.range.lastRow)).u16(std::uint16_t(l.range.firstCol));
      b.u16(std::uint16_t(l.range.lastCol));
      for (const std::string* t : {&l.target, &l.location, &l.description, &l.tooltip})
        b.u32(std::uint32_t(t->size()))
            .bytes(reinterpret_cast<const std::uint8_t*>(t->data()), t->size());
      sp.push_back({kLink, b.data()});
    }
    RecordBuilder origin;
    origin.u16(std::uint16_t(xs.fileEntry)).u16(std::uint16_t(xs.readIndex));
    origin.u32(std::uint32_t(book.GetSheet(int(i)).CellShifts().size()));
    sp.push_back({kOrigin, origin.data()});
  }
}

void RestoreFileParts(const sheet::Workbook& book, XlsBook& xls) {
  const FileParts& parts = book.KeptParts();
  xls.keptGlobals = Take(parts, kGlobals);
  xls.normalStyleExt = Take(parts, kNormalStyleExt);
  // Names: the file's order, with the workbook's own names where they stood and new ones
  // after them.
  std::vector<XlsName> own = std::move(xls.names);
  std::vector<bool> placed(own.size());
  xls.names.clear();
  for (const FilePiece& p : parts) {
    if (p.Kind == kSupBook) {
      Record r = Reader(p);
      XlsSupBook s;
      int kind = r.u8();
      s.self = kind == 0;
      s.addIn = kind == 1;
      for (int k = r.u16(); k > 0; --k) s.addInNames.push_back(r.unicodeString16());
      std::string rest = RestOf(r);
      s.records.assign(rest.begin(), rest.end());
      xls.supBooks.push_back(std::move(s));
    } else if (p.Kind == kXti) {
      Record r = Reader(p);
      XlsXti x;
      x.supBook = r.u16();
      x.first = std::int16_t(r.u16());
      x.last = std::int16_t(r.u16());
      x.firstName = r.unicodeString16();
      x.lastName = r.unicodeString16();
      xls.xti.push_back(std::move(x));
    } else if (p.Kind == kChartSheet) {
      Record r = Reader(p);
      XlsChartSheet c;
      c.fileEntry = std::int16_t(r.u16());
      c.visibility = r.u8();
      c.name = r.unicodeString16();
      std::string rest = RestOf(r);
      c.records.assign(rest.begin(), rest.end());
      xls.chartSheets.push_back(std::move(c));
    } else if (p.Kind == kStyle) {
      RestoreStyle(p, xls);
    } else if (p.Kind == kLost) {
      xls.lost.emplace_back(p.Bytes.begin(), p.Bytes.end());
    } else if (p.Kind == kName) {
      Record r = Reader(p);
      XlsName n;
      n.sheet = int(r.u16()) - 1;
      n.name = r.unicodeString16();
      const bool record = r.u8() != 0;
      const std::size_t keyLength = r.u32();
      const std::uint8_t* key = r.bytes(keyLength);
      const std::string loaded(reinterpret_cast<const char*>(key), keyLength);
      std::string rest = RestOf(r);
      n.record.assign(rest.begin(), rest.end());
      if (record) {
        xls.names.push_back(std::move(n));
        continue;
      }
      for (std::size_t i = 0; i < own.size(); ++i) {
        if (placed[i] || own[i].sheet != n.sheet || !SameText(own[i].name, n.name)) continue;
        placed[i] = true;
        if (!loaded.empty() && FormulaKey(own[i].formula) == loaded && !n.record.empty())
          xls.names.push_back(std::move(n));  // unchanged since it was loaded
        else
          xls.names.push_back(own[i]);
        break;
      }
    }
  }
  for (std::size_t i = 0; i < own.size(); ++i)
    if (!placed[i]) xls.names.push_back(std::move(own[i]));
  DrawingGroup group(xls.keptGlobals);
  for (std::size_t i = 0; i < xls.sheets.size() && int(i) < book.SheetCount(); ++i) {
    XlsSheet& xs = xls.sheets[i];
    const sheet::Sheet& sheet = book.GetSheet(int(i));
    const FileParts& sp = sheet.KeptParts();
    xs.keptPage = Take(sp, kPage);
    xs.keptObjects = Take(sp, kObjects);
    xs.keptView = Take(sp, kView);
    xs.keptTail = Take(sp, kTail);
    xs.window2 = Take(sp, kWindow2);
    std::vector<sheet::CellShift> shifts;
    if (const FilePiece* origin = Find(sp, kOrigin); origin && origin->Bytes.size() == 8) {
      Record r = Reader(*origin);
      xs.fileEntry = std::int16_t(r.u16());
      xs.readIndex = std::int16_t(r.u16());
      const std::vector<sheet::CellShift>& all = sheet.CellShifts();
      const std::size_t since = std::min<std::size_t>(r.u32(), all.size());
      shifts.assign(all.begin() + std::ptrdiff_t(since), all.end());
    }
    const bool copied = !sp.empty() && sp.front().Kind == sheet::kCopiedSheetPiece;
    if (copied) ForgetOriginal(int(i), xs, xls, group);
    // Comments read from the file keep their records while the sheet holds them unchanged
    // where their cells went; the others are written anew.
    CommentChanges changes;
    std::set<std::pair<int, int>> unchanged;
    for (const FilePiece& p : sp) {
      if (p.Kind != kComment) continue;
      Record r = Reader(p);
      int row = r.u16(), col = r.u16();
      const int objId = r.u16();
      if (copied) {  // the copy's comments are all written anew
        changes.replaced.push_back(objId);
        continue;
      }
      sheet::CellComment loaded;
      loaded.Author = r.unicodeString16();
      loaded.Text = r.unicodeString16();
      bool kept = true;
      for (const sheet::CellShift& shift : shifts) kept = kept && shift.Move(col, row);
      if (!kept) continue;  // went with its cell
      const sheet::CellComment* now = sheet.Comment(col, row);
      if (now && *now == loaded)
        unchanged.insert({row, col});
      else
        changes.replaced.push_back(objId);
    }
    for (const auto& [at, comment] : sheet.Comments())
      if (!unchanged.count(at) && at.first < kFileRows && at.second < kFileCols)
        changes.added.push_back({at.first, at.second, -1, comment.Author, comment.Text});
    // Hyperlinks the same way, by their place among the sheet's HLINK records.
    std::vector<sheet::CellLink> kept;
    for (const FilePiece& p : sp) {
      if (p.Kind != kLink) continue;
      Record r = Reader(p);
      const int ordinal = r.u16();
      sheet::CellLink loaded;
      sheet::Rect& a = loaded.Area;
      a.Top = r.u16();
      a.Bottom = r.u16();
      a.Left = r.u16();
      a.Right = r.u16();
      for (std::string* t :
           {&loaded.Target, &loaded.Location, &loaded.Description, &loaded.Tooltip}) {
        const std::size_t n = r.u32();
        const std::uint8_t* bytes = r.bytes(n);
        t->assign(reinterpret_cast<const char*>(bytes), n);
      }
      bool moved = true;
      for (const sheet::CellShift& shift : shifts)
        moved = moved && shift.MoveRange(a.Left, a.Top, a.Right, a.Bottom);
      if (!moved) continue;  // went with its cells
      const std::vector<sheet::CellLink>& now = sheet.Links();
      if (std::find(now.begin(), now.end(), loaded) != now.end())
        kept.push_back(loaded);
      else
        changes.replacedLinks.push_back(ordinal);
    }
    for (const sheet::CellLink& l : sheet.Links()) {
      if (std::find(kept.begin(), kept.end(), l) != kept.end()) continue;
      const sheet::Rect& a = l.Area;
      if (a.Top >= kFileRows || a.Left >= kFileCols) continue;
      changes.addedLinks.push_back({XlsRange{a.Top, std::min(a.Bottom, kFileRows - 1), a.Left,
                                             std::min(a.Right, kFileCols - 1)},
                                    l.Target, l.Location, l.Description, l.Tooltip, -1});
    }
    MoveKeptRecords(shifts, changes, group, xs, xls.lost);
    RestoreFormulas(sp, xs);
    RestoreRichTexts(sp, xs, xls);
  }
  group.save();
}

void KeepPalette(const KeptPaletteInfo& palette, sheet::Workbook& book) {
  RecordBuilder b;
  for (std::uint32_t rgb : palette.rgb) b.u32(rgb);
  b.bytes(palette.source.data(), palette.source.size());
  book.KeptParts().push_back({kPalette, b.data()});
}

std::optional<KeptPaletteInfo> KeptPalette(const sheet::Workbook& book) {
  const FilePiece* p = Find(book.KeptParts(), kPalette);
  if (!p || p->Bytes.size() != 56 * 5) return std::nullopt;
  Record r = Reader(*p);
  KeptPaletteInfo palette{};
  for (std::uint32_t& rgb : palette.rgb) rgb = r.u32();
  for (std::uint8_t& from : palette.source) from = r.u8();
  return palette;
}

void KeepOleEntries(const std::vector<OleEntry>& entries, sheet::Workbook& book) {
  for (const OleEntry& e : entries) {
    RecordBuilder b;
    b.unicodeString16(e.path).bytes(e.data.data(), e.data.size());
    book.KeptParts().push_back({e.storage ? kOleStorage : kOleStream, b.data()});
  }
}

std::vector<OleEntry> KeptOleEntries(const sheet::Workbook& book) {
  std::vector<OleEntry> out;
  for (const FilePiece& p : book.KeptParts()) {
    if (p.Kind != kOleStorage && p.Kind != kOleStream) continue;
    Record r = Reader(p);
    OleEntry e;
    e.storage = p.Kind == kOleStorage;
    e.path = r.unicodeString16();
    std::string rest = RestOf(r);
    e.data.assign(rest.begin(), rest.end());
    out.push_back(std::move(e));
  }
  return out;
}

std::string LostPartsText(const XlsBook& xls) {
  std::string text;
  for (const std::string& lost : xls.lost) text += (text.empty() ? "" : ", ") + lost;
  if (text.empty()) return text;
  return "the workbook's file held what cannot be saved and is left out: " + text;
}

}  // namespace numora::xls::detail

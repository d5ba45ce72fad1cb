// The workbook reader: references and names. The reference table (SUPBOOK, EXTERNSHEET,
// EXTERNNAME and the cells other workbooks cached), NAME records, and the context formulas
// are decoded in.
#include <algorithm>
#include <optional>
#include <string>

#include "XlsFormula.h"
#include "XlsReaderImpl.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaTokens.h"
#include "numora/xls/XlsError.h"

namespace numora::xls::detail {

FormulaDecodeContext Reader::formulaContext(int sheet, int row, int col) const {
  FormulaDecodeContext ctx;
  ctx.sheet = sheet;
  ctx.row = row;
  ctx.col = col;
  ctx.strings = book_.strings.get();
  ctx.sheetRefs = &refSheets_;
  if (biff5_) {
    ctx.biff5 = true;
    const CodePageText* codePage = codePage_.get();
    ctx.bytesText = [codePage](const std::uint8_t* p, std::size_t n) {
      return codePage->decode(p, n);
    };
    ctx.sheetsInOrder = &sheetsInOrder_;
  }
  ctx.names = &nameTexts_;
  ctx.externName = [this](int ixti, int index) -> std::string {
    if (ixti < 0 || std::size_t(ixti) >= xti_.size()) return {};
    int sb = xti_[std::size_t(ixti)].first;
    // Through this workbook's own entry, a name of its own (by its NAME record).
    if (sb >= 0 && std::size_t(sb) < supbookSelf_.size() && supbookSelf_[std::size_t(sb)])
      return index >= 1 && std::size_t(index) <= nameTexts_.size()
                 ? nameTexts_[std::size_t(index) - 1]
                 : std::string();
    // Another workbook's names, and DDE and OLE links, are not this workbook's to calculate:
    // read as plain names they would find a name of its own, or none. The formula keeps the
    // value Excel saved for it instead.
    if (sb < 0 || std::size_t(sb) >= externNames_.size() ||
        std::size_t(sb) >= book_.supBooks.size() || !book_.supBooks[std::size_t(sb)].addIn)
      return {};
    const auto& names = externNames_[std::size_t(sb)];
    if (index < 1 || std::size_t(index) > names.size()) return {};
    return names[std::size_t(index) - 1];
  };
  return ctx;
}

XlsFormulaTokens Reader::readFormulaTokens(const std::uint8_t* rgce, std::size_t cce,
                                           const std::uint8_t* extra, std::size_t extraLen,
                                           int sheet, int row, int col, bool* positionDependent) {
  XlsFormulaTokens f =
      DecodeFormula(rgce, cce, extra, extraLen, formulaContext(sheet, row, col), positionDependent);
  if (!f->Arrays.empty()) return f;  // not worth comparing
  const auto bytes = [](const sheet::formula::Formula& x) {
    return std::string_view(reinterpret_cast<const char*>(x.Tokens.data()),
                            x.Tokens.size() * sizeof(sheet::formula::Token));
  };
  std::size_t hash = std::hash<std::string_view>()(bytes(*f));
  for (const std::string& n : f->Names) hash = hash * 31 + std::hash<std::string>()(n);
  for (auto [it, end] = formulas_.equal_range(hash); it != end; ++it)
    if (bytes(*it->second) == bytes(*f) && it->second->Names == f->Names) return it->second;
  formulas_.emplace(hash, f);
  return f;
}

std::string Reader::formulaText(const std::uint8_t* rgce, std::size_t cce, int sheet, int row,
                                int col) const {
  const XlsFormulaTokens f = DecodeFormula(rgce, cce, nullptr, 0, formulaContext(sheet, row, col));
  return FormulaText(*f, worksheetNames_, book_.strings, sheet, row, col);
}

// Names of the sheets that formulas refer to, by their index in the reference table.
void Reader::resolveSheetNames() {
  for (const auto& [sb, range] : xti_) {
    XlsXti x;
    x.supBook = sb;
    x.first = range.first;
    x.last = range.second;
    auto entryName = [&](int i) {
      return i >= 0 && std::size_t(i) < entries_.size() ? entries_[std::size_t(i)].name
                                                        : std::string();
    };
    x.firstName = entryName(range.first);
    x.lastName = entryName(range.second);
    book_.xti.push_back(x);
    std::string name;
    bool self = sb >= 0 && std::size_t(sb) < supbookSelf_.size() && supbookSelf_[std::size_t(sb)];
    if (self && range.first == range.second && range.first >= 0 &&
        std::size_t(range.first) < entries_.size())
      name = entries_[std::size_t(range.first)].name;
    // A span of sheets (Sheet1:Sheet3!A1).
    if (self && range.first < range.second && range.first >= 0 &&
        std::size_t(range.second) < entries_.size())
      name =
          entries_[std::size_t(range.first)].name + ":" + entries_[std::size_t(range.second)].name;
    // The worksheets of this workbook it spans; a span over other sheets is not read.
    auto worksheet = [&](int i) {
      return i >= 0 && std::size_t(i) < sheetsInOrder_.size() ? sheetsInOrder_[std::size_t(i)] : -1;
    };
    if (self && (range.first < 0 || range.second < 0))
      refSheets_.push_back({kDeletedSheets, kDeletedSheets});
    else if (self)
      refSheets_.push_back({worksheet(range.first), worksheet(range.second)});
    else
      refSheets_.push_back({-1, -1});
  }
}

// The names and cached values of another workbook follow its SUPBOOK record.
void Reader::readExternRecord(Record& r) {
  if (book_.supBooks.empty() || book_.supBooks.back().self || book_.supBooks.back().addIn) return;
  appendRaw(r, book_.supBooks.back().records);
  if (r.code == rec::kXct || r.code == rec::kCrn) {
    try {
      readCachedCells(r);
    } catch (const XlsRecordFault&) {
      // A damaged cache: those cells are not known; the records still go back as they came.
    }
  }
}

// XCT: the count of CRN records that follow and the sheet they are of. CRN: a run of cells
// of one row (last and first column, row), each value with its type byte.
void Reader::readCachedCells(Record& r) {
  if (r.code == rec::kXct) {
    r.skip(2);
    externSheet_ = std::int16_t(r.u16());
    return;
  }
  const int lastCol = r.u8(), firstCol = r.u8(), row = r.u16();
  const int book = int(book_.supBooks.size()) - 1;
  for (int col = firstCol; col <= lastCol && r.remaining() > 0; ++col) {
    XlsValue v;
    switch (r.u8()) {
      case 0x01:
        v.kind = XlsKind::Number;
        v.number = r.f64();
        break;
      case 0x02:
        v.kind = XlsKind::Text;
        v.text = r.unicodeString16();
        break;
      case 0x04:
        v.kind = XlsKind::Boolean;
        v.boolean = r.u8() != 0;
        r.skip(7);
        break;
      case 0x10:
        v.kind = XlsKind::Error;
        v.error = r.u8();
        r.skip(7);
        break;
      default:  // empty
        r.skip(8);
        break;
    }
    externCells_[{book, externSheet_, row, col}] = std::move(v);
  }
}

// The value another workbook's cell had when the file was saved, for a name that is that one
// cell (a 3-D reference through a reference entry of another workbook); none when the file
// cached none.
std::optional<XlsValue> Reader::cachedValueOf(const std::vector<std::uint8_t>& rgce) const {
  if (rgce.size() != 7 || (rgce[0] != 0x3A && rgce[0] != 0x5A && rgce[0] != 0x7A)) return {};
  const int ixti = rgce[1] | rgce[2] << 8, row = rgce[3] | rgce[4] << 8, col = rgce[5];
  if (std::size_t(ixti) >= xti_.size()) return {};
  const auto& [book, sheets] = xti_[std::size_t(ixti)];
  if (book < 0 || std::size_t(book) >= book_.supBooks.size() || sheets.first != sheets.second)
    return {};
  const XlsSupBook& b = book_.supBooks[std::size_t(book)];
  if (b.self || b.addIn) return {};
  auto it = externCells_.find({book, sheets.first, row, col});
  if (it == externCells_.end()) return {};
  return it->second;
}

void Reader::readSupBook(Record& r) {
  r.skip(2);  // count of sheets
  std::uint16_t kind = r.u16();
  supbookSelf_.push_back(kind == 0x0401);  // this workbook's own entry
  externNames_.emplace_back();
  XlsSupBook b;
  b.self = kind == 0x0401;
  b.addIn = kind == 0x3A01;
  if (!b.self && !b.addIn) appendRaw(r, b.records);
  book_.supBooks.push_back(std::move(b));
}

// The names of a supporting book (add-in functions for an add-in book).
void Reader::readExternName(Record& r) {
  if (biff5_ || externNames_.empty()) return;
  readExternRecord(r);
  r.skip(6);  // options, reserved
  externNames_.back().push_back(text8(r));
  if (!book_.supBooks.empty() && book_.supBooks.back().addIn)
    book_.supBooks.back().addInNames.push_back(externNames_.back().back());
}

void Reader::readExternSheet(Record& r) {
  if (biff5_) return;  // Excel 5 formulas name this workbook's sheets by their order
  int n = r.u16();
  for (int i = 0; i < n; ++i) {
    int sb = r.u16();
    int first = std::int16_t(r.u16());
    int last = std::int16_t(r.u16());
    xti_.push_back({sb, {first, last}});
  }
}

void Reader::readName(Record& r) {
  NameRecord n;
  std::uint16_t options = r.u16();
  r.skip(1);  // keyboard shortcut
  std::size_t length = r.u8();
  std::size_t cce = r.u16();
  r.skip(2);
  int itab = r.u16();  // 1-based sheet of a sheet's own name, 0 for the workbook's
  r.skip(4);           // lengths of the menu, description, help and status texts
  std::string name;
  if (biff5_) {
    name = bytesText(r, length);
  } else {
    bool wide = (r.u8() & 0x01) != 0;
    name = r.chars(length, wide);
  }
  const std::uint8_t* p = r.bytes(cce);
  n.rgce.assign(p, p + cce);
  std::size_t rest = r.remaining();
  const std::uint8_t* x = r.bytes(rest);
  n.extra.assign(x, x + rest);
  // Built-in names (print areas and the like) mean nothing to the model; hidden names
  // (functions newer than the format, "_xlfn.IFERROR", and other programs' names) are only
  // called by formulas.
  if (!(options & 0x0020)) n.name = name;
  n.builtIn = (options & 0x0020) != 0;
  n.hidden = (options & 0x0001) || (options & 0x0002) || name.rfind("_xlfn.", 0) == 0;
  n.entry = itab - 1;
  appendRaw(r, n.record);
  nameRecords_.push_back(std::move(n));
}

// Every name is kept, in the file's order (formulas call names by their place): those the
// workbook can calculate with their formulas, the others (built-in names such as print
// areas, hidden names, names into other workbooks or to deleted sheets) as their records.
void Reader::resolveNames() {
  // Sheets are numbered among the worksheets the book keeps.
  auto scopeOf = [this](const NameRecord& n) {
    if (n.entry < 0) return -1;
    int kept = 0;
    for (int i = 0; i < n.entry && std::size_t(i) < entries_.size(); ++i)
      kept += entries_[std::size_t(i)].type == 0;
    return kept;
  };
  for (const NameRecord& n : nameRecords_) nameTexts_.push_back(n.name);
  // A name the workbook cannot hold (one into another workbook, or a DDE link) is unknown
  // to the formulas that use it: they keep the values Excel saved for them. A name made of
  // such a name is unknown in turn, hence the rounds. A name of one cell of another workbook
  // whose value the file cached stays known: formulas read that value.
  std::vector<XlsFormulaTokens> formulas(nameRecords_.size());
  for (bool dropped = !biff5_; dropped;) {
    dropped = false;
    for (std::size_t i = 0; i < nameRecords_.size(); ++i) {
      const NameRecord& n = nameRecords_[i];
      // A name without a formula (a macro's, or none given) stays known: it reads #NAME?.
      if (n.name.empty() || n.hidden || n.rgce.empty() || nameTexts_[i].empty()) continue;
      try {
        FormulaDecodeContext ctx = formulaContext(std::max(scopeOf(n), 0), 0, 0);
        ctx.name = true;
        formulas[i] =
            DecodeFormula(n.rgce.data(), n.rgce.size(), n.extra.data(), n.extra.size(), ctx);
      } catch (const XlsError&) {
        formulas[i].reset();  // kept as its record
        if (!cachedValueOf(n.rgce)) {
          nameTexts_[i].clear();
          dropped = true;
        }
      }
    }
  }
  for (std::size_t i = 0; i < nameRecords_.size(); ++i) {
    const NameRecord& n = nameRecords_[i];
    if (biff5_) {
      if (!n.name.empty() && !n.hidden && !namesWarned_) {
        warn("defined names of Excel 5 files are not supported and were skipped");
        book_.lost.push_back("defined names of an Excel 5 workbook");
        namesWarned_ = true;
      }
      continue;
    }
    XlsName x;
    x.name = n.name;
    x.sheet = scopeOf(n);
    x.formula = formulas[i];
    if (!x.formula) x.saved = cachedValueOf(n.rgce);
    x.record = n.record;
    book_.names.push_back(std::move(x));
  }
}

}  // namespace numora::xls::detail

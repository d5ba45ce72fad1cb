#pragma once
// The .xls writer's own pieces: record helpers and the writer, whose work is split by
// topic over XlsWriter.cpp (the book in order), XlsWriterGlobals.cpp (the globals substream,
// links, names and the string table) and XlsWriterSheet.cpp (a worksheet and its cells).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "XlsFormula.h"
#include "XlsRecords.h"
#include "XlsWriter.h"
#include "numora/xls/XlsError.h"

namespace numora::xls::writing {

constexpr std::size_t kMaxCellText = 32767;
constexpr std::size_t kMaxSheetName = 31;

inline void Put(Bytes& out, std::uint16_t code, RecordBuilder& b) {
  AppendRecord(out, code, b);
}

inline void Put16(Bytes& out, std::uint16_t code, std::uint16_t v) {
  RecordBuilder b;
  b.u16(v);
  AppendRecord(out, code, b);
}

inline void PutBof(Bytes& out, std::uint16_t type) {
  RecordBuilder b;
  b.u16(kBiff8Version).u16(type).u16(0x0DBB).u16(0x07CC).u32(0).u32(0x06);
  AppendRecord(out, rec::kBof, b);
}

// An RK value when V fits one exactly.
inline bool EncodeRk(double v, std::uint32_t& rk) {
  if (v == std::floor(v) && v >= -(1 << 29) && v < (1 << 29) && !(v == 0 && std::signbit(v))) {
    rk = (std::uint32_t(std::int32_t(v)) << 2) | 0x02;
    return true;
  }
  return false;
}

inline std::string CutText(const std::string& s, std::size_t units) {
  if (s.size() <= units) return s;  // UTF-8 has at least one byte per UTF-16 unit
  std::u16string u = Utf8ToUtf16(s);
  if (u.size() <= units) return s;
  // Never split a surrogate pair.
  if (units > 0 && u[units - 1] >= 0xD800 && u[units - 1] < 0xDC00) --units;
  std::string out;
  AppendUtf16AsUtf8(out, std::u16string_view(u).substr(0, units));
  return out;
}

// The tokens a cell kept from its file (a 2-byte count, the tokens, their extra data).
inline EncodedFormula KeptTokens(const XlsCell& c) {
  EncodedFormula f;
  const auto& k = c.keptTokens;
  std::size_t cce = std::min(std::size_t(k[0] | (k[1] << 8)), k.size() - 2);
  f.tokens.assign(k.begin() + 2, k.begin() + 2 + std::ptrdiff_t(cce));
  f.extra.assign(k.begin() + 2 + std::ptrdiff_t(cce), k.end());
  return f;
}

// Whether a block of whole records holds one with that code.
inline bool HasRecord(const Bytes& block, std::uint16_t code) {
  for (std::size_t at = 0; at + 4 <= block.size();) {
    if (std::uint16_t(block[at] | (block[at + 1] << 8)) == code) return true;
    at += 4 + std::size_t(block[at + 2] | (block[at + 3] << 8));
  }
  return false;
}

class Writer {
 public:
  Writer(const XlsBook& book, std::vector<std::string>* warnings)
      : book_(book), warnings_(warnings) {}

  Bytes write();

 private:
  int active() const {
    return book_.activeSheet >= 0 && std::size_t(book_.activeSheet) < book_.sheets.size()
               ? book_.activeSheet
               : 0;
  }

  void warn(const std::string& s) {
    if (warnings_ && warnings_->size() < 1000) warnings_->push_back(s);
  }

  // The books and reference entries of the file the workbook came from, in its order, so
  // that what is carried through still points where it pointed; this workbook's own
  // entries follow their sheets by name (-1 where the sheet is gone).
  void setUpLinks(const std::vector<std::string>& names);

  // The reference entry of a supporting book's sheets FIRST to LAST, added when new.
  int entry(int book, int first, int last);

  // A name as NAME and EXTERNNAME records store it: a flags byte, then the characters.
  static void NameChars(RecordBuilder& b, const std::string& utf8);

  static bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return std::toupper(static_cast<unsigned char>(x)) ==
                    std::toupper(static_cast<unsigned char>(y));
           });
  }

  // Sheet names as Excel accepts them: 1 to 31 characters, none of []:*?/\ .
  std::vector<std::string> sheetNames();

  // A rich text (RUNS not empty) has an entry of its own for each set of runs.
  std::uint32_t sstIndex(const std::string& s, const std::vector<std::pair<int, int>>& runs = {});

  int xfOf(const XlsCell& c) const { return c.xf >= 0 && std::size_t(c.xf) < xfCount_ ? c.xf : 15; }

  Bytes writeSheet(const XlsSheet& s, const std::string& name, const FormulaEncodeContext& ctx,
                   bool first);

  static bool RowMajor(const XlsCell* a, const XlsCell* b) {
    return a->row != b->row ? a->row < b->row : a->col < b->col;
  }

  void writeValue(Bytes& out, const XlsCell& c, const XlsValue& v, const std::string& sheet);

  void writeCell(Bytes& out, const XlsCell& c, const std::string& sheet,
                 const FormulaEncodeContext& ctx);

  void writeGlobals(Bytes& out, const std::vector<std::string>& names,
                    std::vector<std::size_t>& boundSheetAt);

  void writeXf(Bytes& out, const XlsXf& x, std::size_t fontCount);

  // The shared string table, split over CONTINUE records where a string crosses the
  // record size, with its index (EXTSST) of every eighth string.
  void writeSst(Bytes& out);

  const XlsBook& book_;
  std::vector<std::array<int, 3>> xti_;  // reference entries: supporting book, first, last sheet
  std::vector<XlsSupBook> supBooks_;
  int selfBook_ = -1;                // this workbook's own entry among the supporting books
  int addInBook_ = -1;               // the add-in functions' entry, -1 while none is needed
  std::vector<std::string> addIns_;  // add-in functions by external name index - 1
  std::vector<EncodedFormula> nameTokens_;
  std::vector<XlsName> names_;                // the names written, in order
  std::vector<const XlsChartSheet*> charts_;  // chart sheets written after the worksheets
  int encodingSheet_ = -1;  // the sheet whose formulas are being encoded; -1 the workbook's
  std::vector<std::string>* warnings_;
  std::size_t xfCount_ = 16;
  RecordBuilder scratch_;  // one cell record at a time, without an allocation each
  std::unordered_map<std::string, std::uint32_t> sstIndex_;
  std::vector<const std::string*> sst_;
  std::map<std::pair<std::string, std::vector<std::pair<int, int>>>, std::uint32_t> richIndex_;
  std::map<std::uint32_t, const std::vector<std::pair<int, int>>*> sstRuns_;
  std::uint32_t sstTotal_ = 0;
};

}  // namespace numora::xls::writing

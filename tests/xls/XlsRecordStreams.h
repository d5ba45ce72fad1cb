#pragma once
// Streams built record by record for the codec tests, and a cell (and its formula) found by
// its place.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "xls/XlsFormula.h"
#include "xls/XlsReader.h"
#include "xls/XlsRecords.h"

namespace numora::xls::test {

inline const XlsCell* FindCell(const XlsSheet& s, int row, int col) {
  for (const XlsCell& c : s.cells)
    if (c.row == row && c.col == col) return &c;
  return nullptr;
}

// The formula of the cell at (ROW, COL) of sheet SHEET as the workbook writes it; "" for a
// cell without one, "(no cell)" where there is none.
inline std::string FormulaAt(const XlsBook& book, int sheet, int row, int col) {
  const XlsCell* c = FindCell(book.sheets.at(std::size_t(sheet)), row, col);
  return c ? FormulaText(book, sheet, row, col, c->formula) : "(no cell)";
}

// A stream written record by record: the globals with one entry per sheet (its type and
// name), then each sheet's records between BOF and EOF.
struct SheetRecords {
  std::string name;
  std::uint8_t type = 0;  // 0 worksheet, 2 chart
  std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>> records;
};

inline std::vector<std::uint8_t> Bof(std::uint16_t type) {
  RecordBuilder b;
  b.u16(kBiff8Version).u16(type).u16(0).u16(0).u32(0).u32(6);
  return b.data();
}

using RecordList = std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>;

inline Bytes StreamOf(const std::vector<SheetRecords>& sheets, const RecordList& globals = {}) {
  Bytes s;
  AppendRecord(s, rec::kBof, Bof(kBofGlobals));
  for (const auto& [code, data] : globals) AppendRecord(s, code, data);
  std::vector<std::size_t> patches;
  for (const SheetRecords& sh : sheets) {
    RecordBuilder b;
    b.u32(0).u8(0).u8(sh.type).unicodeString8(sh.name);
    patches.push_back(s.size() + 4);
    AppendRecord(s, rec::kBoundSheet, b);
  }
  AppendRecord(s, rec::kEof, {});
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    std::uint32_t at = std::uint32_t(s.size());
    for (int k = 0; k < 4; ++k) s[patches[i] + std::size_t(k)] = std::uint8_t(at >> (8 * k));
    AppendRecord(s, rec::kBof, Bof(sheets[i].type == 2 ? kBofChart : kBofWorksheet));
    for (const auto& [code, data] : sheets[i].records) AppendRecord(s, code, data);
    AppendRecord(s, rec::kEof, {});
  }
  return s;
}

inline std::vector<std::uint8_t> NumberRecord(int row, int col, double v) {
  RecordBuilder n;
  n.u16(std::uint16_t(row)).u16(std::uint16_t(col)).u16(15).f64(v);
  return n.data();
}

// A formula record with a cached number and the tokens given.
inline std::vector<std::uint8_t> FormulaRecord(int row, int col, double cached,
                                               const std::vector<std::uint8_t>& tokens) {
  RecordBuilder f;
  f.u16(std::uint16_t(row)).u16(std::uint16_t(col)).u16(15).f64(cached).u16(0).u32(0);
  f.u16(std::uint16_t(tokens.size())).bytes(tokens.data(), tokens.size());
  return f.data();
}

// A formula record whose cached result is a text (in the STRING record that follows).
inline std::vector<std::uint8_t> TextFormulaRecord(int row, int col,
                                                   const std::vector<std::uint8_t>& tokens) {
  std::vector<std::uint8_t> f = FormulaRecord(row, col, 0, tokens);
  const std::uint8_t textResult[8] = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  std::copy(textResult, textResult + 8, f.begin() + 6);
  return f;
}

inline std::vector<std::uint8_t> StringRecord(const std::string& text) {
  RecordBuilder b;
  b.unicodeString16(text);
  return b.data();
}

}  // namespace numora::xls::test

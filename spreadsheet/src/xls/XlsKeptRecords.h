#pragma once
// The raw records a sheet keeps from its file, and the cell ranges inside them moved through
// the cells inserted or deleted since the file was read.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "XlsKeptParts.h"
#include "numora/sheet/Workbook.h"

namespace numora::xls::detail {

struct RawRecord {
  std::uint16_t code = 0;
  Bytes data;
};

// The records of a kept run, each as written (CONTINUE records stand on their own).
std::optional<std::vector<RawRecord>> SplitRecords(const Bytes& run);
void Append(Bytes& out, const RawRecord& r);

inline int Get16(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
inline void Set16(Bytes& b, std::size_t at, int v) {
  b[at] = std::uint8_t(v);
  b[at + 1] = std::uint8_t(v >> 8);
}
inline std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return std::uint32_t(Get16(b, at)) | std::uint32_t(Get16(b, at + 2)) << 16;
}
inline void Set32(Bytes& b, std::size_t at, std::uint32_t v) {
  Set16(b, at, int(v & 0xFFFF));
  Set16(b, at + 2, int(v >> 16));
}

std::string RangeName(int c1, int r1, int c2, int r2);
// A cell range of the file (Ref8U: first row, last row, first column, last column) at AT,
// moved through every shift; false when it went with deleted cells.
bool MoveRef8(const std::vector<sheet::CellShift>& shifts, Bytes& b, std::size_t at);
std::string Ref8Name(const Bytes& b, std::size_t at);
// A list of ranges (count, then Ref8U each) at AT: the moved ones kept, the bounding range
// (when BOUND is set) made theirs. Returns false when none is left, and the text of the
// ranges as they were for naming them.
bool MoveRefList(const std::vector<sheet::CellShift>& shifts, Bytes& b, std::size_t at,
                 std::optional<std::size_t> bound, std::string& was);

// Moves the sheet's drawing, objects and comments; false (nothing changed) when the records
// are not laid out as understood.
bool MoveObjects(const std::vector<sheet::CellShift>& shifts, const std::string& sheetName,
                 const CommentChanges& changes, DrawingGroup& group, Bytes& objects,
                 std::vector<std::string>& dropped);

}  // namespace numora::xls::detail

// The raw records of a kept run and the cell ranges inside them.

#include "XlsKeptRecords.h"

#include <algorithm>

#include "XlsRecords.h"
#include "numora/sheet/SheetStyle.h"

namespace numora::xls::detail {

using sheet::CellShift;

// The records of a kept run, each as written (CONTINUE records stand on their own).
std::optional<std::vector<RawRecord>> SplitRecords(const Bytes& run) {
  std::vector<RawRecord> out;
  for (std::size_t at = 0; at < run.size();) {
    if (run.size() - at < 4) return std::nullopt;
    const std::size_t n = std::size_t(run[at + 2] | (run[at + 3] << 8));
    if (run.size() - at - 4 < n) return std::nullopt;
    RawRecord r;
    r.code = std::uint16_t(run[at] | (run[at + 1] << 8));
    r.data.assign(run.begin() + std::ptrdiff_t(at + 4), run.begin() + std::ptrdiff_t(at + 4 + n));
    out.push_back(std::move(r));
    at += 4 + n;
  }
  return out;
}

void Append(Bytes& out, const RawRecord& r) {
  out.push_back(std::uint8_t(r.code));
  out.push_back(std::uint8_t(r.code >> 8));
  out.push_back(std::uint8_t(r.data.size()));
  out.push_back(std::uint8_t(r.data.size() >> 8));
  out.insert(out.end(), r.data.begin(), r.data.end());
}

std::string RangeName(int c1, int r1, int c2, int r2) {
  std::string a = sheet::ColumnName(c1) + std::to_string(r1 + 1);
  if (c1 == c2 && r1 == r2) return a;
  return a + ":" + sheet::ColumnName(c2) + std::to_string(r2 + 1);
}

bool MoveRef8(const std::vector<CellShift>& shifts, Bytes& b, std::size_t at) {
  int r1 = Get16(b, at), r2 = Get16(b, at + 2), c1 = Get16(b, at + 4), c2 = Get16(b, at + 6);
  for (const CellShift& s : shifts)
    if (!s.MoveRange(c1, r1, c2, r2)) return false;
  // The file's grid is smaller than the workbook's: a range pushed off it goes.
  if (r1 >= kFileRows || c1 >= kFileCols) return false;
  Set16(b, at, r1);
  Set16(b, at + 2, std::min(r2, kFileRows - 1));
  Set16(b, at + 4, c1);
  Set16(b, at + 6, std::min(c2, kFileCols - 1));
  return true;
}

std::string Ref8Name(const Bytes& b, std::size_t at) {
  return RangeName(Get16(b, at + 4), Get16(b, at), Get16(b, at + 6), Get16(b, at + 2));
}

bool MoveRefList(const std::vector<CellShift>& shifts, Bytes& b, std::size_t at,
                 std::optional<std::size_t> bound, std::string& was) {
  const int count = Get16(b, at);
  if (b.size() < at + 2 + std::size_t(count) * 8) return true;  // not understood: leave it
  Bytes kept;
  int left = kFileCols, top = kFileRows, right = -1, bottom = -1;
  for (int i = 0; i < count; ++i) {
    Bytes one(b.begin() + std::ptrdiff_t(at + 2 + std::size_t(i) * 8),
              b.begin() + std::ptrdiff_t(at + 10 + std::size_t(i) * 8));
    was += (was.empty() ? "" : " ") + Ref8Name(one, 0);
    if (!MoveRef8(shifts, one, 0)) continue;
    top = std::min(top, Get16(one, 0));
    bottom = std::max(bottom, Get16(one, 2));
    left = std::min(left, Get16(one, 4));
    right = std::max(right, Get16(one, 6));
    kept.insert(kept.end(), one.begin(), one.end());
  }
  if (kept.empty()) return false;
  Bytes out(b.begin(), b.begin() + std::ptrdiff_t(at));
  out.push_back(std::uint8_t(kept.size() / 8));
  out.push_back(std::uint8_t(kept.size() / 8 >> 8));
  out.insert(out.end(), kept.begin(), kept.end());
  out.insert(out.end(), b.begin() + std::ptrdiff_t(at + 2 + std::size_t(count) * 8), b.end());
  if (bound && *bound + 8 <= out.size()) {
    Set16(out, *bound, top);
    Set16(out, *bound + 2, bottom);
    Set16(out, *bound + 4, left);
    Set16(out, *bound + 6, right);
  }
  b = std::move(out);
  return true;
}

}  // namespace numora::xls::detail

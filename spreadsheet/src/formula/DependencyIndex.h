#pragma once
// The dependency index: which formulas read which cells.

#include <algorithm>
#include <cstdint>
#include <ixion/formula_tokens.hpp>
#include <unordered_map>
#include <vector>

#include "formula/Value.h"

namespace numora::sheet {
struct BookState;
}

namespace numora::sheet::formula {

// Where formulas read from: each referenced rectangle of each formula, filed by sheet,
// column and block of 64 rows so that "who reads this cell" is a few lookups. Rebuilt in
// one pass after cells move; libixion's own tracker cannot move and re-registering every
// formula there costs seconds on large sheets.
class DependencyIndex {
 public:
  using Key = uint64_t;  // sheet << 24 | column << 16 | row
  static Key MakeKey(int sheet, int col, int row) {
    return static_cast<Key>(sheet) << 24 | static_cast<Key>(col) << 16 | static_cast<Key>(row);
  }
  static int SheetOf(Key k) { return static_cast<int>(k >> 24); }
  static int ColOf(Key k) { return static_cast<int>(k >> 16 & 0xFF); }
  static int RowOf(Key k) { return static_cast<int>(k & 0xFFFF); }

  struct Area {
    int Sheet;
    Rect R;
  };

  void Clear() {
    refs_.clear();
    buckets_.clear();
    big_.clear();
  }

  void Add(Key formula, std::vector<Area> areas) {
    Remove(formula);
    for (const Area& a : areas) {
      if (Blocks(a) > kBigBlocks) {
        big_.push_back(formula);
        continue;
      }
      ForBuckets(a, [&](Key b) { buckets_[b].push_back(formula); });
    }
    if (!areas.empty()) refs_.emplace(formula, std::move(areas));
  }

  void Remove(Key formula) {
    auto it = refs_.find(formula);
    if (it == refs_.end()) return;
    for (const Area& a : it->second) {
      if (Blocks(a) > kBigBlocks) {
        auto pos = std::find(big_.begin(), big_.end(), formula);
        if (pos != big_.end()) big_.erase(pos);
        continue;
      }
      ForBuckets(a, [&](Key b) {
        auto bucket = buckets_.find(b);
        if (bucket == buckets_.end()) return;
        auto& v = bucket->second;
        auto pos = std::find(v.begin(), v.end(), formula);
        if (pos != v.end()) {
          *pos = v.back();
          v.pop_back();
        }
        if (v.empty()) buckets_.erase(bucket);
      });
    }
    refs_.erase(it);
  }

  // Formulas that read any cell of the area.
  template <typename Fn>
  void Readers(const Area& area, Fn fn) const {
    auto reads = [&](Key f) {
      auto it = refs_.find(f);
      if (it == refs_.end()) return false;
      for (const Area& a : it->second) {
        if (a.Sheet == area.Sheet && a.R.Intersects(area.R)) return true;
      }
      return false;
    };
    std::vector<Key> seen;
    ForBuckets(area, [&](Key b) {
      auto bucket = buckets_.find(b);
      if (bucket == buckets_.end()) return;
      for (Key f : bucket->second) {
        if (reads(f)) seen.push_back(f);
      }
    });
    for (Key f : big_) {
      if (reads(f)) seen.push_back(f);
    }
    if (seen.size() > 1) {
      std::sort(seen.begin(), seen.end());
      seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    }
    for (Key f : seen) fn(f);
  }

 private:
  static constexpr int kBlock = 64;
  static constexpr long kBigBlocks = 4096;

  static long Blocks(const Area& a) {
    return static_cast<long>(a.R.Width()) * (a.R.Bottom / kBlock - a.R.Top / kBlock + 1);
  }
  template <typename Fn>
  static void ForBuckets(const Area& a, Fn fn) {
    for (int c = a.R.Left; c <= a.R.Right; ++c) {
      for (int b = a.R.Top / kBlock; b <= a.R.Bottom / kBlock; ++b)
        fn(static_cast<Key>(a.Sheet) << 24 | static_cast<Key>(c) << 16 | static_cast<Key>(b));
    }
  }

  std::unordered_map<Key, std::vector<Area>> refs_;
  std::unordered_map<Key, std::vector<Key>> buckets_;
  std::vector<Key> big_;
};

// The rectangles a formula at `pos` reads: its references (one area per sheet of a 3-D
// reference) and those of the defined names it uses. A reference that ROW, COLUMN, ROWS,
// COLUMNS, AREAS or ISREF only take the position of is not read, so that =ROW(D1) in D1 is
// no circular reference.
std::vector<DependencyIndex::Area> ReadAreas(const BookState& book, const abs_address_t& pos,
                                             const ixion::formula_tokens_t& tokens);

}  // namespace numora::sheet::formula

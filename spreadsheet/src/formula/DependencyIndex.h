#pragma once
// The dependency index: which formulas read which cells.

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "formula/FormulaTokens.h"
#include "formula/Value.h"

namespace numora::sheet {
struct BookState;
}

namespace numora::sheet::formula {

// Where formulas read from: each referenced rectangle of each formula. A short rectangle is
// filed by sheet, column and block of 64 rows, so that "who reads this cell" is a few
// lookups; a tall one (a long column range such as A1:A65536, or a whole column) is one
// entry in the list of its column, and a tall and wide one one entry in a list of its own,
// so that 65,536 formulas reading a whole column cost 65,536 entries, not one per block.
// Rebuilt in one pass after cells move.
class DependencyIndex {
  struct Entry;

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

  bool Empty() const { return refs_.empty(); }

  void Clear() {
    refs_.clear();
    areas_.clear();
    dead_ = 0;
    buckets_.clear();
    columns_.clear();
    big_.clear();
  }

  void Add(Key formula, std::vector<Area> areas) {
    Remove(formula);
    for (const Area& a : areas) {
      Entry e = MakeEntry(formula, a);
      switch (KindOf(a)) {
        case Short:
          ForBuckets(a, [&](Key b) { buckets_[b].push_back(e); });
          break;
        case Tall:
          for (int c = a.R.Left; c <= a.R.Right; ++c) columns_[ColumnKey(a.Sheet, c)].push_back(e);
          break;
        case Big:
          big_.push_back(e);
          break;
      }
    }
    if (areas.empty()) return;
    refs_.emplace(formula,
                  Span{static_cast<uint32_t>(areas_.size()), static_cast<uint32_t>(areas.size())});
    areas_.insert(areas_.end(), areas.begin(), areas.end());
  }

  void Remove(Key formula) {
    auto it = refs_.find(formula);
    if (it == refs_.end()) return;
    auto drop = [&](std::vector<Entry>& v) {
      auto pos = std::find_if(v.begin(), v.end(), [&](const Entry& e) { return e.F == formula; });
      if (pos != v.end()) {
        *pos = v.back();
        v.pop_back();
      }
    };
    for (uint32_t i = it->second.First; i < it->second.First + it->second.Count; ++i) {
      const Area& a = areas_[i];
      switch (KindOf(a)) {
        case Short:
          ForBuckets(a, [&](Key b) {
            auto bucket = buckets_.find(b);
            if (bucket == buckets_.end()) return;
            drop(bucket->second);
            if (bucket->second.empty()) buckets_.erase(bucket);
          });
          break;
        case Tall:
          for (int c = a.R.Left; c <= a.R.Right; ++c) {
            auto column = columns_.find(ColumnKey(a.Sheet, c));
            if (column == columns_.end()) continue;
            drop(column->second);
            if (column->second.empty()) columns_.erase(column);
          }
          break;
        case Big:
          drop(big_);
          break;
      }
    }
    dead_ += it->second.Count;
    refs_.erase(it);
    if (dead_ > 4096 && dead_ > areas_.size() / 2) Compact();
  }

  // Formulas that read any cell of the area, each once, in key order.
  template <typename Fn>
  void Readers(const Area& area, Fn fn) const {
    std::vector<Key> seen;
    Walk walk = ReadersOf(area);
    for (Key f; walk.Next(f);) seen.push_back(f);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    for (Key f : seen) fn(f);
  }

  // The formulas reading an area one at a time, uncollected, for a walk that keeps many of
  // them open at once (a chain of 10,000 formulas each reading the range above it would hold
  // 50 million readers). A formula may come more than once. Valid while the index is unchanged.
  class Walk {
   public:
    bool Next(Key& formula) {
      for (; list_ < lists_.size(); ++list_, at_ = 0) {
        const std::vector<Entry>& v = *lists_[list_];
        while (at_ < v.size()) {
          const Entry& e = v[at_++];
          if (Overlaps(e, area_)) {
            formula = e.F;
            return true;
          }
        }
      }
      return false;
    }

   private:
    friend class DependencyIndex;
    Area area_{};
    std::vector<const std::vector<Entry>*> lists_;
    size_t list_ = 0, at_ = 0;
  };
  Walk ReadersOf(const Area& area) const {
    Walk w;
    w.area_ = area;
    ForBuckets(area, [&](Key b) {
      if (auto bucket = buckets_.find(b); bucket != buckets_.end())
        w.lists_.push_back(&bucket->second);
    });
    if (!columns_.empty()) {
      for (int c = area.R.Left; c <= area.R.Right; ++c) {
        if (auto column = columns_.find(ColumnKey(area.Sheet, c)); column != columns_.end())
          w.lists_.push_back(&column->second);
      }
    }
    if (!big_.empty()) w.lists_.push_back(&big_);
    return w;
  }

 private:
  static constexpr int kBlock = 64;
  static constexpr int kTallBlocks = 16;  // taller than 1,024 rows: filed by column
  static constexpr int kWide = 8;         // a tall area wider than this: one entry

  // A formula and the rectangle it reads, so that a lookup tells a reader without
  // asking for the formula's areas.
  struct Entry {
    Key F;
    uint16_t Sheet, Top, Bottom;
    uint8_t Left, Right;
  };
  static bool Overlaps(const Entry& e, const Area& a) {
    return e.Sheet == a.Sheet && e.Left <= a.R.Right && e.Right >= a.R.Left &&
           e.Top <= a.R.Bottom && e.Bottom >= a.R.Top;
  }
  static Entry MakeEntry(Key f, const Area& a) {
    return {f,
            static_cast<uint16_t>(a.Sheet),
            static_cast<uint16_t>(a.R.Top),
            static_cast<uint16_t>(a.R.Bottom),
            static_cast<uint8_t>(a.R.Left),
            static_cast<uint8_t>(a.R.Right)};
  }

  enum Kind { Short, Tall, Big };
  static Kind KindOf(const Area& a) {
    long blocks = a.R.Bottom / kBlock - a.R.Top / kBlock + 1;
    if (blocks <= kTallBlocks && a.R.Width() * blocks <= 4096) return Short;
    return a.R.Width() <= kWide ? Tall : Big;
  }
  static Key ColumnKey(int sheet, int col) {
    return static_cast<Key>(sheet) << 8 | static_cast<Key>(col);
  }
  template <typename Fn>
  static void ForBuckets(const Area& a, Fn fn) {
    for (int c = a.R.Left; c <= a.R.Right; ++c) {
      for (int b = a.R.Top / kBlock; b <= a.R.Bottom / kBlock; ++b)
        fn(static_cast<Key>(a.Sheet) << 24 | static_cast<Key>(c) << 16 | static_cast<Key>(b));
    }
  }

  // The areas of every formula, one span of `areas_` each; removed formulas leave their
  // areas behind until they are half of it.
  struct Span {
    uint32_t First, Count;
  };
  void Compact() {
    std::vector<Area> live;
    live.reserve(areas_.size() - dead_);
    for (auto& [f, span] : refs_) {
      auto first = static_cast<uint32_t>(live.size());
      live.insert(live.end(), areas_.begin() + span.First,
                  areas_.begin() + span.First + span.Count);
      span.First = first;
    }
    areas_.swap(live);
    dead_ = 0;
  }
  std::unordered_map<Key, Span> refs_;
  std::vector<Area> areas_;
  size_t dead_ = 0;
  std::unordered_map<Key, std::vector<Entry>> buckets_;  // short areas, by column and block
  std::unordered_map<Key, std::vector<Entry>> columns_;  // tall areas, by sheet and column
  std::vector<Entry> big_;
};

// The rectangles a formula at `pos` reads, with its references (one area per sheet of a 3-D
// reference) and those of the defined names it uses. A reference that ROW, COLUMN, ROWS,
// COLUMNS, AREAS, ISREF, OFFSET (its start) or CELL only take the position of is not read,
// so that =ROW(D1) in D1 and =SUM(OFFSET(B2,-1,-1)) in B2 are no circular references.
struct FormulaReads {
  std::vector<DependencyIndex::Area> Values;
  // INDEX's areas: a change there calculates the formula again, but it reads only the cell
  // INDEX gives, so =SUM(B1:INDEX(B:B,ROW()-1)) in column B is no circle.
  std::vector<DependencyIndex::Area> Choices;
  // Whether it uses INDEX at all (also on an area it cannot tell apart from a value): a
  // circle through it is one only if the calculation meets it.
  bool Chooses = false;
};
FormulaReads ReadAreas(const BookState& book, const abs_address_t& pos, const Formula& tokens);

}  // namespace numora::sheet::formula

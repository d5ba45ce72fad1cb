#pragma once
// What one calculation pass keeps between formulas: an index of the values of the ranges
// exact-match lookups search (so that 100,000 VLOOKUPs over one table cost one pass over
// it), and the random generator of RAND. Formulas are calculated after every formula they
// read, so an index made for a range holds its final values for the whole pass; so do the
// results of aggregates over references.

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formula/Value.h"

namespace numora::sheet::formula {

// Thrown when a calculation reads a formula of its pass that is not calculated yet (a cell
// chosen by OFFSET, INDEX or INDIRECT, which the order of calculation could not know): the
// formulas of the area being read are calculated first and the reading one again.
struct NotYetCalculated {
  int Sheet, Left, Top, Right, Bottom;
};

class CalcPass {
 public:
  explicit CalcPass(std::mt19937_64& random) : random_(random) {}

  // The key a value is found by: numbers by value, texts without case, booleans apart.
  static std::string Key(const Val& v);

  // The first position (0-based) of each key in a column (or row) of a sheet; built once.
  using Index = std::unordered_map<std::string, int>;
  template <typename Build>
  const Index& For(int sheet, int col1, int row1, int col2, int row2, Build build) {
    auto key = std::make_tuple(sheet, col1, row1, col2, row2);
    auto it = indexes_.find(key);
    if (it == indexes_.end()) it = indexes_.emplace(key, build()).first;
    return it->second;
  }
  void Clear() {
    indexes_.clear();
    calls_.clear();
  }

  // Results of aggregates whose every argument is a reference (SUM(A1:A65536) in every
  // row), by function and areas: each distinct call is computed once a pass.
  using Call = std::pair<const void*, std::vector<int>>;
  const Val* Result(const Call& call) const {
    auto it = calls_.find(call);
    return it == calls_.end() ? nullptr : &it->second;
  }
  void Keep(Call call, const Val& v) { calls_.emplace(std::move(call), v); }

  // The formulas of the pass still to calculate, by sheet and formula record: room for a
  // sheet's records is made first, none pending.
  void Reserve(int sheet, size_t formulas) {
    auto s = static_cast<size_t>(sheet);
    if (s >= pending_.size()) pending_.resize(s + 1);
    pending_[s].assign(formulas, 0);
  }
  void SetPending(int sheet, uint32_t ref, bool on) {
    pending_[static_cast<size_t>(sheet)][ref] = on;
  }
  bool Pending(int sheet, uint32_t ref) const {
    auto s = static_cast<size_t>(sheet);
    return s < pending_.size() && ref < pending_[s].size() && pending_[s][ref];
  }

  double Random() { return std::uniform_real_distribution<double>(0.0, 1.0)(random_); }

 private:
  std::map<std::tuple<int, int, int, int, int>, Index> indexes_;
  std::map<Call, Val> calls_;
  std::vector<std::vector<uint8_t>> pending_;
  std::mt19937_64& random_;
};

}  // namespace numora::sheet::formula

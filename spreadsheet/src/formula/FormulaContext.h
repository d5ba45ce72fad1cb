#pragma once
// What formulas are read and printed against: the names of the sheets and the pool of
// text constants. The reader and printer only ask for these; the cells themselves live in
// the workbook. Adding, renaming or deleting a sheet changes one list
// of names, so it costs nothing per other sheet or per formula.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace numora::sheet::formula {

// Text constants by id; ids never change while formulas hold them.
class StringPool {
 public:
  uint32_t Add(std::string_view s);
  const std::string* Get(uint32_t id) const;
  size_t Count() const { return texts_.size(); }

 private:
  std::vector<std::unique_ptr<std::string>> texts_;
  std::unordered_map<std::string_view, uint32_t> ids_;  // views into texts_
};

class FormulaContext {
 public:
  // `pool` is shared with the contexts made for other sheet lists (a deletion being
  // prepared), so that text ids read the same in all of them.
  explicit FormulaContext(std::shared_ptr<StringPool> pool) : pool_(std::move(pool)) {}

  void SetSheetNames(std::vector<std::string> names);
  void AppendSheet(std::string name);
  const std::vector<std::string>& SheetNames() const { return names_; }

  uint32_t AddString(std::string_view s) { return pool_->Add(s); }
  const std::string* String(uint32_t id) const { return pool_->Get(id); }
  // The sheet of that name (exactly as written), or -1.
  int SheetIndex(std::string_view name) const;
  // The name of a sheet, empty for an index beyond the sheets.
  const std::string& SheetName(int sheet) const;
  size_t SheetCount() const { return names_.size(); }

 private:
  std::shared_ptr<StringPool> pool_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> index_;
};

}  // namespace numora::sheet::formula

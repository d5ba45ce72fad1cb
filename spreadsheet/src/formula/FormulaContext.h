#pragma once
// What formulas are read and printed against: the names of the sheets and the pool of
// text constants. The references' reader and printer only ask for these; the cells
// themselves live in the workbook. Adding, renaming or deleting a sheet changes one list
// of names, so it costs nothing per other sheet or per formula.

#include <ixion/model_context.hpp>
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

// The reader and printer of references ask a libixion model for these; the model's own
// cell store is left empty (one cell), the names and texts are answered from here.
class FormulaContext final : public ixion::model_context {
 public:
  // `pool` is shared with the contexts made for other sheet lists (a deletion being
  // prepared), so that text ids read the same in all of them.
  FormulaContext(int rows, int cols, std::shared_ptr<StringPool> pool);

  void SetSheetNames(std::vector<std::string> names);
  void AppendSheet(std::string name);
  const std::vector<std::string>& SheetNames() const { return names_; }

  ixion::string_id_t add_string(std::string_view s) override;
  const std::string* get_string(ixion::string_id_t id) const override;
  ixion::sheet_t get_sheet_index(std::string_view name) const override;
  std::string get_sheet_name(ixion::sheet_t sheet) const override;
  ixion::rc_size_t get_sheet_size() const override;
  size_t get_sheet_count() const override;

 private:
  int rows_, cols_;
  std::shared_ptr<StringPool> pool_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, int> index_;
};

}  // namespace numora::sheet::formula

#include "formula/FormulaContext.h"

namespace numora::sheet::formula {

uint32_t StringPool::Add(std::string_view s) {
  if (auto it = ids_.find(s); it != ids_.end()) return it->second;
  texts_.push_back(std::make_unique<std::string>(s));
  auto id = static_cast<uint32_t>(texts_.size() - 1);
  ids_.emplace(*texts_.back(), id);
  return id;
}

const std::string* StringPool::Get(uint32_t id) const {
  return id < texts_.size() ? texts_[id].get() : nullptr;
}

FormulaContext::FormulaContext(int rows, int cols, std::shared_ptr<StringPool> pool)
    : model_context(ixion::rc_size_t(1, 1)), rows_(rows), cols_(cols), pool_(std::move(pool)) {}

void FormulaContext::SetSheetNames(std::vector<std::string> names) {
  names_ = std::move(names);
  index_.clear();
  for (size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], static_cast<int>(i));
}

void FormulaContext::AppendSheet(std::string name) {
  index_.emplace(name, static_cast<int>(names_.size()));
  names_.push_back(std::move(name));
}

ixion::string_id_t FormulaContext::add_string(std::string_view s) {
  return pool_->Add(s);
}

const std::string* FormulaContext::get_string(ixion::string_id_t id) const {
  return pool_->Get(id);
}

ixion::sheet_t FormulaContext::get_sheet_index(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? ixion::invalid_sheet : it->second;
}

std::string FormulaContext::get_sheet_name(ixion::sheet_t sheet) const {
  return sheet >= 0 && static_cast<size_t>(sheet) < names_.size()
             ? names_[static_cast<size_t>(sheet)]
             : std::string();
}

ixion::rc_size_t FormulaContext::get_sheet_size() const {
  return ixion::rc_size_t(rows_, cols_);
}

size_t FormulaContext::get_sheet_count() const {
  return names_.size();
}

}  // namespace numora::sheet::formula

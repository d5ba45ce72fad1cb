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

void FormulaContext::SetSheetNames(std::vector<std::string> names) {
  names_ = std::move(names);
  index_.clear();
  for (size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], static_cast<int>(i));
}

void FormulaContext::AppendSheet(std::string name) {
  index_.emplace(name, static_cast<int>(names_.size()));
  names_.push_back(std::move(name));
}

int FormulaContext::SheetIndex(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? -1 : it->second;
}

const std::string& FormulaContext::SheetName(int sheet) const {
  static const std::string none;
  return sheet >= 0 && static_cast<size_t>(sheet) < names_.size()
             ? names_[static_cast<size_t>(sheet)]
             : none;
}

}  // namespace numora::sheet::formula

#include "Json.h"

#include <cmath>

namespace numora::cli {

using nlohmann::ordered_json;

void JsonWriter::Put(ordered_json value, bool open) {
  ordered_json* placed = &root_;
  if (open_.empty()) {
    root_ = std::move(value);
  } else if (ordered_json& parent = *open_.back(); parent.is_object()) {
    placed = &(parent[key_] = std::move(value));
  } else {
    parent.push_back(std::move(value));
    placed = &parent.back();
  }
  // Only the innermost open container grows, so the pointers to the outer ones stay valid.
  if (open) open_.push_back(placed);
}

JsonWriter& JsonWriter::BeginObject() {
  Put(ordered_json::object(), true);
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  if (!open_.empty()) open_.pop_back();
  return *this;
}

JsonWriter& JsonWriter::BeginArray() {
  Put(ordered_json::array(), true);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  return EndObject();
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  key_ = key;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
  Put(std::string(value), false);
  return *this;
}

JsonWriter& JsonWriter::Raw(std::string_view literal) {
  ordered_json value = ordered_json::parse(literal, nullptr, false);
  if (value.is_number_float()) return Number(value.get<double>());
  if (value.is_discarded() || value.is_structured() || value.is_string())
    value = std::string(literal);
  Put(std::move(value), false);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  Put(value, false);
  return *this;
}

JsonWriter& JsonWriter::Int(long long value) {
  Put(value, false);
  return *this;
}

JsonWriter& JsonWriter::Number(double value) {
  constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) <= kExactIntegers)
    Put(static_cast<long long>(value), false);
  else
    Put(value, false);
  return *this;
}

const std::string& JsonWriter::str() const {
  out_ = root_.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
  return out_;
}

}  // namespace numora::cli

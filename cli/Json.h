#pragma once
// numora-cli's JSON output: one value built in order (objects keep their keys in the order
// written) and printed compact by nlohmann-json.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace numora::cli {

// Builds one JSON value in order.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);  // UTF-8; a malformed byte becomes U+FFFD
  // A number, true, false or null as JSON text; any other text is written as a string.
  JsonWriter& Raw(std::string_view literal);
  JsonWriter& Bool(bool value);
  JsonWriter& Int(long long value);
  // Whole numbers print without a fraction (3, not 3.0); others with the fewest digits that
  // read back as the same double; NaN and the infinities, which JSON lacks, as null.
  JsonWriter& Number(double value);
  // The value written so far as compact JSON text.
  const std::string& str() const;

 private:
  void Put(nlohmann::ordered_json value, bool open);
  nlohmann::ordered_json root_;
  std::vector<nlohmann::ordered_json*> open_;  // the containers begun and not yet ended
  std::string key_;
  mutable std::string out_;
};

}  // namespace numora::cli

#pragma once
// A small JSON writer for numora-cli's output: objects, arrays, strings, numbers as text.

#include <string>
#include <string_view>

namespace numora::cli {

// Quotes and escapes S as a JSON string (S is UTF-8 and passes through unchanged).
std::string JsonString(std::string_view s);

// Builds one JSON value in order; commas are placed automatically.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Raw(std::string_view literal);  // a number, true, false or null as text
  JsonWriter& Bool(bool value);
  JsonWriter& Int(long long value);
  const std::string& str() const { return out_; }

 private:
  void Separate();
  std::string out_;
  bool needComma_ = false;
};

}  // namespace numora::cli

#pragma once
// Errors of the Excel 97 workbook codec. Faults that come from the file are XlsError and
// say where they were found; the file's byte offset is -1 when it does not apply (a
// write error, a missing file).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace numora::xls {

class XlsError : public std::runtime_error {
 public:
  explicit XlsError(const std::string& what, std::int64_t offset = -1)
      : std::runtime_error(offset >= 0 ? what + " (at byte " + std::to_string(offset) + ")" : what),
        offset_(offset) {}
  // Offset in the workbook stream, or -1.
  std::int64_t offset() const { return offset_; }

 private:
  std::int64_t offset_;
};

// An encrypted workbook whose password was not given or is wrong: the caller may ask the
// user for it and open the file again with it.
class XlsPasswordNeeded : public XlsError {
 public:
  XlsPasswordNeeded(const std::string& what, bool wrongPassword)
      : XlsError(what), wrong_(wrongPassword) {}
  // True when a password was given but does not open the workbook.
  bool wrongPassword() const { return wrong_; }

 private:
  bool wrong_;
};

}  // namespace numora::xls

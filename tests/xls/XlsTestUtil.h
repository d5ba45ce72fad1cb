#pragma once
// Helpers of the codec tests: fixture paths, CSV files, temporary folders, running peers.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DelimitedText.h"

namespace numora::xls::test {

inline std::string Fixture(const std::string& name) {
  return std::string(NUMORA_FIXTURES_DIR) + "/xls/" + name;
}

using numora::test::ReadDelimited;

// A fresh folder removed at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "numora-xls-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs a shell command and returns its standard output; STATUS gets the exit status.
inline std::string Run(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = pclose(p);
  if (status) *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return out;
}

// Debian's own python3, which has xlrd and xlwt (another python3 may come first on PATH).
inline const char* kPython = "/usr/bin/python3";

inline bool HavePythonModule(const char* module) {
  int status = 0;
  Run(std::string(kPython) + " -c 'import " + module + "' 2>/dev/null", &status);
  return status == 0;
}

inline bool HaveSsconvert() {
  return std::filesystem::exists("/usr/bin/ssconvert");
}

// Where xlrd and gnumeric place a workbook's comments, links, formats and drawings, as
// tests/xls/kept_places.py prints them ("gnumeric comment B4", ...); OPTIONS go before the
// file ("--formulas": the conditions and validations with their formulas).
inline std::string KeptPlaces(const std::string& path, const std::string& options = "") {
  int status = 0;
  const std::string out = Run(std::string(kPython) + " " + NUMORA_FIXTURES_DIR +
                                  "/../xls/kept_places.py " + options + " " + path + " 2>&1",
                              &status);
  EXPECT_EQ(status, 0) << out;
  return out;
}

// What follows Mark on each line of KeptPlaces(path), one a line.
inline std::string KeptPlacesOf(const std::string& path, const std::string& mark) {
  const std::string out = KeptPlaces(path);
  std::string found;
  for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
    found += out.substr(at + mark.size(), out.find('\n', at) - at - mark.size()) + "\n";
  return found;
}

}  // namespace numora::xls::test

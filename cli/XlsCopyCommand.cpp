// `numora-cli xls copy`: opens a workbook and saves it again exactly as the spreadsheet
// window's Open and Save do, printing every warning either side gives; for tests and for
// converting many files at once.
#include "XlsCopyCommand.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {

namespace {

void PrintAll(const char* stage, const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings)
    std::fprintf(stderr, "numora-cli xls copy: %s: warning: %s\n", stage, w.c_str());
}

}  // namespace

int XlsCopy(const std::string& in, const std::string& out, std::optional<std::string> password) {
  xls::LoadOptions options;
  // "-" reads it from the first line of standard input, out of sight of other users.
  if (password == "-") {
    std::string line;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    password = line;
  }
  options.password = password;
  sheet::Workbook book;
  try {
    PrintAll("open", xls::LoadWorkbook(in, book, options));
  } catch (const std::exception& e) {
    // The reader names the file itself when it cannot open it at all.
    const std::string why = e.what();
    if (why.starts_with("cannot open "))
      std::fprintf(stderr, "numora-cli xls copy: %s\n", why.c_str());
    else
      std::fprintf(stderr, "numora-cli xls copy: cannot open %s: %s\n", in.c_str(), why.c_str());
    return 1;
  }
  try {
    PrintAll("save", xls::SaveWorkbook(out, book));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numora-cli xls copy: cannot save %s: %s\n", out.c_str(), e.what());
    return 1;
  }
  return 0;
}

}  // namespace numora::cli

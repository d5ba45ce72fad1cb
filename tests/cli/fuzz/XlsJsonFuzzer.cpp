// libFuzzer target over the JSON reader of `numora-cli xls build`: the text read into a
// workbook (cells typed, styles, merges, sizes), which is then written as an Excel 97
// stream. A refusal (JsonInputError, or XlsError from the writer) is the answer to bad
// input; a crash, another exception, undefined behaviour or a hang is a finding.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "XlsJson.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  using namespace numora;
  const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  sheet::Workbook Book;
  try {
    cli::BuildWorkbookFromJson(Text, Book);
  } catch (const cli::JsonInputError&) {
    return 0;
  }
  std::vector<std::string> Warnings;
  try {
    (void)xls::SaveWorkbookStream(Book, Warnings);
  } catch (const xls::XlsError&) {
  }
  return 0;
}

// libFuzzer target over the workbook reader: compound files (the fixtures are the seeds)
// and, for inputs that are no compound file, bare workbook streams. Any fault other than
// XlsError, a crash, a hang or a large allocation is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsOle.h"
#include "numora/xls/XlsWorkbook.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace numora;
  static const std::uint8_t kOle[] = {0xD0, 0xCF, 0x11, 0xE0};
  xls::Bytes stream;
  try {
    if (size >= 4 && std::equal(kOle, kOle + 4, data))
      stream = xls::ReadWorkbookStream(data, size);
    else
      stream.assign(data, data + size);
  } catch (const xls::XlsError&) {
    return 0;
  }
  try {
    sheet::Workbook book;
    xls::LoadWorkbookStream(stream, book);
    book.Recalculate();
    std::vector<std::string> warnings;
    xls::SaveWorkbookStream(book, warnings);
  } catch (const xls::XlsError&) {
  }
  return 0;
}

// Workbooks to and from .xls files: the entry points, the column and row sizes of the file
// in pixels, and the palette a file's colours are shown in.

#include "numora/xls/XlsWorkbook.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <tuple>

#include "XlsDecrypt.h"
#include "XlsFormula.h"
#include "XlsKeptParts.h"
#include "XlsReader.h"
#include "XlsSavedResults.h"
#include "XlsWorkbookShared.h"
#include "XlsWriter.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

using namespace numora::sheet;

namespace detail {

long ColourDistance(std::uint32_t a, std::uint32_t b) {
  long d = 0;
  for (int shift : {0, 8, 16}) {
    const long diff = long((a >> shift) & 0xFF) - long((b >> shift) & 0xFF);
    d += diff * diff;
  }
  return d;
}

PaletteMap MapPalette(const std::optional<FilePalette>& file) {
  PaletteMap map;
  const auto& standard = DefaultPalette();
  for (int i = 0; i < kPaletteSize; ++i) {
    map[std::size_t(i)] = std::uint8_t(i);
    if (!file) continue;
    std::uint32_t rgb = (*file)[std::size_t(i)];
    if (rgb == standard[std::size_t(i)]) continue;
    long best = -1;
    for (int k = 0; k < kPaletteSize; ++k) {
      const long d = ColourDistance(rgb, standard[std::size_t(k)]);
      if (best < 0 || d < best) best = d, map[std::size_t(i)] = std::uint8_t(k);
    }
  }
  return map;
}

}  // namespace detail

namespace {

DigitMeasure& InstalledMeasure() {
  static DigitMeasure measure;
  return measure;
}

bool EqualNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return i == a.size() && !b[i];
}

}  // namespace

void SetDigitMeasure(DigitMeasure measure) {
  InstalledMeasure() = std::move(measure);
}

int DigitPixelsOfMetrics(const std::string& font, int twips) {
  // The advance of "0" in the font's em, from the fonts' own metrics (units of 2048).
  struct Advance {
    const char* Names[4];
    int Units;
  };
  static const Advance kAdvances[] = {
      {{"Calibri", "Carlito"}, 1038},
      {{"Times New Roman", "Liberation Serif", "Tinos"}, 1024},
      {{"Courier New", "Liberation Mono", "Cousine"}, 1229},
      {{"Verdana", "DejaVu Sans", "Bitstream Vera Sans"}, 1303},
  };
  int units = 1139;  // Arial, Liberation Sans, Helvetica, Arimo, and any other
  for (const Advance& a : kAdvances)
    for (const char* name : a.Names)
      if (name && EqualNoCase(font, name)) units = a.Units;
  const double pixels = units / 2048.0 * std::max(twips, 20) / 15.0;
  return std::max(1, int(std::lround(pixels)));
}

int DigitPixels(const std::string& font, int twips) {
  if (const DigitMeasure& measure = InstalledMeasure()) {
    if (const int pixels = measure(font, twips); pixels > 0) return pixels;
  }
  return DigitPixelsOfMetrics(font, twips);
}

int ColumnPixelsFromFile(int width256, int digit) {
  return int(std::lround(width256 * double(digit) / 256.0));
}
int ColumnWidthToFile(int pixels, int digit) {
  return int(std::lround(pixels * 256.0 / digit));
}
int RowPixelsFromTwips(int twips) {
  return int(std::lround(twips / 15.0));
}
int RowHeightToTwips(int pixels) {
  return pixels * 15;
}

int DefaultColumnPixels(int chars, int digit) {
  // Digits plus the cell margins and the grid line, rounded up to whole 8 pixels.
  return (std::clamp(chars, 0, 255) * digit + 5 + 7) / 8 * 8;
}

int DefaultColumnChars(int pixels, int digit) {
  int best = 0;
  for (int chars = 1; chars <= 255; ++chars) {
    if (std::abs(DefaultColumnPixels(chars, digit) - pixels) <
        std::abs(DefaultColumnPixels(best, digit) - pixels))
      best = chars;
  }
  return best;
}

namespace {

// Loads the workbook in STREAM, which is decrypted in place and let go of once it is read:
// its cells take its room.
std::vector<std::string> LoadOwnStream(Bytes& stream, Workbook& book, const LoadOptions& options) {
  std::vector<std::string> warnings;
  const bool encrypted = detail::DecryptWorkbookStream(stream, options.password);
  // A file that cannot be read leaves the workbook alone.
  std::vector<detail::SheetNumbers> numbers;
  XlsBook xls = detail::ReadBookApart(stream, numbers);
  Bytes().swap(stream);
  if (encrypted) {
    warnings.push_back(options.password ? "the workbook is encrypted with a password; it is "
                                          "saved without encryption"
                                        : "the workbook is encrypted with Excel's built-in "
                                          "password; it is saved without encryption");
    xls.lost.push_back("its encryption (it is saved without a password)");
  }
  if (options.savedResults) *options.savedResults = SavedResults(xls);
  detail::WorkbookFromBook(xls, numbers, book, warnings);
  return warnings;
}

}  // namespace

std::vector<std::string> LoadWorkbookStream(const Bytes& stream, Workbook& book,
                                            const LoadOptions& options) {
  Bytes own = stream;
  return LoadOwnStream(own, book, options);
}

std::vector<std::string> LoadWorkbook(const std::string& path, Workbook& book,
                                      const LoadOptions& options) {
  std::vector<OleEntry> others;  // the macro project and the rest of the compound file
  Bytes stream = ReadWorkbookStream(path, &others);
  std::vector<std::string> warnings = LoadOwnStream(stream, book, options);
  detail::KeepOleEntries(others, book);
  return warnings;
}

Bytes SaveWorkbookStream(Workbook& book, std::vector<std::string>& warnings) {
  XlsBook xls = BookFromWorkbook(book);
  Bytes stream = WriteBook(xls, &warnings);
  if (std::string lost = detail::LostPartsText(xls); !lost.empty()) warnings.push_back(lost);
  return stream;
}

std::vector<std::string> SaveWorkbook(const std::string& path, Workbook& book) {
  std::vector<std::string> warnings;
  Bytes stream = SaveWorkbookStream(book, warnings);
  WriteFileAtomically(path, MakeCompoundFile(stream, "Workbook", detail::KeptOleEntries(book)));
  return warnings;
}

}  // namespace numora::xls

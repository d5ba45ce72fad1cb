#pragma once
// What reading and writing a workbook through the .xls model share: the file's special
// colour indexes, the mapping of a file's palette onto the workbook's, and the guard that
// keeps the reference style at A1 while a file is read or written.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "XlsReader.h"
#include "numora/sheet/SheetStyle.h"
#include "numora/sheet/Workbook.h"

namespace numora::xls::detail {

inline constexpr int kFileAutoColor = 0x7FFF;
inline constexpr int kFileWindowText = 64;
inline constexpr int kFileWindow = 65;
// No palette entry (of a workbook colour that no file entry shows).
inline constexpr std::uint8_t kNoEntry = 0xFF;

// For each palette entry of the file, the workbook's palette index that shows it: itself
// for the standard palette, the nearest standard colour for a palette of the file's own.
using PaletteMap = std::array<std::uint8_t, sheet::kPaletteSize>;
using FilePalette = std::array<std::uint32_t, sheet::kPaletteSize>;

// WorkbookFromBook with each sheet's number cells kept apart (see ReadBookApart); each
// sheet's are released once they are in the workbook.
void WorkbookFromBook(const XlsBook& xls, std::vector<SheetNumbers>& numbers, sheet::Workbook& book,
                      std::vector<std::string>& warnings);

long ColourDistance(std::uint32_t a, std::uint32_t b);
PaletteMap MapPalette(const std::optional<FilePalette>& file);

// Keeps a workbook's reference style at A1 while files are read or written, and turns
// history recording off while loading.
class StyleGuard {
 public:
  StyleGuard(sheet::Workbook& book, bool recordingOff)
      : book_(book), r1c1_(book.R1C1ReferenceStyle()), recording_(book.Recording()) {
    if (r1c1_) book_.SetR1C1ReferenceStyle(false);
    if (recordingOff) book_.SetRecording(false);
  }
  ~StyleGuard() {
    if (r1c1_) book_.SetR1C1ReferenceStyle(true);
    book_.SetRecording(recording_);
  }

 private:
  sheet::Workbook& book_;
  bool r1c1_;
  bool recording_;
};

}  // namespace numora::xls::detail

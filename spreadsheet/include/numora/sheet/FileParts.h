#pragma once
// What a file held that the workbook neither shows nor edits (drawings, comments, print
// settings, macros, links to other workbooks, ...), kept so that saving writes it back.
// Each piece is in the file's own encoding, tagged by the codec that made it with what it
// is; the workbook only carries the pieces, the sheet's pieces travelling with the sheet.

#include <cstdint>
#include <string>
#include <vector>

namespace numora::sheet {

struct FilePiece {
  std::string Kind;  // the codec's tag
  std::vector<std::uint8_t> Bytes;
  bool operator==(const FilePiece&) const = default;
};

using FileParts = std::vector<FilePiece>;

// A copied sheet carries its original's pieces after one of this kind (with no bytes): they
// came with the copy and stand for no sheet of the file, which a codec must heed when it
// finds its sheets by them.
inline constexpr const char* kCopiedSheetPiece = "sheet.copied";

}  // namespace numora::sheet

#pragma once
// The compound-file (OLE2) container around an Excel 97 workbook: the "Workbook" stream
// in and out, and writing a file so that a failed save leaves the previous one intact.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace numora::xls {

using Bytes = std::vector<std::uint8_t>;

// The workbook stream of the compound file at PATH ("Workbook", or "Book" for Excel 5 and
// 95, in any case); XlsError when the file is missing, is not a compound file, or holds no
// workbook stream.
Bytes ReadWorkbookStream(const std::string& path);
// The same, for a compound file held in memory.
Bytes ReadWorkbookStream(const std::uint8_t* data, std::size_t size);

// What a compound file holds beside the workbook stream (the macro project's storage,
// document properties, embedded objects): storages and streams by their path ("a/b/c"),
// a storage before what it holds. A storage's data is its class id (16 bytes, or none).
struct OleEntry {
  std::string path;
  bool storage = false;
  Bytes data;
  bool operator==(const OleEntry&) const = default;
};
// The workbook stream of the file at PATH, and in OTHERS everything else it holds.
Bytes ReadWorkbookStream(const std::string& path, std::vector<OleEntry>* others);

// A compound file holding STREAM as its "Workbook" stream (or a stream named otherwise,
// as older and other writers name it), and OTHERS beside it.
Bytes MakeCompoundFile(const Bytes& stream, const char* streamName = "Workbook",
                       const std::vector<OleEntry>& others = {});

// Writes BYTES to PATH through a temporary file in the same folder that is renamed over
// PATH only once it is complete; on any failure PATH is untouched and XlsError is thrown.
void WriteFileAtomically(const std::string& path, const Bytes& bytes);

}  // namespace numora::xls

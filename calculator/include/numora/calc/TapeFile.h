#pragma once
// The tape file: one tape line per text line, ending with "--End--", in UTF-8 (a tape that
// is not UTF-8 was written by an older single-byte version and is read as Latin-1).
//
// The keys kept with the lines (TapeKeys.h) are one more line, just before the last
// "--End--": "--Keys-- 1 " and then, for each line with keys, its index, "=" and its keys,
// separated by ";". A version that knows no keys reads it as one more line of the tape and
// keeps it; every line of the tape reads as before.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numora/engine/NmMath.h"

namespace numora {

inline constexpr std::string_view TapeEndLine = "--End--";
inline constexpr std::string_view TapeKeysLineStart = "--Keys-- 1 ";
// The most a tape file holds. A tape that reaches it drops its oldest calculations down to
// TapeTrimBytes, so that it is not trimmed again at every new line.
inline constexpr std::uintmax_t MaxTapeBytes = 16 * 1024 * 1024;
inline constexpr std::uintmax_t TapeTrimBytes = MaxTapeBytes - MaxTapeBytes / 16;

// Empty, or only spaces and control characters.
bool IsBlankTapeLine(std::string_view Line);

// A number as the calculator shows it and reads it back: the locale's decimal separator
// and grouping (any space where the locale groups with a space), a sign and an exponent;
// a memory line "[M: 1,234.00 ]" holds its value. Nothing for any other text.
std::optional<extended> ReadTapeNumber(std::string_view Text);
// The same number as a plain text: a sign, the digits with the locale's decimal separator
// and no grouping, an exponent.
std::optional<std::string> PlainTapeNumber(std::string_view Text);

// The tape as a table: one line per tape line, its text and, when the line holds a number,
// that number in a locale-independent form (for spreadsheets and scripts).
std::string TapeCsv(const std::vector<std::string>& Lines);

// The tape as rows of a table: one calculation per row, each operand and operator in a cell
// of its own and the result last (numbers as numbers); each comment line, memory line and
// other note a row of one text cell. Blank lines, separators and "--End--" make no row.
struct TNmTapeCell {
  std::optional<extended> Number;  // a number the calculator would read back
  std::string Text;                // the line as the tape shows it
};
using TNmTapeRow = std::vector<TNmTapeCell>;
std::vector<TNmTapeRow> TapeCalculations(const std::vector<std::string>& Lines);

// The lines of a tape file's contents, as UTF-8.
std::vector<std::string> ParseTapeText(std::string_view Bytes);

struct TNmTapeLoad {
  std::vector<std::string> Lines;
  // The keys kept with each line (empty for none), as many as Lines.
  std::vector<std::string> Keys;
  // The file is there but could not be read: it must not be replaced or removed.
  bool Unreadable = false;
  std::string Error;
  // The file was larger than MaxTapeBytes: Lines hold its newest calculations, about
  // TapeTrimBytes of them, and this many bytes of the oldest were left out.
  std::uintmax_t LeftOutBytes = 0;
};
// No file gives an empty tape.
TNmTapeLoad LoadTapeFile(const std::filesystem::path& Path);

// The size of the file the lines come to (each with its line end, and the end line).
std::uintmax_t TapeFileBytes(const std::vector<std::string>& Lines);
// How many of the oldest lines to drop to free at least Bytes: whole calculations (up to
// the end of a result, a separator, a comment or a session), or whole lines where no
// calculation ends near enough.
size_t TapeLinesToDrop(const std::vector<std::string>& Lines, std::uintmax_t Bytes);
// Drops the oldest calculations of a tape over MaxTapeBytes down to TapeTrimBytes; returns
// how many lines were dropped (none for a tape within the cap).
size_t TrimTape(std::vector<std::string>& Lines);
// The same, with the keys kept with the lines.
size_t TrimTape(std::vector<std::string>& Lines, std::vector<std::string>& Keys);

// The keys line of a file for the kept lines (TapeLinesToKeep) with their keys; empty when
// no line has keys.
std::string TapeKeysLine(const std::vector<std::string>& Keys);
// Takes the keys line out of a file's lines and returns the keys of the lines (empty texts
// where none are kept; keys for lines after the keys line, or malformed, are left out).
std::vector<std::string> TakeTapeKeys(std::vector<std::string>& Lines);

// Copies the tape file beside itself (".old", then ".old2", ... so that no copy is
// replaced) before a trimmed tape replaces it; returns the copy's path, empty on failure.
std::filesystem::path KeepTapeFileCopy(const std::filesystem::path& Path);

// The tape as it is kept: leading empty lines dropped and "--End--" last; an empty or blank
// tape has no file (no lines).
std::vector<std::string> TapeLinesToKeep(std::vector<std::string> Lines);
// The text of those lines, each ended with CR LF (also the clipboard's and the printer's).
std::string TapeText(const std::vector<std::string>& Lines);
// The file's text: the lines as kept, and the keys line before the last "--End--".
std::string TapeFileText(const std::vector<std::string>& Lines,
                         const std::vector<std::string>& Keys);

// Writes the tape atomically, or removes the file when there is nothing to keep. Returns
// an error text, empty on success; on failure the previous file is untouched.
std::string SaveTapeFile(const std::filesystem::path& Path, const std::vector<std::string>& Lines,
                         const std::vector<std::string>& Keys = {});

}  // namespace numora

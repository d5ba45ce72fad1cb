#pragma once
// Files that replace user data (settings, tape, workbooks) are written so that a crash or
// a full disk leaves either the old file or the new one, never a mix.

#include <filesystem>
#include <string>
#include <string_view>

namespace numora {

// Writes Data to Path through a temporary file in the same folder, flushed to disk and then
// renamed over Path (the folder is flushed too). The new file gets the usual permissions
// (0666 less the umask). Returns an error text, empty on success; on failure Path is
// untouched and no temporary file is left.
std::string WriteFileAtomically(const std::filesystem::path& Path, std::string_view Data);

}  // namespace numora

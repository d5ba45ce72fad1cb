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

// Saves a file the user chose, as WriteFileAtomically does, but as an editor must: through
// a symbolic link to the file it names (the link stays), keeping that file's permissions,
// owner and group, and refusing (with the reason) a file this user may not write even
// where the folder would allow replacing it. Returns an error text, empty on success.
std::string ReplaceUserFile(const std::filesystem::path& Path, std::string_view Data);

// The file Path names after following symbolic links (Path itself when it is none; a
// link to a missing file gives that file). On a loop or an unreadable link, Error gets
// the reason and the answer is empty.
std::filesystem::path ResolveLinks(const std::filesystem::path& Path, std::string* Error = nullptr);

}  // namespace numora

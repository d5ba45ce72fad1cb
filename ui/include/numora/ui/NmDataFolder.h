#pragma once
// Where the application keeps its settings, tape and default workbook: the executable's
// folder when it is writable, else the per-user data folder, so a read-only install
// never costs the user their files.

#include <QString>

namespace numora {

// The folder to use for the program's files, created when needed.
QString NmDataFolder();
// The same decision for a given program folder (for tests).
QString NmDataFolderFor(const QString& ExecutableFolder);
// The tape file: the executable's name with ".clc" as extension, in Folder.
QString NmTapeFile(const QString& Folder);

}  // namespace numora

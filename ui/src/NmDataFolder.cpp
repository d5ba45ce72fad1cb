#include "numora/ui/NmDataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace numora {

namespace {

// Writable in practice, not only by its permission bits (read-only mounts, ACLs).
bool CanWriteIn(const QString& Folder) {
  if (!QFileInfo(Folder).isDir()) return false;
  QTemporaryFile Probe(QDir(Folder).filePath(QStringLiteral(".numora-probe-XXXXXX")));
  return Probe.open();
}

}  // namespace

QString NmDataFolderFor(const QString& ExecutableFolder) {
  if (CanWriteIn(ExecutableFolder)) return ExecutableFolder;
  QString UserFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (UserFolder.isEmpty()) UserFolder = QDir::homePath() + QStringLiteral("/.numora");
  QDir().mkpath(UserFolder);
  return UserFolder;
}

QString NmDataFolder() {
  return NmDataFolderFor(QCoreApplication::applicationDirPath());
}

QString NmTapeFile(const QString& Folder) {
  QString Base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
  if (Base.isEmpty()) Base = QStringLiteral("numora");
  return QDir(Folder).filePath(Base + QStringLiteral(".clc"));
}

}  // namespace numora

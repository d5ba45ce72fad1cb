#include "SheetRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "numora/engine/NmFiles.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/xls/XlsOle.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora {

SheetRecovery::SheetRecovery(SheetDocument& Document, const QString& DataFolder, QObject* Parent)
    : QObject(Parent), FDocument(Document), FFolder(DataFolder) {
  FWriter.setMaxThreadCount(1);
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    if (FDocument.Modified()) WriteNow();
  });
}

SheetRecovery::~SheetRecovery() {
  FWriter.waitForDone();
}

QString SheetRecovery::CopyFile() const {
  return QDir(FFolder).filePath(QStringLiteral("Recovery.xls"));
}

QString SheetRecovery::NoteFile() const {
  return QDir(FFolder).filePath(QStringLiteral("Recovery.txt"));
}

std::optional<SheetRecovery::TFound> SheetRecovery::Found() const {
  const QFileInfo Copy(CopyFile());
  if (!Copy.exists()) return std::nullopt;
  TFound F;
  QFile Note(NoteFile());
  if (Note.open(QIODevice::ReadOnly)) F.File = QString::fromUtf8(Note.readAll()).trimmed();
  F.Written = Copy.lastModified();
  return F;
}

void SheetRecovery::Watch(int Interval) {
  FTimer.setInterval(Interval);
  connect(&FDocument, &SheetDocument::Edited, this, &SheetRecovery::DocumentEdited,
          Qt::UniqueConnection);
  connect(&FDocument, &SheetDocument::StateChanged, this, &SheetRecovery::DocumentStateChanged,
          Qt::UniqueConnection);
  if (FDocument.Modified()) DocumentEdited();
}

void SheetRecovery::DocumentEdited() {
  if (!FTimer.isActive()) FTimer.start();
}

// Saved, read again or replaced by a clean workbook: its file holds everything.
void SheetRecovery::DocumentStateChanged() {
  if (FDocument.Modified()) return;
  FTimer.stop();
  Remove();
}

void SheetRecovery::WriteNow() {
  FTimer.stop();
  std::vector<std::string> Warnings;
  xls::Bytes Bytes;
  try {
    Bytes = xls::MakeCompoundFile(xls::SaveWorkbookStream(FDocument.Book(), Warnings));
  } catch (const std::exception&) {
    return;  // the next change tries again
  }
  const std::string Copy = QFile::encodeName(CopyFile()).toStdString();
  const std::string Note = QFile::encodeName(NoteFile()).toStdString();
  const std::string File = FDocument.FileName().toStdString();
  // The object waits for its writer before it goes.
  FWriter.start([this, Copy, Note, File, Bytes = std::move(Bytes)] {
    // The note first: a copy is never found without it. (Copies of an earlier file were
    // removed when the workbook changed files.)
    if (!WriteFileAtomically(Note, File + "\n").empty()) return;
    if (!WriteFileAtomically(
             Copy, std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()))
             .empty())
      return;
    QMetaObject::invokeMethod(
        this, [this] { emit Written(); }, Qt::QueuedConnection);
  });
}

void SheetRecovery::Wait() {
  FWriter.waitForDone();
}

void SheetRecovery::Remove() {
  FTimer.stop();
  FWriter.waitForDone();
  QFile::remove(CopyFile());
  QFile::remove(NoteFile());
}

}  // namespace numora

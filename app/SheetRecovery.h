#pragma once
// The recovery copy of the spreadsheet's workbook: while it holds unsaved changes, a copy
// is written in the background at most once a minute to the data folder (beside the
// settings), so that a crash or a kill loses at most that minute. A clean end removes it;
// the next start after a crash finds it and offers to restore it.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <optional>

namespace numora {

class SheetDocument;

class SheetRecovery : public QObject {
  Q_OBJECT
 public:
  static constexpr int kInterval = 60000;  // ms from a change to its copy, at most

  SheetRecovery(SheetDocument& Document, const QString& DataFolder, QObject* Parent = nullptr);
  ~SheetRecovery() override;

  // The copy ("Recovery.xls") and the note of the file it belongs to ("Recovery.txt").
  QString CopyFile() const;
  QString NoteFile() const;

  // A copy left by a run that did not end cleanly: the file it belongs to (empty for the
  // scratch workbook) and when it was written.
  struct TFound {
    QString File;
    QDateTime Written;
  };
  std::optional<TFound> Found() const;

  // From now on, changes are copied (Interval ms after the first change not yet copied).
  void Watch(int Interval = kInterval);
  // Writes the copy now, the file itself on a worker thread (Wait waits for it).
  void WriteNow();
  void Wait();
  // Removes the copy (after any write still running).
  void Remove();

 signals:
  // A copy was written (from the user-interface thread, once the file is in place).
  void Written();

 private:
  void DocumentEdited();
  void DocumentStateChanged();

  SheetDocument& FDocument;
  QString FFolder;
  QTimer FTimer;
  QThreadPool FWriter;  // one thread: copies land in the order they were made
};

}  // namespace numora

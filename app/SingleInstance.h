#pragma once
// One calculator per data folder: a second start hands its command line to the running
// one (which comes to the front) and ends, so that two programs never write the same
// settings and tape.

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace numora {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // Key names the data folder (one instance per folder and user).
  explicit SingleInstance(const QString& DataFolder, QObject* Parent = nullptr);
  ~SingleInstance() override;

  // Sends Arguments to the instance already running for this folder; true when one took
  // them (this process should then end).
  bool HandToRunning(const QStringList& Arguments);
  // Becomes the instance for this folder; false when that is impossible.
  bool Listen();

  const QString& ServerName() const { return FName; }

 signals:
  // Another start's arguments (the tool and workbook it asked for, as absolute paths).
  void ArgumentsReceived(const QStringList& Arguments);

 private:
  void Accept();
  QString FName;
  QLocalServer FServer{this};  // a child, so that it moves with this object to a thread
};

}  // namespace numora

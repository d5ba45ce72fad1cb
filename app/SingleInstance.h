#pragma once
// One calculator per data folder: the first start takes the folder's lock (a kernel lock on
// a file in the folder, which ends with its process however that ends) and listens on a
// local socket; a later start hands its command line to it (it comes to the front) and
// ends. A first start that is busy still owns the folder: the later one waits for it, and
// when it does not answer in time, ends without touching the folder's files.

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
  // Stops listening and gives the folder up.
  ~SingleInstance() override;

  enum class TClaim {
    Owner,       // this process is the folder's instance
    HandedOver,  // the running instance took Arguments: this process should end
    Busy,        // the running instance did not take them in time: this process must end
  };
  static constexpr int DefaultWaitMs = 30000;
  // Becomes the folder's instance, or hands Arguments to the one that is, waiting up to
  // WaitMs for it (it may be busy). A lock left by an instance that has ended is taken over.
  TClaim Claim(const QStringList& Arguments, int WaitMs = DefaultWaitMs);
  // Tells the user (on stderr and in a message box) that the folder's instance is busy.
  void TellBusy() const;

  // The parts of Claim. TryLock takes the folder's lock when nobody holds it; Listen, with
  // the lock held, answers later starts; HandToRunning gives Arguments to the instance
  // listening on the folder, waiting up to TimeoutMs for it to take them.
  bool TryLock();
  bool Listen();
  bool HandToRunning(const QStringList& Arguments, int TimeoutMs);

  const QString& ServerName() const { return FName; }
  const QString& LockFileName() const { return FLockFile; }

 signals:
  // Another start's arguments (the tool and workbook it asked for, as absolute paths).
  void ArgumentsReceived(const QStringList& Arguments);

 private:
  enum class THandOver { Taken, NobodyThere, NoAnswer };
  THandOver TryHandOver(const QStringList& Arguments, int TimeoutMs);
  void Accept();

  QString FFolder;
  QString FName;
  QString FLockFile;
  int FLockFd = -1;
  bool FLockUnavailable = false;  // no lock file can be made in the folder
  QLocalServer FServer{this};     // a child, so that it moves with this object to a thread
};

}  // namespace numora

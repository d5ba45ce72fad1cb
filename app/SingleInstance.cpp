#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QMessageBox>
#include <QThread>
#include <algorithm>
#include <cstdio>

namespace numora {

namespace {

// The running instance greets each caller when its event loop gets to it; only then does
// the caller send its arguments, so that a caller that gives up leaves nothing behind.
constexpr char Greeting[] = "numora\n";
// Once greeted, the running instance takes the arguments at once.
constexpr int AnswerMs = 5000;
// A caller kept waiting longer says so on stderr.
constexpr int SayWaitingAfterMs = 2000;
constexpr int SliceMs = 250;

}  // namespace

SingleInstance::SingleInstance(const QString& DataFolder, QObject* Parent)
    : QObject(Parent), FFolder(DataFolder) {
  const QByteArray Folder = QDir(DataFolder).canonicalPath().toUtf8();
  const QByteArray Hash = QCryptographicHash::hash(Folder.isEmpty() ? DataFolder.toUtf8() : Folder,
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
  FName = QStringLiteral("numora-%1-%2").arg(::getuid()).arg(QString::fromLatin1(Hash));
  FLockFile = QDir(DataFolder).filePath(QStringLiteral("numora.lock"));
  // Only this user may connect.
  FServer.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&FServer, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() {
  FServer.close();
  // The file stays: removing it could let two later starts lock two different files.
  if (FLockFd >= 0) ::close(FLockFd);
}

bool SingleInstance::TryLock() {
  if (FLockFd >= 0) return true;
  // A kernel lock: nothing is left to take over after a crash or a kill, and no child
  // process keeps it (close on exec).
  const int Fd =
      ::open(QFile::encodeName(FLockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (Fd < 0) {
    FLockUnavailable = true;
    return false;
  }
  if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) FLockUnavailable = true;
    ::close(Fd);
    return false;
  }
  FLockFd = Fd;
  // Who holds it, for a person who looks.
  const QByteArray Pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
  if (::ftruncate(Fd, 0) == 0) {
    [[maybe_unused]] const ssize_t N = ::pwrite(Fd, Pid.constData(), size_t(Pid.size()), 0);
  }
  return true;
}

bool SingleInstance::Listen() {
  if (FServer.isListening()) return true;
  if (FLockFd >= 0) {
    // The folder is ours: a socket of this name was left by an instance that has ended.
    QLocalServer::removeServer(FName);
    return FServer.listen(FName);
  }
  // No lock could be made in the folder: the socket alone decides.
  if (FServer.listen(FName)) return true;
  QLocalSocket Probe;
  Probe.connectToServer(FName);
  if (Probe.waitForConnected(1000)) return false;
  QLocalServer::removeServer(FName);
  return FServer.listen(FName);
}

SingleInstance::THandOver SingleInstance::TryHandOver(const QStringList& Arguments, int TimeoutMs) {
  const QDeadlineTimer Deadline(std::max(0, TimeoutMs));
  QLocalSocket Socket;
  Socket.connectToServer(FName);
  if (!Socket.waitForConnected(std::clamp(TimeoutMs, 0, 1000))) return THandOver::NobodyThere;
  // Waits for Wanted bytes; false when the other side is gone or time is up.
  QElapsedTimer Waited;
  Waited.start();
  bool ToldWaiting = false;
  auto Receive = [&](QByteArray& Into, qsizetype Wanted, const QDeadlineTimer& Until) {
    while (Into.size() < Wanted) {
      if (Socket.bytesAvailable() > 0) {
        Into += Socket.read(Wanted - Into.size());
        continue;
      }
      if (Socket.state() != QLocalSocket::ConnectedState || Until.hasExpired()) return false;
      Socket.waitForReadyRead(int(std::clamp<qint64>(Until.remainingTime(), 1, SliceMs)));
      if (!ToldWaiting && Waited.elapsed() > SayWaitingAfterMs) {
        ToldWaiting = true;
        std::fprintf(stderr,
                     "numora: Numora Pro already runs on %s and is busy; waiting for it...\n",
                     qPrintable(QDir::toNativeSeparators(FFolder)));
      }
    }
    return true;
  };
  QByteArray Greeted;
  if (!Receive(Greeted, qsizetype(sizeof Greeting - 1), Deadline))
    return Socket.state() == QLocalSocket::ConnectedState ? THandOver::NoAnswer
                                                          : THandOver::NobodyThere;
  if (Greeted != Greeting) return THandOver::NobodyThere;
  QByteArray Data;
  QDataStream Out(&Data, QIODevice::WriteOnly);
  Out << Arguments;
  Socket.write(Data);
  if (!Socket.waitForBytesWritten(AnswerMs)) return THandOver::NobodyThere;
  QByteArray Answer;
  if (!Receive(Answer, 2, QDeadlineTimer(AnswerMs))) return THandOver::NobodyThere;
  return Answer == "ok" ? THandOver::Taken : THandOver::NobodyThere;
}

bool SingleInstance::HandToRunning(const QStringList& Arguments, int TimeoutMs) {
  return TryHandOver(Arguments, TimeoutMs) == THandOver::Taken;
}

SingleInstance::TClaim SingleInstance::Claim(const QStringList& Arguments, int WaitMs) {
  const QDeadlineTimer Deadline(std::max(0, WaitMs));
  for (;;) {
    if (TryLock()) {
      Listen();
      return TClaim::Owner;
    }
    if (FLockUnavailable) {
      if (HandToRunning(Arguments, 2000)) return TClaim::HandedOver;
      Listen();
      return TClaim::Owner;
    }
    // The folder is held: by an instance that answers, one that is busy, or one that is
    // starting or ending (then nobody is there yet, or any more, and the lock tells).
    switch (TryHandOver(Arguments, int(Deadline.remainingTime()))) {
      case THandOver::Taken:
        return TClaim::HandedOver;
      case THandOver::NoAnswer:
        return TClaim::Busy;
      case THandOver::NobodyThere:
        break;
    }
    if (Deadline.hasExpired()) return TClaim::Busy;
    QThread::msleep(50);
  }
}

void SingleInstance::TellBusy() const {
  const QString Message =
      QStringLiteral(
          "Numora Pro is already running on the data folder %1, but it did not answer in time; "
          "it may be busy with a long calculation.\nThis start ends, so that two programs never "
          "write the same files. Try again once it answers.")
          .arg(QDir::toNativeSeparators(FFolder));
  std::fprintf(stderr, "numora: %s\n", qPrintable(QString(Message).replace('\n', ' ')));
  if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    QMessageBox::warning(nullptr, QStringLiteral("Numora Pro"), Message);
}

void SingleInstance::Accept() {
  while (QLocalSocket* Socket = FServer.nextPendingConnection()) {
    connect(Socket, &QLocalSocket::disconnected, Socket, &QObject::deleteLater);
    connect(Socket, &QLocalSocket::readyRead, this, [this, Socket] {
      QDataStream In(Socket);
      In.startTransaction();
      QStringList Arguments;
      In >> Arguments;
      if (!In.commitTransaction()) return;  // wait for the rest
      Socket->write("ok");
      Socket->flush();
      emit ArgumentsReceived(Arguments);
    });
    Socket->write(Greeting, qint64(sizeof Greeting - 1));
    Socket->flush();
  }
}

}  // namespace numora

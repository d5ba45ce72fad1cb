#include "SingleInstance.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QLocalSocket>

namespace numora {

namespace {

constexpr int TimeoutMs = 2000;

}  // namespace

SingleInstance::SingleInstance(const QString& DataFolder, QObject* Parent) : QObject(Parent) {
  const QByteArray Folder = QDir(DataFolder).canonicalPath().toUtf8();
  const QByteArray Hash = QCryptographicHash::hash(Folder.isEmpty() ? DataFolder.toUtf8() : Folder,
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
  FName = QStringLiteral("numora-%1-%2").arg(::getuid()).arg(QString::fromLatin1(Hash));
  // Only this user may connect.
  FServer.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&FServer, &QLocalServer::newConnection, this, &SingleInstance::Accept);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::HandToRunning(const QStringList& Arguments) {
  QLocalSocket Socket;
  Socket.connectToServer(FName);
  if (!Socket.waitForConnected(TimeoutMs)) return false;
  QByteArray Data;
  QDataStream Out(&Data, QIODevice::WriteOnly);
  Out << Arguments;
  Socket.write(Data);
  if (!Socket.waitForBytesWritten(TimeoutMs)) return false;
  // The running instance answers once it has the arguments.
  if (!Socket.waitForReadyRead(TimeoutMs)) return false;
  return Socket.readAll() == "ok";
}

bool SingleInstance::Listen() {
  if (FServer.listen(FName)) return true;
  // A socket left by a program that ended without closing it: nobody answers there.
  QLocalSocket Probe;
  Probe.connectToServer(FName);
  if (Probe.waitForConnected(TimeoutMs)) return false;
  QLocalServer::removeServer(FName);
  return FServer.listen(FName);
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
  }
}

}  // namespace numora

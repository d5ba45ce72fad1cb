// One calculator per data folder: a second start hands its command line to the first, waits
// for a first that is busy, and never runs on the same files; a folder whose owner was
// killed is taken over.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "SingleInstance.h"

namespace numora {

namespace {

// The stand-in instance (instance_holder) started on Folder, busy for BusyMs; true once it
// owns the folder.
bool StartHolder(QProcess& Holder, const QString& Folder, int BusyMs) {
  Holder.start(QStringLiteral(NUMORA_INSTANCE_HOLDER), {Folder, QString::number(BusyMs)});
  if (!Holder.waitForStarted()) return false;
  while (!Holder.canReadLine())
    if (!Holder.waitForReadyRead(10000)) return false;
  return Holder.readLine() == "owner\n";
}

// What the stand-in said after "owner", until it was ended.
QStringList HolderLines(QProcess& Holder) {
  Holder.kill();
  Holder.waitForFinished(10000);
  return QString::fromUtf8(Holder.readAllStandardOutput())
      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  // The first instance runs its event loop in a thread of its own here, as it would in
  // its own process; the second talks to it over the real local socket.
  void SecondHandsItsArgumentsToTheFirst() {
    QTemporaryDir Folder;
    QThread Thread;
    auto* First = new SingleInstance(Folder.path());
    QVERIFY(First->TryLock());
    QVERIFY(First->Listen());
    First->moveToThread(&Thread);
    QSignalSpy Received(First, &SingleInstance::ArgumentsReceived);
    Thread.start();

    SingleInstance Second(Folder.path());
    const QStringList Arguments{QStringLiteral("numora"), QStringLiteral("--tool"),
                                QStringLiteral("plot"), QStringLiteral("/home/u/book.xls")};
    QVERIFY(!Second.TryLock());  // the folder is taken
    QCOMPARE(Second.Claim(Arguments, 10000), SingleInstance::TClaim::HandedOver);
    QTRY_COMPARE(Received.count(), 1);
    QCOMPARE(Received.first().first().toStringList(), Arguments);

    // Another folder is another calculator.
    QTemporaryDir Other;
    SingleInstance Elsewhere(Other.path());
    QVERIFY(Elsewhere.ServerName() != Second.ServerName());
    QVERIFY(!Elsewhere.HandToRunning(Arguments, 500));
    QCOMPARE(Elsewhere.Claim(Arguments, 500), SingleInstance::TClaim::Owner);

    QMetaObject::invokeMethod(First, &QObject::deleteLater);
    Thread.quit();
    Thread.wait();
  }

  // A first instance busy in a long calculation (its event loop stands still) still owns the
  // folder: a start that cannot wait ends without it and leaves nothing behind; one that
  // waits hands its arguments over once the first is free.
  void aBusyFirstInstanceKeepsTheFolder() {
    QTemporaryDir Folder;
    QProcess Holder;
    QVERIFY(StartHolder(Holder, Folder.path(), 3000));
    SingleInstance Second(Folder.path());
    QCOMPARE(Second.Claim({QStringLiteral("numora"), QStringLiteral("gave-up")}, 500),
             SingleInstance::TClaim::Busy);
    QVERIFY(!Second.TryLock());
    QCOMPARE(Second.Claim({QStringLiteral("numora"), QStringLiteral("waited")}, 20000),
             SingleInstance::TClaim::HandedOver);
    // The hand-over is done when the holder has the arguments; it prints them a moment later.
    QTRY_VERIFY_WITH_TIMEOUT(Holder.peek(Holder.bytesAvailable()).contains("numora waited"), 10000);
    QCOMPARE(HolderLines(Holder), (QStringList{"ready", "numora waited"}));
  }

  // A lock whose owner was killed (its file and its socket are left behind) is taken over.
  void aKilledInstancesFolderIsTakenOver() {
    QTemporaryDir Folder;
    QProcess Holder;
    QVERIFY(StartHolder(Holder, Folder.path(), 0));
    SingleInstance Next(Folder.path());
    QVERIFY(!Next.TryLock());
    Holder.kill();
    QVERIFY(Holder.waitForFinished(10000));
    QVERIFY(QFile::exists(Next.LockFileName()));
    QCOMPARE(Next.Claim({QStringLiteral("numora")}, 5000), SingleInstance::TClaim::Owner);
    // Now it owns the folder: another start is refused the lock.
    QProcess Later;
    Later.start(QStringLiteral(NUMORA_INSTANCE_HOLDER), {Folder.path(), QStringLiteral("0")});
    QVERIFY(Later.waitForFinished(10000));
    QCOMPARE(Later.readAllStandardOutput(), QByteArray("refused\n"));
  }

  // The real program, started while the folder's instance is busy: it waits, hands its
  // command line over, ends, and never touches the folder's files.
  void theProgramWaitsForABusyInstance() {
    QTemporaryDir Folder;
    const QString Program = Folder.filePath(QStringLiteral("numora"));
    QVERIFY(QFile::copy(QStringLiteral(NUMORA_PROGRAM), Program));
    QProcess Holder;
    QVERIFY(StartHolder(Holder, Folder.path(), 4000));
    QProcess Second;
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Second.setProcessEnvironment(Env);
    Second.setWorkingDirectory(Folder.path());
    Second.start(Program, {QStringLiteral("--tool"), QStringLiteral("plot")});
    QVERIFY(Second.waitForFinished(30000));
    QCOMPARE(Second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Second.exitCode(), 0);
    QCOMPARE(HolderLines(Holder), (QStringList{"ready", "numora --tool plot"}));
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"numora", "numora.lock"}));
  }

  // The real program: a second start in the same folder ends at once with success and
  // leaves the first running; after a first that was killed, the next start takes over.
  void TheProgramStartsOncePerFolder() {
    QTemporaryDir Folder;
    const QString Program = Folder.filePath(QStringLiteral("numora"));
    QVERIFY(QFile::copy(QStringLiteral(NUMORA_PROGRAM), Program));
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto Start = [&](QProcess& P) {
      P.setProcessEnvironment(Env);
      P.setWorkingDirectory(Folder.path());
      P.start(Program, {});
      return P.waitForStarted();
    };
    const QString Server = SingleInstance(Folder.path()).ServerName();
    auto Answers = [&Server] {
      QLocalSocket Socket;
      Socket.connectToServer(Server);
      return Socket.waitForConnected(200);
    };

    QProcess First, Second, Third;
    QVERIFY(Start(First));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(), 10000);
    QVERIFY(Start(Second));
    QVERIFY(Second.waitForFinished(10000));
    QCOMPARE(Second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(Second.exitCode(), 0);
    QCOMPARE(First.state(), QProcess::Running);

    // Killed, the first leaves its socket behind; nobody answers there any more.
    First.kill();
    QVERIFY(First.waitForFinished(10000));
    QVERIFY(!Answers());
    QVERIFY(Start(Third));
    QTRY_VERIFY_WITH_TIMEOUT(Answers(), 10000);
    QCOMPARE(Third.state(), QProcess::Running);
    Third.terminate();
    QVERIFY(Third.waitForFinished(10000));
  }
};

}  // namespace numora

QObject* NewSingleInstanceTest() {
  return new numora::SingleInstanceTest;
}

#include "SingleInstanceTest.moc"

// One calculator per data folder: a second start hands its command line to the first.

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "SingleInstance.h"

namespace numora {

class SingleInstanceTest : public QObject {
  Q_OBJECT

 private slots:
  // The first instance runs its event loop in a thread of its own here, as it would in
  // its own process; the second talks to it over the real local socket.
  void SecondHandsItsArgumentsToTheFirst() {
    QTemporaryDir Folder;
    QThread Thread;
    auto* First = new SingleInstance(Folder.path());
    QVERIFY(First->Listen());
    First->moveToThread(&Thread);
    QSignalSpy Received(First, &SingleInstance::ArgumentsReceived);
    Thread.start();

    SingleInstance Second(Folder.path());
    const QStringList Arguments{QStringLiteral("numora"), QStringLiteral("--tool"),
                                QStringLiteral("plot"), QStringLiteral("/home/u/book.xls")};
    QVERIFY(Second.HandToRunning(Arguments));
    QTRY_COMPARE(Received.count(), 1);
    QCOMPARE(Received.first().first().toStringList(), Arguments);

    // Another folder is another calculator.
    QTemporaryDir Other;
    SingleInstance Elsewhere(Other.path());
    QVERIFY(Elsewhere.ServerName() != Second.ServerName());
    QVERIFY(!Elsewhere.HandToRunning(Arguments));

    QMetaObject::invokeMethod(First, &QObject::deleteLater);
    Thread.quit();
    Thread.wait();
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

// A stand-in for a running Numora Pro, for the tests of the single instance: it takes the
// data folder as the program does and says "owner" (or "refused"), stays busy for a while
// without turning its event loop (as the program does in a long workbook calculation),
// says "ready", then prints the arguments of each later start on a line of their own.
// Usage: instance_holder FOLDER BUSY_MS

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "SingleInstance.h"

int main(int argc, char* argv[]) {
  QCoreApplication App(argc, argv);
  const QStringList Arguments = App.arguments();
  numora::SingleInstance Instance(Arguments.value(1));
  auto Say = [](const QString& Line) {
    std::printf("%s\n", qPrintable(Line));
    std::fflush(stdout);
  };
  if (!Instance.TryLock() || !Instance.Listen()) {
    Say(QStringLiteral("refused"));
    return 1;
  }
  QObject::connect(&Instance, &numora::SingleInstance::ArgumentsReceived,
                   [&Say](const QStringList& Given) { Say(Given.join(QLatin1Char(' '))); });
  Say(QStringLiteral("owner"));
  QThread::msleep(Arguments.value(2).toULong());
  Say(QStringLiteral("ready"));
  return App.exec();
}

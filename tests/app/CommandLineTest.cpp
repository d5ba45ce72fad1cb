// The program's command line: tools by name, a workbook, and clear refusals.

#include <QTest>

#include "CommandLine.h"

namespace numora {

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadsToolsAndWorkbooks_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<int>("Tool");  // -1: none
    QTest::addColumn<QString>("Workbook");
    QTest::addColumn<QString>("ErrorPart");
    auto Row = [](const char* Name, QStringList Args, int Tool, QString Workbook,
                  QString ErrorPart) {
      Args.prepend(QStringLiteral("numora"));
      QTest::newRow(Name) << Args << Tool << Workbook << ErrorPart;
    };
    const int Plot = int(TNmTool::Plot);
    Row("nothing", {}, -1, {}, {});
    Row("tool", {"--tool", "plot"}, Plot, {}, {});
    Row("tool=", {"--tool=plot"}, Plot, {}, {});
    Row("workbook", {"book.xls"}, -1, "book.xls", {});
    Row("unknown tool", {"--tool", "graph"}, -1, {}, "unknown tool 'graph'");
    Row("no tool name", {"--tool"}, -1, {}, "--tool");
    Row("unknown option", {"--frobnicate"}, -1, {}, "frobnicate");
    Row("two workbooks", {"a.xls", "b.xls"}, -1, {}, "one workbook");
  }

  void ReadsToolsAndWorkbooks() {
    QFETCH(QStringList, Arguments);
    QFETCH(int, Tool);
    QFETCH(QString, Workbook);
    QFETCH(QString, ErrorPart);
    const TNmCommandLine C = ReadCommandLine(Arguments);
    QCOMPARE(C.Tool ? int(*C.Tool) : -1, Tool);
    QCOMPARE(C.Workbook, Workbook);
    if (ErrorPart.isEmpty())
      QVERIFY2(C.Error.isEmpty(), qPrintable(C.Error));
    else
      QVERIFY2(C.Error.contains(ErrorPart), qPrintable(C.Error));
  }
};

}  // namespace numora

QObject* NewCommandLineTest() {
  return new numora::CommandLineTest;
}

#include "CommandLineTest.moc"

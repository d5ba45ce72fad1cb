// The program's command line: tools by name, a workbook, and clear refusals.

#include <QTest>

#include "CommandLine.h"

namespace numora {

class CommandLineTest : public QObject {
  Q_OBJECT

 private slots:
  void ReadsToolsAndWorkbooks_data() {
    QTest::addColumn<QStringList>("Arguments");
    QTest::addColumn<bool>("PlotBuilt");
    QTest::addColumn<int>("Tool");  // -1: none
    QTest::addColumn<QString>("Workbook");
    QTest::addColumn<QString>("ErrorPart");
    auto Row = [](const char* Name, QStringList Args, bool PlotBuilt, int Tool, QString Workbook,
                  QString ErrorPart) {
      Args.prepend(QStringLiteral("numora"));
      QTest::newRow(Name) << Args << PlotBuilt << Tool << Workbook << ErrorPart;
    };
    const int Plot = int(TNmTool::Plot);
    Row("nothing", {}, true, -1, {}, {});
    Row("tool", {"--tool", "plot"}, true, Plot, {}, {});
    Row("tool=", {"--tool=plot"}, true, Plot, {}, {});
    Row("tool not built", {"--tool", "plot"}, false, -1, {}, "not part of this build");
    Row("unknown tool", {"--tool", "graph"}, true, -1, {}, "unknown tool 'graph'");
    Row("no tool name", {"--tool"}, true, -1, {}, "--tool");
    Row("unknown option", {"--frobnicate"}, true, -1, {}, "frobnicate");
    Row("two workbooks", {"a.xls", "b.xls"}, true, -1, {}, "one workbook");
  }

  void ReadsToolsAndWorkbooks() {
    QFETCH(QStringList, Arguments);
    QFETCH(bool, PlotBuilt);
    QFETCH(int, Tool);
    QFETCH(QString, Workbook);
    QFETCH(QString, ErrorPart);
    const TNmCommandLine C = ReadCommandLine(
        Arguments, [PlotBuilt](TNmTool T) { return PlotBuilt && T == TNmTool::Plot; });
    QCOMPARE(C.Tool ? int(*C.Tool) : -1, Tool);
    QCOMPARE(C.Workbook, Workbook);
    if (ErrorPart.isEmpty())
      QVERIFY2(C.Error.isEmpty(), qPrintable(C.Error));
    else
      QVERIFY2(C.Error.contains(ErrorPart), qPrintable(C.Error));
  }

  void AWorkbookNeedsTheSpreadsheet() {
    const QStringList Args{QStringLiteral("numora"), QStringLiteral("book.xls")};
    QCOMPARE(ReadCommandLine(Args, [](TNmTool) { return true; }).Workbook,
             QStringLiteral("book.xls"));
    QVERIFY(ReadCommandLine(Args, [](TNmTool) {
              return false;
            }).Error.contains(QStringLiteral("book.xls")));
  }
};

}  // namespace numora

QObject* NewCommandLineTest() {
  return new numora::CommandLineTest;
}

#include "CommandLineTest.moc"

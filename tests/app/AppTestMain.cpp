// The program's own pieces: its command line, its single instance per data folder, the tape
// sent to the spreadsheet, and the session with the spreadsheet's document.

#include <QApplication>
#include <QTest>

QObject* NewSingleInstanceTest();
QObject* NewCommandLineTest();
QObject* NewTapeToSheetTest();
QObject* NewSessionTest();

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  int Failed = 0;
  for (QObject* Test :
       {NewSingleInstanceTest(), NewCommandLineTest(), NewTapeToSheetTest(), NewSessionTest()}) {
    Failed += QTest::qExec(Test, argc, argv);
    delete Test;
  }
  return Failed;
}

// The program's own pieces: its command line and its single instance per data folder.

#include <QApplication>
#include <QTest>

QObject* NewSingleInstanceTest();
QObject* NewCommandLineTest();
QObject* NewTapeToSheetTest();

int main(int argc, char* argv[]) {
  QApplication App(argc, argv);
  int Failed = 0;
  for (QObject* Test : {NewSingleInstanceTest(), NewCommandLineTest(), NewTapeToSheetTest()}) {
    Failed += QTest::qExec(Test, argc, argv);
    delete Test;
  }
  return Failed;
}

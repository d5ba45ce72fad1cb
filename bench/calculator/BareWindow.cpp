// The floor for start-up: a Qt program that shows one empty window and nothing else,
// measured beside the calculator by startup.sh.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QWidget Window;
  Window.setWindowTitle(QStringLiteral("Bare Qt window"));
  Window.resize(300, 400);
  Window.show();
  return App.exec();
}

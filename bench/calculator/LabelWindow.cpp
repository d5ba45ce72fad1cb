// The floor for a window that shows text: the bare window with one label, which is what
// reading the font configuration and loading one font add. Measured by startup.sh beside
// the calculator and the bare window.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QWidget Window;
  Window.setWindowTitle(QStringLiteral("Qt window with a label"));
  auto* Layout = new QVBoxLayout(&Window);
  Layout->addWidget(new QLabel(QStringLiteral("0")));
  Window.resize(300, 400);
  Window.show();
  return App.exec();
}

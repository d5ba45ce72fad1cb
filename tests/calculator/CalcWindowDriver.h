#pragma once
// Drives the calculator window as a user does, on a temporary data folder: finds its
// controls by object name, types keys, clicks buttons, and reads what the displays, the
// tape and the files left behind show.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>

#include "PromptRecorder.h"
#include "numora/calc/CalcWindow.h"
#include "numora/engine/NmLocale.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmDataFolder.h"
#include "numora/ui/NmQtLocale.h"

namespace numora::test {

// Runs Action on the next modal dialog with that object name once it is shown.
inline void OnModal(const QString& Name, std::function<void(QDialog&)> Action) {
  auto* Poll = new QTimer(qApp);
  Poll->setInterval(10);
  QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Name, Action] {
    auto* D = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (D && D->objectName() == Name) {
      Poll->stop();
      Poll->deleteLater();
      Action(*D);
    }
  });
  Poll->start();
}

// The child of Parent called Name; a missing control ends the test program.
template <typename T = QWidget>
T* Child(const QObject& Parent, const char* Name) {
  T* C = Parent.findChild<T*>(QString::fromLatin1(Name));
  if (!C)
    qFatal("no %s named %s in %s", T::staticMetaObject.className(), Name,
           qPrintable(Parent.objectName()));
  return C;
}

inline QString ReadText(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(F.readAll());
}

// A tape file's text without its keys line: the tape lines as a reader of them sees them.
inline QString ReadTapeLines(const QString& Path) {
  QStringList Lines = ReadText(Path).split(QStringLiteral("\r\n"));
  for (qsizetype I = Lines.size() - 1; I >= 0; --I)
    if (Lines[I].startsWith(QStringLiteral("--Keys-- 1 ")) && I + 1 < Lines.size() &&
        Lines[I + 1] == QStringLiteral("--End--")) {
      Lines.removeAt(I);
      break;
    }
  return Lines.join(QStringLiteral("\r\n"));
}

inline bool WriteText(const QString& Path, const QByteArray& Data) {
  QFile F(Path);
  return F.open(QIODevice::WriteOnly) && F.write(Data) == Data.size();
}

class CalcWindowDriver {
 public:
  CalcWindowDriver() : Dir(std::make_unique<QTemporaryDir>()) {}
  ~CalcWindowDriver() {
    Window.reset();
    Data.reset();
  }

  bool Valid() const { return Dir->isValid(); }
  QString Folder() const { return Dir->path(); }
  QString IniPath() const { return Dir->filePath(QStringLiteral("numora.ini")); }
  QString TapeFile() const { return NmTapeFile(Dir->path()); }

  // Starts the program on the temporary data folder.
  void Start() {
    Data = std::make_unique<DataModule>(Dir->path());
    Window = std::make_unique<CalcWindow>(*Data, Prompts);
    Window->show();
  }
  // Ends it the way a user does, with Esc.
  void Stop() {
    QTest::keyClick(Window.get(), Qt::Key_Escape);
    Window.reset();
    Data.reset();
  }

  CalcWindow& W() const { return *Window; }
  // What the windows of this driver told the user, in order.
  QStringList Told() const {
    QStringList Texts;
    for (const auto& M : Prompts.Messages()) Texts << M.Text;
    return Texts;
  }
  const PromptRecorder& Recorder() const { return Prompts; }
  DataModule& DM() const { return *Data; }
  QToolButton* Button(const char* Name) const { return Child<QToolButton>(*Window, Name); }
  QListWidget* TapeList() const { return Child<QListWidget>(*Window, "TapeList"); }
  QLabel* Label(const char* Name) const { return Child<QLabel>(*Window, Name); }

  void Type(const QString& Keys) const { QTest::keyClicks(Window.get(), Keys); }
  void Click(const char* Name) const { QTest::mouseClick(Button(Name), Qt::LeftButton); }

  QStringList Tape() const {
    QStringList Lines;
    const QListWidget* L = TapeList();
    for (int I = 0; I < L->count(); ++I) Lines << L->item(I)->text();
    return Lines;
  }
  QStringList TapeEnd(int N) const { return Tape().mid(Tape().size() - N); }
  // Puts Lines on the tape, as a tape file read at start would.
  void SetTape(const QStringList& Lines) const {
    TapeList()->clear();
    TapeList()->addItems(Lines);
  }
  QString Display() const { return Label("ValueDisplay")->text(); }
  // The menu bar stands above the keys' fixed layout: the window is this much taller.
  int MenuHeight() const { return Child<QWidget>(*Window, "MenuBar")->height(); }
  QString Memory() const { return Label("MemoryDisplay")->text(); }

 private:
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<DataModule> Data;
  test::PromptRecorder Prompts;  // outlives every window of the driver
  std::unique_ptr<CalcWindow> Window;
};

// What every window test does before its first test: never the user's own folders, and the
// locale hook the program installs.
inline void PrepareWindowTests() {
  QStandardPaths::setTestModeEnabled(true);
  InstallQtLocaleHook();
}

// Before each test: the real screen's height and a window started on a fresh folder.
inline std::unique_ptr<CalcWindowDriver> StartedWindow() {
  CalcWindow::ScreenHeightOverride = 0;
  auto D = std::make_unique<CalcWindowDriver>();
  if (!D->Valid()) qFatal("no temporary folder for the window's files");
  D->Start();
  return D;
}

// After each test: the window gone, the screen height and separators as they were.
inline void EndWindowTest(std::unique_ptr<CalcWindowDriver>& D) {
  D.reset();
  CalcWindow::ScreenHeightOverride = 0;
  SetLocaleHook({});
  InstallQtLocaleHook();
}

}  // namespace numora::test

// Numora Pro: the calculator window and, around it, the tools it opens.

#include <fontconfig/fontconfig.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>
#include <cfenv>
#include <csignal>
#include <cstdio>
#include <thread>

#include "CommandLine.h"
#include "Session.h"
#include "SingleInstance.h"
#include "Tools.h"
#include "numora/calc/CalcWindow.h"
#include "numora/ui/NmDataFolder.h"
#include "numora/ui/NmQtLocale.h"
#include "numora/ui/UserPrompts.h"

namespace {

int SignalPipe[2] = {-1, -1};
bool EndedBySignal = false;

void OnSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] ssize_t N = ::write(SignalPipe[0], &Byte, 1);
}

// A desktop session that ends with a signal still gets the settings, the tape and the
// scratch workbook saved, and unsaved changes to a workbook's file kept for the next start.
void QuitOnSignals(QApplication& App) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) return;
  auto* Notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, &App);
  QObject::connect(Notifier, &QSocketNotifier::activated, &App, [&App] {
    char Byte;
    [[maybe_unused]] ssize_t N = ::read(SignalPipe[1], &Byte, 1);
    EndedBySignal = true;
    App.quit();
  });
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (int Sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(Sig, &Action, nullptr);
}

// This start's request as the running instance reads it: the workbook as an absolute path,
// since the two may have started in different folders.
QStringList ForwardedArguments(const numora::TNmCommandLine& Command) {
  QStringList Arguments{QStringLiteral("numora")};
  if (Command.Tool)
    Arguments << QStringLiteral("--tool")
              << QString::fromLatin1(numora::NmToolName(*Command.Tool).data(),
                                     qsizetype(numora::NmToolName(*Command.Tool).size()));
  if (!Command.Workbook.isEmpty()) Arguments << QFileInfo(Command.Workbook).absoluteFilePath();
  return Arguments;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Overflow gives infinity and invalid operations NaN; nothing traps.
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);

  QCoreApplication::setApplicationName(QStringLiteral("numora"));
  QCoreApplication::setApplicationVersion(QStringLiteral(NUMORA_VERSION));
  // The command line is read before a display is needed: --help works anywhere.
  QStringList Arguments;
  for (int I = 0; I < argc; ++I) Arguments << QString::fromLocal8Bit(argv[I]);
  const numora::TNmCommandLine Command = numora::ReadCommandLine(Arguments);
  if (!Command.Error.isEmpty()) {
    std::fprintf(stderr, "numora: %s\n", qPrintable(Command.Error));
    return 2;
  }
  if (Command.Exit) return 0;

  // The font configuration (some fifty files) is read on another core while the display
  // connection and the platform come up; the calculator's first text waits for it.
  std::jthread FontSetup([] { FcInit(); });
  QApplication App(argc, argv);
  // Desktops match the windows to the installed desktop entry and show its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(NUMORA_APP_ID));
  QuitOnSignals(App);
  numora::InstallQtLocaleHook();

  const QString Folder = numora::NmDataFolder();
  // A calculator already running on this folder takes this start's command line; one that
  // is busy still owns the folder, and this start never runs on the same files.
  numora::SingleInstance Instance(Folder);
  switch (Instance.Claim(ForwardedArguments(Command))) {
    case numora::SingleInstance::TClaim::Owner:
      break;
    case numora::SingleInstance::TClaim::HandedOver:
      return 0;
    case numora::SingleInstance::TClaim::Busy:
      Instance.TellBusy();
      return 1;
  }

  numora::DialogPrompts Prompts;
  numora::Session Session(Folder, Prompts);
  FontSetup.join();
  numora::CalcWindow Calc(Session.Data(), Session.Prompts());
  Prompts.SetParent(&Calc);
  Session.SetCalculatorWindow(&Calc);
  // Unsaved changes to a workbook's file are settled before the program ends.
  Calc.SetCloseGuard([&Session] { return Session.MayQuit(); });
  numora::Tools Tools(Session, Calc.Link(), &Calc);
  for (const numora::TNmToolName& T : numora::NmToolNames())
    Calc.SetToolOpener(T.Tool, Tools.Opener(T.Tool));
  Calc.SetTapeSender([&Tools](const QStringList& Lines, int Decimals, bool Grouping) {
    Tools.SendTapeToSheet(Lines, Decimals, Grouping);
  });
  Calc.show();
  // The window icon, the workbook and the tools asked for on the command line come once the
  // calculator is on the screen; a second start's workbook asks first about unsaved changes.
  QTimer::singleShot(0, &Calc, [&] {
    // Drawn at every size a window manager may ask for: after the first paint, not before.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/numora/icons/numora.svg")));
    Session.Start(Command.Workbook);
    if (Command.Tool) Tools.Opener (*Command.Tool)();
  });
  auto Open = [&Tools, &Session](const numora::TNmCommandLine& C) {
    if (!C.Workbook.isEmpty()) Session.OpenWorkbook(C.Workbook);
    if (C.Tool) Tools.Opener (*C.Tool)();
  };
  QObject::connect(&Instance, &numora::SingleInstance::ArgumentsReceived, &Calc,
                   [&](const QStringList& Arguments) {
                     Calc.showNormal();
                     Calc.raise();
                     Calc.activateWindow();
                     const numora::TNmCommandLine Other = numora::ReadCommandLine(Arguments);
                     if (Other.Error.isEmpty())
                       QTimer::singleShot(0, &Calc, [Open, Other] { Open(Other); });
                   });
  const int Result = App.exec();
  Calc.SaveState();
  Session.Finish(!EndedBySignal);
  return Result;
}

// Numora Pro: the calculator window and, around it, the tools it opens.

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cfenv>
#include <csignal>

#include "numora/DOZCalcData.h"
#include "numora/DOZCalcs.h"
#include "numora/NmDataFolder.h"
#include "numora/NmQtLocale.h"

namespace {

int SignalPipe[2] = {-1, -1};

void OnSignal(int) {
  const char Byte = 1;
  [[maybe_unused]] ssize_t N = ::write(SignalPipe[0], &Byte, 1);
}

// A desktop session that ends with a signal still gets the settings and tape saved.
void QuitOnSignals(QApplication& App) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0) return;
  auto* Notifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, &App);
  QObject::connect(Notifier, &QSocketNotifier::activated, &App, [&App] {
    char Byte;
    [[maybe_unused]] ssize_t N = ::read(SignalPipe[1], &Byte, 1);
    App.quit();
  });
  struct sigaction Action {};
  Action.sa_handler = OnSignal;
  sigemptyset(&Action.sa_mask);
  Action.sa_flags = SA_RESTART;
  for (int Sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(Sig, &Action, nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Overflow gives infinity and invalid operations NaN; nothing traps.
  std::feclearexcept(FE_ALL_EXCEPT);
  fedisableexcept(FE_ALL_EXCEPT);

  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("numora"));
  QuitOnSignals(App);
  numora::InstallQtLocaleHook();

  numora::TNmCalcDM DM(numora::NmDataFolder());
  numora::TNmCalcForm Form(DM);
  Form.show();
  const int Result = App.exec();
  Form.SaveState();
  return Result;
}

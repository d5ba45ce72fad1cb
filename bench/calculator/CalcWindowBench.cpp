// The calculator window's share of the start-up: creating the data module and the main
// window (settings read, tape loaded), showing it and processing its first paint, on the
// offscreen platform. Also one typed calculation through the key handler.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include "numora/calc/CalcWindow.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmQtLocale.h"
#include "numora/ui/UserPrompts.h"

namespace {

void BM_CreateAndShowWindow(benchmark::State& State) {
  QTemporaryDir Dir;
  numora::DialogPrompts Prompts;
  for (auto _ : State) {
    numora::DataModule DM(Dir.path());
    numora::CalcWindow Form(DM, Prompts);
    Form.show();
    QApplication::processEvents();
    Form.grab();  // the first paint of every control
  }
}
BENCHMARK(BM_CreateAndShowWindow)->Unit(benchmark::kMillisecond);

void BM_TypeACalculation(benchmark::State& State) {
  QTemporaryDir Dir;
  numora::DataModule DM(Dir.path());
  numora::DialogPrompts Prompts;
  numora::CalcWindow Form(DM, Prompts);
  Form.show();
  const QString Keys = QStringLiteral("12+3*2=");
  int Typed = 0;
  for (auto _ : State) {
    for (QChar C : Keys) {
      QKeyEvent Press(QEvent::KeyPress, 0, Qt::NoModifier, QString(C));
      QApplication::sendEvent(&Form, &Press);
    }
    // Keep the tape short, as a user would with the clear-tape button.
    if (++Typed % 200 == 0) Form.findChild<QToolButton*>(QStringLiteral("ClearTapeBtn"))->click();
  }
}
BENCHMARK(BM_TypeACalculation)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("NUMORA_SILENT", "1");
  QApplication App(argc, argv);
  numora::InstallQtLocaleHook();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The cell commands of the spreadsheet window over a sheet of 65536 x 16 numbers, from the
// button to the repainted grid: bold on and off, border preset 5 (every line thin), and a
// number format on the same block.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "PromptRecorder.h"
#include "SheetFormatting.h"
#include "SheetView.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/sheet/Workbook.h"
#include "numora/ui/DataModule.h"

using namespace numora;
using namespace numora::sheet;

namespace {

const Rect kBlock{0, 0, 15, kMaxRows - 1};

struct TWindow {
  QTemporaryDir Dir;
  DataModule Data{Dir.path()};
  test::PromptRecorder Prompts;
  SheetDocument Document{Dir.path(), Prompts};
  SheetWindow Window{Document};

  TWindow() {
    Workbook& B = Window.Book();
    B.SetRecording(false);
    {
      UpdateBatch Batch(B);
      for (int C = 0; C < 16; ++C)
        for (int R = 0; R < kMaxRows; ++R)
          B.ActiveSheet().GetCell(C, R).SetValue(CellValue::FromNumber(R + C + 0.5));
    }
    B.SetRecording(true);
    Window.resize(1024, 768);
    Window.show();
    B.ActiveSheet().SetSelection(kBlock);
    QApplication::processEvents();
  }
  // Runs a command and repaints the grid at once.
  void Repaint() {
    Window.View()->viewport()->repaint();
    QApplication::processEvents();
  }
};

void BoldButton(benchmark::State& State) {
  TWindow W;
  QAction* Bold = W.Window.Action(QStringLiteral("actBold"));
  for (auto _ : State) {
    Bold->trigger();
    W.Repaint();
  }
  if (W.Window.Book().UndoList().size() != std::min<size_t>(State.iterations(), 25))
    State.SkipWithError("each press is one undo step");
}
BENCHMARK(BoldButton)->Unit(benchmark::kMillisecond)->Iterations(8);

void BorderPresetAllLines(benchmark::State& State) {
  TWindow W;
  for (auto _ : State) {
    W.Window.Formatting()->ApplyBorderPreset(5);
    W.Repaint();
  }
  if (W.Window.Book().ActiveSheet().GetCell(7, 40000).Style().Edges[esTop].Style != LineStyle::Thin)
    State.SkipWithError("inner lines missing");
}
BENCHMARK(BorderPresetAllLines)->Unit(benchmark::kMillisecond)->Iterations(8);

// A number format as the format cells dialog applies it: one restyling of the block.
void NumberFormat(benchmark::State& State) {
  TWindow W;
  uint16_t Format = 4;
  for (auto _ : State) {
    W.Window.Book().ActiveSheet().ModifyStyles(kBlock,
                                               [&](CellStyle& S, int, int) { S.Format = Format; });
    W.Repaint();
    Format = Format == 4 ? 10 : 4;
  }
}
BENCHMARK(NumberFormat)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

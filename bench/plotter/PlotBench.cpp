// The 3D plot: computing the mesh against the formula evaluator's own grid loop, and
// redrawing the surface while the mouse turns it. Run under xvfb-run (Mesa's software
// renderer on this machine):
//   xvfb-run -a -s '-screen 0 1280x1024x24' build/bench/plotter/plot_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <ctime>
#include <memory>
#include <vector>

#include "numora/plot/Express.h"
#include "numora/plot/PlotMesh.h"
#include "numora/plot/PlotView.h"
#include "numora/plot/PlotWindow.h"
#include "numora/ui/DataModule.h"

namespace {

using numora::extended;

const char* const Formula = "cos(x+pi*sin(y))";

// 201 x 201 points from -1 to 1: steps of 1 hundredth.
numora::TPlotGrid Grid201() {
  return numora::MakePlotGrid(1, "1", 1, "1");
}

void PerPoint(benchmark::State& State, int64_t Points) {
  State.counters["ns_per_point"] = benchmark::Counter(
      static_cast<double>(Points),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The evaluator's own figure: one call per point of the same grid, nothing else.
void BM_ParserGrid(benchmark::State& State) {
  numora::TExpress E;
  E.SetExpression(Formula);
  numora::TPlotMesh Points;  // only for the grid's x and y
  const numora::TPlotGrid G = Grid201();
  Points.Compute(*E.Code(), G);
  std::vector<extended> Ys;
  for (int J = 0; J <= G.NY; ++J) Ys.push_back(Points.Y(J));
  for (auto _ : State) {
    extended Sum = 0;
    for (int I = 0; I <= G.NX; ++I) {
      const extended X = Points.X(I);
      for (int J = 0; J <= G.NY; ++J) Sum += E.Evaluate(X, Ys[J], 0);
    }
    benchmark::DoNotOptimize(Sum);
  }
  PerPoint(State, int64_t(G.NX + 1) * (G.NY + 1));
}
BENCHMARK(BM_ParserGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window's mesh: the same points stored as floats with the range of the values, on
// the given number of threads (0: one per processor).
void BM_PlotMesh(benchmark::State& State) {
  numora::TExpress E;
  E.SetExpression(Formula);
  const numora::TPlotGrid G = Grid201();
  numora::TPlotMesh Mesh;
  for (auto _ : State) {
    Mesh.Compute(*E.Code(), G, static_cast<int>(State.range(0)));
    benchmark::DoNotOptimize(Mesh.ZMax());
  }
  PerPoint(State, int64_t(G.NX + 1) * (G.NY + 1));
}
BENCHMARK(BM_PlotMesh)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Redrawing the smooth-shaded, filled surface of SIDE x SIDE points in the plot window at
// its opening size, as a left drag turns it: each frame is one mouse move, drawn at once
// and finished by the renderer. CULLING 0 sends every triangle of the fill to the renderer,
// as a comparison point; the window leaves out those that cover no pixel's centre.
void BM_PlotRedraw(benchmark::State& State) {
  const int Side = static_cast<int>(State.range(0));
  QTemporaryDir Folder;
  numora::DataModule Data(Folder.path());
  numora::DialogPrompts Prompts;
  numora::PlotWindow Window(Data, Prompts);
  Window.FuncEdit->setText(QString::fromLatin1(Formula));
  Window.SmoothCheck->setChecked(true);
  Window.HideShadowsCheck->setChecked(false);
  Window.DrawModeCombo->setCurrentIndex(State.range(1) != 0 ? 0 : 1);  // wireframe or filled
  // Side - 1 cells: extent 1 (from -1 to 1) in steps of 200 / (Side - 1) hundredths, or
  // extent 2 in steps of 1 hundredth for 401 points.
  const int Extent = Side > 201 ? 2 : 1;
  Window.MinXSpin->setValue(Extent);
  Window.MinYSpin->setValue(Extent);
  Window.IncXSpin->setValue(200 * Extent / (Side - 1));
  Window.IncYSpin->setValue(200 * Extent / (Side - 1));
  Window.Panel->SetCulling(State.range(2) != 0);
  Window.show();
  if (!QTest::qWaitForWindowExposed(&Window)) {
    State.SkipWithError("no window on the screen");
    return;
  }
  Window.UpdateImage();
  if (Window.Mesh().Columns() != Side) {
    State.SkipWithError("grid of the wrong size");
    return;
  }
  numora::PlotView* Panel = Window.Panel;
  const QPointF Start(50, 50);
  QMouseEvent Press(QEvent::MouseButtonPress, Start, Panel->mapToGlobal(Start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Panel, &Press);
  int Frame = 0;
  const int FramesBefore = Panel->Frames();
  // The processor time of the whole process, the renderer's threads included: on a busy
  // machine the frames a second say more of the others than of the drawing.
  const std::clock_t CpuBefore = std::clock();
  for (auto _ : State) {
    const QPointF At(50 + (Frame % 40), 50 + (Frame % 30));
    ++Frame;
    QMouseEvent Move(QEvent::MouseMove, At, Panel->mapToGlobal(At), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(Panel, &Move);
    // The move asked for a redraw; the window's update request draws it and shows it.
    QCoreApplication::processEvents();
    Panel->makeCurrent();
    QOpenGLContext::currentContext()->functions()->glFinish();
    Panel->doneCurrent();
  }
  if (Panel->Frames() - FramesBefore != Frame) {
    State.SkipWithError("a mouse move was not drawn");
    return;
  }
  State.counters["fps"] =
      benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
  State.counters["process_cpu_ms_per_frame"] =
      1000.0 * static_cast<double>(std::clock() - CpuBefore) / CLOCKS_PER_SEC / Frame;
  State.counters["triangles"] = Panel->TrianglesDrawn();
  State.counters["panel_w"] = Panel->width();
  State.counters["panel_h"] = Panel->height();
}
BENCHMARK(BM_PlotRedraw)
    ->ArgsProduct({{21, 101, 201, 401}, {0}, {1, 0}})
    ->ArgNames({"side", "wireframe", "culling"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlotRedraw)
    ->Args({201, 1, 1})
    ->ArgNames({"side", "wireframe", "culling"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  qputenv("NUMORA_SILENT", "1");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

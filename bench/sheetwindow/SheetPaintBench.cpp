// Drawing the sheet: a 1280 x 1024 viewport full of formatted cells (borders, fills,
// fonts, number formats) painted from scratch, and the cells a scroll repaints.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <memory>

#include "SheetTableModel.h"
#include "SheetView.h"
#include "numora/sheet/Workbook.h"

using namespace numora;
using namespace numora::sheet;

namespace {

// A sheet whose every visible cell carries a format, a border, a fill and a font.
struct TFormattedSheet {
  Workbook Book;
  std::unique_ptr<SheetTableModel> Model;
  std::unique_ptr<SheetView> View;

  explicit TFormattedSheet(int Rows) {
    Sheet& S = Book.ActiveSheet();
    const int Formats[] = {4, 10, 7, 14, 2};
    {
      UpdateBatch Batch(Book);
      for (int Col = 0; Col < 26; ++Col)
        for (int Row = 0; Row < Rows; ++Row)
          S.GetCell(Col, Row).SetValue(CellValue::FromNumber(Row * 26 + Col + 0.125));
      S.ModifyStyles(Rect{0, 0, 25, Rows - 1}, [&](CellStyle& St, int Col, int Row) {
        St.Format = uint16_t(Formats[(Col + Row) % 5]);
        St.FontName = Col % 2 ? "DejaVu Sans" : "DejaVu Serif";
        St.FontStyle = uint8_t(Row % 4);
        St.FontColor = uint8_t(Col % 8);
        St.Fill = fsSolid;
        St.BrushBackground = uint8_t(Row % 2 ? 18 : 34);
        for (Edge& E : St.Edges) E = Edge{Row % 3 ? LineStyle::Thin : LineStyle::Medium, 0};
      });
    }
    Model = std::make_unique<SheetTableModel>(Book);
    View = std::make_unique<SheetView>(*Model);
    View->resize(1400, 1100);
    View->show();
    QApplication::processEvents();
    // The viewport itself 1280 x 1024, whatever headers and scroll bars take.
    const QSize Extra = View->size() - View->viewport()->size();
    View->resize(QSize(1280, 1024) + Extra);
    QApplication::processEvents();
  }
};

void PaintFullViewport(benchmark::State& State) {
  TFormattedSheet F(70);
  QImage Image(F.View->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  const long Before = F.View->Painter().PaintedCells();
  for (auto _ : State) {
    F.View->viewport()->render(&Image);
    benchmark::DoNotOptimize(Image.constBits());
  }
  State.counters["cells/paint"] =
      double(F.View->Painter().PaintedCells() - Before) / double(State.iterations());
  State.counters["width"] = F.View->viewport()->width();
  State.counters["height"] = F.View->viewport()->height();
}
BENCHMARK(PaintFullViewport)->Unit(benchmark::kMillisecond);

// The part of a paint that is the workbook's: the shown texts of the same cells.
void FormatViewportTexts(benchmark::State& State) {
  TFormattedSheet F(70);
  Sheet& S = F.Book.ActiveSheet();
  for (auto _ : State)
    for (int Col = 0; Col < 21; ++Col)
      for (int Row = 0; Row < 60; ++Row)
        benchmark::DoNotOptimize(S.GetCell(Col, Row).DisplayText());
}
BENCHMARK(FormatViewportTexts)->Unit(benchmark::kMillisecond);

// Cells drawn when the view scrolls by one row, and to the last row and back: the rows
// that stay on screen are moved, not drawn again.
void ScrollRepaints(benchmark::State& State) {
  TFormattedSheet F(70);
  QScrollBar* Bar = F.View->verticalScrollBar();
  long OneRow = 0, EndAndBack = 0;
  for (auto _ : State) {
    F.View->viewport()->repaint();
    long Start = F.View->Painter().PaintedCells();
    Bar->setValue(Bar->value() + 1);
    QApplication::processEvents();
    OneRow = F.View->Painter().PaintedCells() - Start;
    Bar->setValue(0);
    QApplication::processEvents();
    Start = F.View->Painter().PaintedCells();
    F.View->scrollToBottom();
    QApplication::processEvents();
    F.View->scrollToTop();
    QApplication::processEvents();
    EndAndBack = F.View->Painter().PaintedCells() - Start;
  }
  State.counters["cells/one-row-scroll"] = double(OneRow);
  State.counters["cells/end-and-back"] = double(EndAndBack);
}
BENCHMARK(ScrollRepaints)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

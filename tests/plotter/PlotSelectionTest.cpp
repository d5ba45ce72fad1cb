// Plot Selection through the real windows: a block of numbers selected in the spreadsheet
// window, Tools > Plot Selection, and the plot window drawing it as a surface (under
// xvfb-run: OpenGL on Mesa's software renderer).

#include <QCheckBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "SheetRig.h"
#include "numora/plot/PlotView.h"
#include "numora/plot/PlotWindow.h"
#include "numora/sheet/SheetTools.h"
#include "numora/ui/DataModule.h"

using namespace numora;
using namespace numora::sheet;

class PlotSelectionTest : public QObject {
  Q_OBJECT

 private slots:
  void aSelectedBlockIsDrawnAsASurface() {
    test::TSheetRig R;
    QTemporaryDir Folder;
    DataModule Data(Folder.path());
    std::unique_ptr<PlotWindow> Plot;
    // As the program opens it, shown here rather than run modally so the test can look.
    R.W().Tools()->SetPlotOpener([&](QWidget* Parent, const RangeGrid& Grid, const QString& T) {
      Plot = std::make_unique<PlotWindow>(Data, R.Boxes, Parent);
      Plot->ShowAxisCheck->setChecked(true);
      if (!Plot->ShowSamples(Grid.X, Grid.Y, Grid.Z, T)) return;
      Plot->show();
    });

    // x in the first row, y in the first column, a z grid of a bowl with one gap.
    Sheet& S = R.S();
    S.GetCell(0, 0).SetText("y \\ x");
    for (int I = 0; I < 9; ++I) {
      S.GetCell(1 + I, 0).SetValue(CellValue::FromNumber(I - 4));
      S.GetCell(0, 1 + I).SetValue(CellValue::FromNumber((I - 4) * 0.5));
    }
    for (int I = 0; I < 9; ++I)
      for (int J = 0; J < 9; ++J)
        S.GetCell(1 + I, 1 + J)
            .SetValue(CellValue::FromNumber(((I - 4) * (I - 4) + (J - 4) * (J - 4)) / 8.0));
    S.GetCell(5, 5).SetText("n/a");
    R.Click(0, 0);
    R.Click(9, 9, Qt::ShiftModifier);
    QCOMPARE(S.Selection(), (Rect{0, 0, 9, 9}));

    QMenu* Tools = R.W().Menu(QStringLiteral("ToolsMenu"));
    QVERIFY(Tools);
    QAction* Item = R.W().Action(QStringLiteral("actPlotSelection"));
    QVERIFY(Tools->actions().contains(Item));
    QVERIFY(Item->isEnabled());
    Item->trigger();
    QVERIFY(Plot);
    QVERIFY(QTest::qWaitForWindowExposed(Plot.get()));
    QTRY_VERIFY(Plot->Panel->Frames() > 0);

    const TPlotMesh& Mesh = Plot->Mesh();
    QVERIFY(Mesh.Sampled());
    QCOMPARE(Mesh.Columns(), 9);
    QCOMPARE(Mesh.Rows(), 9);
    QCOMPARE(double(Mesh.X(0)), -4.0);
    QCOMPARE(double(Mesh.Y(8)), 2.0);
    QCOMPARE(Mesh.At(0, 0), 4.0f);
    QVERIFY(!Mesh.Defined(4, 4));  // the text "n/a" is a gap
    QCOMPARE(Mesh.Undefined(), int64_t(1));
    QCOMPARE(Plot->windowTitle(), QStringLiteral("3D Plot - Sheet1!A1:J10"));
    QCOMPARE(Plot->Panel->accessibleName(), QStringLiteral("3D plot of Sheet1!A1:J10"));

    // The picture shows a surface: many pixels away from the background, of several shades.
    const QImage Picture = Plot->Picture();
    int Lit = 0;
    QSet<QRgb> Shades;
    for (int Y = 0; Y < Picture.height(); Y += 2)
      for (int X = 0; X < Picture.width(); X += 2) {
        const QRgb P = Picture.pixel(X, Y) & 0xFFFFFF;
        Lit += P != 0;
        Shades.insert(P);
      }
    QVERIFY2(Lit > 500, qPrintable(QString::number(Lit)));
    QVERIFY2(Shades.size() > 10, qPrintable(QString::number(Shades.size())));

    // Turned with the mouse as a formula's surface is, and saved the same way.
    const float Angle = Plot->Panel->View.AngleZ;
    const QPoint Middle = Plot->Panel->rect().center();
    QTest::mousePress(Plot->Panel, Qt::LeftButton, {}, Middle);
    QMouseEvent Move(QEvent::MouseMove, QPointF(Middle + QPoint(40, 0)),
                     Plot->Panel->mapToGlobal(QPointF(Middle + QPoint(40, 0))), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(Plot->Panel, &Move);
    QTest::mouseRelease(Plot->Panel, Qt::LeftButton, {}, Middle + QPoint(40, 0));
    QVERIFY(Plot->Panel->View.AngleZ != Angle);
    const QString Png = Plot->SavePictureAs(Folder.filePath(QStringLiteral("range.png")));
    QVERIFY(!Png.isEmpty());
    QCOMPARE(QImage(Png).size(), Plot->Picture().size());

    // Update draws the formula again, on its own grid.
    QVERIFY(Plot->UpdateImage());
    QVERIFY(!Plot->Mesh().Sampled());
    QCOMPARE(Plot->windowTitle(), QStringLiteral("3D Plot"));
  }
};

QTEST_MAIN(PlotSelectionTest)
#include "PlotSelectionTest.moc"

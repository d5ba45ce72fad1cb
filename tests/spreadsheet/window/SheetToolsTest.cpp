// The Tools menu of the spreadsheet window: Check Workbook lists, in its dock, the formulas
// whose values differ from those saved in the opened file, a click goes to the cell, the
// cells are marked until the list is closed; Plot Selection hands the selected block to the
// plot, or tells the user why it cannot.

#include <QDockWidget>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <cmath>

#include "SheetRig.h"
#include "numora/sheet/SheetTools.h"
#include "numora/xls/XlsWorkbook.h"

using namespace numora;
using namespace numora::sheet;
using numora::test::TSheetRig;

namespace {

// Triggers NAME through the Tools menu, as a click on its item does.
void FromToolsMenu(SheetWindow& W, const char* Name) {
  QMenu* Tools = W.Menu(QStringLiteral("ToolsMenu"));
  QVERIFY(Tools);
  QAction* Item = W.Action(QString::fromLatin1(Name));
  QVERIFY(Tools->actions().contains(Item));
  QVERIFY(Item->isEnabled());
  Item->trigger();
  QCoreApplication::processEvents();
}

}  // namespace

class SheetToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void checkListsMarksGoesToCellsAndClears() {
    TSheetRig R;
    // A file whose random numbers come out new on opening; the other formulas agree.
    const QString File = R.Dir.filePath(QStringLiteral("random.xls"));
    {
      Workbook Book;
      Book.AppendSheet("Data");
      Sheet& S1 = Book.GetSheet(0);
      S1.GetCell(0, 0).SetText("=RAND()");
      S1.GetCell(1, 1).SetText("=1+1");
      Sheet& S2 = Book.GetSheet(1);
      S2.GetCell(2, 40).SetText("=RAND()*2+B1");
      S2.GetCell(0, 0).SetText("=\"a\"&\"b\"");
      xls::SaveWorkbook(File.toStdString(), Book);
    }
    QVERIFY(R.Document.Open(File));
    FromToolsMenu(R.W(), "actCheckWorkbook");

    SheetTools* Tools = R.W().Tools();
    CheckWorkbookDock* Dock = Tools->CheckDock();
    QVERIFY(Dock && Dock->isVisible());
    QTreeWidget* List = Dock->List();
    QCOMPARE(List->topLevelItemCount(), 2);
    QCOMPARE(List->topLevelItem(0)->text(0), QStringLiteral("Sheet1!A1"));
    QCOMPARE(List->topLevelItem(0)->text(1), QStringLiteral("=RAND()"));
    QCOMPARE(List->topLevelItem(0)->text(4), QStringLiteral("volatile function"));
    QCOMPARE(List->topLevelItem(1)->text(0), QStringLiteral("Data!C41"));
    QCOMPARE(Dock->Summary()->text(), QStringLiteral("4 formulas checked: 2 agree, 2 differ."));
    // The saved and recalculated random numbers, each as the list shows it.
    const double Saved = List->topLevelItem(0)->text(2).toDouble();
    const double Ours = List->topLevelItem(0)->text(3).toDouble();
    QVERIFY(Saved >= 0 && Saved < 1 && Ours >= 0 && Ours < 1 && Saved != Ours);
    QCOMPARE(R.View().MarkedCells(), (std::set<CellPos>{{0, 0, 0}, {1, 2, 40}}));

    // A click on the second row goes to its sheet and cell, scrolled into view.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      List->visualItemRect(List->topLevelItem(1)).center());
    QCoreApplication::processEvents();
    QCOMPARE(R.W().Book().ActiveSheetIndex(), 1);
    QCOMPARE(R.S().Selection(), (Rect{2, 40, 2, 40}));
    QVERIFY(R.View().viewport()->rect().contains(R.CellCentre(2, 40)));

    // The marks are drawn: red inside the marked cell's frame.
    const QImage Shot = R.View().viewport()->grab().toImage();
    const QRect Cell = R.View().visualRect(R.View().model()->index(40, 2));
    const QRgb Flag = Shot.pixel(Cell.topLeft() + QPoint(2, 2));
    QVERIFY2(qRed(Flag) > 180 && qGreen(Flag) < 80 && qBlue(Flag) < 80,
             qPrintable(QColor(Flag).name()));

    // Closing the list clears the marks.
    QVERIFY(Dock->close());
    QVERIFY(R.View().MarkedCells().empty());
    const QImage After = R.View().viewport()->grab().toImage();
    const QRgb Plain = After.pixel(Cell.topLeft() + QPoint(2, 2));
    QVERIFY2(!(qRed(Plain) > 180 && qGreen(Plain) < 80), qPrintable(QColor(Plain).name()));

    // Rows inserted since the file was read: the summary says so.
    R.S().InsertCells(Rect{0, 0, 0, 0}, ShiftMode::Rows);
    FromToolsMenu(R.W(), "actCheckWorkbook");
    QVERIFY(Dock->Summary()->text().contains(QStringLiteral("inserted, deleted or sorted")));

    // Opened again, then another workbook opened: the list and marks go with the old one.
    FromToolsMenu(R.W(), "actCheckWorkbook");
    QVERIFY(Dock->isVisible());
    QVERIFY(!R.View().MarkedCells().empty());
    R.Boxes.Answer = pbDiscard;  // the inserted rows are not kept
    QVERIFY(R.Document.New());
    QVERIFY(!Dock->isVisible());
    QVERIFY(R.View().MarkedCells().empty());
  }

  void checkOfAWorkbookWithoutAFile() {
    TSheetRig R;
    R.S().GetCell(0, 0).SetText("=1+1");
    FromToolsMenu(R.W(), "actCheckWorkbook");
    CheckWorkbookDock* Dock = R.W().Tools()->CheckDock();
    QCOMPARE(Dock->List()->topLevelItemCount(), 0);
    QVERIFY(Dock->Summary()->text().contains(QStringLiteral("open a file")));
  }

  void plotSelectionHandsTheBlockToThePlot() {
    TSheetRig R;
    QAction* Plot = R.W().Action(QStringLiteral("actPlotSelection"));
    // No plot in this program: nothing to open.
    QVERIFY(!Plot->isEnabled());
    int Opened = 0;
    RangeGrid Got;
    QString Title;
    R.W().Tools()->SetPlotOpener([&](QWidget* Parent, const RangeGrid& Grid, const QString& T) {
      QCOMPARE(Parent, static_cast<QWidget*>(&R.W()));
      ++Opened;
      Got = Grid;
      Title = T;
    });
    // A block with x in its first row and y in its first column, selected by the mouse.
    const char* Rows[3][4] = {{"", "1", "2", "3"}, {"10", "5", "6", "7"}, {"20", "8", "", "9"}};
    for (int Row = 0; Row < 3; ++Row)
      for (int Col = 0; Col < 4; ++Col)
        if (*Rows[Row][Col]) R.S().GetCell(1 + Col, 2 + Row).SetText(Rows[Row][Col]);
    R.Click(1, 2);
    R.Click(4, 4, Qt::ShiftModifier);
    QCOMPARE(R.S().Selection(), (Rect{1, 2, 4, 4}));
    FromToolsMenu(R.W(), "actPlotSelection");
    QCOMPARE(Opened, 1);
    QCOMPARE(Title, QStringLiteral("Sheet1!B3:E5"));
    QVERIFY(Got.Headers);
    QCOMPARE(Got.X, (std::vector<double>{1, 2, 3}));
    QCOMPARE(Got.Y, (std::vector<double>{10, 20}));
    QCOMPARE(Got.Gaps, int64_t(1));
    QVERIFY(std::isnan(Got.At(1, 1)));

    // A single column is no surface: the user is told, nothing opens.
    R.Click(2, 2);
    R.Click(2, 4, Qt::ShiftModifier);
    const size_t Before = R.Asked();
    FromToolsMenu(R.W(), "actPlotSelection");
    QCOMPARE(Opened, 1);
    QCOMPARE(R.Asked(), Before + 1);
    QVERIFY(R.Boxes.Prompts.back().Text.startsWith(QStringLiteral("Select a block of numbers")));
  }
};

QTEST_MAIN(SheetToolsTest)
#include "SheetToolsTest.moc"

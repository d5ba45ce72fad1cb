// What the spreadsheet window shows is the value: numbers too wide for their cells are
// narrowed or shown as "###", never cut; texts run into empty neighbours; the selection's
// frame leaves no trails; hiding whole columns, the insert/delete dialog's first choice, the
// printed document's name.

#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>
#include <cmath>

#include "InsertDeleteDialog.h"
#include "SheetFormatting.h"
#include "SheetRig.h"
#include "numora/sheet/NumberFormat.h"

using namespace numora;
using namespace numora::sheet;
using numora::test::TSheetRig;

namespace {

// Pixels darker than the grid lines: ink of a text.
int Ink(const QImage& Image, const QRect& R) {
  int N = 0;
  for (int Y = std::max(0, R.top()); Y <= std::min(Image.height() - 1, R.bottom()); ++Y)
    for (int X = std::max(0, R.left()); X <= std::min(Image.width() - 1, R.right()); ++X)
      if (qGray(Image.pixel(X, Y)) < 120) ++N;
  return N;
}

}  // namespace

class SheetDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  // Numbers wider than their cells, in the window's own cells and fonts: General shows
  // fewer digits of the same number, other formats "###" across the cell.
  void numbersAreNarrowedNeverCut() {
    TSheetRig R;
    Sheet& S = R.S();
    struct TCase {
      double Value;
      int Format;  // built-in format index
      bool General;
    } Cases[] = {{-98765.4321, 0, true}, {3141592.654, 0, true}, {12345678901234.5, 0, true},
                 {431676.38, 7, false},  {45366.5, 22, false},   {-98765.4321, 2, false}};
    int Col = 0;
    for (const TCase& C : Cases) {
      S.GetCell(Col, 0).SetValue(CellValue::FromNumber(C.Value));
      S.GetCell(Col, 0).SetFormat(C.Format);
      S.SetColumnWidth(Col, 50);
      const QString Full = R.Shown(Col, 0);
      const QString Shown = R.View().Painter().ShownText(S.GetCell(Col, 0), 50);
      QVERIFY2(Shown != Full, qPrintable(Full));  // too wide as it is: the case is real
      QVERIFY2(!Shown.isEmpty(), qPrintable(Full));
      if (C.General) {
        bool Ok = false;
        const double Back = Shown.toDouble(&Ok);
        QVERIFY2(Ok, qPrintable(Full + " as " + Shown));
        // The number to the digits shown: within half a unit of the last one.
        const int E = int(Shown.indexOf(QLatin1Char('E')));
        const QString Mantissa = E < 0 ? Shown : Shown.left(E);
        const int Dot = int(Mantissa.indexOf(QLatin1Char('.')));
        const int Decimals = Dot < 0 ? 0 : int(Mantissa.size()) - Dot - 1;
        const int Exponent = E < 0 ? 0 : Shown.mid(E + 1).toInt();
        QVERIFY2(std::fabs(Back - C.Value) <= std::pow(10.0, Exponent - Decimals) / 2,
                 qPrintable(Shown));
      } else {
        QCOMPARE(Shown, QString(Shown.size(), QLatin1Char('#')));
      }
      ++Col;
    }
    // Wide enough, the text is the format's own.
    S.SetColumnWidth(0, 200);
    QCOMPARE(R.View().Painter().ShownText(S.GetCell(0, 0), 200), R.Shown(0, 0));
  }

  // A long text covers its empty neighbour (no grid line between them) and stops at a full
  // one; right-aligned runs to the left.
  void textsRunIntoEmptyNeighbours() {
    TSheetRig R;
    Sheet& S = R.S();
    const std::string Long = "WWWWWWWWWWWWWWWWWWWWWWWWW";
    S.GetCell(0, 1).SetText(Long);
    S.GetCell(0, 3).SetText(Long);
    S.GetCell(2, 3).SetText("x");
    S.GetCell(3, 5).SetText(Long);
    S.GetCell(3, 5).SetAlign(HAlign::Right);
    S.SetSelection(CellRect(6, 8));
    QCoreApplication::processEvents();
    const QImage Image = R.View().viewport()->grab().toImage();
    auto Cell = [&](int Col, int Row) {
      return R.View().visualRect(R.View().model()->index(Row, Col)).adjusted(1, 1, -1, -1);
    };
    QVERIFY(Ink(Image, Cell(1, 1)) > 20);  // runs on through B2 and C2
    QVERIFY(Ink(Image, Cell(2, 1)) > 20);
    QVERIFY(Ink(Image, Cell(1, 3)) > 20);  // B4 is empty: covered
    // C4 holds "x": the text stops before it, whose own ink is one small letter.
    QVERIFY(Ink(Image, Cell(2, 3)) < Ink(Image, Cell(1, 3)) / 3);
    QVERIFY(Ink(Image, Cell(2, 5)) > 20);  // right aligned in D6: into C6
    QCOMPARE(Ink(Image, Cell(4, 5)), 0);   // and not to its right
    // No grid line between A2 and B2 under the text, one between A3 and B3.
    const int X = R.View().columnViewportPosition(1) - 1;
    const QRect Row2 = Cell(0, 1), Row3 = Cell(0, 2);
    auto Grid = [&](const QRect& Row) {
      int N = 0;
      for (int Y = Row.top() + 1; Y < Row.bottom(); ++Y)
        if (Image.pixelColor(X, Y) == QColor(0xd4, 0xd4, 0xd4)) ++N;
      return N;
    };
    QCOMPARE(Grid(Row2), 0);
    QVERIFY(Grid(Row3) > 5);
  }

  // Arrow keys move the frame without leaving parts of it behind: what is on screen equals
  // a fresh paint of the grid.
  void movingLeavesNoTrails() {
    TSheetRig R;
    R.Click(2, 2);
    QTest::qWait(50);
    for (int Key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left,
                    Qt::Key_Up, Qt::Key_Left, Qt::Key_Left}) {
      R.Key(Key);
      QTest::qWait(20);
    }
    QCOMPARE(R.S().Selection(), CellRect(1, 3));
    QWidget* Viewport = R.View().viewport();
    const QPoint At = Viewport->mapTo(&R.W(), QPoint(0, 0));
    const QImage Screen =
        R.W()
            .screen()
            ->grabWindow(R.W().winId(), At.x(), At.y(), Viewport->width(), Viewport->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    const QImage Fresh = Viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(Screen.size(), Fresh.size());
    QVERIFY(Screen == Fresh);
  }

  // "Hide" on whole columns hides those columns, not every row; on whole rows the rows.
  void hideOnWholeColumnsHidesColumns() {
    TSheetRig R;
    QHeaderView* Top = R.View().horizontalHeader();
    QTest::mouseClick(Top->viewport(), Qt::LeftButton, {},
                      QPoint(Top->sectionViewportPosition(1) + 5, Top->height() / 2));
    QCOMPARE(R.S().Selection(), (Rect{1, 0, 1, kMaxRows - 1}));
    R.Trigger("actHideCells");
    QVERIFY(R.S().IsColumnHidden(1));
    QVERIFY(!R.S().IsRowHidden(0));
    QVERIFY(!R.S().IsRowHidden(100));
    R.S().SetSelection(Rect{0, 4, kMaxColumns - 1, 5});
    R.Trigger("actHideCells");
    QVERIFY(R.S().IsRowHidden(4) && R.S().IsRowHidden(5));
    QVERIFY(!R.S().IsColumnHidden(0));
    // A block of cells hides its columns and rows.
    R.S().SetSelection(Rect{3, 8, 3, 8});
    R.Trigger("actHideCells");
    QVERIFY(R.S().IsColumnHidden(3) && R.S().IsRowHidden(8));
  }

  // The delete (and insert) dialog starts from the selection's shape.
  void dialogStartsFromTheSelectionsShape() {
    TSheetRig R;
    struct TCase {
      Rect Sel;
      const char* Checked;
    } Cases[] = {{Rect{0, 2, kMaxColumns - 1, 3}, "rbRw"},
                 {Rect{1, 0, 2, kMaxRows - 1}, "rbCol"},
                 {Rect{0, 0, 4, 0}, "rbShiftRw"},
                 {Rect{0, 0, 0, 4}, "rbShiftCol"},
                 {Rect{2, 2, 2, 2}, "rbShiftCol"}};
    for (const TCase& C : Cases) {
      R.S().SetSelection(C.Sel);
      QString Seen;
      R.W().Formatting()->SetDialogRunner([&](InsertDeleteDialog& D) {
        for (QRadioButton* B : D.findChildren<QRadioButton*>())
          if (B->isChecked()) Seen = B->objectName();
        return false;
      });
      R.Trigger("actDeleteCells");
      QCOMPARE(Seen, QString::fromLatin1(C.Checked));
    }
  }

  // Row heights a file stores are shown, the automatic ones too (xlwt writes a height
  // without the custom flag unless asked); a larger font makes an automatic row taller, not
  // one sized by hand.
  void rowHeightsFollowTheFileAndTheFonts() {
    TSheetRig R;
    const QString File = R.Dir.filePath(QStringLiteral("heights.xls"));
    QProcess Py;
    Py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, xlwt\n"
                             "b = xlwt.Workbook(); s = b.add_sheet('S')\n"
                             "s.write(0, 0, 'Wrapped header')\n"
                             "s.row(0).height = 2040\n"
                             "s.write(1, 0, 'By hand')\n"
                             "s.row(1).height_mismatch = True\n"
                             "s.row(1).height = 600\n"
                             "b.save(sys.argv[1])\n"),
              File});
    QVERIFY(Py.waitForFinished(60000) && Py.exitCode() == 0);
    QVERIFY(R.Document.Open(File));
    QCOMPARE(R.S().RowHeight(0), 136);  // 2040 twips: 102 points
    QCOMPARE(R.View().rowHeight(0), 136);
    QVERIFY(!R.S().IsRowHeightManual(0));
    QCOMPARE(R.S().RowHeight(1), 40);
    QVERIFY(R.S().IsRowHeightManual(1));

    // 20 points from the size box: the automatic row 4 grows, row 2 sized by hand stays.
    R.S().SetSelection(Rect{0, 1, 0, 3});
    QComboBox* Size = R.W().findChild<QComboBox*>(QStringLiteral("cbxSize"));
    QVERIFY(Size);
    Size->setCurrentText(QStringLiteral("20"));
    QTest::keyClick(Size, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(R.S().GetCell(0, 3).Style().FontPoints(), 20.0);
    QCOMPARE(R.S().RowHeight(1), 40);
    QCOMPARE(R.S().RowHeight(3), 34);  // 20 points at 96 dpi, as Excel spaces Arial
    QCOMPARE(R.View().rowHeight(3), 34);
    // Back to 10 points: back to the default height.
    Size->setCurrentText(QStringLiteral("10"));
    QTest::keyClick(Size, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCOMPARE(R.S().GetCell(0, 3).Style().FontPoints(), 10.0);
    QCOMPARE(R.S().RowHeight(3), sheet::Sheet::kDefaultRowHeight);
  }

  // Screen readers see a table over the used range and the cells on screen, each cell
  // named by what it shows (the whole grid was 16,843,009 children).
  void screenReadersSeeTheUsedTable() {
    TSheetRig R;
    R.S().GetCell(0, 0).SetValue(CellValue::FromNumber(2.5));
    R.S().GetCell(5, 299).SetText("last");
    QAccessibleInterface* Grid = QAccessible::queryAccessibleInterface(&R.View());
    QVERIFY(Grid);
    QAccessibleTableInterface* Table = Grid->tableInterface();
    QVERIFY(Table);
    QCOMPARE(Grid->text(QAccessible::Name), QStringLiteral("Sheet"));
    QCOMPARE(Table->rowCount(), 300);
    const int Cols = Table->columnCount();
    QVERIFY(Cols >= 6 && Cols < 40);
    QCOMPARE(Grid->childCount(), 300 * Cols);
    QAccessibleInterface* Cell = Table->cellAt(299, 5);
    QVERIFY(Cell);
    QCOMPARE(Cell->role(), QAccessible::Cell);
    QCOMPARE(Cell->text(QAccessible::Name), QStringLiteral("last"));
    QCOMPARE(Cell->text(QAccessible::Description), QStringLiteral("F300"));
    QCOMPARE(Table->cellAt(0, 0)->text(QAccessible::Name), QStringLiteral("2.5"));
    QCOMPARE(Grid->indexOfChild(Cell), 299 * Cols + 5);
    QCOMPARE(Table->cellAt(299, 5), Cell);  // asked again: the same cell
    // The selection as a reader hears it.
    R.S().SetSelection(Rect{0, 0, 1, 1});
    QCOMPARE(Table->selectedCellCount(), 4);
    QVERIFY(Cell->tableCellInterface() && !Cell->tableCellInterface()->isSelected());
    QVERIFY(Table->cellAt(1, 1)->tableCellInterface()->isSelected());
    // Every cell read, and the window closes at once (nothing counted: a reader made it
    // take minutes).
    for (int I = 0; I < Grid->childCount(); ++I) QVERIFY(Grid->child(I));
    R.Window.reset();
  }

  // The border palette's item is named, not only its buttons.
  void borderPaletteIsNamed() {
    TSheetRig R;
    QMenu* Borders = R.W().findChild<QMenu*>(QStringLiteral("pmBorders"));
    QVERIFY(Borders);
    for (QAction* A : Borders->actions()) QVERIFY(!A->text().isEmpty());
    QWidget* Grid = R.W().findChild<QWidget*>(QStringLiteral("BorderPresetGrid"));
    QVERIFY(Grid && !Grid->accessibleName().isEmpty());
  }

  // A double click on a column header's right edge makes the column as wide as its widest
  // text: a number that showed "###" shows whole.
  void doubleClickOnTheHeaderEdgeFitsTheColumn() {
    TSheetRig R;
    Sheet& S = R.S();
    S.GetCell(1, 0).SetValue(CellValue::FromNumber(431676.38));
    S.GetCell(1, 0).SetFormat(7);
    S.GetCell(1, 3).SetText("short");
    const int Before = S.ColumnWidth(1);
    QVERIFY(R.View().Painter().ShownText(S.GetCell(1, 0), Before).startsWith(QLatin1Char('#')));
    QHeaderView* Top = R.View().horizontalHeader();
    const QPoint Edge(Top->sectionViewportPosition(1) + Top->sectionSize(1) - 1, Top->height() / 2);
    QTest::mouseDClick(Top->viewport(), Qt::LeftButton, {}, Edge);
    QCoreApplication::processEvents();
    const int After = S.ColumnWidth(1);
    QVERIFY(After > Before);
    QCOMPARE(R.View().columnWidth(1), After);
    QCOMPARE(R.View().Painter().ShownText(S.GetCell(1, 0), After), R.Shown(1, 0));
    // An empty column keeps its width.
    const QPoint Empty(Top->sectionViewportPosition(4) + Top->sectionSize(4) - 1,
                       Top->height() / 2);
    QTest::mouseDClick(Top->viewport(), Qt::LeftButton, {}, Empty);
    QCOMPARE(S.ColumnWidth(4), S.DefaultColumnWidth());
  }

  // The printed document is named after the workbook, not its path: "Print to File"
  // puts its folder in front of the name.
  void printedDocumentIsNamedAfterTheWorkbook() {
    TSheetRig R;
    const QString File = R.Dir.filePath(QStringLiteral("Budget 2026.xls"));
    R.S().GetCell(0, 0).SetText("1");
    QVERIFY(R.Document.SaveAs(File));
    QCOMPARE(R.W().Printer().docName(), QStringLiteral("Budget 2026"));
  }
};

QTEST_MAIN(SheetDisplayTest)
#include "SheetDisplayTest.moc"

// How a sheet is shown, through the real window: View > Freeze Panes keeps rows and columns
// in place while the rest scrolls (drawn, clicked, moved through with the keys), each sheet
// keeps its zoom, and a file's panes, zoom and default row height show as it left them.

#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <vector>

#include "SheetRig.h"
#include "numora/sheet/SheetStyle.h"

using namespace numora;
using namespace numora::sheet;
using numora::test::TSheetRig;

namespace {

const QString Fixtures = QStringLiteral(NUMORA_FIXTURES_DIR);

// Column A of each row filled with a colour of its own among twelve, so that what is drawn
// tells the row.
uint8_t RowColour(int Row) {
  static const std::vector<uint8_t> Distinct = [] {
    std::vector<uint8_t> Out;
    std::vector<uint32_t> Seen{0xFFFFFF};  // white is the grid's own
    for (int I = 0; I < kPaletteSize && Out.size() < 12; ++I) {
      if (std::find(Seen.begin(), Seen.end(), PaletteRgb(I)) != Seen.end()) continue;
      Seen.push_back(PaletteRgb(I));
      Out.push_back(uint8_t(I));
    }
    return Out;
  }();
  return Distinct[size_t(Row) % Distinct.size()];
}

void PaintRows(TSheetRig& R, int Rows) {
  UpdateBatch Batch(R.W().Book());
  for (int Row = 0; Row < Rows; ++Row) R.S().GetCell(0, Row).SetBrush(RowColour(Row), fsSolid);
}

// The colour drawn at the left of the grid, Y pixels down.
QColor DrawnAt(TSheetRig& R, int Y) {
  const QImage Shot = R.View().viewport()->grab().toImage();
  return Shot.pixelColor(R.View().columnWidth(0) / 2, Y);
}

}  // namespace

class SheetViewStateTest : public QObject {
  Q_OBJECT

 private slots:
  // Freezing at C4 keeps rows 1-3 and columns A-B in place: drawn at the top and left,
  // answering clicks there, while the rest scrolls under the keys; Unfreeze lets them go.
  void freezePanesAtTheCurrentCell() {
    TSheetRig R;
    PaintRows(R, 200);
    R.Click(2, 3);
    QAction* Freeze = R.W().Action(QStringLiteral("actFreezePanes"));
    QVERIFY(Freeze);
    QCOMPARE(Freeze->text(), QStringLiteral("&Freeze Panes"));
    QVERIFY(R.W().Menu(QStringLiteral("ViewMenu"))->actions().contains(Freeze));
    Freeze->trigger();
    QCOMPARE(R.S().ViewState().FrozenColumns, 2);
    QCOMPARE(R.S().ViewState().FrozenRows, 3);
    QVERIFY(R.View().Frozen());
    QCOMPARE(Freeze->text(), QStringLiteral("Un&freeze Panes"));
    QVERIFY(R.W().Document().Modified());

    // Down the rows with the keys: the frozen rows stay, the rest scrolls beneath them.
    const int RowH = R.View().rowHeight(0);
    for (int I = 0; I < 80; ++I) R.Key(Qt::Key_Down);
    QCOMPARE(R.S().Selection(), sheet::CellRect(2, 83));
    const int Top = R.View().verticalScrollBar()->value();
    QVERIFY(Top > 3);
    QCOMPARE(R.S().ViewState().TopRow, Top);
    // The current cell is in sight below the frozen rows.
    const QRect Current = R.View().visualRect(R.View().model()->index(83, 2));
    QVERIFY(Current.top() >= 3 * RowH);
    QVERIFY(Current.bottom() < R.View().viewport()->height());
    // Drawn: the frozen rows, then the first scrolled one; no row between.
    R.View().viewport()->repaint();
    for (int Row = 0; Row < 3; ++Row)
      QCOMPARE(DrawnAt(R, Row * RowH + RowH / 2), R.View().Painter().Color(RowColour(Row)));
    QCOMPARE(DrawnAt(R, 3 * RowH + RowH / 2), R.View().Painter().Color(RowColour(Top)));
    QCOMPARE(R.View().visualRect(R.View().model()->index(0, 0)).topLeft(), QPoint(0, 0));
    QCOMPARE(R.View().indexAt(QPoint(5, 3 * RowH + 2)).row(), Top);
    QCOMPARE(R.View().indexAt(QPoint(5, RowH + 2)).row(), 1);
    // Up from the first scrolled row brings the row above into sight beneath the frozen ones;
    // a frozen cell is clicked where it is drawn, and moving among them scrolls nothing.
    R.Click(2, Top);
    R.Key(Qt::Key_Up);
    QCOMPARE(R.S().Selection().Top, Top - 1);
    QCOMPARE(R.View().verticalScrollBar()->value(), Top - 1);
    R.Click(1, 1);
    QCOMPARE(R.S().Selection(), sheet::CellRect(1, 1));
    QCOMPARE(R.View().verticalScrollBar()->value(), Top - 1);
    R.Key(Qt::Key_Up);
    QCOMPARE(R.S().Selection(), sheet::CellRect(1, 0));

    // Across the columns: A and B stay; their headers answer the mouse where they are drawn.
    R.Click(2, 0);
    for (int I = 0; I < 30; ++I) R.Key(Qt::Key_Right);
    const int Left = R.View().horizontalScrollBar()->value();
    QVERIFY(Left > 2);
    QHeaderView* H = R.View().horizontalHeader();
    QTest::mouseClick(H->viewport(), Qt::LeftButton, {}, QPoint(5, H->height() / 2));
    QCOMPARE(R.S().Selection(), (Rect{0, 0, 0, kMaxRows - 1}));
    // Dragging A's right edge widens A, not the column scrolled under it.
    const int WidthA = R.S().ColumnWidth(0), WidthUnder = R.S().ColumnWidth(Left);
    const int Edge = R.View().columnWidth(0) - 1;
    QTest::mousePress(H->viewport(), Qt::LeftButton, {}, QPoint(Edge, H->height() / 2));
    QMouseEvent Move(QEvent::MouseMove, QPointF(Edge + 30, H->height() / 2),
                     H->viewport()->mapToGlobal(QPointF(Edge + 30, H->height() / 2)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(H->viewport(), &Move);
    QTest::mouseRelease(H->viewport(), Qt::LeftButton, {}, QPoint(Edge + 30, H->height() / 2));
    QCOMPARE(R.S().ColumnWidth(0), WidthA + 30);
    QCOMPARE(R.S().ColumnWidth(Left), WidthUnder);

    // Unfreeze: back to one part, from the top.
    Freeze->trigger();
    QVERIFY(!R.View().Frozen());
    QCOMPARE(R.S().ViewState(), (SheetViewState{0, 0, 0, 0, 100}));
    QCOMPARE(Freeze->text(), QStringLiteral("&Freeze Panes"));
    QCOMPARE(R.View().visualRect(R.View().model()->index(0, 0)).topLeft(), QPoint(0, 0));
  }

  // Frozen while scrolled, the rows in sight above the current cell stay, not those from the
  // top of the sheet: drawn, clicked and kept as the view showed them.
  void freezingAScrolledViewKeepsWhatIsInSight() {
    TSheetRig R;
    PaintRows(R, 200);
    R.View().verticalScrollBar()->setValue(20);
    QCoreApplication::processEvents();
    QCOMPARE(R.View().rowAt(0), 20);
    R.Click(0, 25);
    R.W().Action(QStringLiteral("actFreezePanes"))->trigger();
    const SheetViewState& V = R.S().ViewState();
    QCOMPARE(V.FrozenRows, 25);
    QCOMPARE(V.FrozenTopRow, 20);
    QCOMPARE(V.FrozenColumns, 0);
    QCOMPARE(V.TopRow, 25);
    const int RowH = R.View().rowHeight(0);
    for (int I = 0; I < 60; ++I) R.Key(Qt::Key_Down);
    QVERIFY(R.View().verticalScrollBar()->value() > 30);
    R.View().viewport()->repaint();
    // Rows 21 to 25 at the top, whatever is scrolled beneath them.
    for (int Row = 20; Row < 25; ++Row)
      QCOMPARE(DrawnAt(R, (Row - 20) * RowH + RowH / 2), R.View().Painter().Color(RowColour(Row)));
    QCOMPARE(R.View().indexAt(QPoint(5, 2 * RowH + 2)).row(), 22);
    QCOMPARE(R.View().visualRect(R.View().model()->index(22, 0)).top(), 2 * RowH);
    R.Click(0, 21);
    QCOMPARE(R.S().Selection(), sheet::CellRect(0, 21));
    R.W().Action(QStringLiteral("actFreezePanes"))->trigger();  // unfreezes
    QCOMPARE(R.S().ViewState(), (SheetViewState{0, 0, 0, 0, 100}));
  }

  // At A1 the peers freeze at the middle of what is shown.
  void freezeAtTheFirstCellTakesTheMiddle() {
    TSheetRig R;
    R.W().resize(800, 600);
    QCoreApplication::processEvents();
    R.Click(0, 0);
    R.W().Action(QStringLiteral("actFreezePanes"))->trigger();
    const SheetViewState& V = R.S().ViewState();
    QCOMPARE(V.FrozenColumns, R.View().columnAt(R.View().viewport()->width() / 2));
    QCOMPARE(V.FrozenRows, R.View().rowAt(R.View().viewport()->height() / 2));
    QVERIFY(V.FrozenColumns > 1 && V.FrozenRows > 1);
  }

  // A workbook with panes and zoom opens as it was saved; each sheet keeps its own zoom;
  // rows take the sheet's default height.
  void aFilesViewShowsAsItWasSaved() {
    TSheetRig R;
    QVERIFY(R.W().Document().Open(Fixtures + QStringLiteral("/xls-features/xlwt-view.xls")));
    QVERIFY(R.View().Frozen());
    QCOMPARE(R.View().Zoom(), 150);
    QCOMPARE(R.View().horizontalHeader()->sectionSize(3), qRound(R.S().ColumnWidth(3) * 1.5));
    const int RowH = R.View().rowHeight(0);
    QCOMPARE(R.View().indexAt(QPoint(R.View().columnWidth(0) + 3, RowH + 3)),
             R.View().model()->index(1, 1));
    R.W().Book().AppendSheet("More");
    R.W().Book().SetActiveSheet(2);
    QCOMPARE(R.View().Zoom(), 100);
    QVERIFY(!R.View().Frozen());
    R.S().SetDefaultRowHeight(25);
    QCOMPARE(R.View().verticalHeader()->sectionSize(500), 25);
    R.View().SetZoom(200);
    QCOMPARE(R.View().verticalHeader()->sectionSize(500), 50);
    R.W().Book().SetActiveSheet(0);
    QCOMPARE(R.View().Zoom(), 150);
    // Excel's file: frozen at C3 with the rows below scrolled to row 9, on the second sheet.
    TSheetRig E;
    QVERIFY(E.W().Document().Open(Fixtures + QStringLiteral("/xls-check/external_name.xls")));
    E.W().Book().SetActiveSheet(E.W().Book().FindSheet("Example YTP 1"));
    QCOMPARE(E.View().verticalScrollBar()->value(), 8);
    QCOMPARE(E.View().horizontalScrollBar()->value(), 2);
    QCOMPARE(E.View().RowY(8), E.View().RowY(1) + E.View().rowHeight(1));
    QCOMPARE(E.View().indexAt(QPoint(E.View().ColumnX(2) + 2, E.View().RowY(8) + 2)),
             E.View().model()->index(8, 2));
    QCOMPARE(E.S().ViewState().TopRow, 8);
    QCOMPARE(R.View().verticalHeader()->sectionSize(500), qRound(R.S().DefaultRowHeight() * 1.5));
  }

  // A Calibri 11 workbook's columns count the digits of Calibri as drawn here (or of its
  // stand-in): as wide as gnumeric shows them, give or take the rounding of a digit.
  void columnWidthsFollowTheDefaultFont() {
    TSheetRig R;
    const QString Book = Fixtures + QStringLiteral("/xls/xlwt-calibri.xls");
    QVERIFY(R.W().Document().Open(Book));
    QCOMPARE(QString::fromStdString(R.W().Book().DefaultStyle().FontName),
             QStringLiteral("Calibri"));
    QHeaderView* H = R.View().horizontalHeader();
    QProcess Gnumeric;
    Gnumeric.start(QStringLiteral("ssconvert"),
                   {QStringLiteral("--export-type=Gnumeric_XmlIO:sax:0"), Book,
                    R.Dir.filePath(QStringLiteral("theirs.xml"))});
    if (!Gnumeric.waitForFinished(60000) || Gnumeric.exitCode() != 0)
      QSKIP("gnumeric's ssconvert is not installed");
    QFile Xml(R.Dir.filePath(QStringLiteral("theirs.xml")));
    QVERIFY(Xml.open(QIODevice::ReadOnly));
    const QString Text = QString::fromUtf8(Xml.readAll());
    for (int Col : {1, 2}) {
      const QRegularExpression Info(
          QStringLiteral("<gnm:ColInfo No=\"%1\" Unit=\"([0-9.]+)\"").arg(Col));
      const auto Match = Info.match(Text);
      QVERIFY(Match.hasMatch());
      const double Theirs = Match.captured(1).toDouble() * 96 / 72;
      // Half a digit in each of the 20 characters at most.
      QVERIFY2(std::abs(H->sectionSize(Col) - Theirs) <= Theirs * 0.5 / 8,
               qPrintable(QStringLiteral("column %1: %2 here, %3 in gnumeric")
                              .arg(Col)
                              .arg(H->sectionSize(Col))
                              .arg(Theirs)));
    }
  }
};

QTEST_MAIN(SheetViewStateTest)
#include "SheetViewStateTest.moc"

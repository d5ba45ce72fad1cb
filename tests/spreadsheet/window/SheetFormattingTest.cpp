// The cell commands of the spreadsheet window driven as a user would: toolbar buttons,
// the size and font boxes, the border drop-down, the insert/delete dialog and the menus,
// each undone back to the exact cells, and a formatted workbook read back by xlrd.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "CalcLinkRecorder.h"
#include "FormatCellsDialog.h"
#include "HeaderPainter.h"
#include "InsertDeleteDialog.h"
#include "PromptRecorder.h"
#include "SheetFormatting.h"
#include "SheetView.h"
#include "numora/sheet/SheetCommands.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/sheet/Workbook.h"

using namespace numora;
using namespace numora::sheet;

namespace {

struct TRig {
  QTemporaryDir Dir;
  test::CalcLinkRecorder Calc;
  test::PromptRecorder Prompts;
  SheetDocument Document{Dir.path(), Prompts};
  std::unique_ptr<SheetWindow> Window;

  TRig() {
    Window = std::make_unique<SheetWindow>(Document);
    Window->show();
  }
  // The texts the window showed the user.
  QStringList Told() const { return Prompts.Texts(); }
  SheetWindow& W() { return *Window; }
  SheetFormatting& F() { return *Window->Formatting(); }
  Sheet& S() { return W().Book().ActiveSheet(); }
  Cell At(int Col, int Row) { return S().GetCell(Col, Row); }
  SheetView& View() { return *Window->View(); }
  // Selects a block with the mouse: a click, then a shift-click.
  void Select(const Rect& R) {
    auto Centre = [this](int Col, int Row) {
      View().scrollTo(View().model()->index(Row, Col));
      return View().visualRect(View().model()->index(Row, Col)).center();
    };
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, Centre(R.Left, R.Top));
    if (!R.IsSingleCell())
      QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::ShiftModifier,
                        Centre(R.Right, R.Bottom));
    QCOMPARE(S().Selection(), R);
  }
  // Clicks the toolbar button of an action.
  void Press(const char* Action) {
    QAction* A = W().Action(QString::fromLatin1(Action));
    QVERIFY2(A, Action);
    for (QToolBar* Bar : W().findChildren<QToolBar*>()) {
      if (auto* B = qobject_cast<QToolButton*>(Bar->widgetForAction(A))) {
        QVERIFY2(B->isEnabled(), Action);
        QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(4, B->height() / 2));
        return;
      }
    }
    QFAIL(Action);
  }
  void Trigger(const char* Action) {
    QAction* A = W().Action(QString::fromLatin1(Action));
    QVERIFY2(A && A->isEnabled(), Action);
    A->trigger();
  }
  // Every style of a block, to compare before and after an undo.
  std::vector<CellStyle> Styles(const Rect& R) {
    std::vector<CellStyle> V;
    for (int C = R.Left; C <= R.Right; ++C)
      for (int Row = R.Top; Row <= R.Bottom; ++Row) V.push_back(At(C, Row).Style());
    return V;
  }
  std::vector<std::string> Texts(const Rect& R) {
    std::vector<std::string> V;
    for (int C = R.Left; C <= R.Right; ++C)
      for (int Row = R.Top; Row <= R.Bottom; ++Row) V.push_back(At(C, Row).Text());
    return V;
  }
  void Fill(const Rect& R) {
    for (int C = R.Left; C <= R.Right; ++C)
      for (int Row = R.Top; Row <= R.Bottom; ++Row)
        At(C, Row).SetText(std::to_string((Row + 1) * 10 + C));
  }
};

QString Run(const QStringList& Args) {
  QProcess P;
  P.start(QStringLiteral("/usr/bin/python3"), Args);
  if (!P.waitForFinished(60000) || P.exitCode() != 0)
    return QString::fromUtf8(P.readAllStandardError());
  return QString::fromUtf8(P.readAllStandardOutput());
}

LineStyle LeftOf(TRig& R, int Col, int Row) {
  return R.At(Col, Row).Style().Edges[esLeft].Style;
}
LineStyle TopOf(TRig& R, int Col, int Row) {
  return R.At(Col, Row).Style().Edges[esTop].Style;
}

}  // namespace

class SheetFormattingTest : public QObject {
  Q_OBJECT
 private slots:
  void summaryGoesRightOfARowElseBelowTheRightColumn_data() {
    QTest::addColumn<Rect>("Selection");
    QTest::addColumn<QString>("Action");
    QTest::addColumn<int>("Col");
    QTest::addColumn<int>("Row");
    QTest::addColumn<QString>("Text");
    QTest::newRow("A1:A5") << Rect{0, 0, 0, 4} << "actSum" << 0 << 5 << "=SUM(A1:A5)";
    QTest::newRow("A1:C1") << Rect{0, 0, 2, 0} << "actSum" << 3 << 0 << "=SUM(A1:C1)";
    QTest::newRow("A1:C5") << Rect{0, 0, 2, 4} << "actSum" << 2 << 5 << "=SUM(A1:C5)";
    QTest::newRow("B2") << Rect{1, 1, 1, 1} << "actSum" << 2 << 1 << "=SUM(B2)";
    QTest::newRow("average") << Rect{0, 0, 0, 2} << "actAverage" << 0 << 3 << "=AVERAGE(A1:A3)";
    QTest::newRow("min") << Rect{1, 1, 2, 2} << "actMin" << 2 << 3 << "=MIN(B2:C3)";
  }
  void summaryGoesRightOfARowElseBelowTheRightColumn() {
    QFETCH(Rect, Selection);
    QFETCH(QString, Action);
    QFETCH(int, Col);
    QFETCH(int, Row);
    QFETCH(QString, Text);
    TRig R;
    R.Select(Selection);
    if (Action == QLatin1String("actSum")) {
      R.Press("actSum");  // the drop-down button's own part
    } else {
      QMenu* Summary = R.W().findChild<QMenu*>(QStringLiteral("pmSummary"));
      QVERIFY(Summary);
      QVERIFY(Summary->actions().contains(R.W().Action(Action)));
      R.W().Action(Action)->trigger();
    }
    QCOMPARE(QString::fromStdString(R.At(Col, Row).Text()), Text);
    R.Trigger("actUndo");
    QVERIFY(R.At(Col, Row).IsEmpty());
  }

  void summaryUsesR1C1WhenThatStyleIsOn() {
    TRig R;
    R.At(0, 0).SetText("2");
    R.At(0, 1).SetText("5");
    R.Trigger("actR1C1Referencestyle");
    R.Select(Rect{0, 0, 0, 1});
    R.Press("actSum");
    QCOMPARE(R.At(0, 2).Text(), std::string("=SUM(R1C1:R2C1)"));
    QCOMPARE(R.At(0, 2).Value().Number, 7.0);
  }

  void summaryOffTheSheetIsToldAndChangesNothing() {
    TRig R;
    R.S().SetSelection(Rect{0, kMaxRows - 2, 0, kMaxRows - 1});
    const auto Before = R.W().Book().UndoList();
    R.Press("actSum");
    QCOMPARE(R.Told().size(), 1);
    QCOMPARE(R.W().Book().UndoList(), Before);
  }

  void borderPresetsStoreRightAndBottomOnTheNeighbours() {
    TRig R;
    const Rect Around{0, 0, 4, 4};
    const auto Pristine = R.Styles(Around);
    R.Select(Rect{1, 1, 2, 2});  // B2:C3
    // Preset 5 from the drop-down: the third row of the second column of pictures.
    QToolButton* Five =
        R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset5"));
    QVERIFY(Five);
    Five->click();
    QCOMPARE(R.F().BorderTag(), 5);
    for (int C = 1; C <= 3; ++C)
      for (int Row = 1; Row <= 2; ++Row) QCOMPARE(LeftOf(R, C, Row), LineStyle::Thin);
    for (int C = 1; C <= 2; ++C)
      for (int Row = 1; Row <= 3; ++Row) QCOMPARE(TopOf(R, C, Row), LineStyle::Thin);
    const auto AfterFive = R.Styles(Around);

    R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset3"))->click();
    QCOMPARE(TopOf(R, 1, 3), LineStyle::Thin);  // B4, C4: the bottom line
    QCOMPARE(TopOf(R, 2, 3), LineStyle::Thin);
    QCOMPARE(LeftOf(R, 2, 1), LineStyle::Default);  // inner lines gone
    QCOMPARE(LeftOf(R, 2, 2), LineStyle::Default);
    QCOMPARE(TopOf(R, 1, 2), LineStyle::Default);
    QCOMPARE(TopOf(R, 2, 2), LineStyle::Default);
    QCOMPARE(LeftOf(R, 1, 1), LineStyle::Thin);  // outer left, top and right kept
    QCOMPARE(TopOf(R, 1, 1), LineStyle::Thin);
    QCOMPARE(LeftOf(R, 3, 2), LineStyle::Thin);

    // The border button remembers preset 3 and applies it again.
    R.Select(Rect{4, 4, 4, 4});
    QTest::mouseClick(R.F().BorderButton(), Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(TopOf(R, 4, 5), LineStyle::Thin);
    R.Trigger("actUndo");
    QCOMPARE(TopOf(R, 4, 5), LineStyle::Default);
    R.Trigger("actUndo");
    QVERIFY(R.Styles(Around) == AfterFive);
    R.Trigger("actUndo");
    QVERIFY(R.Styles(Around) == Pristine);
  }

  void presetZeroResetsTheEdgesAndInnerLines() {
    TRig R;
    const Rect Around{0, 0, 4, 4};
    const auto Pristine = R.Styles(Around);
    R.Select(Rect{1, 1, 2, 2});
    R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset11"))->click();
    QCOMPARE(LeftOf(R, 3, 1), LineStyle::Thick);
    R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset5"))->click();
    R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset0"))->click();
    QVERIFY(R.Styles(Around) == Pristine);
  }

  void borderPicturesAreFourColumnsOfThree() {
    TRig R;
    QMenu* M = R.F().BorderMenu();
    M->popup(R.W().mapToGlobal(QPoint(10, 10)));
    QVERIFY(QTest::qWaitForWindowExposed(M));
    auto Pos = [&](int Tag) {
      auto* B = M->findChild<QToolButton*>(QStringLiteral("BorderPreset%1").arg(Tag));
      return B->mapTo(M, QPoint(0, 0));
    };
    for (int Col = 0; Col < 4; ++Col)
      for (int Row = 0; Row < 3; ++Row) {
        QCOMPARE(Pos(Col * 3 + Row).x(), Pos(Col * 3).x());
        QCOMPARE(Pos(Col * 3 + Row).y(), Pos(Row).y());
      }
    QVERIFY(Pos(3).x() > Pos(0).x() && Pos(1).y() > Pos(0).y());
    // Each preset has a picture of its own and a name a screen reader says.
    std::vector<QImage> Pictures;
    for (int Tag = 0; Tag < kBorderPresetCount; ++Tag) {
      auto* B = M->findChild<QToolButton*>(QStringLiteral("BorderPreset%1").arg(Tag));
      const QImage Picture = B->icon().pixmap(20, 20).toImage();
      for (const QImage& Other : Pictures) QVERIFY(Picture != Other);
      Pictures.push_back(Picture);
      QVERIFY(!B->accessibleName().isEmpty());
    }
    M->close();
  }

  void boldKeepsItalicAndFollowsTheActiveCell() {
    TRig R;
    const Rect Block{0, 0, 0, 1};
    R.At(0, 0).SetText("x");
    R.At(0, 0).SetFontStyle(fsItalic | fsUnderline);
    R.At(0, 1).SetText("y");
    const auto Before = R.Styles(Block);
    R.Select(Block);
    QVERIFY(R.W().Action("actItalic")->isChecked());
    QVERIFY(!R.W().Action("actBold")->isChecked());
    R.Press("actBold");
    QCOMPARE(R.At(0, 0).Style().FontStyle, uint8_t(fsBold | fsItalic | fsUnderline));
    QCOMPARE(R.At(0, 1).Style().FontStyle, uint8_t(fsBold));
    QVERIFY(R.W().Action("actBold")->isChecked());
    R.Press("actBold");
    QCOMPARE(R.At(0, 0).Style().FontStyle, uint8_t(fsItalic | fsUnderline));
    R.Press("actStrikeOut");
    QCOMPARE(R.At(0, 1).Style().FontStyle, uint8_t(fsStrikeOut));
    R.Trigger("actUndo");
    R.Trigger("actUndo");
    R.Trigger("actUndo");
    QVERIFY(R.Styles(Block) == Before);
    QVERIFY(!R.W().Action("actBold")->isChecked());  // the button follows the undo
    QVERIFY(R.W().Action("actItalic")->isChecked());
  }

  // Each style button changes what the cell looks like on screen.
  void fontStylesAreDrawn_data() {
    QTest::addColumn<QString>("Button");
    for (const char* B : {"actBold", "actItalic", "actUnderline", "actStrikeOut"})
      QTest::newRow(B) << QString::fromLatin1(B);
  }
  void fontStylesAreDrawn() {
    QFETCH(QString, Button);
    TRig R;
    R.At(0, 0).SetText("12345");
    R.Select(Rect{0, 0, 0, 0});
    const QRect Cell = R.View().visualRect(R.View().model()->index(0, 0));
    auto Look = [&] { return R.View().viewport()->grab(Cell).toImage(); };
    R.Select(Rect{1, 1, 1, 1});
    const QImage Plain = Look();
    R.Select(Rect{0, 0, 0, 0});
    R.Press(qPrintable(Button));
    R.Select(Rect{1, 1, 1, 1});
    QVERIFY(Look() != Plain);
  }

  void alignmentButtonsAreGroupedAndFollowTheCell() {
    TRig R;
    R.At(1, 1).SetAlign(HAlign::Fill);
    R.Select(Rect{0, 0, 0, 0});
    const char* Buttons[] = {"actCellLeftAlign", "actCellCenterAlign", "actCellRightAlign",
                             "actCellJustifyAlign"};
    for (const char* B : Buttons) QVERIFY(!R.W().Action(B)->isChecked());
    const HAlign Aligns[] = {HAlign::Left, HAlign::Center, HAlign::Right, HAlign::Justify};
    for (int I = 0; I < 4; ++I) {
      R.Press(Buttons[I]);
      QCOMPARE(R.At(0, 0).Style().Align, Aligns[I]);
      for (int J = 0; J < 4; ++J) QCOMPARE(R.W().Action(Buttons[J])->isChecked(), I == J);
    }
    R.Select(Rect{1, 1, 1, 1});  // "fill" shows as left
    QVERIFY(R.W().Action("actCellLeftAlign")->isChecked());
    QVERIFY(!R.W().Action("actCellJustifyAlign")->isChecked());
  }

  void sizeBoxTakesAListedOrTypedWholeNumber_data() {
    QTest::addColumn<QString>("Typed");
    QTest::addColumn<int>("Size");
    QTest::newRow("20 from the list") << "20" << 20;
    QTest::newRow("13 typed") << "13" << 13;
    QTest::newRow("letters") << "ab" << 10;
    QTest::newRow("zero") << "0" << 10;
  }
  void sizeBoxTakesAListedOrTypedWholeNumber() {
    QFETCH(QString, Typed);
    QFETCH(int, Size);
    TRig R;
    R.Select(Rect{0, 0, 1, 1});
    QComboBox* Box = R.F().SizeBox();
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box->lineEdit(), Typed);
    QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
    for (int C = 0; C <= 1; ++C)
      for (int Row = 0; Row <= 1; ++Row) QCOMPARE(int(R.At(C, Row).Style().FontPoints()), Size);
    QCOMPARE(R.At(2, 2).Style().FontPoints(), 10.0);
  }

  void sizeListChoiceMakesCellsThatHigh() {
    TRig R;
    R.Select(Rect{0, 0, 0, 0});
    QComboBox* Box = R.F().SizeBox();
    const int Index = Box->findText(QStringLiteral("20"));
    QVERIFY(Index >= 0);
    QCOMPARE(Box->count(), 16);
    Box->setCurrentIndex(Index);
    emit Box->textActivated(Box->currentText());
    QCOMPARE(R.At(0, 0).Style().FontPoints(), 20.0);
    // Drawn 20 points high: 20 / 72 inch at the sheet's 96 pixels an inch.
    QCOMPARE(R.W().View()->Painter().Font(R.At(0, 0).Style()).pixelSize(), 27);
  }

  // A half-point size (as files hold them) is shown as it is, drawn at its size and kept
  // by a Format Cells that changes something else.
  void halfPointSizesAreShownAndKept() {
    TRig R;
    R.At(0, 0).SetFontSize(10.5);
    R.Select(Rect{0, 0, 0, 0});
    QCOMPARE(R.F().SizeBox()->currentText(), QStringLiteral("10.5"));
    QCOMPARE(R.W().View()->Painter().Font(R.At(0, 0).Style()).pixelSize(), 14);  // 10.5 * 4 / 3
    R.F().SetFormatRunner([&](FormatCellsDialog& D) {
      [&] { QCOMPARE(D.SizeBox()->value(), 11); }();  // the nearest whole size
      D.StyleBox(fsBold)->click();
      return true;
    });
    R.Trigger("actFormatCells");
    QCOMPARE(R.At(0, 0).Style().FontStyle, uint8_t(fsBold));
    QCOMPARE(R.At(0, 0).Style().FontPoints(), 10.5);
  }

  void fontBoxSetsTheFontName() {
    TRig R;
    QFontComboBox* Box = R.F().FontBox();
    QVERIFY(!Box->currentText().isEmpty());
    R.Select(Rect{0, 0, 0, 0});
    QCOMPARE(Box->currentText(), QStringLiteral("Arial"));  // the cell's own font
    const QString Other = Box->itemText(Box->count() - 1);
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box->lineEdit(), Other);
    QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
    QCOMPARE(QString::fromStdString(R.At(0, 0).Style().FontName), Other);
    QCOMPARE(R.W().Book().UndoList().size(), size_t(1));
    R.Trigger("actUndo");
    QCOMPARE(R.At(0, 0).Style().FontName, std::string("Arial"));
  }

  void formattingWaitsWhileACellIsEdited() {
    TRig R;
    R.Select(Rect{0, 0, 0, 0});
    R.View().edit(R.View().model()->index(0, 0));
    QVERIFY(R.W().CellEditing());
    for (const char* A : {"actBold", "actCellLeftAlign", "actMergeCells", "actSortAscending"})
      QVERIFY2(!R.W().Action(QString::fromLatin1(A))->isEnabled(), A);
    QVERIFY(R.W().Action("actSum")->isEnabled());
  }

  void insertDeleteDialog_data() {
    QTest::addColumn<int>("Tag");
    QTest::addColumn<QString>("Radio");
    QTest::addColumn<bool>("Ok");
    QTest::addColumn<int>("Mode");
    QTest::newRow("insert entire row") << 1 << "rbRw" << true << 3;
    QTest::newRow("insert shift right") << 1 << "rbShiftCol" << true << 0;
    QTest::newRow("insert entire column") << 1 << "rbCol" << true << 2;
    QTest::newRow("delete shift left") << 0 << "rbShiftCol" << true << 0;
    QTest::newRow("delete shift up") << 0 << "rbShiftRw" << true << 1;
    QTest::newRow("insert cancel") << 1 << "rbRw" << false << -1;
    QTest::newRow("delete cancel") << 0 << "rbCol" << false << -1;
  }
  void insertDeleteDialog() {
    QFETCH(int, Tag);
    QFETCH(QString, Radio);
    QFETCH(bool, Ok);
    QFETCH(int, Mode);
    TRig R;
    const Rect Data{0, 0, 4, 4};
    R.Fill(Data);
    const Rect Sel{1, 1, 2, 2};
    // What the model itself makes of the mode, on a twin workbook.
    Workbook Twin;
    for (int C = 0; C <= 4; ++C)
      for (int Row = 0; Row <= 4; ++Row)
        Twin.GetSheet(0).GetCell(C, Row).SetText(std::to_string((Row + 1) * 10 + C));
    if (Mode >= 0) {
      if (Tag == 1)
        Twin.GetSheet(0).InsertCells(Sel, ShiftMode(Mode));
      else
        Twin.GetSheet(0).DeleteCells(Sel, ShiftMode(Mode));
    }
    const auto Before = R.Texts(Rect{0, 0, 6, 6});
    R.Select(Sel);
    bool Ran = false;
    R.F().SetDialogRunner([&](InsertDeleteDialog& D) {
      Ran = true;
      const QString Title = Tag == 1 ? QStringLiteral("Insert") : QStringLiteral("Delete");
      [&] {
        QCOMPARE(D.windowTitle(), Title);
        QCOMPARE(D.Title()->text(), Title);
        QCOMPARE(D.ShiftCol()->text(), Tag == 1 ? QStringLiteral("Shift cells right")
                                                : QStringLiteral("Shift cells left"));
        QCOMPARE(D.ShiftRow()->text(), QStringLiteral("Shift cells top"));
        QCOMPARE(D.EntireRow()->text(), QStringLiteral("Entire row"));
        QCOMPARE(D.EntireColumn()->text(), QStringLiteral("Entire column"));
        QCOMPARE(D.OkButton()->text(), QStringLiteral("Ok"));
        QCOMPARE(D.CancelButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(D.ShiftCol()->isChecked());
        QVERIFY(D.OkButton()->isDefault());
      }();
      D.show();
      QTest::mouseClick(D.findChild<QRadioButton*>(Radio), Qt::LeftButton);
      QTest::mouseClick(Ok ? D.OkButton() : D.CancelButton(), Qt::LeftButton);
      return D.result() == QDialog::Accepted;
    });
    R.Trigger(Tag == 1 ? "actInsertCells" : "actDeleteCells");
    QVERIFY(Ran);
    for (int C = 0; C <= 6; ++C)
      for (int Row = 0; Row <= 6; ++Row)
        QCOMPARE(R.At(C, Row).Text(), Twin.GetSheet(0).GetCell(C, Row).Text());
    if (Ok) {
      QVERIFY(R.Texts(Rect{0, 0, 6, 6}) != Before);
      R.Trigger("actUndo");
    }
    QVERIFY(R.Texts(Rect{0, 0, 6, 6}) == Before);
  }

  void rowAndColumnInsertWithoutTheDialog() {
    TRig R;
    R.Fill(Rect{0, 0, 3, 3});
    R.Select(Rect{1, 1, 2, 2});
    QMenu* Insert = R.W().Menu(QStringLiteral("InsertMenu"));
    QVERIFY(Insert->actions().contains(R.W().Action("actRow")));
    R.F().SetDialogRunner([](InsertDeleteDialog&) -> bool {
      QTest::qFail("the dialog was shown", __FILE__, __LINE__);
      return false;
    });
    R.Trigger("actRow");  // whole rows 2 and 3 move down by two
    QCOMPARE(R.At(0, 3).Text(), std::string("20"));
    QVERIFY(R.At(0, 1).IsEmpty());
    R.Trigger("actUndo");
    R.Trigger("actColumn");  // whole columns B and C move right by two
    QCOMPARE(R.At(3, 0).Text(), std::string("11"));
    QVERIFY(R.At(1, 0).IsEmpty());
  }

  void refusalsAreToldAndChangeNothing() {
    TRig R;
    R.Fill(Rect{0, 0, 3, 3});
    R.S().Merge(Rect{1, 1, 2, 2});
    const auto Before = R.Texts(Rect{0, 0, 3, 3});
    const auto History = R.W().Book().UndoList();
    R.S().SetSelection(Rect{0, 0, 1, 1});  // cuts through B2:C3
    R.Press("actMergeCells");
    QCOMPARE(R.Told().size(), 1);
    R.Select(Rect{0, 0, 3, 3});
    R.Press("actSortDescending");  // merged cells inside
    QCOMPARE(R.Told().size(), 2);
    R.At(0, kMaxRows - 1).SetText("last");
    R.Select(Rect{0, 0, 0, 0});
    R.F().SetDialogRunner([](InsertDeleteDialog& D) {
      D.ShiftRow()->setChecked(true);
      return true;
    });
    R.Trigger("actInsertCells");  // would push "last" off the sheet
    QCOMPARE(R.Told().size(), 3);
    QVERIFY(R.Texts(Rect{0, 0, 3, 3}) == Before);
    QCOMPARE(R.S().MergedAreas().size(), size_t(1));
    QCOMPARE(R.W().Book().UndoList().size(), History.size() + 1);  // only the typed "last"
  }

  void mergeSplitAndSort() {
    TRig R;
    for (int Row = 0; Row < 4; ++Row) R.At(0, Row).SetText(std::to_string(40 - Row * 10));
    R.At(0, 2).SetText("text");
    R.Select(Rect{0, 0, 0, 3});
    R.Press("actSortAscending");
    QCOMPARE(R.Texts(Rect{0, 0, 0, 3}), (std::vector<std::string>{"10", "30", "40", "text"}));
    R.Press("actSortDescending");
    QCOMPARE(R.Texts(Rect{0, 0, 0, 3}), (std::vector<std::string>{"text", "40", "30", "10"}));
    R.Select(Rect{1, 1, 2, 2});
    R.Press("actMergeCells");
    QCOMPARE(R.S().MergedAreas().size(), size_t(1));
    QCOMPARE(R.View().columnSpan(1, 1), 2);
    R.Press("actSplitCells");
    QVERIFY(R.S().MergedAreas().empty());
    R.Trigger("actUndo");
    QCOMPARE(R.S().MergedAreas().size(), size_t(1));
  }

  void hideAndShow_data() {
    QTest::addColumn<QString>("Hide");
    QTest::addColumn<QString>("Show");
    QTest::addColumn<bool>("Cols");
    QTest::addColumn<bool>("Rows");
    QTest::newRow("cells") << "actHideCells"
                           << "actShowCells" << true << true;
    QTest::newRow("columns") << "actHideCol"
                             << "actShowCol" << true << false;
    QTest::newRow("rows") << "actHideRow"
                          << "actShowRow" << false << true;
  }
  void hideAndShow() {
    QFETCH(QString, Hide);
    QFETCH(QString, Show);
    QFETCH(bool, Cols);
    QFETCH(bool, Rows);
    TRig R;
    R.Select(Rect{1, 2, 2, 3});
    R.W().Action(Hide)->trigger();
    for (int I = 0; I <= 4; ++I) {
      QCOMPARE(R.S().IsColumnHidden(I), Cols && I >= 1 && I <= 2);
      QCOMPARE(R.S().IsRowHidden(I), Rows && I >= 2 && I <= 3);
      QCOMPARE(R.View().isColumnHidden(I), Cols && I >= 1 && I <= 2);
    }
    R.S().SetSelection(Rect{0, 0, 4, 4});
    R.W().Action(Show)->trigger();
    for (int I = 0; I <= 4; ++I) QVERIFY(!R.S().IsColumnHidden(I) && !R.S().IsRowHidden(I));
    R.Trigger("actUndo");
    R.Trigger("actUndo");
    for (int I = 0; I <= 4; ++I) QVERIFY(!R.S().IsColumnHidden(I) && !R.S().IsRowHidden(I));
  }

  // The dialog previews the active cell, applies only what was changed to the whole
  // selection as one undo step, and Cancel changes nothing.
  void formatCellsDialog() {
    TRig R;
    const Rect Block{0, 0, 1, 2};
    R.At(0, 0).SetText("0.5");
    R.At(1, 1).SetText("2");
    R.At(1, 1).SetFontStyle(fsItalic);
    R.At(1, 2).SetAlign(HAlign::Right);
    const auto Before = R.Styles(Block);
    R.Select(Block);
    bool Shown = false;
    R.F().SetFormatRunner([&](FormatCellsDialog& D) {
      Shown = true;
      D.show();
      D.Categories()->setCurrentRow(3);  // Percentage
      [&] {
        QCOMPARE(D.Categories()->currentItem()->text(), QStringLiteral("Percentage"));
        D.Formats()->setCurrentRow(1);
        QCOMPARE(D.CodeEdit()->text(), QStringLiteral("0.00%"));
        QCOMPARE(D.Preview()->text(), QStringLiteral("50.00%"));
        D.StyleBox(fsBold)->click();
        D.SizeBox()->setValue(14);
        D.FillBox()->setCurrentIndex(D.FillBox()->findData(5));
        D.OutlineBox()->click();
      }();
      QTest::mouseClick(D.findChildren<QPushButton*>().first(), Qt::LeftButton);  // OK
      return D.result() == QDialog::Accepted;
    });
    R.Trigger("actFormatCells");
    QVERIFY(Shown);
    QCOMPARE(QString::fromStdString(R.At(0, 0).DisplayText()), QStringLiteral("50.00%"));
    QCOMPARE(QString::fromStdString(R.At(1, 1).DisplayText()), QStringLiteral("200.00%"));
    QCOMPARE(R.At(1, 1).Style().FontStyle, uint8_t(fsBold | fsItalic));  // italic kept
    QCOMPARE(R.At(1, 2).Style().Align, HAlign::Right);                   // untouched
    QCOMPARE(R.At(0, 2).Style().FontPoints(), 14.0);
    QCOMPARE(R.At(0, 2).Style().BrushBackground, uint8_t(5));
    QCOMPARE(R.At(0, 0).Style().Edges[esTop].Style, LineStyle::Thin);
    QCOMPARE(R.At(1, 2).Style().Edges[esRight].Style, LineStyle::Thin);
    QCOMPARE(R.At(0, 1).Style().Edges[esRight].Style, LineStyle::Default);  // inside
    QCOMPARE(R.W().Book().UndoList().front(), std::string("Format cells"));
    R.Trigger("actUndo");
    QVERIFY(R.Styles(Block) == Before);

    // A custom code, then Cancel.
    R.F().SetFormatRunner([&](FormatCellsDialog& D) {
      D.CodeEdit()->setText(QStringLiteral("0.000"));
      QTest::mouseClick(D.findChildren<QPushButton*>().last(), Qt::LeftButton);
      return D.result() == QDialog::Accepted;
    });
    R.Trigger("actFormatCells");
    QVERIFY(R.Styles(Block) == Before);
    R.F().SetFormatRunner([&](FormatCellsDialog& D) {
      D.CodeEdit()->setText(QStringLiteral("0.000"));
      [&] { QCOMPARE(D.Preview()->text(), QStringLiteral("0.500")); }();
      return true;
    });
    R.Trigger("actFormatCells");
    QCOMPARE(R.At(1, 1).DisplayText(), std::string("2.000"));
  }

  void dialogControlsHaveNames() {
    TRig R;
    auto Unnamed = [](QWidget& Top) {
      QStringList L;
      for (QWidget* W : Top.findChildren<QWidget*>()) {
        const bool Control = qobject_cast<QAbstractButton*>(W) || qobject_cast<QLineEdit*>(W) ||
                             qobject_cast<QAbstractItemView*>(W) || qobject_cast<QComboBox*>(W) ||
                             qobject_cast<QAbstractSpinBox*>(W);
        QString Name = W->accessibleName();
        if (auto* B = qobject_cast<QAbstractButton*>(W); B && Name.isEmpty()) Name = B->text();
        if (Control && Name.isEmpty())
          L << W->metaObject()->className() + QStringLiteral(" ") + W->objectName();
      }
      return L;
    };
    FormatCellsDialog Format(R.W().Book(), &R.W());
    QVERIFY2(Unnamed(Format).isEmpty(), qPrintable(Unnamed(Format).join(", ")));
    InsertDeleteDialog Cells(&R.W());
    QVERIFY2(Unnamed(Cells).isEmpty(), qPrintable(Unnamed(Cells).join(", ")));
    QVERIFY2(Unnamed(*R.F().BorderMenu()).isEmpty(),
             qPrintable(Unnamed(*R.F().BorderMenu()).join(", ")));
  }

  // Expected values from Python's fractions, rounding halves away from zero.
  void mulDivRoundsHalvesAwayFromZero() {
    const int Cases[][4] = {{1, 1, 2, 1},   {-1, 1, 2, -1},       {5, 3, 4, 4},
                            {-5, 3, 4, -4}, {5, 3, -4, -4},       {3, 1, 2, 2},
                            {-3, 1, 2, -2}, {100, 255, 256, 100}, {7, -9, 10, -6}};
    for (const auto& C : Cases) QCOMPARE(MulDiv(C[0], C[1], C[2]), C[3]);
  }

  // A 5-pixel gradient: each pixel has the colour of the last of the 256 bands over it
  // (computed with Python's fractions).
  void gradientFillDrawsTheBands() {
    QImage Image(3, 5, QImage::Format_RGB32);
    Image.fill(Qt::black);
    {
      QPainter P(&Image);
      GradientFill(P, QRect(0, 0, 3, 5), QColor(255, 255, 255), QColor(128, 64, 0), true);
    }
    const QRgb Expected[5] = {qRgb(243, 236, 230), qRgb(217, 198, 179), qRgb(192, 160, 128),
                              qRgb(166, 121, 76), qRgb(140, 83, 25)};
    for (int Y = 0; Y < 5; ++Y) QCOMPARE(Image.pixel(1, Y), Expected[Y]);
    QImage Across(5, 2, QImage::Format_RGB32);
    {
      QPainter P(&Across);
      GradientFill(P, QRect(0, 0, 5, 2), QColor(255, 255, 255), QColor(128, 64, 0), false);
    }
    for (int X = 0; X < 5; ++X) QCOMPARE(Across.pixel(X, 1), Expected[X]);
  }

  void headersAreGradientsReversedWhenSelected() {
    TRig R;
    R.Select(Rect{1, 1, 1, 1});
    QHeaderView* Top = R.View().horizontalHeader();
    const QImage Cols = Top->grab().toImage();
    auto At = [&](int Section, int Y) {
      return QColor(Cols.pixel(Top->sectionViewportPosition(Section) + 10, Y));
    };
    const int H = Cols.height();
    const QColor Shadow = Top->palette().color(QPalette::Dark);
    // Column A: white at the top, dark at the bottom; column B (selected) the other way.
    QVERIFY(At(0, 2).lightness() > At(0, H - 3).lightness());
    QVERIFY(At(1, 2).lightness() < At(1, H - 3).lightness());
    QVERIFY(std::abs(At(0, 2).lightness() - 255) < 40);
    QVERIFY(std::abs(At(1, 2).lightness() - Shadow.lightness()) < 40);
    // Row headers run left to right.
    QHeaderView* Side = R.View().verticalHeader();
    const QImage Rows = Side->grab().toImage();
    const int Y = Side->sectionViewportPosition(2) + 8;
    QVERIFY(QColor(Rows.pixel(2, Y)).lightness() >
            QColor(Rows.pixel(Rows.width() - 3, Y)).lightness());
    // The corner cell in the button-face colour.
    auto* Corner = R.View().findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(Corner);
    const QImage C = Corner->grab().toImage();
    QCOMPARE(QColor(C.pixel(C.width() / 2, C.height() / 2)),
             Corner->palette().color(QPalette::Button));
  }

  void commandsAreInTheirMenus() {
    TRig R;
    auto Has = [&](const char* Menu, std::initializer_list<const char*> Actions) {
      QMenu* M = R.W().Menu(QString::fromLatin1(Menu));
      QVERIFY2(M, Menu);
      for (const char* A : Actions)
        QVERIFY2(M->actions().contains(R.W().Action(QString::fromLatin1(A))), A);
    };
    Has("CellsMenu",
        {"actFormatCells", "actHideCells", "actShowCells", "actDeleteCells", "actInsertCells"});
    Has("ColumnsMenu", {"actHideCol", "actShowCol"});
    Has("RowsMenu", {"actHideRow", "actShowRow"});
    Has("InsertMenu", {"actCells", "actRow", "actColumn", "actSheet"});
    Has("pmSheetPopup", {"actMergeCells", "actSplitCells", "actDeleteCells", "actInsertCells",
                         "actShowCells", "actHideCells", "actFormatCells"});
    Has("PopupColsMenu", {"actHideCol", "actShowCol"});
    Has("PopupRowsMenu", {"actHideRow", "actShowRow"});
    QCOMPARE(R.W().Menu(QStringLiteral("InsertMenu"))->actions().first(), R.W().Action("actCells"));
  }

  void formattedWorkbookSurvivesSaving() {
    TRig R;
    R.Fill(Rect{0, 0, 2, 2});
    R.Select(Rect{0, 0, 1, 1});
    R.Press("actBold");
    R.Press("actCellCenterAlign");
    R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset5"))->click();
    QComboBox* Box = R.F().SizeBox();
    Box->lineEdit()->selectAll();
    QTest::keyClicks(Box->lineEdit(), QStringLiteral("14"));
    QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
    R.Select(Rect{2, 2, 2, 2});
    R.Press("actItalic");
    R.Press("actCellRightAlign");
    R.F().BorderMenu()->findChild<QToolButton*>(QStringLiteral("BorderPreset1"))->click();
    const QString File = R.Dir.filePath(QStringLiteral("formatted.xls"));
    QVERIFY(R.Document.SaveAs(File));
    // xlrd: bold, italic, height in twips, alignment (2 centre, 3 right), borders
    // (1 thin, 6 double) of A1:C4.
    const QString Seen =
        Run({QStringLiteral("-c"),
             QStringLiteral("import sys, xlrd\n"
                            "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                            "s = b.sheet_by_index(0)\n"
                            "for r in range(4):\n"
                            "  for c in range(3):\n"
                            "    x = b.xf_list[s.cell_xf_index(r, c)]\n"
                            "    f = b.font_list[x.font_index]\n"
                            "    d = x.border\n"
                            "    print(r, c, f.bold, f.italic, f.height, x.alignment.hor_align,\n"
                            "          d.left_line_style, d.top_line_style, d.right_line_style,"
                            " d.bottom_line_style)\n"),
             File});
    auto Line = [&](int Row, int Col) {
      for (const QString& L : Seen.split('\n'))
        if (L.startsWith(QStringLiteral("%1 %2 ").arg(Row).arg(Col))) return L.mid(4);
      return QString();
    };
    QVERIFY2(!Seen.isEmpty(), qPrintable(Seen));
    // A1: bold 14 pt centred, thin left and top; its right and bottom lines live on the
    // neighbours' left and top edges (B1 and A2 are inside the block: thin there too).
    QCOMPARE(Line(0, 0).section(' ', 0, 3), QStringLiteral("1 0 280 2"));
    QCOMPARE(Line(0, 0).section(' ', 4, 5), QStringLiteral("1 1"));
    QCOMPARE(Line(1, 1).section(' ', 0, 5), QStringLiteral("1 0 280 2 1 1"));
    QCOMPARE(Line(0, 2).section(' ', 4, 4), QStringLiteral("1"));  // C1 left = right of B1
    QCOMPARE(Line(2, 0).section(' ', 5, 5), QStringLiteral("1"));  // A3 top = bottom of A2
    QCOMPARE(Line(2, 2).section(' ', 0, 3), QStringLiteral("0 1 200 3"));
    QCOMPARE(Line(3, 2).section(' ', 5, 5), QStringLiteral("6"));  // C4 top: double
    // Our own reader sees the same styles.
    const auto Written = R.Styles(Rect{0, 0, 2, 3});
    QVERIFY(R.Document.Open(File));
    QVERIFY(R.Styles(Rect{0, 0, 2, 3}) == Written);
  }
};

QTEST_MAIN(SheetFormattingTest)
#include "SheetFormattingTest.moc"

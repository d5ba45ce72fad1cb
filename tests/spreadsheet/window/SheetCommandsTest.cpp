// The everyday commands through the real window: Find and Replace (Ctrl+F, Ctrl+H), the
// fill handle dragged with the mouse, Edit > Fill > Series and Data > Sort.

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

#include "CsvOptionsDialog.h"
#include "FillHandle.h"
#include "FindReplaceDialog.h"
#include "RecentFilesMenu.h"
#include "SeriesDialog.h"
#include "SheetEditCommands.h"
#include "SheetRig.h"
#include "SortDialog.h"
#include "numora/settings/NmStoreCtrl.h"

using namespace numora;
using namespace numora::sheet;
using numora::test::TSheetRig;

namespace {

QString Text(TSheetRig& R, int Col, int Row) {
  return QString::fromStdString(R.S().GetCell(Col, Row).Text());
}

SheetEditCommands& Commands(TSheetRig& R) {
  return *R.W().findChild<SheetEditCommands*>();
}

void Put(TSheetRig& R, int Col, int Row, const char* Text) {
  R.S().GetCell(Col, Row).SetText(Text);
}

// The action Name is an item of the menu (or of a submenu of it).
bool InMenu(QMenu* M, QAction* A) {
  for (QAction* Item : M->actions())
    if (Item == A || (Item->menu() && InMenu(Item->menu(), A))) return true;
  return false;
}

// Every control a user can reach is named for a screen reader.
bool AllNamed(QWidget& D) {
  for (QWidget* W : D.findChildren<QWidget*>())
    if ((qobject_cast<QAbstractButton*>(W) || qobject_cast<QLineEdit*>(W) ||
         qobject_cast<QComboBox*>(W)) &&
        W->accessibleName().isEmpty()) {
      qWarning() << "unnamed:" << W->metaObject()->className() << W->objectName();
      return false;
    }
  return true;
}

}  // namespace

class SheetCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void findAndReplaceFromTheKeyboard() {
    TSheetRig R;
    Put(R, 0, 0, "Apple pie");
    Put(R, 2, 0, "=LEN(\"apple\")");
    Put(R, 1, 3, "green apple");
    Put(R, 0, 5, "APPLE");
    R.W().Book().ClearHistory();
    R.Click(0, 0);
    R.Key(Qt::Key_F, Qt::ControlModifier);
    FindReplaceDialog* D = Commands(R).FindDialog();
    QVERIFY(D->isVisible());
    QVERIFY(D->FindEdit()->hasFocus());
    QTest::keyClicks(D->FindEdit(), QStringLiteral("apple"));
    QTest::mouseClick(D->FindNextButton(), Qt::LeftButton);
    QCOMPARE(R.S().Selection(), CellRect(2, 0));  // the formula's text holds "apple"
    D->SearchIn()->setCurrentIndex(D->SearchIn()->findText(QStringLiteral("Values")));
    QTest::mouseClick(D->FindNextButton(), Qt::LeftButton);
    QCOMPARE(R.S().Selection(), CellRect(1, 3));  // in values the formula shows 5
    QTest::mouseClick(D->MatchCase(), Qt::LeftButton);
    QTest::mouseClick(D->FindNextButton(), Qt::LeftButton);
    QCOMPARE(R.S().Selection(), CellRect(1, 3));  // the only lower-case one
    QTest::mouseClick(D->WholeCell(), Qt::LeftButton);
    QTest::mouseClick(D->FindNextButton(), Qt::LeftButton);
    QCOMPARE(D->Status()->text(), QStringLiteral("Search text not found"));

    // Ctrl+H: replace in every cell, as one undo step.
    R.Key(Qt::Key_H, Qt::ControlModifier);
    QTest::mouseClick(D->MatchCase(), Qt::LeftButton);
    QTest::mouseClick(D->WholeCell(), Qt::LeftButton);
    D->SearchIn()->setCurrentIndex(D->SearchIn()->findText(QStringLiteral("Formulas")));
    D->ReplaceEdit()->setText(QStringLiteral("pear"));
    QTest::mouseClick(D->ReplaceAllButton(), Qt::LeftButton);
    QCOMPARE(D->Status()->text(), QStringLiteral("4 cells replaced"));
    QCOMPARE(Text(R, 0, 0), QStringLiteral("pear pie"));
    QCOMPARE(Text(R, 2, 0), QStringLiteral("=LEN(\"pear\")"));
    QCOMPARE(R.S().GetCell(2, 0).Value().Number, 4.0);
    QCOMPARE(R.W().Book().UndoList(), std::vector<std::string>{"Replace"});
    D->close();
    R.W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&R.W()));
    R.Key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(Text(R, 0, 0), QStringLiteral("Apple pie"));
    QCOMPARE(Text(R, 0, 5), QStringLiteral("APPLE"));
    QVERIFY(AllNamed(*D));
  }

  void replaceOneCellAtATime() {
    TSheetRig R;
    Put(R, 0, 0, "cat");
    Put(R, 0, 2, "cat");
    R.Click(0, 0);
    R.Key(Qt::Key_H, Qt::ControlModifier);
    FindReplaceDialog* D = Commands(R).FindDialog();
    D->FindEdit()->setText(QStringLiteral("cat"));
    D->ReplaceEdit()->setText(QStringLiteral("dog"));
    QTest::mouseClick(D->ReplaceButton(), Qt::LeftButton);
    QCOMPARE(Text(R, 0, 0), QStringLiteral("dog"));
    QCOMPARE(Text(R, 0, 2), QStringLiteral("cat"));
    QCOMPARE(R.S().Selection(), CellRect(0, 2));  // on to the next one
  }

  void dragTheFillHandle() {
    TSheetRig R;
    Put(R, 0, 0, "1");
    Put(R, 0, 1, "2");
    Put(R, 1, 0, "Mon");
    Put(R, 1, 1, "Tue");
    R.W().Book().ClearHistory();
    R.S().SetSelection(Rect{0, 0, 1, 1});
    QCoreApplication::processEvents();
    FillHandle* H = Commands(R).Handle();
    const QRect Square = H->HandleRect();
    QVERIFY(!Square.isEmpty());
    QWidget* Port = R.View().viewport();
    QTest::mousePress(Port, Qt::LeftButton, {}, Square.center());
    QTest::mouseMove(Port, R.CellCentre(1, 4));
    QTest::mouseRelease(Port, Qt::LeftButton, {}, R.CellCentre(1, 4));
    QCOMPARE(R.S().GetCell(0, 4).Value().Number, 5.0);
    QCOMPARE(Text(R, 1, 2), QStringLiteral("Wed"));
    QCOMPARE(Text(R, 1, 4), QStringLiteral("Fri"));
    QCOMPARE(R.S().Selection(), (Rect{0, 0, 1, 4}));
    QCOMPARE(R.W().Book().UndoList(), std::vector<std::string>{"Fill"});
    // Sideways from the new corner: the rows go on to the right.
    QTest::mousePress(Port, Qt::LeftButton, {}, H->HandleRect().center());
    QTest::mouseMove(Port, R.CellCentre(2, 3));
    QTest::mouseRelease(Port, Qt::LeftButton, {}, R.CellCentre(2, 3));
    QCOMPARE(R.S().Selection(), (Rect{0, 0, 2, 4}));
    QCOMPARE(Text(R, 2, 2), QStringLiteral("3"));  // 3, Wed: a mix, repeated from its start
  }

  void fillSeriesFromTheEditMenu() {
    TSheetRig R;
    Put(R, 0, 0, "2");
    R.S().SetSelection(Rect{0, 0, 0, 5});
    QAction* Series = R.W().Action(QStringLiteral("actFillSeries"));
    QVERIFY(InMenu(R.W().Menu(QStringLiteral("FillMenu")), Series));
    bool Shown = false;
    Commands(R).SetDialogRunner([&](QDialog& D) {
      auto* S = qobject_cast<SeriesDialog*>(&D);
      Shown = S != nullptr && AllNamed(*S);
      if (!Shown) return false;
      if (!S->ColumnsButton()->isChecked()) return false;
      S->TypeBox()->setCurrentIndex(S->TypeBox()->findText(QStringLiteral("Growth")));
      S->StepEdit()->setText(QStringLiteral("3"));
      S->StopEdit()->setText(QStringLiteral("100"));
      return S->OkButton()->isEnabled();
    });
    Series->trigger();
    QVERIFY(Shown);
    QCOMPARE(R.S().GetCell(0, 3).Value().Number, 54.0);
    QVERIFY(R.S().GetCell(0, 4).IsEmpty());  // 162 passes the stop value
  }

  void sortDialogWithKeysAndLabels() {
    TSheetRig R;
    const char* Rows[][2] = {
        {"City", "Sales"}, {"Oslo", "5"}, {"Bergen", "7"}, {"Oslo", "9"}, {"Bergen", "1"}};
    for (int Row = 0; Row < 5; ++Row)
      for (int Col = 0; Col < 2; ++Col) Put(R, Col, Row, Rows[Row][Col]);
    R.W().Book().ClearHistory();
    R.Click(0, 2);  // one cell: the whole block is sorted
    QVERIFY(InMenu(R.W().Menu(QStringLiteral("DataMenu")),
                   R.W().Action(QStringLiteral("actSortDialog"))));
    Commands(R).SetDialogRunner([&](QDialog& D) {
      auto* S = qobject_cast<SortDialog*>(&D);
      if (!S || !AllNamed(*S) || !S->HeaderCheck()->isChecked()) return false;
      if (S->KeyColumn(0)->itemText(1) != QStringLiteral("Sales")) return false;
      S->KeyColumn(0)->setCurrentIndex(0);  // City
      S->KeyColumn(1)->setCurrentIndex(S->KeyColumn(1)->findText(QStringLiteral("Sales")));
      S->KeyOrder(1)->setCurrentIndex(1);  // descending
      return true;
    });
    R.Trigger("actSortDialog");
    QCOMPARE(Text(R, 0, 0), QStringLiteral("City"));
    QCOMPARE(Text(R, 0, 1), QStringLiteral("Bergen"));
    QCOMPARE(Text(R, 1, 1), QStringLiteral("7"));
    QCOMPARE(Text(R, 1, 2), QStringLiteral("1"));
    QCOMPARE(Text(R, 1, 3), QStringLiteral("9"));
    QCOMPARE(Text(R, 1, 4), QStringLiteral("5"));
    QCOMPARE(R.W().Book().UndoList(), std::vector<std::string>{"Sort"});
  }

  void openAndSaveCsvWithAChosenSeparator() {
    TSheetRig R;
    const QString In = R.Dir.filePath(QStringLiteral("prices.csv"));
    {
      QFile F(In);
      QVERIFY(F.open(QIODevice::WriteOnly));
      F.write("Item;Price\n\"Tea; green\";1.5\nCake;=2*2\n");
    }
    char Chosen = ';';
    std::optional<char> Offered;
    Commands(R).SetDialogRunner([&](QDialog& D) {
      auto* C = qobject_cast<CsvOptionsDialog*>(&D);
      if (!C || !AllNamed(*C)) return false;
      if (!Offered) Offered = C->Separator();  // guessed from the file's first line
      C->SeparatorBox()->setCurrentIndex(C->SeparatorBox()->findData(int(Chosen)));
      return C->OkButton()->isEnabled();
    });
    R.Boxes.File = In;
    R.Trigger("actOpenSpreadSheet");
    QCOMPARE(Offered, std::optional<char>(';'));
    QCOMPARE(R.S().Name(), std::string("prices"));
    QCOMPARE(Text(R, 0, 1), QStringLiteral("Tea; green"));
    QCOMPARE(R.S().GetCell(1, 1).Value().Number, 1.5);
    QVERIFY(!R.S().GetCell(1, 2).IsFormula());  // text from outside stays text
    QVERIFY(R.W().Book().UndoList().empty());
    QCOMPARE(R.W().Document().FileName(), In);

    // Saved as CSV with tabs; the workbook now belongs to that file.
    R.S().GetCell(1, 1).SetText("2.25");
    Chosen = '\t';
    const QString Out = R.Dir.filePath(QStringLiteral("out.csv"));
    R.Boxes.File = Out;
    R.Trigger("actSaveSpeadSheet");
    QFile F(Out);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QCOMPARE(F.readAll(), QByteArray("Item\tPrice\nTea; green\t2.25\nCake\t=2*2\n"));
    QCOMPARE(R.W().Document().FileName(), Out);
    QVERIFY(!R.W().Document().Modified());
    // Cancel in the question opens nothing.
    Commands(R).SetDialogRunner([](QDialog&) { return false; });
    R.Boxes.File = In;
    R.Trigger("actOpenSpreadSheet");
    QCOMPARE(R.W().Document().FileName(), Out);
  }

  // Gnumeric's clipboard: its HTML wins over its plain text; without HTML the text is used.
  void pasteCellsFromAnotherSpreadsheet() {
    TSheetRig R;
    QFile F(QStringLiteral(NUMORA_FIXTURES_DIR "/clipboard/gnumeric-basic-range.html"));
    QVERIFY(F.open(QIODevice::ReadOnly));
    auto* Data = new QMimeData;
    Data->setHtml(QString::fromUtf8(F.readAll()));
    Data->setText(QStringLiteral("Item\tAmount\tShare\n"));
    QGuiApplication::clipboard()->setMimeData(Data);
    R.Click(1, 1);
    R.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Text(R, 1, 1), QStringLiteral("Item"));
    QCOMPARE(R.S().GetCell(2, 2).Value().Number, 1200.5);
    QVERIFY(R.S().GetCell(1, 2).Style().FontStyle & fsItalic);
    QCOMPARE(R.S().Selection(), (Rect{1, 1, 3, 16}));
    QCOMPARE(R.W().Book().UndoList().front(), std::string("Paste"));

    auto* Plain = new QMimeData;
    Plain->setText(QStringLiteral("7\t8\n9\t10\n"));
    QGuiApplication::clipboard()->setMimeData(Plain);
    R.Click(5, 0);
    R.Key(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(R.S().GetCell(6, 1).Value().Number, 10.0);
  }

  // Files opened or saved are listed newest first, kept in the settings file for the next
  // start; a file that is gone leaves the list when chosen.
  void recentFilesInTheFileMenu() {
    QTemporaryDir Settings;
    const std::filesystem::path Ini = Settings.filePath(QStringLiteral("numora.ini")).toStdString();
    QStringList Saved;
    {
      TSheetRig R;
      TNmStoreCtrl Store(Ini);
      R.W().SetSettingsStore(&Store);
      Commands(R).SetDialogRunner([](QDialog&) { return true; });  // the CSV separator
      QVERIFY(!R.W().RecentFiles()->Menu()->menuAction()->isEnabled());
      for (const char* Name : {"a.xls", "b.xls", "c.csv"}) {
        Put(R, 0, 0, Name);
        R.Boxes.File = R.Dir.filePath(QString::fromLatin1(Name));
        R.Trigger("actSaveSpeadSheet");
        Saved << R.Boxes.File;
      }
      QCOMPARE(R.W().RecentFiles()->Files(), (QStringList{Saved[2], Saved[1], Saved[0]}));
      const QList<QAction*> Items = R.W().RecentFiles()->Menu()->actions();
      QCOMPARE(Items.size(), 3);
      QCOMPARE(Items[0]->text(), QStringLiteral("&1 c.csv"));
      QVERIFY(InMenu(R.W().Menu(QStringLiteral("FileMenu")), Items[2]));
      QCOMPARE(QString::fromStdString(TNmStoreCtrl(Ini).ReadString("SheetRecent2", "")), Saved[1]);

      // The next start: the list comes back and its items open their files.
      TSheetRig Next;
      TNmStoreCtrl Again(Ini);
      Next.W().SetSettingsStore(&Again);
      QCOMPARE(Next.W().RecentFiles()->Files(), R.W().RecentFiles()->Files());
      Next.W().RecentFiles()->Menu()->actions()[2]->trigger();
      QCOMPARE(Next.W().Document().FileName(), Saved[0]);
      QCOMPARE(Next.W().RecentFiles()->Files().first(), Saved[0]);
      QVERIFY(QFile::remove(Saved[1]));
      const size_t Asked = Next.Asked();
      Next.W().RecentFiles()->OpenRecent(2);  // b.xls, now third
      QCOMPARE(Next.Asked(), Asked + 1);
      QCOMPARE(Next.W().RecentFiles()->Files(), (QStringList{Saved[0], Saved[2]}));
      QCOMPARE(Next.W().Document().FileName(), Saved[0]);
    }
  }

  // View > Zoom and Ctrl+wheel draw the grid larger or smaller; the sheet's sizes stay.
  void zoomFromTheMenuAndTheWheel() {
    TSheetRig R;
    R.S().SetColumnWidth(1, 80);
    Put(R, 0, 0, "zoomed");
    QHeaderView* H = R.View().horizontalHeader();
    QCOMPARE(H->sectionSize(1), 80);
    QVERIFY(InMenu(R.W().Menu(QStringLiteral("ViewMenu")),
                   R.W().findChild<QAction*>(QStringLiteral("actZoom200"))));
    R.W().findChild<QAction*>(QStringLiteral("actZoom200"))->trigger();
    QCOMPARE(R.View().Zoom(), 200);
    QCOMPARE(H->sectionSize(1), 160);
    QCOMPARE(R.View().verticalHeader()->sectionSize(0), 2 * Sheet::kDefaultRowHeight);
    QCOMPARE(R.View().Painter().Font(R.S().GetCell(0, 0).Style()).pixelSize(), 27);  // 10 pt
    // Resized by hand while zoomed, the column keeps its size at 100 %.
    H->resizeSection(1, 100);
    QCOMPARE(R.S().ColumnWidth(1), 50);
    QPoint At = R.CellCentre(2, 2);
    QWheelEvent Down(At, R.View().viewport()->mapToGlobal(At), QPoint(), QPoint(0, -240),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(R.View().viewport(), &Down);
    QCOMPARE(R.View().Zoom(), 180);
    QCOMPARE(H->sectionSize(1), 90);
    QCOMPARE(R.S().ColumnWidth(1), 50);
  }
};

QTEST_MAIN(SheetCommandsTest)
#include "SheetCommandsTest.moc"

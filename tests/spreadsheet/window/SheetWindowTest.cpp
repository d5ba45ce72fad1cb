// The spreadsheet window driven as a user would: clicks and keys on the real widgets, its
// files checked against the values other programs (ssconvert, xlrd) computed or read, its
// clipboard read by gnumeric and fed with gnumeric's text, its pages read by pdftotext.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "DelimitedText.h"
#include "PromptRecorder.h"
#include "SheetTableModel.h"
#include "SheetView.h"
#include "UndoListMenu.h"
#include "numora/sheet/SheetCommands.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/sheet/Workbook.h"

using namespace numora;
using numora::sheet::Rect;

namespace {

const QString Fixtures = QStringLiteral(NUMORA_FIXTURES_DIR);

// One window over a data folder of its own.
struct TRig {
  QTemporaryDir Dir;
  test::PromptRecorder Boxes;  // what the window asked and told, and how the "user" answers
  SheetDocument Document{Dir.path(), Boxes};
  std::unique_ptr<SheetWindow> Window;

  TRig() { Open(); }
  void Open() {
    Window = std::make_unique<SheetWindow>(Document);
    Window->show();
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
  }
  SheetWindow& W() { return *Window; }
  sheet::Sheet& Active() { return W().Book().ActiveSheet(); }
  // The caption as shown (Qt shows "[*]" as the modified mark).
  QString Title() const { return Window->windowTitle().remove(QStringLiteral("[*]")); }
  SheetView& View() { return *Window->View(); }
  QString Shown(int Col, int Row) {
    return QString::fromStdString(W().Book().ActiveSheet().GetCell(Col, Row).DisplayText());
  }
  sheet::CellValue Value(int Col, int Row) {
    return W().Book().ActiveSheet().GetCell(Col, Row).Value();
  }
  QPoint CellCentre(int Col, int Row) {
    return View().visualRect(View().model()->index(Row, Col)).center();
  }
  void Click(int Col, int Row, Qt::KeyboardModifiers Mods = {}) {
    View().scrollTo(View().model()->index(Row, Col));
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Mods, CellCentre(Col, Row));
  }
  // Types into the grid (the key press opens the cell editor) and ends with Enter.
  void Type(int Col, int Row, const QString& Text) {
    Click(Col, Row);
    QTest::keyClicks(View().viewport(), Text.left(1));
    QWidget* Editor = CellEditor();
    QVERIFY(Editor);
    QTest::keyClicks(Editor, Text.mid(1));
    QTest::keyClick(Editor, Qt::Key_Return);
    // The delegate commits the editor's text from the event loop.
    QCoreApplication::processEvents();
  }
  // The open in-place editor of the grid.
  QLineEdit* CellEditor() {
    for (QLineEdit* E : View().viewport()->findChildren<QLineEdit*>())
      if (E->isVisible()) return E;
    return nullptr;
  }
  void Trigger(const char* Name) {
    QAction* A = W().Action(QString::fromLatin1(Name));
    QVERIFY2(A, Name);
    A->trigger();
  }
};

// Runs a program and answers its standard output ("" when it failed).
QString Run(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(60000) || P.exitStatus() != QProcess::NormalExit || P.exitCode() != 0)
    return {};
  return QString::fromUtf8(P.readAllStandardOutput());
}

// The fields of a CSV text (quoted fields may hold commas and line breaks).
std::vector<QStringList> ReadCsv(const QString& Text) {
  std::vector<QStringList> Rows;
  for (const auto& Row : numora::test::SplitDelimited(Text.toStdString())) {
    Rows.emplace_back();
    for (const std::string& Field : Row) Rows.back() << QString::fromStdString(Field);
  }
  return Rows;
}

QString FileText(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? QString::fromUtf8(F.readAll()) : QString();
}

// A cell's value against the text ssconvert wrote for it; numbers within Tolerance.
bool SameValue(const sheet::CellValue& V, const QString& Expected, double Tolerance) {
  bool IsNumber = false;
  const double X = Expected.toDouble(&IsNumber);
  switch (V.Kind) {
    case sheet::ValueKind::Empty:
      return Expected.isEmpty();
    case sheet::ValueKind::Number:
      return IsNumber && std::fabs(V.Number - X) <= Tolerance + 1e-12 * std::fabs(X);
    case sheet::ValueKind::Boolean:
      return Expected == (V.Number != 0 ? "TRUE" : "FALSE");
    case sheet::ValueKind::Text:
      return Expected == QString::fromStdString(V.Text);
    case sheet::ValueKind::Error:
      return Expected == QString::fromLatin1(sheet::ErrorText(V.Error));
  }
  return false;
}

}  // namespace

class SheetWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void positionTextFollowsTheSelection() {
    TRig R;
    R.Click(0, 0);
    R.Click(2, 2, Qt::ShiftModifier);
    QCOMPARE(R.W().CellPositionLabel()->text(), QStringLiteral("A1 x C3"));
    QCOMPARE(R.W().Book().ActiveSheet().Selection(), (Rect{0, 0, 2, 2}));
    R.Click(1, 1);
    QCOMPARE(R.W().CellPositionLabel()->text(), QStringLiteral("B2"));
    R.Trigger("actR1C1Referencestyle");
    QCOMPARE(R.W().CellPositionLabel()->text(), QStringLiteral("R2C2"));
  }

  void editBarShowsPlainTextThenEntersIt() {
    TRig R;
    R.Click(1, 1);
    QLineEdit* Edit = R.W().CellEdit();
    QTest::mouseClick(Edit, Qt::LeftButton);
    QTest::keyClicks(Edit, QStringLiteral("=1+2"));
    // While typed, the cell shows the text and the workbook holds nothing yet.
    const QModelIndex B2 = R.View().model()->index(1, 1);
    QCOMPARE(R.View().model()->data(B2, Qt::DisplayRole).toString(), QStringLiteral("=1+2"));
    QVERIFY(R.W().Book().ActiveSheet().GetCell(1, 1).IsEmpty());
    QTest::keyClick(Edit, Qt::Key_Return);
    QCOMPARE(R.Shown(1, 1), QStringLiteral("3"));
    QCOMPARE(QString::fromStdString(R.W().Book().ActiveSheet().GetCell(1, 1).Text()),
             QStringLiteral("=1+2"));
    QCOMPARE(R.W().Book().UndoList().size(), size_t(1));
    QCOMPARE(R.W().StatusText(0), QStringLiteral("Modified"));
    QCOMPARE(Edit->text(), QStringLiteral("=1+2"));
  }

  void typingInTheGridEditsInPlace() {
    TRig R;
    R.Click(0, 0);
    QTest::keyClicks(R.View().viewport(), QStringLiteral("1"));
    QVERIFY(R.W().CellEditing());
    QVERIFY(R.CellEditor());
    QTest::keyClicks(R.CellEditor(), QStringLiteral("2.5"));
    QVERIFY(!R.W().Action("actUndo")->isEnabled());
    QTest::keyClick(R.CellEditor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!R.W().CellEditing());
    QCOMPARE(R.Value(0, 0), sheet::CellValue::FromNumber(12.5));
    // Enter moves down, as in other spreadsheets.
    QCOMPARE(R.View().currentIndex().row(), 1);
    QVERIFY(R.W().Action("actUndo")->isEnabled());
    QCOMPARE(R.W().StatusText(1), QStringLiteral("Cols: 1 x Rows: 1"));
  }

  void closingHidesAndLetsTheProgramQuit() {
    TRig R;
    R.Type(0, 0, QStringLiteral("5"));
    R.Trigger("actExit");
    QVERIFY(!R.W().isVisible());
    QCOMPARE(R.Shown(0, 0), QStringLiteral("5"));
    R.W().ShowInFront();
    QVERIFY(R.W().isVisible());
    // The application's quit closes every window; the spreadsheet must not refuse.
    QVERIFY(R.W().close());
  }

  void badFormulaIsToldAndChangesNothing() {
    TRig R;
    R.Type(0, 0, QStringLiteral("=SUM(1,"));
    QCOMPARE(R.Boxes.Prompts.size(), size_t(1));
    QVERIFY(R.W().Book().ActiveSheet().GetCell(0, 0).IsEmpty());
  }

  void saveAsWritesXlsAndClearsModified() {
    TRig R;
    R.Type(0, 0, QStringLiteral("42"));
    R.Type(0, 1, QStringLiteral("=A1*2"));
    QCOMPARE(R.W().StatusText(0), QStringLiteral("Modified"));
    R.Boxes.File = R.Dir.filePath(QStringLiteral("budget.txt"));
    R.Trigger("actSaveSpeadSheet");
    const QString Saved = R.Dir.filePath(QStringLiteral("budget.xls"));
    QVERIFY(QFile::exists(Saved));
    QVERIFY(!QFile::exists(R.Boxes.File));
    QCOMPARE(R.Title(), Saved);
    QCOMPARE(R.W().StatusText(0), QString());
    // An independent reader sees the cells.
    const QString Seen =
        Run(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import sys, xlrd\n"
                            "s = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                            "print(s.cell_value(0, 0), s.cell_value(1, 0))"),
             Saved});
    QCOMPARE(Seen.trimmed(), QStringLiteral("42.0 84.0"));
  }

  void failedSaveKeepsTheStatus() {
    TRig R;
    R.Type(0, 0, QStringLiteral("1"));
    R.Boxes.File = R.Dir.filePath(QStringLiteral("no-such-folder/book.xls"));
    R.Trigger("actSaveSpeadSheet");
    QCOMPARE(R.Boxes.Prompts.size(), size_t(1));
    QCOMPARE(R.W().StatusText(0), QStringLiteral("Modified"));
    QCOMPARE(R.Title(), QStringLiteral("Numora Spreadsheet"));
  }

  void newLeavesOneEmptySheet() {
    TRig R;
    R.Trigger("actSheet");
    R.Trigger("actSheet");
    R.Type(1, 1, QStringLiteral("x"));
    QCOMPARE(R.W().Book().SheetCount(), 3);
    QCOMPARE(R.W().SheetTabs()->count(), 3);
    R.W().SheetTabs()->setCurrentIndex(2);
    QCOMPARE(R.W().Book().ActiveSheetIndex(), 2);
    R.Trigger("actNew");
    QCOMPARE(R.W().Book().SheetCount(), 1);
    QCOMPARE(QString::fromStdString(R.W().Book().GetSheet(0).Name()), QStringLiteral("Sheet1"));
    QCOMPARE(R.W().SheetTabs()->count(), 1);
    QVERIFY(R.W().Book().ActiveSheet().GetCell(1, 1).IsEmpty());
    QCOMPARE(R.Title(), QStringLiteral("Numora Spreadsheet"));
    QCOMPARE(R.W().StatusText(0), QString());
    QVERIFY(R.W().Book().UndoList().empty());
  }

  void deleteCurrentSheet_data() {
    QTest::addColumn<int>("Sheets");
    QTest::addColumn<int>("Answer");
    QTest::addColumn<QString>("Title");
    QTest::addColumn<int>("Left");
    QTest::newRow("one sheet") << 1 << int(pbOk) << "Sorry" << 1;
    QTest::newRow("two, No") << 2 << int(pbNo) << "Please Confirm" << 2;
    QTest::newRow("two, Yes") << 2 << int(pbYes) << "Please Confirm" << 1;
  }
  void deleteCurrentSheet() {
    QFETCH(int, Sheets);
    QFETCH(int, Answer);
    QFETCH(QString, Title);
    QFETCH(int, Left);
    TRig R;
    for (int I = 1; I < Sheets; ++I) R.Trigger("actSheet");
    R.Boxes.Answer = TPromptButton(Answer);
    R.Trigger("DeleteSheetItem");
    QCOMPARE(R.Boxes.Prompts.size(), size_t(1));
    QCOMPARE(R.Boxes.Prompts[0].Title, Title);
    QCOMPARE(R.Boxes.Prompts[0].Text,
             Sheets == 1
                 ? QStringLiteral("The WorkBook only contains 1 sheet.\r\nUse Clear All Contents "
                                  "instead.")
                 : QStringLiteral("Delete Current Sheet?"));
    QCOMPARE(R.W().Book().SheetCount(), Left);
    QCOMPARE(R.W().SheetTabs()->count(), Left);
  }

  void printAreaAsksForASingleCell() {
    TRig R;
    R.Click(1, 1);
    R.Click(2, 3, Qt::ShiftModifier);
    R.Trigger("PrintAreaSetItem");
    QVERIFY(R.Boxes.Prompts.empty());
    QCOMPARE(R.W().PrintArea(), std::optional<Rect>(Rect{1, 1, 2, 3}));
    R.Click(4, 4);
    R.Boxes.Answer = pbCancel;
    R.Trigger("PrintAreaSetItem");
    QCOMPARE(R.Boxes.Prompts.size(), size_t(1));
    QVERIFY(R.Boxes.Prompts[0].Text.startsWith("You've selected a single cell for print area."));
    QCOMPARE(R.W().PrintArea(), std::optional<Rect>(Rect{1, 1, 2, 3}));
    R.Boxes.Answer = pbOk;
    R.Trigger("PrintAreaSetItem");
    QCOMPARE(R.W().PrintArea(), std::optional<Rect>(Rect{4, 4, 4, 4}));
    R.Trigger("PrintAreaClearItem");
    QVERIFY(!R.W().PrintArea());
  }

  void undoListUndoesUpToTheItemClicked() {
    TRig R;
    for (int Row = 0; Row < 4; ++Row) R.Type(0, Row, QString::number(Row + 1));
    UndoListMenu* Menu = R.W().UndoMenu();
    Menu->popup(R.W().mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(Menu));
    UndoListWidget* List = Menu->List();
    QCOMPARE(List->ItemCount(), 5);
    QCOMPARE(List->FooterText(), QStringLiteral("Undo 4 Actions"));
    QTest::mouseMove(List, List->ItemRect(1).center());
    QCOMPARE(List->FooterText(), QStringLiteral("Undo 2 Actions"));
    QTest::mouseClick(List, Qt::LeftButton, {}, List->ItemRect(1).center());
    QVERIFY(!Menu->isVisible());
    QCOMPARE(R.W().Book().UndoList().size(), size_t(2));
    QCOMPARE(R.Shown(0, 1), QStringLiteral("2"));
    QVERIFY(R.W().Book().ActiveSheet().GetCell(0, 2).IsEmpty());
    QVERIFY(R.W().Book().ActiveSheet().GetCell(0, 3).IsEmpty());
    // The footer only counts.
    UndoListMenu* Redo = R.W().RedoMenu();
    Redo->popup(R.W().mapToGlobal(QPoint(20, 20)));
    QVERIFY(QTest::qWaitForWindowExposed(Redo));
    QCOMPARE(Redo->List()->ItemCount(), 3);
    QTest::mouseClick(Redo->List(), Qt::LeftButton, {}, Redo->List()->ItemRect(2).center());
    QCOMPARE(R.W().Book().RedoList().size(), size_t(2));
    Redo->close();
  }

  void historyKeepsTwentyFiveActions() {
    TRig R;
    for (int Row = 0; Row < 30; ++Row)
      sheet::SetCellText(R.Active(), 0, Row, std::to_string(Row), {}, sheet::kKeepFormat);
    QCOMPARE(R.W().Book().UndoList().size(), size_t(25));
  }

  void openShowsTheValuesOtherProgramsComputed_data() {
    QTest::addColumn<QString>("Book");
    QTest::newRow("xlwt") << "xlwt-basic";
    QTest::newRow("gnumeric") << "gnumeric-basic";
  }
  void openShowsTheValuesOtherProgramsComputed() {
    QFETCH(QString, Book);
    TRig R;
    R.Boxes.File = Fixtures + QStringLiteral("/xls/") + Book + QStringLiteral(".xls");
    R.Trigger("actOpenSpreadSheet");
    QCOMPARE(R.Title(), R.Boxes.File);
    QCOMPARE(R.W().StatusText(0), QString());
    QCOMPARE(R.W().SheetTabs()->count(), 2);
    QCOMPARE(R.W().SheetTabs()->tabText(1), QStringLiteral("Text && Refs"));
    for (int S = 0; S < 2; ++S) {
      R.W().SheetTabs()->setCurrentIndex(S);
      const auto Rows = ReadCsv(FileText(Fixtures + QStringLiteral("/xls/") + Book +
                                         QStringLiteral(".sheet%1.csv").arg(S)));
      QVERIFY(!Rows.empty());
      for (int Row = 0; Row < int(Rows.size()); ++Row)
        for (int Col = 0; Col < Rows[Row].size(); ++Col)
          QVERIFY2(SameValue(R.Value(Col, Row), Rows[Row][Col], 0),
                   qPrintable(QStringLiteral("sheet %1 %2%3: %4")
                                  .arg(S)
                                  .arg(QChar('A' + Col))
                                  .arg(Row + 1)
                                  .arg(Rows[Row][Col])));
    }
    // Hidden column D and row 14 of the first sheet, and the merged title.
    R.W().SheetTabs()->setCurrentIndex(0);
    QVERIFY(R.View().isColumnHidden(3));
    QVERIFY(R.View().isRowHidden(13));
    QCOMPARE(R.View().columnSpan(14, 0), 3);
    QCOMPARE(R.View().rowSpan(14, 0), 2);
  }

  void damagedFileKeepsTheWorkbook() {
    TRig R;
    const QString Good = Fixtures + QStringLiteral("/xls/xlwt-basic.xls");
    QVERIFY(R.Document.Open(Good));
    QFile Bad(R.Dir.filePath(QStringLiteral("bad.xls")));
    QVERIFY(Bad.open(QIODevice::WriteOnly));
    Bad.write(QByteArray(4096, 'x'));
    Bad.close();
    R.Boxes.File = Bad.fileName();
    R.Trigger("actOpenSpreadSheet");
    QCOMPARE(R.Boxes.Prompts.size(), size_t(1));
    QVERIFY(R.Boxes.Prompts[0].Text.startsWith(QStringLiteral("Invalid data in file ") +
                                               Bad.fileName()));
    QCOMPARE(R.Title(), Good);
    QCOMPARE(R.Shown(0, 0), QStringLiteral("Item"));
  }

  // An encrypted file asks for its password until it opens or the user cancels; a cancel
  // says nothing more and keeps the workbook.
  void encryptedFileAsksForItsPassword() {
    TRig R;
    const QString Good = Fixtures + QStringLiteral("/xls/xlwt-basic.xls");
    QVERIFY(R.Document.Open(Good));
    R.Boxes.Prompts.clear();
    R.Boxes.File = Fixtures + QStringLiteral("/xls/poi-xor-abc.xls");
    R.Trigger("actOpenSpreadSheet");
    const auto Cancelled = R.Boxes.Prompts;
    QCOMPARE(Cancelled.size(), size_t(1));
    QCOMPARE(Cancelled[0].Type, test::PromptRecorder::TPrompt::Password);
    QCOMPARE(Cancelled[0].Text,
             QStringLiteral("poi-xor-abc.xls is protected by a password.\nPassword:"));
    QCOMPARE(R.Title(), Good);
    QCOMPARE(R.Shown(0, 0), QStringLiteral("Item"));

    R.Boxes.Prompts.clear();
    R.Boxes.Passwords = {QStringLiteral("abd"), QStringLiteral("abc")};
    R.Trigger("actOpenSpreadSheet");
    QCOMPARE(R.Boxes.Prompts.size(), size_t(3));  // two passwords, then the warnings
    QCOMPARE(R.Boxes.Prompts[1].Text,
             QStringLiteral("The password does not open poi-xor-abc.xls.\nPassword:"));
    QVERIFY(R.Boxes.Prompts[2].Text.contains(QStringLiteral("saved without encryption")));
    QCOMPARE(R.Title(), R.Boxes.File);
    QCOMPARE(R.Shown(0, 2), QStringLiteral("3"));
  }

  void copyIsReadByGnumeric() {
    TRig R;
    QVERIFY(R.Document.Open(Fixtures + QStringLiteral("/xls/gnumeric-basic.xls")));
    R.Click(0, 0);
    R.Click(2, 12, Qt::ShiftModifier);
    R.Trigger("actCopy");
    const QMimeData* Data = QApplication::clipboard()->mimeData();
    QVERIFY(Data->hasHtml());
    QVERIFY(Data->text().startsWith(QStringLiteral("Item\tAmount\tShare\r\nRent\t")));
    const QString Html = R.Dir.filePath(QStringLiteral("copy.html"));
    {
      QFile F(Html);
      QVERIFY(F.open(QIODevice::WriteOnly));
      F.write(Data->html().toUtf8());
    }
    const QString Csv = R.Dir.filePath(QStringLiteral("copy.csv"));
    Run(QStringLiteral("ssconvert"), {Html, Csv});
    const auto Read = ReadCsv(FileText(Csv));
    const auto Expected =
        ReadCsv(FileText(Fixtures + QStringLiteral("/xls/gnumeric-basic.sheet0.csv")));
    QVERIFY(Read.size() >= 13);
    for (int Row = 0; Row < 13; ++Row)
      for (int Col = 0; Col < 3; ++Col) {
        const QString Want = Col < Expected[Row].size() ? Expected[Row][Col] : QString();
        const QString Got = Col < Read[Row].size() ? Read[Row][Col] : QString();
        bool IsNumber = false;
        const double X = Want.toDouble(&IsNumber);
        // Gnumeric reads the shown texts: numbers as far as their formats show them.
        if (IsNumber)
          QVERIFY2(std::fabs(Got.toDouble() - X) < 0.005, qPrintable(Got + " / " + Want));
        else
          QCOMPARE(Got, Want);
      }
  }

  void pasteOfGnumericTextTypesTheCells() {
    TRig R;
    QApplication::clipboard()->setText(
        FileText(Fixtures + QStringLiteral("/clipboard/gnumeric-numbers.tsv")));
    R.Click(0, 0);
    R.Trigger("actPaste");
    QCOMPARE(R.W().Book().UndoList().size(), size_t(1));
    const auto Expected =
        ReadCsv(FileText(Fixtures + QStringLiteral("/xls/gnumeric-basic.sheet0.csv")));
    for (int Row = 0; Row < 13; ++Row)
      for (int Col = 0; Col < 3; ++Col) {
        const QString Want = Col < Expected[Row].size() ? Expected[Row][Col] : QString();
        // Gnumeric's text shows percentages to two places.
        QVERIFY2(
            SameValue(R.Value(Col, Row), Want, Col == 2 ? 0.00005 : 1e-9),
            qPrintable(QStringLiteral("%1%2: %3").arg(QChar('A' + Col)).arg(Row + 1).arg(Want)));
      }
  }

  void pasteOfOneLineTypesTheActiveCell() {
    TRig R;
    R.Click(1, 2);
    R.Click(2, 3, Qt::ShiftModifier);
    QApplication::clipboard()->setText(QStringLiteral("=2*3\n"));
    R.Trigger("actPaste");
    QCOMPARE(R.Shown(1, 2), QStringLiteral("6"));
    QVERIFY(R.W().Book().ActiveSheet().GetCell(2, 3).IsEmpty());
  }

  void copyAndPasteInsideKeepsFormulas() {
    TRig R;
    R.Type(0, 0, QStringLiteral("5"));
    R.Type(1, 0, QStringLiteral("=A1*2"));
    R.Click(0, 0);
    R.Click(1, 0, Qt::ShiftModifier);
    R.Trigger("actCopy");
    R.Click(0, 1);
    R.Trigger("actPaste");
    QCOMPARE(QString::fromStdString(R.W().Book().ActiveSheet().GetCell(1, 1).Text()),
             QStringLiteral("=A2*2"));
    QCOMPARE(R.Shown(1, 1), QStringLiteral("10"));
  }

  // What a tool writes into the workbook shows in the window.
  void styledWritesShow() {
    TRig R;
    QCOMPARE(R.Active().UsedRows(), 0);
    sheet::SetCellStyled(R.Active(), 0, 1, "Payment", sheet::kKeepFormat, sheet::HAlign::Center,
                         true, true, sheet::kColorYellow);
    sheet::SetCellText(R.Active(), 1, 1, "1234.5", sheet::kColorRed, 4);
    R.Active().SetSelection(sheet::CellRect(0, 1));
    QCOMPARE(R.Active().UsedRows(), 2);
    const sheet::CellStyle S = R.W().Book().ActiveSheet().GetCell(0, 1).Style();
    QCOMPARE(S.Align, sheet::HAlign::Center);
    QCOMPARE(S.FontStyle, uint8_t(sheet::fsBold));
    QCOMPARE(S.Edges[sheet::esBottom].Style, sheet::LineStyle::Medium);
    QCOMPARE(S.BrushBackground, uint8_t(5));
    QCOMPARE(R.Shown(1, 1), QStringLiteral("1,234.50"));
    QCOMPARE(R.W().CellPositionLabel()->text(), QStringLiteral("A2"));
    QCOMPARE(R.W().CellEdit()->text(), QStringLiteral("Payment"));
    QCOMPARE(R.W().StatusText(0), QStringLiteral("Modified"));
  }

  void viewTogglesFollowTheWorkbook() {
    TRig R;
    R.Trigger("actShowgrid");
    QVERIFY(!R.W().Book().ActiveSheet().ShowGrid());
    R.Trigger("actShowheaders");
    QVERIFY(R.View().horizontalHeader()->isHidden());
    R.Trigger("actShowcaptions");
    QVERIFY(R.W().SheetTabs()->isHidden());
    R.Type(0, 0, QStringLiteral("=1+1"));
    R.Trigger("actShowformulas");
    QCOMPARE(R.Shown(0, 0), QStringLiteral("=1+1"));
    // A new sheet has its own grid.
    R.Trigger("actSheet");
    R.W().Book().SetActiveSheet(1);
    QVERIFY(R.W().Action("actShowgrid")->isChecked());
  }

  void clearingRemovesContentsAndFormatting_data() {
    QTest::addColumn<QString>("Item");
    QTest::newRow("Clear Cells") << "ClearCellsItem";
    QTest::newRow("Delete Contents") << "DeleteContentsItem";
  }
  void clearingRemovesContentsAndFormatting() {
    QFETCH(QString, Item);
    TRig R;
    sheet::SetCellStyled(R.Active(), 0, 0, "9", sheet::kKeepFormat, sheet::HAlign::Right, false,
                         true, sheet::kColorYellow, sheet::kColorRed);
    R.Click(0, 0);
    R.W().Action(Item)->trigger();
    QVERIFY(R.W().Book().ActiveSheet().GetCell(0, 0).IsEmpty());
    QCOMPARE(R.W().Book().ActiveSheet().GetCell(0, 0).Style(), R.W().Book().DefaultStyle());
  }

  void selectAllTakesTheUsedArea() {
    TRig R;
    sheet::SetCellText(R.Active(), 3, 5, "x", {}, sheet::kKeepFormat);
    R.Trigger("SelectAllItem");
    QCOMPARE(R.W().Book().ActiveSheet().Selection(), (Rect{0, 0, 3, 5}));
    QCOMPARE(R.W().CellPositionLabel()->text(), QStringLiteral("A1 x D6"));
  }

  void printsPagesWithFooters() {
    TRig R;
    QVERIFY(R.Document.Open(Fixtures + QStringLiteral("/xls/gnumeric-grid-3000x11.xls")));
    // Printed in the window's style, as a sheet whose file did not set its pages up.
    R.W().Book().ActiveSheet().SetPageSetup(std::nullopt);
    const QString Pdf = R.Dir.filePath(QStringLiteral("grid.pdf"));
    QPrinter& P = R.W().Printer();
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Pdf);
    R.W().PrintSheet(P);
    const QString Text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, "-"});
    const QStringList Pages = Text.split(QChar('\f'), Qt::SkipEmptyParts);
    QVERIFY(Pages.size() > 50);
    QVERIFY(Pages[0].contains(QStringLiteral("Page 1 of %1").arg(Pages.size())));
    QVERIFY(Pages.last().contains(QStringLiteral("Page %1 of %1").arg(Pages.size())));

    // A print area prints just its cells, on one page.
    R.W().Book().ActiveSheet().SetSelection(Rect{1, 1, 2, 2});
    R.W().SetPrintArea();
    R.W().PrintSheet(P);
    const QString Area = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, "-"});
    QCOMPARE(Area.split(QChar('\f'), Qt::SkipEmptyParts).size(), 1);
    QVERIFY(Area.contains(QStringLiteral("Page 1 of 1")));
    for (int Col = 1; Col <= 2; ++Col)
      for (int Row = 1; Row <= 2; ++Row) QVERIFY(Area.contains(R.Shown(Col, Row)));
    QVERIFY(!Area.contains(R.Shown(0, 0) + QChar(' ')) || R.Shown(0, 0).isEmpty());
  }

  // A sheet whose file set its pages up prints on them: xlwt-view.xls is landscape A4 with
  // a centred header and the page count in its footer.
  void printsAsTheFileSetsUpItsPages() {
    TRig R;
    QVERIFY(R.Document.Open(Fixtures + QStringLiteral("/xls-features/xlwt-view.xls")));
    const QString Pdf = R.Dir.filePath(QStringLiteral("view.pdf"));
    QPrinter& P = R.W().Printer();
    P.setOutputFormat(QPrinter::PdfFormat);
    P.setOutputFileName(Pdf);
    R.W().PrintSheet(P);
    QCOMPARE(P.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(P.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(P.pageLayout().margins(QPageLayout::Inch).left(), 0.5);
    const QString Text = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf, "-"});
    QCOMPARE(Text.split(QChar('\f'), Qt::SkipEmptyParts).size(), 1);
    QVERIFY(Text.contains(QStringLiteral("Quarterly")));
    QVERIFY(Text.contains(QStringLiteral("Page 1 of 1")));
  }

  // The File menu chooses the print style; showing another sheet makes "Landscape" current.
  void printStyleFromTheMenu() {
    TRig R;
    auto* Portrait = R.W().findChild<QAction*>(QStringLiteral("PrintStylePortrait"));
    QVERIFY(Portrait);
    Portrait->trigger();
    QCOMPARE(R.W().PrintStyle(), QStringLiteral("Portrait"));
    QCOMPARE(R.W().Printer().pageLayout().orientation(), QPageLayout::Portrait);
    R.W().findChild<QAction*>(QStringLiteral("PrintStyleLandscape"))->trigger();
    QCOMPARE(R.W().PrintStyle(), QStringLiteral("Landscape"));
    QCOMPARE(R.W().Printer().pageLayout().orientation(), QPageLayout::Landscape);
  }

  void everyControlHasAName() {
    TRig R;
    QStringList Unnamed;
    for (QWidget* W : R.W().findChildren<QWidget*>()) {
      const bool Control = qobject_cast<QAbstractButton*>(W) || qobject_cast<QLineEdit*>(W) ||
                           qobject_cast<QAbstractItemView*>(W) || qobject_cast<QTabBar*>(W);
      if (!Control) continue;
      QString Name = W->accessibleName();
      if (auto* B = qobject_cast<QAbstractButton*>(W); B && Name.isEmpty()) Name = B->text();
      if (Name.isEmpty())
        Unnamed << W->metaObject()->className() + QStringLiteral(" ") + W->objectName();
    }
    QVERIFY2(Unnamed.isEmpty(), qPrintable(Unnamed.join(", ")));
    // The grid's cells read as their shown text.
    sheet::SetCellText(R.Active(), 0, 0, "0.5", {}, sheet::kFormatPercent);
    QCOMPARE(R.View().model()->data(R.View().model()->index(0, 0), Qt::AccessibleTextRole),
             QVariant(QStringLiteral("50.00%")));
  }
};

QTEST_MAIN(SheetWindowTest)
#include "SheetWindowTest.moc"

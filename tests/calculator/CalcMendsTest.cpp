// What users of desktop calculators found and expect: a minus after an operator, operands
// kept, small screens, fonts, grouping shown at once, pasted numbers in any locale, errors
// that say why, keys for the buttons, and the help's key list.

#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBrowser>
#include <QToolButton>
#include <QWindow>

#include "CalcWindowDriver.h"
#include "numora/engine/NmLocale.h"
#include "numora/ui/NmQtLocale.h"

namespace numora {

using numora::test::CalcWindowDriver;
using numora::test::Child;
using numora::test::OnModal;
using numora::test::WriteText;

class CalcMendsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CalcWindowDriver> D;

  void Restart(const QByteArray& Ini) {
    D = std::make_unique<CalcWindowDriver>();
    QVERIFY(WriteText(D->IniPath(), Ini));
    D->Start();
  }

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }
  void init() { D = numora::test::StartedWindow(); }
  void cleanup() { numora::test::EndWindowTest(D); }

  void keySequences_data() {
    QTest::addColumn<QString>("Keys");
    QTest::addColumn<QString>("Display");
    // A minus right after an operator is the next number's sign.
    QTest::newRow("3*-2") << "3*-2="
                          << "-6.00";
    QTest::newRow("3/-2") << "3/-2="
                          << "-1.50";
    // Other operators after an operator keep the window's rule: the operand above is
    // entered again for the first one (3 * 3 + 2, 3 + 3 * 2).
    QTest::newRow("3*+2") << "3*+2="
                          << "11.00";
    QTest::newRow("3+*2") << "3+*2="
                          << "9.00";
    // Before "=", a percent with nothing after it works as on a desk calculator, and any
    // other operator with nothing after it goes (as in numora-cli: the engine's one rule).
    QTest::newRow("200+15%") << "200+15%="
                             << "230.00";
    QTest::newRow("50%") << "50%="
                         << "0.50";
    QTest::newRow("5+") << "5+="
                        << "5.00";
    QTest::newRow("5+3*") << "5+3*="
                          << "8.00";
    // "E" enters the exponent mark.
    QTest::newRow("1E3") << "1E3="
                         << "1,000.00";
    QTest::newRow("1e3") << "1e3="
                         << "1,000.00";
  }
  void keySequences() {
    QFETCH(QString, Keys);
    QFETCH(QString, Display);
    D->Type(Keys);
    QCOMPARE(D->Display(), Display);
  }

  void deleteClearsTheEntryAndF1OpensHelp() {
    D->Type(QStringLiteral("12+34"));
    QTest::keyClick(&D->W(), Qt::Key_Delete);
    QCOMPARE(D->Display(), QStringLiteral("0"));
    D->Type(QStringLiteral("5="));
    QCOMPARE(D->Display(), QStringLiteral("17.00"));
    QTest::keyClick(&D->W(), Qt::Key_F1);
    auto* Help = D->W().findChild<QWidget*>(QStringLiteral("HelpWindow"));
    QVERIFY(Help && Help->isVisible());
  }

  // The help's key list comes from the key table: every key with a keyboard key is there.
  void helpListsEveryKeyboardKey() {
    QTest::keyClick(&D->W(), Qt::Key_F1);
    auto* Browser = D->W().findChild<QTextBrowser*>();
    QVERIFY(Browser);
    Browser->setSource(QUrl(QStringLiteral("qrc:/numora/help/keys.html")));
    const QString Page = Browser->toPlainText();
    QVERIFY2(!Page.contains(QStringLiteral("Every button has a key")), qPrintable(Page));
    for (const TNmCalcKey& Key : NmCalcKeys()) {
      if (Key.Keyboard.empty() || Key.Help == "digit") continue;
      QVERIFY2(Page.contains(QString::fromLatin1(Key.Help.data(), qsizetype(Key.Help.size()))),
               Key.Name.data());
    }
    QVERIFY(Page.contains(QStringLiteral("0 - 9")));
    QVERIFY(Page.contains(QStringLiteral("exponent")));
    // Every key but the decimal point (the locale's separator) has a keyboard key.
    for (const TNmCalcKey& Key : NmCalcKeys())
      QVERIFY2(!Key.Keyboard.empty() || Key.Name == ".", Key.Name.data());
    // The rule for an operator with nothing after it is told, with its examples.
    for (const char* Example :
         {"200 + 15 % = gives 230", "200 * 15 % = gives 30", "5 + 3 ^ = and 5 + 3 * = give 8"})
      QVERIFY2(Page.contains(QString::fromLatin1(Example)), Example);
  }

  // A screen reader reads the angle button as what it shows.
  void angleButtonIsReadAsItsCaption() {
    QToolButton* Rad = D->Button("RadBtn");
    QCOMPARE(Rad->accessibleName(), QStringLiteral("rad"));
    D->Type(QStringLiteral("d"));
    QCOMPARE(Rad->text(), QStringLiteral("deg"));
    QCOMPARE(Rad->accessibleName(), QStringLiteral("deg"));
    D->Click("RadBtn");
    QCOMPARE(Rad->accessibleName(), QStringLiteral("rad"));
  }

  // The menu bar holds every command: Edit, View, Functions, Tools and Help, each item
  // captioned as its button's hint and showing its key.
  void menuBarHoldsEveryCommandWithItsKey() {
    D->W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&D->W()));
    auto* Bar = Child<QMenuBar>(D->W(), "MenuBar");
    QStringList Titles;
    for (QAction* A : Bar->actions()) Titles << A->text();
    QCOMPARE(Titles, (QStringList{"&Edit", "&View", "F&unctions", "&Tools", "&Help"}));
    auto Item = [&](const char* Menu, const QString& Caption) -> QAction* {
      for (QAction* A : Child<QMenu>(D->W(), Menu)->actions())
        if (A->text().section(QLatin1Char('\t'), 0, 0) == Caption) return A;
      return nullptr;
    };
    // Every button of the window but the digits, the point, the operators and the brackets
    // is in a menu, under its hint.
    int Found = 0;
    for (QToolButton* B : D->W().findChildren<QToolButton*>()) {
      const QString Hint = B->accessibleDescription();
      if (Hint.isEmpty() || B->objectName() == QLatin1String("FunctionsBtn") ||
          QStringList{"AddBtn", "SubtractBtn", "MultiplyBtn", "DivideBtn", "AllClearBtn",
                      "ClearBtn", "BackspaceBtn"}
              .contains(B->objectName()))
        continue;
      bool InAMenu = false;
      for (const char* Menu : {"EditMenu", "ViewMenu", "FunctionsBarMenu", "ToolsMenu", "HelpMenu"})
        InAMenu = InAMenu || Item(Menu, Hint.simplified()) || Item(Menu, Hint);
      QVERIFY2(InAMenu, qPrintable(B->objectName() + QStringLiteral(": ") + Hint));
      ++Found;
    }
    QVERIFY(Found >= 30);
    // Items show their keys; the window's own commands work by their shortcut.
    QCOMPARE(Item("FunctionsBarMenu", QStringLiteral("Square Roots the Value"))->text(),
             QStringLiteral("Square Roots the Value\t@"));
    QCOMPARE(Item("FunctionsBarMenu", QStringLiteral("Inverses the Value"))->text(),
             QStringLiteral("Inverses the Value\tCtrl+R"));
    QVERIFY(!Item("ToolsMenu", QStringLiteral("Input Fraction"))->isEnabled());  // no opener
    bool Opened = false;
    D->W().SetToolOpener(TNmTool::Fraction, [&] { Opened = true; });
    QVERIFY(Item("ToolsMenu", QStringLiteral("Input Fraction"))->isEnabled());
    QTest::keyClick(&D->W(), Qt::Key_F2);
    QVERIFY(Opened);
    const bool Paper = Child(D->W(), "TapePanel")->isVisible();
    QTest::keyClick(&D->W(), Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(Child(D->W(), "TapePanel")->isVisible(), !Paper);
    const int Places = Child<QSpinBox>(D->W(), "DecimalsSpin")->value();
    QTest::keyClick(&D->W(), Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(Child<QSpinBox>(D->W(), "DecimalsSpin")->value(), Places + 1);
  }

  // Tab walks every control of the window, row by row, and each has a name.
  void tabReachesEveryControl() {
    D->W().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&D->W()));
    Child(D->W(), "ValueDisplay")->setFocus();
    QStringList Walked;
    QWidget* Start = QApplication::focusWidget();
    QVERIFY(Start);
    do {
      QWidget* F = QApplication::focusWidget();
      QAccessibleInterface* A = QAccessible::queryAccessibleInterface(F);
      QVERIFY2(A && !A->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(F->objectName()));
      Walked << F->objectName();
      QTest::keyClick(F, Qt::Key_Tab);
    } while (QApplication::focusWidget() != Start && Walked.size() < 200);
    for (QToolButton* B : D->W().findChildren<QToolButton*>())
      if (B->isVisible() && B->isEnabled())
        QVERIFY2(Walked.contains(B->objectName()), qPrintable(B->objectName()));
    for (const char* Name : {"DecimalsSpin", "TapeList", "ValueDisplay", "MemoryDisplay"})
      QVERIFY2(Walked.contains(QLatin1String(Name)), Name);
    QCOMPARE(Walked.mid(1, 4), (QStringList{"CopyBtn", "PasteBtn", "PaperBtn", "DecimalsSpin"}));
  }

  void errorsSayWhyUntilTheNextKey() {
    const QString Clock = D->Label("ClockLabel")->text();
    D->Type(QStringLiteral("1/0="));
    QCOMPARE(D->Display(), QStringLiteral("Error!"));
    QCOMPARE(D->Label("ClockLabel")->text(), QStringLiteral("Division by Zero"));
    D->Type(QStringLiteral("2"));
    QCOMPARE(D->Label("ClockLabel")->text(), Clock);
  }

  // Where the locale groups with a space, any space groups.
  void pastedNumbersWithSpaceGrouping() {
    SetLocaleHook([] { return TNmSeparators{",", "\u00a0"}; });
    for (const char* Text : {"1 234,5", "1\u00a0234,5", "1\u202f234,5", " -1 234,5 "}) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(Text));
      D->Click("PasteBtn");
      QVERIFY2(D->W().Link().CurrentValue() == (Text[1] == '-' ? -1234.5L : 1234.5L), Text);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("1 234.5"));  // "." is no decimal here
    D->Click("PasteBtn");
    QCOMPARE(D->Label("ClockLabel")->text(), QStringLiteral("The clipboard holds no number"));
  }

  void theWindowFitsASmallScreen() {
    CalcWindow::ScreenHeightOverride = 480;
    Restart("[Defaults]\nInitial=0\nPaper Visible=1\n");
    QVERIFY(Child(D->W(), "TapePanel")->isVisible());
    QVERIFY2(D->W().height() + 30 <= 480, qPrintable(QString::number(D->W().height())));
    // Every tape button stays inside the shorter panel, next to the list.
    QWidget* Panel = Child(D->W(), "TapePanel");
    for (const char* Name : {"ClearTapeBtn", "CopyLineBtn", "CopyTapeBtn", "PasteFromTapeBtn",
                             "CommentBtn", "PrintTapeBtn"}) {
      const QRect R = D->Button(Name)->geometry();
      QVERIFY2(Panel->rect().contains(R), Name);
      QVERIFY2(!R.intersects(D->TapeList()->geometry()), Name);
    }
    // A tall screen keeps the whole layout.
    CalcWindow::ScreenHeightOverride = 1024;
    Restart("[Defaults]\nInitial=0\nPaper Visible=1\n");
    QCOMPARE(D->W().size(), QSize(246, 477 + D->MenuHeight()));
    QCOMPARE(D->TapeList()->visualItemRect(D->TapeList()->item(0)).height(), 16);
  }

  void largeFontsAreNotClipped() {
    Restart("[Defaults]\nInitial=0\nDispFontSize=20\nPaperFontSize=14\n");
    for (const char* Name : {"ValueDisplay", "MemoryDisplay"}) {
      QLabel* L = D->Label(Name);
      QVERIFY2(L->height() >= QFontMetrics(L->font()).height(), Name);
    }
    // The buttons below the value display moved down with it and still fit the panel.
    QVERIFY(D->Button("CopyBtn")->y() >= D->Label("ValueDisplay")->height());
    QVERIFY(D->Button("EqualsBtn")->geometry().bottom() < D->Label("MemoryDisplay")->y());
    QVERIFY(D->TapeList()->visualItemRect(D->TapeList()->item(0)).height() >=
            QFontMetrics(D->TapeList()->font()).height());
  }

  // Ctrl+Plus and Ctrl+Minus scale the whole calculator; Ctrl+0 goes back to 100 %.
  void zoomScalesTheWholeCalculator() {
    CalcWindow::ScreenHeightOverride = 2000;
    Restart("[Defaults]\nInitial=0\nPaper Visible=1\n");
    const QSize Designed = D->W().size();
    const QRect Equals = D->Button("EqualsBtn")->geometry();
    QTest::keyClick(&D->W(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&D->W(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(D->W().width(), qRound(246 * 1.5));
    QVERIFY(D->W().height() > Designed.height() * 1.4);
    QCOMPARE(D->Button("EqualsBtn")->width(), qRound(Equals.width() * 1.5));
    QVERIFY(D->Button("EqualsBtn")->font().pointSizeF() > 20);
    D->Type(QStringLiteral("2*3="));  // still a calculator
    QCOMPARE(D->Display(), QStringLiteral("6.00"));
    D->Stop();
    D->Start();  // the zoom is kept
    QCOMPARE(D->W().width(), qRound(246 * 1.5));
    QTest::keyClick(&D->W(), Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(D->W().size(), Designed);
    QCOMPARE(D->Button("EqualsBtn")->geometry(), Equals);
    QTest::keyClick(&D->W(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(D->W().width(), qRound(246 * 0.75));

    // Dragging the window's edge zooms too: the width sets the zoom, the height follows.
    D->W().windowHandle()->resize(369, 100);
    QTRY_COMPARE(D->W().width(), 369);
    QTRY_VERIFY(D->W().height() > Designed.height() * 1.4);
    QCOMPARE(D->Button("EqualsBtn")->width(), qRound(Equals.width() * 1.5));
  }

  void aNewGroupingShowsAtOnce() {
    D->Type(QStringLiteral("1234567="));
    QCOMPARE(D->Display(), QStringLiteral("1,234,567.00"));
    OnModal(QStringLiteral("OptionsDialog"), [](QDialog& Dialog) {
      Child<QRadioButton>(Dialog, "ThousSep0")->click();
      QTest::mouseClick(Child<QPushButton>(Dialog, "OkBtn"), Qt::LeftButton);
    });
    D->Click("OptionsBtn");
    QCOMPARE(D->Display(), QStringLiteral("1234567.00"));
    // An entry being typed is left as typed.
    D->Type(QStringLiteral("89"));
    OnModal(QStringLiteral("OptionsDialog"), [](QDialog& Dialog) {
      Child<QRadioButton>(Dialog, "ThousSep1")->click();
      QTest::mouseClick(Child<QPushButton>(Dialog, "OkBtn"), Qt::LeftButton);
    });
    D->Click("OptionsBtn");
    QCOMPARE(D->Display(), QStringLiteral("89"));
  }
};

}  // namespace numora

QTEST_MAIN(numora::CalcMendsTest)
#include "CalcMendsTest.moc"

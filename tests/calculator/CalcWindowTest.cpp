// The calculator window driven as a user drives it: keys, clicks, dialogs, and the files
// it leaves behind for the next start.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <clocale>
#include <functional>
#include <memory>
#include <vector>

#include "About.h"
#include "CommentsDialog.h"
#include "DOZCalcColOpt.h"
#include "PaperList.h"
#include "numora/DOZCalcData.h"
#include "numora/DOZCalcs.h"
#include "numora/NmDataFolder.h"
#include "numora/NmLocale.h"
#include "numora/NmQtColors.h"
#include "numora/NmQtLocale.h"

using namespace numora;

namespace {

// Runs Action on the next modal dialog of type T once it is shown.
template <typename T>
void OnModal(std::function<void(T&)> Action) {
  auto* Poll = new QTimer(qApp);
  Poll->setInterval(10);
  QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action] {
    if (auto* D = qobject_cast<T*>(QApplication::activeModalWidget())) {
      Poll->stop();
      Poll->deleteLater();
      Action(*D);
    }
  });
  Poll->start();
}

QString ReadText(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(F.readAll());
}

void WriteText(const QString& Path, const QByteArray& Data) {
  QFile F(Path);
  QVERIFY(F.open(QIODevice::WriteOnly));
  F.write(Data);
}

}  // namespace

class CalcWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<QTemporaryDir> Dir;
  std::unique_ptr<TNmCalcDM> DM;
  std::unique_ptr<TNmCalcForm> Form;

  QString IniPath() const { return Dir->filePath(QStringLiteral("numora.ini")); }

  // Starts the program on the temporary data folder.
  void Start() {
    DM = std::make_unique<TNmCalcDM>(Dir->path());
    Form = std::make_unique<TNmCalcForm>(*DM);
    Form->show();
  }
  // Ends it the way a user does, with Esc.
  void Stop() {
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    Form.reset();
    DM.reset();
  }
  void Type(const QString& Keys) { QTest::keyClicks(Form.get(), Keys); }
  QStringList Tape() const { return Form->LB->Lines(); }
  QStringList TapeEnd(int N) const { return Tape().mid(Tape().size() - N); }
  QString Display() const { return Form->ValueDisplay->text(); }

 private slots:
  void initTestCase() {
    QStandardPaths::setTestModeEnabled(true);  // never the user's own folders
    InstallQtLocaleHook();
  }

  void init() {
    TNmCalcForm::ScreenHeightOverride = 0;
    Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(Dir->isValid());
    Start();
  }

  void cleanup() {
    Form.reset();
    DM.reset();
    Dir.reset();
    SetLocaleHook({});
    InstallQtLocaleHook();
  }

  void theLocaleHookKeepsTheCNumberNotation() {
    // Stands for the system locale QApplication adopts; only "C" writes 1.5 with a point
    // whatever the regional settings are.
    QVERIFY(std::setlocale(LC_NUMERIC, "C.UTF-8") != nullptr);
    InstallQtLocaleHook();
    QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
  }

  void typingACalculationShowsTheResultAndTheTape() {
    Type(QStringLiteral("12+3*2"));
    QTest::keyClick(Form.get(), Qt::Key_Return);
    QCOMPARE(Display(), QStringLiteral("18.00"));
    QCOMPARE(TapeEnd(7), (QStringList{"12.00", "+", "3.00", "*", "2.00", "=", "18.00"}));
    QCOMPARE(Tape().size(), 10);  // seven lines took the places of seven blank ones
    QCOMPARE(Tape().first(), QString());
    QCOMPARE(Form->LB->currentRow(), 9);
  }

  void startUpState() {
    QCOMPARE(Form->windowTitle(), QStringLiteral("Numora Pro"));
    QCOMPARE(Form->size(), QSize(246, 477));
    QCOMPARE(Display(), QStringLiteral("0"));
    QCOMPARE(Form->MemoryDisplay->text(), QStringLiteral("0.00"));
    QCOMPARE(Form->DPSpin->value(), 2);
    QCOMPARE(Form->RadBtn->text(), QStringLiteral("rad"));
    QCOMPARE(Tape(), QStringList(10, QString()));
    QVERIFY(Form->Engine->GetUsePrefix());
    QVERIFY(!Form->DOZTimeStatusLabel1->text().isEmpty());
    // Tools without a window yet are shown, disabled, with their hints.
    for (QToolButton* B : {Form->LMDSpeedButton3, Form->LMDSpeedButton5, Form->LMDSpeedButton7,
                           Form->LMDSpeedButton8, Form->LMDButton1}) {
      QVERIFY(!B->isEnabled());
      QVERIFY(!B->toolTip().isEmpty());
    }
  }

  void everyKeyClicksItsButton_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("button");
    struct Row {
      int Key;
      const char* Text;
      int Mods;
      const char* Button;
    };
    const Row Rows[] = {
        {Qt::Key_Backspace, "\b", 0, "BackSpaceBtn"},
        {Qt::Key_Return, "\r", 0, "EqualsBtn"},
        {Qt::Key_Equal, "=", 0, "EqualsBtn"},
        {Qt::Key_Percent, "%", 0, "PercentBtn"},
        {Qt::Key_ParenLeft, "(", 0, "LeftBracketBtn"},
        {Qt::Key_ParenRight, ")", 0, "RightBracketBtn"},
        {Qt::Key_Asterisk, "*", 0, "MultiplyBtn"},
        {Qt::Key_Plus, "+", 0, "AddBtn"},
        {Qt::Key_Minus, "-", 0, "SubtractBtn"},
        {Qt::Key_Slash, "/", 0, "DivideBtn"},
        {Qt::Key_0, "0", 0, "ZeroBtn"},
        {Qt::Key_7, "7", 0, "SevenBtn"},
        {Qt::Key_A, "a", 0, "AllClearBtn"},
        {Qt::Key_C, "C", 0, "ClearBtn"},
        {Qt::Key_G, "g", 0, "Log2Btn"},
        {Qt::Key_H, "h", 0, "HypBtn"},
        {Qt::Key_I, "i", 0, "InvBtn"},
        {Qt::Key_L, "l", 0, "LogBtn"},
        {Qt::Key_M, "m", 0, "MemoryAddBtn"},
        {Qt::Key_N, "n", 0, "LNBtn"},
        {Qt::Key_O, "o", 0, "CosBtn"},
        {Qt::Key_P, "p", 0, "PiButton"},
        {Qt::Key_R, "r", 0, "MemoryRecall"},
        {Qt::Key_S, "s", 0, "SinBtn"},
        {Qt::Key_S, "S", 0, "SinBtn"},
        {Qt::Key_T, "t", 0, "TanBtn"},
        {Qt::Key_AsciiCircum, "^", 0, "PowerBtn"},
        {Qt::Key_Underscore, "_", 0, "ChangeSignBtn"},
        {Qt::Key_Period, ".", 0, "PointBtn"},
        {Qt::Key_C, "c", Qt::ControlModifier, "CopyBtn"},
        {Qt::Key_Insert, "", Qt::ControlModifier, "CopyBtn"},
        {Qt::Key_V, "v", Qt::ControlModifier, "PasteBtn"},
        {Qt::Key_Insert, "", Qt::ShiftModifier, "PasteBtn"},
        {Qt::Key_X, "x", 0, ""},  // no button
        {Qt::Key_V, "v", 0, ""},
        {Qt::Key_C, "c", Qt::ControlModifier | Qt::ShiftModifier, ""},
    };
    for (const Row& R : Rows)
      QTest::addRow("%s%s%d", R.Text[0] >= ' ' ? R.Text : "ctl", R.Button, R.Mods)
          << R.Key << QString::fromLatin1(R.Text) << R.Mods << QString::fromLatin1(R.Button);
  }

  void everyKeyClicksItsButton() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(QString, button);
    QGuiApplication::clipboard()->setText(QStringLiteral("1"));
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> Spies;
    for (QToolButton* B : Form->MainPanel->findChildren<QToolButton*>())
      Spies.emplace_back(B->objectName(), std::make_unique<QSignalSpy>(B, &QToolButton::clicked));
    QKeyEvent Press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QApplication::sendEvent(Form.get(), &Press);
    for (auto& [Name, Spy] : Spies) QCOMPARE(Spy->count(), Name == button ? 1 : 0);
  }

  void keysReachTheWindowAfterAMouseClick() {
    Form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Form.get()));
    QTest::mouseClick(Form->SevenBtn, Qt::LeftButton);
    QTest::mouseClick(Form->DPSpin, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Form->CalcPanel);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("+1="));
    QCOMPARE(Display(), QStringLiteral("8.00"));
  }

  void escapeAndCtrlXCloseTheWindow() {
    QVERIFY(Form->isVisible());
    QTest::keyClick(Form.get(), Qt::Key_X, Qt::ControlModifier);
    QVERIFY(!Form->isVisible());
    Form->show();
    QTest::keyClick(Form.get(), Qt::Key_Escape);
    QVERIFY(!Form->isVisible());
  }

  void aSecondOperatorReentersTheValueAboveTheLastLine() {
    Type(QStringLiteral("5+"));
    QVERIFY(Form->OperatorPending);
    Type(QStringLiteral("*"));
    QVERIFY(Form->OperatorPending);
    QCOMPARE(TapeEnd(4), (QStringList{"5.00", "+", "5.00", "*"}));
    Type(QStringLiteral("2="));
    QCOMPARE(Display(), QStringLiteral("15.00"));  // 5 + 5 * 2
  }

  void powerDoesNotMarkAnOperatorPending() {
    Type(QStringLiteral("2^3="));
    QVERIFY(!Form->OperatorPending);
    QCOMPARE(Display(), QStringLiteral("8.00"));
    QCOMPARE(TapeEnd(5), (QStringList{"2.00", "x ^ y", "3.00", "=", "8.00"}));
  }

  void restoreOperandWithASingleLineEntersNothing() {
    Form->LB->SetLines({QStringLiteral("7.00")});
    Form->OperatorPending = true;
    Form->RestoreOperand();
    QVERIFY(!Form->OperatorPending);
    QCOMPARE(Display(), QStringLiteral("0"));
  }

  void pasteTakesTextOnly() {
    QGuiApplication::clipboard()->setText(QStringLiteral(" 1,234.5 "));
    Form->OperatorPending = true;
    QTest::keyClick(Form.get(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(Display(), QStringLiteral("1,234.50"));
    QCOMPARE(TapeEnd(2), (QStringList{"Paste from Clipboard", "1,234.50"}));
    QVERIFY(!Form->OperatorPending);

    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    Form->PasteBtn->click();
    QCOMPARE(Display(), QStringLiteral("0.00"));
    QCOMPARE(TapeEnd(2), (QStringList{"Paste from Clipboard", "0.00"}));

    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(Picture);
    const QStringList Before = Tape();
    Form->OperatorPending = true;
    Form->PasteBtn->click();
    QCOMPARE(Tape(), Before);
    QVERIFY(Form->OperatorPending);
  }

  void copyPutsTheDisplayedTextOnTheClipboard() {
    Type(QStringLiteral("1234.5"));
    QTest::keyClick(Form.get(), Qt::Key_Return);
    QTest::keyClick(Form.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1,234.50"));
    QCOMPARE(Tape().last(), QStringLiteral("Copy to Clipboard"));
    Form->CopyMemoryBtn->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("0.00"));
  }

  void inverseAndHyperbolicShowOnlyOnePressed() {
    Form->InvBtn->click();
    Form->HypBtn->click();
    QVERIFY(!Form->InvBtn->isChecked());
    QVERIFY(Form->HypBtn->isChecked());
    QVERIFY(Form->Engine->GetInverse());
    QVERIFY(Form->Engine->GetHyperbolic());
    Type(QStringLiteral("1"));  // the engine clears its flags: both buttons are released
    QVERIFY(!Form->HypBtn->isChecked());
    QVERIFY(!Form->Engine->GetHyperbolic());
  }

  void angleToggleDecimalsAndMemory() {
    Form->RadBtn->click();
    QCOMPARE(Form->RadBtn->text(), QStringLiteral("deg"));
    QCOMPARE(Form->ValueDisplayColor, clInactiveCaption);
    QCOMPARE(Tape().last(), QStringLiteral("deg"));
    Form->DPSpin->setValue(4);
    QCOMPARE(Form->Engine->GetDecimals(), 4);
    QCOMPARE(Display(), QStringLiteral("0.0000"));
    QCOMPARE(Form->MemoryDisplay->text(), QStringLiteral("0.0000"));
    Type(QStringLiteral("2+3m"));
    QCOMPARE(Form->MemoryDisplay->text(), QStringLiteral("5.0000"));
    QCOMPARE(TapeEnd(2), (QStringList{"M+", "[M: 5.0000 ]"}));
    QTest::mouseDClick(Form->MemoryDisplay, Qt::LeftButton);
    QCOMPARE(Tape().last(), QStringLiteral("[M: 5.0000 ]"));
    QCOMPARE(Tape().at(Tape().size() - 2), QStringLiteral("MR"));
  }

  void specialFunctionsMenu() {
    Type(QStringLiteral("2.5"));
    Form->OperatorPending = true;
    Form->FxClick(9);  // round, ties to even
    QCOMPARE(Display(), QStringLiteral("2.00"));
    QVERIFY(!Form->OperatorPending);
    Form->FxClick(7);
    QCOMPARE(Display(), QStringLiteral("299,792,458.00"));
    const QStringList Before = Tape();
    Form->OperatorPending = true;
    Form->FxClick(10);  // no such item
    QCOMPARE(Tape(), Before);
    QVERIFY(Form->OperatorPending);
    QCOMPARE(Form->PopupMenu2->actions().size(), 10);
    QCOMPARE(Form->PopupMenu2->actions().at(4)->text(), QStringLiteral("Ln of Gamma (x)"));
  }

  void paperTrailRules() {
    Type(QStringLiteral("200%15="));
    QVERIFY(Tape().contains(QStringLiteral("% of")));
    QCOMPARE(Display(), QStringLiteral("30.00"));
    Form->ClearPaperBtnClick();
    QCOMPARE(Tape(), QStringList(10, QString()));
    Form->AddPaperLine(QStringLiteral("a"));
    Form->AddPaperLine(QStringLiteral("b"));
    Form->AddPaperLine(QStringLiteral("c"));
    QCOMPARE(Tape(), (QStringList(7, QString()) + QStringList{"a", "b", "c"}));
    for (int I = 0; I < 8; ++I) Form->AddPaperLine(QString::number(I));
    QCOMPARE(Tape().size(), 11);
    QVERIFY(!Tape().first().isEmpty());
  }

  void pasteFromATrailLine() {
    Form->LB->SetLines({QStringLiteral("[M: 1,212.00 ]"), QStringLiteral("- - - - - - - - - - -"),
                        QString(), QStringLiteral("  42.5  ")});
    Form->LB->setCurrentRow(0);
    Form->OperatorPending = true;
    Form->PasteFromTrailClick();
    QCOMPARE(Form->Engine->GetCurrentValue(), 1212.0L);
    QVERIFY(!Form->OperatorPending);
    Form->LB->setCurrentRow(1);
    Form->PasteFromTrailClick();
    QCOMPARE(Display(), QStringLiteral("0.00"));
    Form->LB->setCurrentRow(3);
    const QPoint At = Form->LB->visualItemRect(Form->LB->item(3)).center();
    QTest::mousePress(Form->LB->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseRelease(Form->LB->viewport(), Qt::LeftButton, {}, At);
    QTest::mouseDClick(Form->LB->viewport(), Qt::LeftButton, {}, At);
    QCOMPARE(Display(), QStringLiteral("42.50"));
    const QString Shown = Display();
    Form->LB->setCurrentRow(2);  // an empty line holds nothing to paste
    Form->PasteFromTrailClick();
    QCOMPARE(Display(), Shown);
  }

  void copyAndDeleteLines() {
    Type(QStringLiteral("1+2="));
    Form->CopyAllBtnClick();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString(QStringLiteral("\r\n")).repeated(5) +
                 QStringLiteral("1.00\r\n+\r\n2.00\r\n=\r\n3.00\r\n"));
    Form->LB->setCurrentRow(6);
    Form->CopySelBtnClick();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("+"));
    Form->DeleteCurrentEntryClick();
    QCOMPARE(TapeEnd(4), (QStringList{"1.00", "2.00", "=", "3.00"}));
    QVERIFY(Form->TapeText().endsWith(QStringLiteral("\r\n1.00\r\n2.00\r\n=\r\n3.00\r\n")));
  }

  void commentsDialogAcceptAndCancel() {
    OnModal<TForm2>([](TForm2& D) {
      QTest::keyClicks(D.Edit1, QStringLiteral("%"));
      QTest::keyClick(D.Edit1, Qt::Key_Return);
      QCOMPARE(D.Edit1->selectedText(), QStringLiteral("%"));
      QTest::keyClick(D.Edit1, Qt::Key_Escape);  // empties the field, keeps the dialog
      QCOMPARE(D.Edit1->text(), QString());
      QVERIFY(D.isVisible());
      D.Edit1->setText(QStringLiteral("   "));
      D.AddTextEntry();  // blank: not added
      D.AddComment(QStringLiteral("  two  "));
      QCOMPARE(D.Comments(), (QStringList{"%", "  two  "}));
      D.LMDSpeedButton6->click();
    });
    Form->AddCommentClick();
    QCOMPARE(TapeEnd(4), (QStringList{"---Comment---", "% of", "  two  ", "-------------"}));

    const QStringList Before = Tape();
    OnModal<TForm2>([](TForm2& D) {
      D.AddComment(QStringLiteral("dropped"));
      D.LMDSpeedButton5->click();
    });
    Form->AddCommentClick();
    OnModal<TForm2>([](TForm2& D) {
      D.AddComment(QStringLiteral("  "));
      D.LMDSpeedButton6->click();
    });
    Form->AddCommentClick();
    QCOMPARE(Tape(), Before);
  }

  void commentTimeAndDateTexts() {
    QCOMPARE(TForm2::TimeText(QTime(15, 7)), QStringLiteral("03:07 PM"));
    QCOMPARE(TForm2::TimeText(QTime(0, 30)), QStringLiteral("12:30 AM"));
    QCOMPARE(TForm2::TimeText(QTime(12, 0)), QStringLiteral("12:00 PM"));
    QVERIFY(TForm2::DateText(QDate(2007, 10, 18)).endsWith(QStringLiteral("18, 2007")));
  }

  void paperToggleRestoresTheWindowSize() {
    QCOMPARE(Form->size(), QSize(246, 477));
    Form->PaperBtn->click();
    QCOMPARE(Form->size(), QSize(246, 299));
    QVERIFY(!Form->PaperVisible);
    Form->PaperBtn->click();
    QCOMPARE(Form->size(), QSize(246, 477));
  }

  void tapeAndSettingsSurviveARestart() {
    Type(QStringLiteral("12+3*2"));
    QTest::keyClick(Form.get(), Qt::Key_Return);
    Form->DPSpin->setValue(3);
    Form->RadBtn->click();
    Type(QStringLiteral("m"));
    const QString TapeFile = Form->TapeFile();
    Stop();
    const QString Saved = ReadText(TapeFile);
    QVERIFY(Saved.startsWith(QStringLiteral("12.00\r\n+\r\n3.00\r\n")));
    QVERIFY(Saved.endsWith(QStringLiteral("--End--\r\n")));
    const QString Ini = ReadText(IniPath());
    for (const char* Line :
         {"Initial=0", "Decimals=3", "Radians=0", "Memory=18", "Paper Visible=1"})
      QVERIFY2(Ini.contains(QString::fromLatin1(Line)), Line);
    QStringList Keys;
    for (const QString& Line : Ini.split(QLatin1Char('\n')))
      if (Line.contains(QLatin1Char('='))) Keys << Line.section(QLatin1Char('='), 0, 0);
    const QStringList Expected = {"Initial",
                                  "Paper Visible",
                                  "Radians",
                                  "Decimals",
                                  "Memory",
                                  "UseMemoryHistory",
                                  "UseThousandsSep",
                                  "UseLakhFormatting",
                                  "ValueDisplayColor",
                                  "ValueDisplayFontColor",
                                  "MemoryDisplayColor",
                                  "MemoryDisplayFontColor",
                                  "BackPanelColor",
                                  "FocusColor",
                                  "DispFont",
                                  "DispFontSize",
                                  "PaperColor",
                                  "PaperFontColor",
                                  "PaperFont",
                                  "PaperFontSize",
                                  "Hint State",
                                  "Hint Pause",
                                  "Hint Hide Pause",
                                  "Hint Short Pause",
                                  "UsePrefix",
                                  "PosLeft",
                                  "PosTop"};
    QCOMPARE(Keys, Expected);
    for (const char* Line : {"BackPanelColor=-16777199", "PaperColor=8454016",
                             "FocusColor=16776960", "UseMemoryHistory=1", "Hint Hide Pause=2500"})
      QVERIFY2(Ini.contains(QString::fromLatin1(Line)), Line);

    Start();
    QCOMPARE(Form->Engine->GetDecimals(), 3);
    QCOMPARE(Form->DPSpin->value(), 3);
    QCOMPARE(Form->RadBtn->text(), QStringLiteral("deg"));
    QCOMPARE(Form->MemoryDisplay->text(), QStringLiteral("18.000"));
    QCOMPARE(Tape().last(), QStringLiteral("--End--"));
    QCOMPARE(Tape().first(), QStringLiteral("12.00"));
    QCOMPARE(Form->LB->currentRow(), Tape().size() - 1);
    Stop();  // nothing added: the file is written back unchanged, one "--End--"
    QCOMPARE(ReadText(TapeFile), Saved);

    Start();
    Type(QStringLiteral("7="));
    Stop();
    const QString Twice = ReadText(TapeFile);
    QCOMPARE(Twice.count(QStringLiteral("--End--")), 2);
    QVERIFY(Twice.endsWith(QStringLiteral("=\r\n7.000\r\n--End--\r\n")));
  }

  void aTapeOfBlankLinesDeletesTheFile() {
    const QString TapeFile = Form->TapeFile();
    WriteText(TapeFile, "old\r\n--End--\r\n");
    Form->ClearPaperBtnClick();
    Form->AddPaperLine(QStringLiteral("   "));
    Stop();
    QVERIFY(!QFile::exists(TapeFile));
  }

  void anUnreadableTapeIsLeftAlone() {
    const QString TapeFile = Form->TapeFile();
    Stop();
    QFile::remove(TapeFile);
    QVERIFY(QDir().mkdir(TapeFile));  // a folder in the tape file's place
    Start();
    QCOMPARE(Tape(), QStringList());
    Type(QStringLiteral("1+1="));
    Stop();
    QVERIFY(QFileInfo(TapeFile).isDir());
    QDir(TapeFile).removeRecursively();
  }

  void aSingleByteTapeIsReadAndKept() {
    const QString TapeFile = Form->TapeFile();
    Stop();
    WriteText(TapeFile, "caf\xe9\r\n--End--\r\n");
    Start();
    QCOMPARE(Tape().first(), QString::fromUtf8("caf\xc3\xa9"));
    Stop();
    QCOMPARE(ReadText(TapeFile), QString::fromUtf8("caf\xc3\xa9\r\n--End--\r\n"));
  }

  void damagedSettingsGiveDefaults() {
    Stop();
    WriteText(IniPath(),
              "[Defaults]\nInitial=0\nPaper Visible=0\nDecimals=0x0A\nMemory=1E20\nRadians=maybe\n"
              "DispFontSize=12\nPosLeft=-20000\nHint Pause=4294967296\nBackPanelColor=-16777201\n"
              "ValueDisplayColor=255\n");
    Start();
    QCOMPARE(Form->Engine->GetDecimals(), 10);
    QCOMPARE(Form->Engine->GetMemory(), 1e20L);
    QCOMPARE(Form->Engine->GetAngleMode(), uint8_t(amRadians));
    QCOMPARE(Form->LB->font().pointSize(), 10);  // "PaperFontSize" absent: display size - 2
    QCOMPARE(Form->HintPause, 500);
    QCOMPARE(Form->BackPanelColor, clBtnFace);
    QCOMPARE(Form->ValueDisplayColor, cl3DLight);  // the angle mode's colour wins
    QVERIFY(!Form->PaperVisible);
    QCOMPARE(Form->size(), QSize(246, 299));
    Stop();
    const QString Ini = ReadText(IniPath());
    QVERIFY(Ini.contains(QStringLiteral("Memory=1.00000000000000E+20")));
    QVERIFY(Ini.contains(QStringLiteral("Decimals=10")));

    WriteText(IniPath(), QByteArray("\x00\xff\xfe junk \x01\x02", 10));
    Start();
    QCOMPARE(Form->Engine->GetDecimals(), 2);
    Stop();
    QVERIFY(QFile::exists(IniPath() + QStringLiteral(".damaged")));
    QVERIFY(ReadText(IniPath()).contains(QStringLiteral("Decimals=2")));
  }

  void firstRunOnASmallScreenHidesThePaper() {
    Stop();
    QFile::remove(IniPath());
    TNmCalcForm::ScreenHeightOverride = 480;
    Start();
    QVERIFY(!Form->PaperVisible);
    QVERIFY(!Form->PaperBtn->isEnabled());
    QCOMPARE(Form->height(), 299);
    Stop();
    const QString Ini = ReadText(IniPath());
    QVERIFY(Ini.contains(QStringLiteral("Initial=0")));
    QVERIFY(Ini.contains(QStringLiteral("Paper Visible=0")));
  }

  void commaLocale() {
    Stop();
    SetLocaleHook([] { return TNmSeparators{",", "."}; });
    Start();
    QCOMPARE(Form->PointBtn->text(), QStringLiteral(","));
    Type(QStringLiteral("1,5"));
    QCOMPARE(Display(), QStringLiteral("1,5"));
    Type(QStringLiteral("."));
    QCOMPARE(Display(), QStringLiteral("1,5"));
    Form->ClearBtn->click();
    QTest::keyClick(Form.get(), Qt::Key_Period, Qt::KeypadModifier);
    QCOMPARE(Display(), QStringLiteral("0,"));
  }

  // Run once more under a German locale by ctest: the hook reads the system's separators.
  void systemLocaleSeparators() {
    const QLocale System = QLocale::system();
    const QString Point = System.decimalPoint();
    QCOMPARE(Form->PointBtn->text(), Point);
    Type(QStringLiteral("1234") + Point + QStringLiteral("5="));
    QCOMPARE(Display(), QStringLiteral("1") + System.groupSeparator() + QStringLiteral("234") +
                            Point + QStringLiteral("50"));
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("de_DE")))
      QCOMPARE(Point, QStringLiteral(","));
  }

  void optionsAccept() {
    OnModal<TColOptForm>([](TColOptForm& D) {
      QCOMPARE(D.PC->currentIndex(), 0);
      QCOMPARE(D.ThousSepIndex(), 1);
      QVERIFY(D.PrefixFnCB->isChecked());
      QCOMPARE(D.TTHidePause->text(), QStringLiteral("2500"));
      D.SetThousSepIndex(2);
      D.PrefixFnCB->setChecked(false);
      D.MemoryPaperCB->setChecked(false);
      D.BackPanelCCB->SetColor(0x00123456);
      D.PaperFontSize->setValue(11);
      D.TTPause->setText(QStringLiteral("abc"));
      D.ToolTipCB->setChecked(false);
      D.OkBtn->click();
    });
    Form->OptionsBtnClick();
    QVERIFY(Form->Engine->GetUseThousandsSep());
    QVERIFY(Form->Engine->GetUseLakhFormatting());
    QVERIFY(!Form->Engine->GetUsePrefix());
    QVERIFY(!Form->Engine->GetUseMemoryHistory());
    QCOMPARE(Form->BackPanelColor, TNmColor(0x00123456));
    QCOMPARE(Form->LB->font().pointSize(), 11);
    QCOMPARE(Form->LB->visualItemRect(Form->LB->item(9)).height(), 16);  // whatever the font
    QCOMPARE(Form->HintPause, 0);
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 0);
    QCOMPARE(Form->HintState, 0);
    QVERIFY(Form->CopyBtn->toolTip().isEmpty());
    Type(QStringLiteral("12345678="));
    QCOMPARE(Display(), QStringLiteral("1,23,45,678.00"));
    Stop();
    QVERIFY(ReadText(IniPath()).contains(QStringLiteral("BackPanelColor=1193046")));
  }

  void optionsSchemesAndCancel() {
    TNmUICtrl& UI = *DM->UICtrl;
    UI.SetFocusColor(clRed);
    UI.SetHotColor(clBlue);
    OnModal<TColOptForm>([&UI](TColOptForm& D) {
      D.PlainBtnClick();
      QCOMPARE(UI.FocusColor(), clWindow);  // acts at once
      QCOMPARE(D.BackPanelCCB->Color(), clBtnFace);
      QCOMPARE(D.ThousSepIndex(), 0);
      D.DefaultsBtnClick();
      QCOMPARE(UI.HotColor(), clAqua);
      QCOMPARE(D.PaperCCB->Color(), clPaperGreen);
      QCOMPARE(D.ThousSepIndex(), 1);
      D.CancelBtn->click();
    });
    Form->OptionsBtnClick();
    QCOMPARE(UI.FocusColor(), clRed);
    QCOMPARE(UI.HotColor(), clBlue);
    QCOMPARE(DM->GrpUICtrl->FocusColor(), clRed);
    QCOMPARE(Form->BackPanelColor, clGrayText);

    OnModal<TColOptForm>([](TColOptForm& D) {
      D.SetThousSepIndex(0);
      D.OkBtn->click();
    });
    Form->OptionsBtnClick();
    QVERIFY(!Form->Engine->GetUseThousandsSep());
    QVERIFY(!Form->Engine->GetUseLakhFormatting());
  }

  void printsTheTapeAsItsOwnJob() {
    Type(QStringLiteral("1+2="));
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    const QString Pdf = Dir->filePath(QStringLiteral("tape.pdf"));
    Printer.setOutputFileName(Pdf);
    Form->PrintTape(Printer);
    QCOMPARE(Printer.docName(), QStringLiteral("Numora PaperTrail"));
    QFile F(Pdf);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QVERIFY(F.readAll().startsWith("%PDF"));
  }

  void dataFolderFallsBackWhenTheProgramFolderIsReadOnly() {
    QCOMPARE(NmDataFolderFor(Dir->path()), Dir->path());
    const QString Fallback =
        NmDataFolderFor(QStringLiteral("/proc"));  // not writable, even by root
    QVERIFY(Fallback != QStringLiteral("/proc"));
    QVERIFY(QFileInfo(Fallback).isDir());
    QVERIFY(QFileInfo(Fallback).isWritable());
    QVERIFY(NmTapeFile(Dir->path()).endsWith(QStringLiteral(".clc")));
  }

  void registeredToolsEnableTheirButtons() {
    int Opened = 0;
    RegisterNmTool(TNmTool::Conversion, [&Opened](TNmCalcForm& Calc) {
      ++Opened;
      Calc.OperatorPending = false;
    });
    QVERIFY(Form->LMDSpeedButton3->isEnabled());
    QVERIFY(!Form->LMDSpeedButton7->isEnabled());
    Form->OperatorPending = true;
    Type(QStringLiteral("u"));
    QCOMPARE(Opened, 1);
    QVERIFY(!Form->OperatorPending);
    RegisterNmTool(TNmTool::Conversion, {});
    QVERIFY(!Form->LMDSpeedButton3->isEnabled());
    Type(QStringLiteral("u"));
    QCOMPARE(Opened, 1);
  }

  void eachToolButtonOpensItsOwnTool() {
    const std::pair<TNmTool, QToolButton*> Buttons[] = {
        {TNmTool::Conversion, Form->LMDSpeedButton3},
        {TNmTool::Fraction, Form->LMDSpeedButton7},
        {TNmTool::HomeLoan, Form->LMDSpeedButton8},
        {TNmTool::Plot, Form->LMDSpeedButton5},
        {TNmTool::Spreadsheet, Form->LMDButton1}};
    std::vector<TNmTool> Opened;
    for (const auto& [Tool, Button] : Buttons)
      RegisterNmTool(Tool, [&Opened, T = Tool](TNmCalcForm&) { Opened.push_back(T); });
    for (const auto& [Tool, Button] : Buttons) {
      QVERIFY(Button->isEnabled());
      Button->click();
      QVERIFY(!Opened.empty());
      QCOMPARE(int(Opened.back()), int(Tool));
    }
    QCOMPARE(Opened.size(), std::size(Buttons));
    for (const auto& [Tool, Button] : Buttons) RegisterNmTool(Tool, {});
  }

  void aboutBoxClosesWithCool() {
    bool Seen = false;
    OnModal<TAboutForm>([&Seen](TAboutForm& D) {
      Seen = true;
      QCOMPARE(D.windowTitle(), QStringLiteral("About Numora"));
      QStringList Links;
      for (QLabel* L : D.findChildren<QLabel*>()) Links << L->text();
      QVERIFY(Links.join(QString()).contains(QStringLiteral("mailto:")));
      QVERIFY(Links.join(QString()).contains(QStringLiteral("https://")));
      D.findChild<QPushButton*>(QStringLiteral("CoolBtn"))->click();
    });
    const QStringList Before = Tape();
    Form->AboutBtn->click();
    QVERIFY(Seen);
    QCOMPARE(Tape(), Before);
  }

  void colorComboKeepsAnyValue() {
    TNmColorCombo Combo;
    for (TNmColor C : {clAqua, cl3DLight, TNmColor(0x00ABCDEF), TNmColor(0xFF000063)}) {
      Combo.SetColor(C);
      QCOMPARE(Combo.Color(), C);
    }
    QCOMPARE(NmColorName(clGrayText), QStringLiteral("Gray Text"));
  }
};

QTEST_MAIN(CalcWindowTest)
#include "CalcWindowTest.moc"

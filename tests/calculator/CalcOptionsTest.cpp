// The calculator window's options and settings: what the settings file keeps between runs,
// damaged and first-run settings, the options dialog, and saves that fail or come early.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>

#include "CalcWindowDriver.h"
#include "numora/ui/NmColorCombo.h"
#include "numora/ui/NmQtColors.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;
using numora::test::CalcWindowDriver;
using numora::test::Child;
using numora::test::OnModal;
using numora::test::ReadTapeLines;
using numora::test::ReadText;
using numora::test::WriteText;

namespace {

QColor BackColor(const QWidget* W) {
  return W->palette().color(QPalette::Window);
}

int HintPause() {
  return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay);
}

}  // namespace

class CalcOptionsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CalcWindowDriver> D;

  // What the settings file holds once the state is saved.
  QString SavedIni() {
    D->W().SaveState();
    return ReadText(D->IniPath());
  }

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }
  void init() { D = numora::test::StartedWindow(); }
  void cleanup() { numora::test::EndWindowTest(D); }

  void settingsSurviveARestart() {
    D->Type(QStringLiteral("12+3*2"));
    QTest::keyClick(&D->W(), Qt::Key_Return);
    Child<QSpinBox>(D->W(), "DecimalsSpin")->stepBy(1);
    D->Click("RadBtn");
    D->Type(QStringLiteral("m"));
    D->Stop();
    const QString Ini = ReadText(D->IniPath());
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
                                  "PosTop",
                                  "Zoom"};
    QCOMPARE(Keys, Expected);
    for (const char* Line : {"BackPanelColor=-16777199", "PaperColor=8454016",
                             "FocusColor=16776960", "UseMemoryHistory=1", "Hint Hide Pause=2500"})
      QVERIFY2(Ini.contains(QString::fromLatin1(Line)), Line);

    D->Start();
    QCOMPARE(Child<QSpinBox>(D->W(), "DecimalsSpin")->value(), 3);
    QCOMPARE(D->Display(), QStringLiteral("0"));
    D->Type(QStringLiteral("1="));
    QCOMPARE(D->Display(), QStringLiteral("1.000"));
    QCOMPARE(D->Button("RadBtn")->text(), QStringLiteral("deg"));
    QCOMPARE(D->Memory(), QStringLiteral("18.000"));
  }

  void damagedSettingsGiveDefaults() {
    D->Stop();
    QVERIFY(WriteText(
        D->IniPath(),
        "[Defaults]\nInitial=0\nPaper Visible=0\nDecimals=0x0A\nMemory=1E20\nRadians=maybe\n"
        "DispFontSize=12\nPosLeft=-20000\nHint Pause=4294967296\nBackPanelColor=-16777201\n"
        "ValueDisplayColor=255\n"));
    D->Start();
    QCOMPARE(Child<QSpinBox>(D->W(), "DecimalsSpin")->value(), 10);
    D->Click("MemoryRecallBtn");
    QCOMPARE(D->W().Link().CurrentValue(), 1e20L);
    QCOMPARE(D->Button("RadBtn")->text(), QStringLiteral("rad"));
    QCOMPARE(D->TapeList()->font().pointSize(), 10);  // "PaperFontSize" absent: display size - 2
    QCOMPARE(HintPause(), 500);
    QCOMPARE(BackColor(Child(D->W(), "CalcPanel")), ToQColor(clBtnFace));
    // The angle unit's colour wins over the one kept.
    QCOMPARE(BackColor(D->Label("ValueDisplay")), ToQColor(cl3DLight));
    QVERIFY(!Child(D->W(), "TapePanel")->isVisible());
    // The window's 299 pixels, and what the larger display font needs beyond them (how much
    // depends on the fonts installed).
    QVERIFY(D->Label("ValueDisplay")->height() >=
            QFontMetrics(D->Label("ValueDisplay")->font()).height());
    const int Grown =
        D->Label("ValueDisplay")->height() - 20 + D->Label("MemoryDisplay")->height() - 23;
    QVERIFY(Grown >= 0);
    QCOMPARE(D->W().size(), QSize(246, 299 + Grown + D->MenuHeight()));
    D->Stop();
    QVERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Decimals=10")));
    D->Start();  // the memory read from the damaged file is kept as it was read
    D->Click("MemoryRecallBtn");
    QCOMPARE(D->W().Link().CurrentValue(), 1e20L);
    D->Stop();

    QVERIFY(WriteText(D->IniPath(), QByteArray("\x00\xff\xfe junk \x01\x02", 10)));
    D->Start();
    QCOMPARE(Child<QSpinBox>(D->W(), "DecimalsSpin")->value(), 2);
    D->Stop();
    QVERIFY(QFile::exists(D->IniPath() + QStringLiteral(".damaged")));
    QVERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Decimals=2")));
  }

  void firstRunOnASmallScreenHidesThePaper() {
    D->Stop();
    QFile::remove(D->IniPath());
    CalcWindow::ScreenHeightOverride = 480;
    D->Start();
    QVERIFY(!Child(D->W(), "TapePanel")->isVisible());
    QVERIFY(!D->Button("PaperBtn")->isEnabled());
    QCOMPARE(D->W().height(), 299 + D->MenuHeight());
    D->Stop();
    const QString Ini = ReadText(D->IniPath());
    QVERIFY(Ini.contains(QStringLiteral("Initial=0")));
    QVERIFY(Ini.contains(QStringLiteral("Paper Visible=0")));
  }

  void optionsAccept() {
    bool Seen = false;
    OnModal(QStringLiteral("OptionsDialog"), [&Seen](QDialog& Dialog) {
      Seen = true;
      QCOMPARE(Child<QTabWidget>(Dialog, "PC")->currentIndex(), 0);
      QVERIFY(Child<QRadioButton>(Dialog, "ThousSep1")->isChecked());
      QVERIFY(Child<QCheckBox>(Dialog, "PrefixFnCB")->isChecked());
      QCOMPARE(Child<QLineEdit>(Dialog, "TTHidePause")->text(), QStringLiteral("2500"));
      Child<QRadioButton>(Dialog, "ThousSep2")->click();
      Child<QCheckBox>(Dialog, "PrefixFnCB")->click();
      Child<QCheckBox>(Dialog, "MemoryPaperCB")->click();
      Child<TNmColorCombo>(Dialog, "BackPanelCCB")->SetColor(0x00123456);
      Child<QSpinBox>(Dialog, "PaperFontSize")->setValue(11);
      auto* Pause = Child<QLineEdit>(Dialog, "TTPause");
      Pause->selectAll();
      QTest::keyClick(Pause, Qt::Key_Backspace);
      QTest::keyClicks(Pause, QStringLiteral("abc"));  // refused: an empty field, no pause
      QCOMPARE(Pause->text(), QString());
      Child<QCheckBox>(Dialog, "ToolTipCB")->click();
      QTest::mouseClick(Child<QPushButton>(Dialog, "OkBtn"), Qt::LeftButton);
    });
    D->Click("OptionsBtn");
    QVERIFY(Seen);
    D->Type(QStringLiteral("12345678="));
    QCOMPARE(D->Display(), QStringLiteral("1,23,45,678.00"));  // lakh grouping
    D->Type(QStringLiteral("m"));
    QCOMPARE(D->Tape().last(), QStringLiteral("M+"));  // no memory line
    D->Type(QStringLiteral("1s"));                     // the function takes the value before it
    QCOMPARE(D->Display(), QStringLiteral("0.84"));
    QCOMPARE(BackColor(Child(D->W(), "CalcPanel")), ToQColor(TNmColor(0x00123456)));
    QCOMPARE(D->TapeList()->font().pointSize(), 11);
    // The rows grow with the larger font, so that its lines are read whole.
    QVERIFY(D->TapeList()->visualItemRect(D->TapeList()->item(9)).height() >=
            QFontMetrics(D->TapeList()->font()).height());
    QCOMPARE(HintPause(), 0);
    QVERIFY(D->Button("CopyBtn")->toolTip().isEmpty());
    const QString Ini = SavedIni();
    for (const char* Line : {"BackPanelColor=1193046", "UseLakhFormatting=1", "UsePrefix=0",
                             "UseMemoryHistory=0", "Hint State=0", "PaperFontSize=11"})
      QVERIFY2(Ini.contains(QString::fromLatin1(Line)), Line);
  }

  void optionsSchemesAndCancel() {
    TNmUICtrl& UI = *D->DM().UICtrl;
    UI.SetFocusColor(clRed);
    UI.SetHotColor(clBlue);
    OnModal(QStringLiteral("OptionsDialog"), [&UI](QDialog& Dialog) {
      auto* Back = Child<TNmColorCombo>(Dialog, "BackPanelCCB");
      Child<QPushButton>(Dialog, "PlainBtn")->click();
      QCOMPARE(UI.FocusColor(), clWindow);  // acts at once
      QCOMPARE(Back->Color(), clBtnFace);
      QVERIFY(Child<QRadioButton>(Dialog, "ThousSep0")->isChecked());
      Child<QPushButton>(Dialog, "DefaultsBtn")->click();
      QCOMPARE(UI.HotColor(), clAqua);
      QCOMPARE(Child<TNmColorCombo>(Dialog, "PaperCCB")->Color(), clPaperGreen);
      QVERIFY(Child<QRadioButton>(Dialog, "ThousSep1")->isChecked());
      QTest::mouseClick(Child<QPushButton>(Dialog, "CancelBtn"), Qt::LeftButton);
    });
    D->Click("OptionsBtn");
    QCOMPARE(UI.FocusColor(), clRed);
    QCOMPARE(UI.HotColor(), clBlue);
    QCOMPARE(D->DM().GrpUICtrl->FocusColor(), clRed);
    QCOMPARE(BackColor(Child(D->W(), "CalcPanel")), ToQColor(clGrayText));

    OnModal(QStringLiteral("OptionsDialog"), [](QDialog& Dialog) {
      Child<QRadioButton>(Dialog, "ThousSep0")->click();
      QTest::mouseClick(Child<QPushButton>(Dialog, "OkBtn"), Qt::LeftButton);
    });
    D->Click("OptionsBtn");
    D->Type(QStringLiteral("12345678="));
    QCOMPARE(D->Display(), QStringLiteral("12345678.00"));
  }

  void symbolIsRefusedAsTheCalculatorFont() {
    D->Stop();
    QVERIFY(WriteText(D->IniPath(), "[Defaults]\nDispFont=Symbol\n"));
    D->Start();
    OnModal(QStringLiteral("OptionsDialog"), [](QDialog& Dialog) {
      QTest::mouseClick(Child<QPushButton>(Dialog, "OkBtn"), Qt::LeftButton);
    });
    D->Click("OptionsBtn");
    const auto Said = D->Recorder().Messages();
    QCOMPARE(Said.size(), size_t(1));
    QCOMPARE(Said[0].Text, QStringLiteral("Cannot use Symbol for Calc Font"));
    QVERIFY(Said[0].Kind == TMessageKind::Error);
  }

  void colorComboKeepsAnyValue() {
    TNmColorCombo Combo;
    for (TNmColor C : {clAqua, cl3DLight, TNmColor(0x00ABCDEF), TNmColor(0xFF000063)}) {
      Combo.SetColor(C);
      QCOMPARE(Combo.Color(), C);
    }
    QCOMPARE(NmColorName(clGrayText), QStringLiteral("Gray Text"));
  }

  void aFailedSettingsSaveIsToldOnceAndLosesNothing() {
    Child<QSpinBox>(D->W(), "DecimalsSpin")->stepBy(3);
    // A folder took the settings file's place after the start.
    QFile::remove(D->IniPath());
    QVERIFY(QDir().mkdir(D->IniPath()));
    D->W().SaveState();
    D->W().SaveState();
    QCOMPARE(D->Told().size(), 1);
    QVERIFY2(D->Told()[0].contains(QDir::toNativeSeparators(D->IniPath())),
             qPrintable(D->Told()[0]));
    QVERIFY2(D->Told()[0].contains(QStringLiteral("could not be read")), qPrintable(D->Told()[0]));

    // Once the file can be written, the settings changed before the failure reach it.
    QVERIFY(QDir(D->IniPath()).removeRecursively());
    D->Stop();
    QCOMPARE(D->Told().size(), 1);
    QVERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Decimals=5")));
  }

  void aMissingDataFolderIsToldOncePerFile() {
    D->Type(QStringLiteral("2*21="));
    const QStringList Typed = D->Tape();
    // The folder went away (an unplugged disk): neither file can be written.
    const QString Folder = D->Folder();
    QVERIFY(QDir(Folder).removeRecursively());
    D->W().SaveState();
    D->W().SaveState();
    QCOMPARE(D->Told().size(), 2);
    QVERIFY2(D->Told()[0].contains(QDir::toNativeSeparators(D->IniPath())),
             qPrintable(D->Told()[0]));
    QVERIFY2(D->Told()[1].contains(QDir::toNativeSeparators(D->TapeFile())),
             qPrintable(D->Told()[1]));
    for (const QString& M : D->Told())
      QVERIFY2(M.contains(QStringLiteral("No such file or directory")), qPrintable(M));
    QCOMPARE(D->Tape(), Typed);

    QVERIFY(QDir().mkpath(Folder));
    D->Stop();
    QCOMPARE(D->Told().size(), 2);
    QVERIFY(ReadTapeLines(D->TapeFile()).endsWith(QStringLiteral("=\r\n42.00\r\n--End--\r\n")));
    QVERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Initial=0")));
  }

  void workAfterASessionManagersSaveIsSavedAtExit() {
    D->Type(QStringLiteral("1+1="));
    // What the session manager's save request runs; the session goes on (a cancelled
    // logout) and the user works more.
    D->W().SaveState();
    QVERIFY(ReadTapeLines(D->TapeFile()).endsWith(QStringLiteral("=\r\n2.00\r\n--End--\r\n")));
    D->Type(QStringLiteral("*5="));
    Child<QSpinBox>(D->W(), "DecimalsSpin")->stepBy(1);
    D->Stop();
    QVERIFY(ReadTapeLines(D->TapeFile()).endsWith(QStringLiteral("=\r\n10.00\r\n--End--\r\n")));
    QVERIFY(ReadText(D->IniPath()).contains(QStringLiteral("Decimals=3")));
  }
};

QTEST_MAIN(CalcOptionsTest)
#include "CalcOptionsTest.moc"

// The calculator window at start, its tool buttons and openers, the link tools reach it
// through, the About box, and where the program keeps its files.

#include <QPushButton>
#include <QSpinBox>
#include <vector>

#include "CalcWindowDriver.h"
#include "numora/ui/NmQtLocale.h"

using namespace numora;
using numora::test::CalcWindowDriver;
using numora::test::Child;
using numora::test::OnModal;

namespace {

// The tool buttons, in the order of the tools.
constexpr std::pair<TNmTool, const char*> ToolButtons[] = {
    {TNmTool::Conversion, "ConversionBtn"},
    {TNmTool::Fraction, "FractionBtn"},
    {TNmTool::HomeLoan, "HomeLoanBtn"},
    {TNmTool::Plot, "PlotBtn"},
    {TNmTool::Spreadsheet, "SpreadsheetBtn"}};

}  // namespace

class CalcStartupTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<CalcWindowDriver> D;

 private slots:
  void initTestCase() { numora::test::PrepareWindowTests(); }
  void init() { D = numora::test::StartedWindow(); }
  void cleanup() { numora::test::EndWindowTest(D); }

  void startUpState() {
    QCOMPARE(D->W().windowTitle(), QStringLiteral("Numora Pro"));
    QCOMPARE(D->W().size(), QSize(246, 477 + D->MenuHeight()));
    QCOMPARE(D->Display(), QStringLiteral("0"));
    QCOMPARE(D->Memory(), QStringLiteral("0.00"));
    QCOMPARE(Child<QSpinBox>(D->W(), "DecimalsSpin")->value(), 2);
    QCOMPARE(D->Button("RadBtn")->text(), QStringLiteral("rad"));
    QCOMPARE(D->Tape(), QStringList(10, QString()));
    QVERIFY(!D->W().OperatorPending());
    QVERIFY(!D->Label("ClockLabel")->text().isEmpty());
    // Functions are prefix operations at first: sin, then its argument.
    D->Type(QStringLiteral("s1="));
    QCOMPARE(D->Display(), QStringLiteral("0.84"));
  }

  void toolButtonsWithoutAnOpenerAreDisabled() {
    // Tools without a window yet are shown, disabled, with their hints.
    for (const auto& [Tool, Name] : ToolButtons) {
      QToolButton* B = D->Button(Name);
      QVERIFY2(!B->isEnabled(), Name);
      QVERIFY2(B->isVisible(), Name);
      QVERIFY2(!B->toolTip().isEmpty(), Name);
    }
    D->Type(QStringLiteral("u"));  // the conversion key does nothing
    QCOMPARE(D->Tape(), QStringList(10, QString()));
  }

  void eachToolButtonCallsItsOwnOpener() {
    std::vector<TNmTool> Opened;
    for (const auto& [Tool, Name] : ToolButtons)
      D->W().SetToolOpener(Tool, [&Opened, T = Tool] { Opened.push_back(T); });
    for (const auto& [Tool, Name] : ToolButtons) {
      QVERIFY2(D->Button(Name)->isEnabled(), Name);
      D->Click(Name);
      QVERIFY(!Opened.empty());
      QCOMPARE(int(Opened.back()), int(Tool));
    }
    QCOMPARE(Opened.size(), std::size(ToolButtons));
    D->W().SetToolOpener(TNmTool::Plot, {});
    QVERIFY(!D->Button("PlotBtn")->isEnabled());
    QVERIFY(D->Button("FractionBtn")->isEnabled());
  }

  void theConversionKeyOpensItsTool() {
    int Opened = 0;
    ICalcLink& Link = D->W().Link();
    D->W().SetToolOpener(TNmTool::Conversion, [&] {
      ++Opened;
      Link.EnterValue(2);  // the tool hands a value back
    });
    D->Type(QStringLiteral("5+"));
    D->Type(QStringLiteral("u"));
    QCOMPARE(Opened, 1);
    QVERIFY(!D->W().OperatorPending());
    D->Type(QStringLiteral("="));
    QCOMPARE(D->Display(), QStringLiteral("7.00"));
    D->W().SetToolOpener(TNmTool::Conversion, {});
    QVERIFY(!D->Button("ConversionBtn")->isEnabled());
    D->Type(QStringLiteral("u"));
    QCOMPARE(Opened, 1);
  }

  void theLinkEntersValuesAndEndsAPendingOperator() {
    ICalcLink& Link = D->W().Link();
    D->Type(QStringLiteral("12+3="));
    QCOMPARE(Link.CurrentValue(), 15.0L);
    D->Type(QStringLiteral("*"));
    QVERIFY(D->W().OperatorPending());
    Link.EnterValue(2.5L);
    QVERIFY(!D->W().OperatorPending());
    QCOMPARE(D->Display(), QStringLiteral("2.50"));
    QCOMPARE(Link.CurrentValue(), 2.5L);
    // A second operator now takes the entered value, not the line above the last.
    D->Type(QStringLiteral("-1="));
    QCOMPARE(D->Display(), QStringLiteral("36.50"));  // 15 * 2.5 - 1
  }

  void theLinkAddsTapeLines() {
    ICalcLink& Link = D->W().Link();
    Link.AddTapeLine("Conversion: 1 in = 2.54 cm");
    Link.AddTapeLine(
        std::string_view("\xc2\xb0"
                         "C",
                         3));
    QCOMPARE(D->TapeEnd(2), (QStringList{"Conversion: 1 in = 2.54 cm", QString::fromUtf8("\xc2\xb0"
                                                                                         "C")}));
    QCOMPARE(D->Tape().size(), 10);
    QCOMPARE(D->TapeList()->currentRow(), 9);
    Link.AddTapeLine("%");  // as the engine's percent line
    QCOMPARE(D->Tape().last(), QStringLiteral("% of"));
  }

  // The frame the tools stand beside follows the window's size.
  void theFrameFollowsThePaperButton() {
    const QRect Frame = D->W().frameGeometry();
    QVERIFY(Frame.width() >= 246);
    QVERIFY(Frame.height() >= 477 + D->MenuHeight());
    D->Click("PaperBtn");
    QCOMPARE(D->W().frameGeometry().height(), Frame.height() - (477 - 299));
  }

  void aboutBoxClosesWithCool() {
    bool Seen = false;
    OnModal(QStringLiteral("AboutDialog"), [&Seen](QDialog& Dialog) {
      Seen = true;
      QCOMPARE(Dialog.windowTitle(), QStringLiteral("About Numora"));
      QStringList Links;
      for (QLabel* L : Dialog.findChildren<QLabel*>()) Links << L->text();
      QVERIFY(Links.join(QString()).contains(QStringLiteral("mailto:")));
      QVERIFY(Links.join(QString()).contains(QStringLiteral("https://")));
      QTest::mouseClick(Child<QPushButton>(Dialog, "CoolBtn"), Qt::LeftButton);
    });
    const QStringList Before = D->Tape();
    D->Click("AboutBtn");
    QVERIFY(Seen);
    QCOMPARE(D->Tape(), Before);
  }

  void dataFolderFallsBackWhenTheProgramFolderIsReadOnly() {
    QCOMPARE(NmDataFolderFor(D->Folder()), D->Folder());
    const QString Fallback =
        NmDataFolderFor(QStringLiteral("/proc"));  // not writable, even by root
    QVERIFY(Fallback != QStringLiteral("/proc"));
    QVERIFY(QFileInfo(Fallback).isDir());
    QVERIFY(QFileInfo(Fallback).isWritable());
    QVERIFY(NmTapeFile(D->Folder()).endsWith(QStringLiteral(".clc")));
  }
};

QTEST_MAIN(CalcStartupTest)
#include "CalcStartupTest.moc"

/*
 * Builds and runs the calculator's main window: a paper trail panel above a fixed 244 by 294
 * button panel, with every button, key and fx menu item routed to the calculation engine. Engine
 * callbacks set in HookEngine keep the value and memory labels, the decimal spin and the trail
 * list in step, while OperatorPending records that an operator was the last input, so that
 * RestoreOperand can re-enter an operand from the trail before the next operator or equals.
 * Settings pass through one ordered key table for both reading and writing, and the trail is
 * loaded from the tape file at start and saved at exit. SaveState runs at most once, whichever of
 * quit, session commit, close or destruction comes first. Tools registered through RegisterNmTool
 * enable their buttons and open on a click.
 */
#include "numora/DOZCalcs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProxyStyle>
#include <QSaveFile>
#include <QScreen>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTimer>
#include <map>

#include "About.h"
#include "CommentsDialog.h"
#include "DOZCalcColOpt.h"
#include "HelpWindow.h"
#include "PaperList.h"
#include "numora/DOZCalcData.h"
#include "numora/NmDataFolder.h"
#include "numora/NmLocale.h"
#include "numora/NmNumText.h"
#include "numora/NmQtColors.h"

namespace numora {

// Set by the first form constructed and cleared when that form is destroyed; RegisterNmTool and
// closeEvent only act on this form.
TNmCalcForm* DOZCalcForm = nullptr;
// When positive, ScreenHeight returns this instead of the primary screen's height, which decides
// on a first run whether the paper shows.
int TNmCalcForm::ScreenHeightOverride = 0;

namespace {

// A function-local static is built on first use, so RegisterNmTool works even before any form or
// other global exists; a tool's button is enabled only while the tool has an entry here.
std::map<TNmTool, TNmToolOpener>& Tools() {
  static std::map<TNmTool, TNmToolOpener> Map;
  return Map;
}

// Button kinds for MakeButton: kDigit gives 14 pt navy text, kMaroon maroon text, kPicture 11 pt,
// and kFunction keeps 8 pt black.
enum { kFunction, kDigit, kMaroon, kPicture };

// Each tool listed here has a button from ToolButton that is wired in ConnectButtons and enabled
// by UpdateToolButtons.
constexpr TNmTool AllTools[] = {TNmTool::Conversion, TNmTool::Fraction, TNmTool::HomeLoan,
                                TNmTool::Plot, TNmTool::Spreadsheet};

// SaveTape appends this line when the trail does not already end with it.
const QString TrailEnd = QStringLiteral("--End--");
// LoadTape does not open a larger tape file and treats it as unreadable.
constexpr qint64 MaxTapeBytes = 16 * 1024 * 1024;

QString FromStd(const std::string& S) {
  return QString::fromStdString(S);
}

// Tool tip pauses for the whole application.
class TNmHintStyle : public QProxyStyle {
 public:
  explicit TNmHintStyle(const QString& Key) : QProxyStyle(Key) {}
  // Delays in milliseconds; ApplyHintSettings overwrites both from the form's hint settings.
  int WakeUpDelay = 500;
  int FallAsleepDelay = 50;
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override {
    if (Hint == SH_ToolTip_WakeUpDelay) return WakeUpDelay;
    if (Hint == SH_ToolTip_FallAsleepDelay) return FallAsleepDelay;
    return QProxyStyle::styleHint(Hint, Option, Widget, Return);
  }
};

// Reuses the installed style when it is already a TNmHintStyle; otherwise it wraps a new style of
// the current style's name and installs that, so later calls find and share it.
TNmHintStyle* HintStyle() {
  if (auto* S = dynamic_cast<TNmHintStyle*>(QApplication::style())) return S;
  auto* S = new TNmHintStyle(QApplication::style()->name());
  QApplication::setStyle(S);
  return S;
}

// The Window role is the background and WindowText the text; autoFillBackground is needed or the
// Window colour is never painted.
void SetLabelColors(QWidget* W, TNmColor Back, TNmColor Fore) {
  QPalette Pal = W->palette();
  Pal.setColor(QPalette::Window, ToQColor(Back));
  Pal.setColor(QPalette::WindowText, ToQColor(Fore));
  W->setPalette(Pal);
  W->setAutoFillBackground(true);
}

// Dialogs of the calculator open in the middle of the screen.
void CentreOnScreen(QWidget* Dialog, QWidget* Near) {
  // Uses the window's own screen, falls back to the primary screen, and leaves the dialog where it
  // is when there is no screen at all.
  QScreen* Screen = Near->screen() ? Near->screen() : QGuiApplication::primaryScreen();
  if (!Screen) return;
  const QRect Area = Screen->availableGeometry();
  // For an available area of 1920 by 1040 at the origin and a 400 by 300 dialog, the centre is
  // (959, 519) and the dialog moves to (759, 369).
  Dialog->move(Area.center() - QPoint(Dialog->width() / 2, Dialog->height() / 2));
}

}  // namespace

// A new opener replaces any earlier one for the same tool, an empty opener unregisters it, and the
// tool buttons are refreshed only when a main form exists.
void RegisterNmTool(TNmTool Tool, TNmToolOpener Opener) {
  if (Opener)
    Tools()[Tool] = std::move(Opener);
  else
    Tools().erase(Tool);
  if (DOZCalcForm) DOZCalcForm->UpdateToolButtons();
}

// ---------------------------------------------------------------------------------------
// Creation

TNmCalcForm::TNmCalcForm(TNmCalcDM& DM, QWidget* Parent)
    : QWidget(Parent), FDM(DM), FTapeFile(NmTapeFile(DM.DataFolder())) {
  HintStyle();  // before the controls exist, so that none is polished twice
  setObjectName(QStringLiteral("DOZCalcForm"));
  setWindowTitle(QStringLiteral("Numora Pro"));
  // A fixed-size window with minimize and close buttons but no maximize button.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  QFont FormFont(QStringLiteral("Verdana"), 8);
  setFont(FormFont);
  // Only the first form becomes the global one; any later form leaves it unchanged.
  if (!DOZCalcForm) DOZCalcForm = this;

  CalcPanel = new QWidget(this);
  CalcPanel->setObjectName(QStringLiteral("CalcPanel"));
  QFont PanelFont(QStringLiteral("Arial"), 8, QFont::Bold);
  CalcPanel->setFont(PanelFont);
  CalcPanel->setFocusPolicy(Qt::StrongFocus);
  CalcPanel->setAutoFillBackground(true);
  // Both panels must exist before ConnectButtons, which connects their buttons, and MakeButton
  // places every button inside MainPanel.
  BuildPaperPanel();
  BuildMainPanel();
  ConnectButtons();

  // Creation steps: engine, settings, layout, an empty tape, hints, displays, saved tape.
  OperatorPending = false;
  // The point button shows the decimal separator that DecimalSeparator returns rather than a fixed
  // dot.
  PointBtn->setText(FromStd(DecimalSeparator()));
  Engine = CreateCalcEngine();
  Engine->AllClear();
  Engine->SetUseGradians(false);
  Engine->SetAutoScientific(false);
  Engine->SetScientificDisplay(false);
  // Callbacks are installed before ReadSettings and the display updates below start changing the
  // engine.
  HookEngine();
  PaperVisible = true;
  ReadSettings();
  RadBtn->setText(FromStd(Engine->GetAngleModeText()));
  // Replaces the ValueDisplayColor read from settings with the colour of the current angle mode.
  UpdateValueColor();
  // Sizing comes after ReadSettings because the first-run check or the saved value may have hidden
  // the paper.
  ArrangeWindow();
  // Pads the list with blank lines and clears the engine; LoadTape then replaces the list when a
  // tape file exists.
  ClearPaperBtnClick();
  // Every control has been registered through Hint by now, so all of them receive their tool tips
  // here.
  ApplyHintSettings();
  DPSpin->setValue(Engine->GetDecimals());
  SetDisplayCaption(ValueDisplay, Engine->GetDisplay());
  SetDisplayCaption(MemoryDisplay, Engine->GetMemoryText());
  LoadTape();
  UpdateToolButtons();

  // Single shot, because UpdateClock restarts it with the time left until the next minute.
  FClock = new QTimer(this);
  FClock->setSingleShot(true);
  connect(FClock, &QTimer::timeout, this, &TNmCalcForm::UpdateClock);
  UpdateClock();

  // Quit, session commit, close and the destructor all call SaveState; its flag lets only the
  // first call write.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SaveState(); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { SaveState(); });
  CalcPanel->setFocus();
}

TNmCalcForm::~TNmCalcForm() {
  SaveState();
  if (DOZCalcForm == this) DOZCalcForm = nullptr;
}

// Geometry is in MainPanel coordinates; buttons never take keyboard focus, so typed keys keep
// reaching this form's key handling.
QToolButton* TNmCalcForm::MakeButton(const char* Name, int X, int Y, int W, int H,
                                     const QString& Caption, const QString& HintText, int Kind) {
  auto* B = new QToolButton(MainPanel);
  B->setObjectName(QString::fromLatin1(Name));
  B->setGeometry(X, Y, W, H);
  B->setFocusPolicy(Qt::NoFocus);
  B->setToolButtonStyle(Qt::ToolButtonTextOnly);
  QFont F(QStringLiteral("Arial"), 8, QFont::Bold);
  QColor Color = Qt::black;
  switch (Kind) {
    case kDigit:
      F.setPointSize(14);
      Color = ToQColor(clNavy);
      break;
    case kMaroon:
      Color = ToQColor(clMaroon);
      break;
    case kPicture:
      F.setPointSize(11);
      break;
    default:
      break;
  }
  B->setFont(F);
  QPalette Pal = B->palette();
  Pal.setColor(QPalette::ButtonText, Color);
  B->setPalette(Pal);
  B->setText(Caption);
  // A button without hint text gets no tool tip entry at all.
  if (!HintText.isEmpty()) Hint(B, HintText);
  return B;
}

// Only records the pair; the tool tip itself is set in ApplyHintSettings, so a control recorded
// later gets none until that runs again.
void TNmCalcForm::Hint(QWidget* Control, const QString& Text) {
  FHints.emplace_back(Control, Text);
}

void TNmCalcForm::BuildPaperPanel() {
  PaperPanel = new QWidget(CalcPanel);
  PaperPanel->setObjectName(QStringLiteral("PaperPanel"));
  PaperPanel->setAutoFillBackground(true);
  SetLabelColors(PaperPanel, clSilver, clBlack);

  // ArrangeWindow derives the paper panel's height from this list's 172 px height.
  LB = new TNmPaperList(PaperPanel);
  LB->setObjectName(QStringLiteral("LB"));
  LB->setGeometry(2, 4, 206, 172);
  LB->setFocusPolicy(Qt::NoFocus);
  LB->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
  LB->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu1 = new QMenu(this);
  QAction* Delete = PopupMenu1->addAction(QStringLiteral("Delete selected  item"));
  Delete->setObjectName(QStringLiteral("Deletecurrententry1"));
  connect(Delete, &QAction::triggered, this, &TNmCalcForm::DeleteCurrentEntryClick);
  connect(LB, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { PopupMenu1->popup(LB->viewport()->mapToGlobal(P)); });
  // A double click pastes the value of the clicked line, as the paste-from-trail button does.
  connect(LB, &QListWidget::itemDoubleClicked, this, [this] { PasteFromTrailClick(); });

  // The paper buttons form a column at x 212, each 28 px below the last: 4, 32, 60, 88, 116 and
  // 144.
  auto PaperButton = [this](const char* Name, int Y, const char* Icon, const QString& HintText) {
    auto* B = new QToolButton(PaperPanel);
    B->setObjectName(QString::fromLatin1(Name));
    B->setGeometry(212, Y, 30, 28);
    B->setFocusPolicy(Qt::NoFocus);
    B->setIcon(QIcon(QStringLiteral(":/numora/icons/%1.svg").arg(QString::fromLatin1(Icon))));
    B->setIconSize(QSize(18, 18));
    Hint(B, HintText);
    return B;
  };
  ClearPaperBtn =
      PaperButton("ClearPaperBtn", 4, "clearpaper",
                  QStringLiteral("Clear Paper Trail and do an All Clear on the Calculator"));
  CopySelBtn =
      PaperButton("CopySelBtn", 32, "copyline", QStringLiteral("Copy Selected Item to Clipboard"));
  CopyAllBtn =
      PaperButton("CopyAllBtn", 60, "copyall", QStringLiteral("Copy Paper Trail to Clipboard"));
  LMDSpeedButton2 = PaperButton("LMDSpeedButton2", 88, "pasteline",
                                QStringLiteral("Paste Value from Paper Trail"));
  LMDSpeedButton4 = PaperButton("LMDSpeedButton4", 116, "comment", QStringLiteral("Add Comment"));
  LMDSpeedButton1 = PaperButton("LMDSpeedButton1", 144, "print",
                                QStringLiteral("Send contents of Paper Trail to Printer"));
}

void TNmCalcForm::BuildMainPanel() {
  MainPanel = new QWidget(CalcPanel);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  MainPanel->resize(244, 294);
  SetLabelColors(MainPanel, clSilver, clBlack);

  ValueDisplay = new QLabel(QStringLiteral("0"), MainPanel);
  ValueDisplay->setObjectName(QStringLiteral("ValueDisplay"));
  ValueDisplay->setGeometry(0, 0, 244, 20);
  ValueDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ValueDisplay->setMargin(2);
  Hint(ValueDisplay, QStringLiteral("Current Value"));

  DOZTimeStatusLabel1 = new QLabel(MainPanel);
  DOZTimeStatusLabel1->setObjectName(QStringLiteral("DOZTimeStatusLabel1"));
  DOZTimeStatusLabel1->setGeometry(37, 24, 185, 15);
  DOZTimeStatusLabel1->setAlignment(Qt::AlignCenter);
  DOZTimeStatusLabel1->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  Hint(DOZTimeStatusLabel1, QStringLiteral("Current Time"));

  MemoryDisplay = new QLabel(QStringLiteral("0"), MainPanel);
  MemoryDisplay->setObjectName(QStringLiteral("MemoryDisplay"));
  // The memory label fills the panel's bottom 23 px, from y 271 to 294.
  MemoryDisplay->setGeometry(0, 294 - 23, 244, 23);
  MemoryDisplay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  MemoryDisplay->setMargin(2);
  // The form's eventFilter turns a double click here into a memory recall.
  MemoryDisplay->installEventFilter(this);
  Hint(MemoryDisplay, QStringLiteral("Contents of Memory"));

  const auto P = kPicture, F = kFunction, D = kDigit, M = kMaroon;
  // Turns a button into an icon-only one with no caption.
  auto Pic = [](QToolButton* B, const char* Icon) {
    B->setText(QString());
    B->setToolButtonStyle(Qt::ToolButtonIconOnly);
    B->setIcon(QIcon(QStringLiteral(":/numora/icons/%1.svg").arg(QString::fromLatin1(Icon))));
    B->setIconSize(QSize(18, 18));
  };
  // Row 1.
  CopyBtn = MakeButton("CopyBtn", 4, 41, 30, 28, {},
                       QStringLiteral("Copy Value as displayed to ClipBoard"), P);
  Pic(CopyBtn, "copy");
  PasteBtn =
      MakeButton("PasteBtn", 34, 41, 30, 28, {}, QStringLiteral("Paste Value from Clipboard"), P);
  Pic(PasteBtn, "paste");
  PaperBtn =
      MakeButton("PaperBtn", 64, 41, 30, 28, {}, QStringLiteral("Toggle Paper Visibility"), P);
  Pic(PaperBtn, "paper");
  DPSpin = new QSpinBox(MainPanel);
  DPSpin->setObjectName(QStringLiteral("DPSpin"));
  DPSpin->setGeometry(99, 46, 50, 20);
  // The same 0 to 10 range that the Decimals setting is checked against when read.
  DPSpin->setRange(0, 10);
  DPSpin->setFrame(false);
  DPSpin->setAlignment(Qt::AlignCenter);
  DPSpin->setFocusPolicy(Qt::NoFocus);
  DPSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  Hint(DPSpin, QStringLiteral("Decimal places"));
  LMDSpeedButton6 = MakeButton("LMDSpeedButton6", 154, 41, 30, 28, {}, QStringLiteral("Help"), P);
  Pic(LMDSpeedButton6, "help");
  AboutBtn = MakeButton("AboutBtn", 184, 41, 30, 28, {}, QStringLiteral("Info about Numora"), P);
  Pic(AboutBtn, "about");
  OptionsBtn =
      MakeButton("OptionsBtn", 214, 41, 30, 28, {}, QStringLiteral("Set Program Options"), P);
  Pic(OptionsBtn, "options");
  // Row 2.
  SinBtn = MakeButton("SinBtn", 4, 69, 30, 28, QStringLiteral("&sin"),
                      QStringLiteral("Sine of Value"), F);
  CosBtn = MakeButton("CosBtn", 34, 69, 30, 28, QStringLiteral("c&os"),
                      QStringLiteral("Cosine of Value"), F);
  TanBtn = MakeButton("TanBtn", 64, 69, 30, 28, QStringLiteral("&tan"),
                      QStringLiteral("Tangent of Value"), F);
  PercentBtn = MakeButton("PercentBtn", 94, 69, 30, 28, QStringLiteral("%"),
                          QStringLiteral("x Percent of y"), F);
  RadBtn = MakeButton("RadBtn", 124, 69, 30, 28, QStringLiteral("rad"),
                      QStringLiteral("Toggle Radians/Degrees"), F);
  InvBtn = MakeButton("InvBtn", 154, 69, 30, 28, QStringLiteral("&inv"),
                      QStringLiteral("Toggle Inverse Operation"), F);
  HypBtn = MakeButton("HypBtn", 184, 69, 30, 28, QStringLiteral("&hyp"),
                      QStringLiteral("Toggle Hyperbolic (Trig) Operation"), F);
  LMDSpeedButton7 =
      MakeButton("LMDSpeedButton7", 214, 69, 30, 28, {}, QStringLiteral("Input Fraction"), P);
  Pic(LMDSpeedButton7, "fraction");
  // Their checked state is kept in step by their click handlers and by the engine's flags-cleared
  // callback.
  InvBtn->setCheckable(true);
  HypBtn->setCheckable(true);
  // Row 3.
  PowerBtn = MakeButton("PowerBtn", 4, 97, 30, 28, QStringLiteral("x\u02b8"),
                        QStringLiteral("Raised to the Power of"), P);
  SquareBtn = MakeButton("SquareBtn", 34, 97, 30, 28, QStringLiteral("x\u00b2"),
                         QStringLiteral("Squares the Value"), P);
  SqRootBtn = MakeButton("SqRootBtn", 64, 97, 30, 28, QStringLiteral("\u221ax"),
                         QStringLiteral("Square Roots the Value"), P);
  InverseBtn = MakeButton("InverseBtn", 94, 97, 30, 28, QStringLiteral("1/x"),
                          QStringLiteral("Inverses the Value"), P);
  LogBtn = MakeButton("LogBtn", 124, 97, 30, 28, QStringLiteral("&log"),
                      QStringLiteral("Logarithm to Base 10"), F);
  LNBtn = MakeButton("LNBtn", 154, 97, 30, 28, QStringLiteral("l&n"),
                     QStringLiteral("Natural Logarithm"), F);
  Log2Btn = MakeButton("Log2Btn", 184, 97, 30, 28, QStringLiteral("l&g2"),
                       QStringLiteral("Logarithm to base 2"), F);
  fxBtn = MakeButton("fxBtn", 214, 97, 30, 28, {}, QStringLiteral("Special Functions"), P);
  Pic(fxBtn, "fx");
  InverseBtn->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  // Rows 4 to 8: three digit columns 37 wide, then operators, clears, memory, tools.
  const int Xs[] = {3, 40, 77, 116, 153, 183, 213};
  SevenBtn = MakeButton("SevenBtn", Xs[0], 126, 37, 28, QStringLiteral("7"), {}, D);
  EightBtn = MakeButton("EightBtn", Xs[1], 126, 37, 28, QStringLiteral("8"), {}, D);
  NineBtn = MakeButton("NineBtn", Xs[2], 126, 37, 28, QStringLiteral("9"), {}, D);
  MultiplyBtn = MakeButton("MultiplyBtn", Xs[3], 126, 37, 28, QStringLiteral("\u00d7"),
                           QStringLiteral("Multiply"), M);
  AllClearBtn = MakeButton("AllClearBtn", Xs[4], 126, 30, 28, QStringLiteral("&AC"),
                           QStringLiteral("All Clear"), M);
  MemoryClearBtn = MakeButton("MemoryClearBtn", Xs[5], 126, 30, 28, QStringLiteral("MC"),
                              QStringLiteral("Clear Memory"), M);
  LMDSpeedButton3 =
      MakeButton("LMDSpeedButton3", Xs[6], 126, 30, 28, {}, QStringLiteral("Unit Conversions"), P);
  Pic(LMDSpeedButton3, "conversion");

  FourBtn = MakeButton("FourBtn", Xs[0], 154, 37, 28, QStringLiteral("4"), {}, D);
  FiveBtn = MakeButton("FiveBtn", Xs[1], 154, 37, 28, QStringLiteral("5"), {}, D);
  SixBtn = MakeButton("SixBtn", Xs[2], 154, 37, 28, QStringLiteral("6"), {}, D);
  DivideBtn = MakeButton("DivideBtn", Xs[3], 154, 37, 28, QStringLiteral("\u00f7"),
                         QStringLiteral("Divide"), M);
  ClearBtn =
      MakeButton("ClearBtn", Xs[4], 154, 30, 28, QStringLiteral("&C"), QStringLiteral("Clear"), M);
  MemoryAddBtn = MakeButton("MemoryAddBtn", Xs[5], 154, 30, 28, QStringLiteral("&M+"),
                            QStringLiteral("Add To Memory"), M);
  LMDSpeedButton5 =
      MakeButton("LMDSpeedButton5", Xs[6], 154, 30, 28, {}, QStringLiteral("Draw 3D Plot"), P);
  Pic(LMDSpeedButton5, "plot");

  OneBtn = MakeButton("OneBtn", Xs[0], 182, 37, 28, QStringLiteral("1"), {}, D);
  TwoBtn = MakeButton("TwoBtn", Xs[1], 182, 37, 28, QStringLiteral("2"), {}, D);
  ThreeBtn = MakeButton("ThreeBtn", Xs[2], 182, 37, 28, QStringLiteral("3"), {}, D);
  AddBtn = MakeButton("AddBtn", Xs[3], 182, 37, 28, QStringLiteral("+"), QStringLiteral("Add"), M);
  PiButton = MakeButton("PiButton", Xs[4], 182, 30, 28, QStringLiteral("\u03c0"),
                        QStringLiteral("Pi (Constant)"), P);
  MemorySubtractBtn = MakeButton("MemorySubtractBtn", Xs[5], 182, 30, 28, QStringLiteral("M-"),
                                 QStringLiteral("Subtract From Memory"), M);
  LMDButton1 = MakeButton("LMDButton1", Xs[6], 182, 30, 28, {}, QStringLiteral("Spreadsheet"), P);
  Pic(LMDButton1, "spreadsheet");

  ZeroBtn = MakeButton("ZeroBtn", Xs[0], 210, 37, 28, QStringLiteral("0"), {}, D);
  PointBtn = MakeButton("PointBtn", Xs[1], 210, 37, 28, QStringLiteral("."), {}, D);
  ChangeSignBtn = MakeButton("ChangeSignBtn", Xs[2], 210, 37, 28, QStringLiteral("\u00b1"),
                             QStringLiteral("Change Sign"), P);
  SubtractBtn = MakeButton("SubtractBtn", Xs[3], 210, 37, 28, QStringLiteral("\u2212"),
                           QStringLiteral("Subtract"), M);
  EBtn = MakeButton("EBtn", Xs[4], 210, 30, 28, QStringLiteral("e"),
                    QStringLiteral("Natural Constant"), F);
  MemoryRecall = MakeButton("MemoryRecall", Xs[5], 210, 30, 28, QStringLiteral("M&R"),
                            QStringLiteral("Memory Recall"), M);
  LMDSpeedButton8 = MakeButton("LMDSpeedButton8", Xs[6], 210, 30, 28, {},
                               QStringLiteral("Home Loan Calculator"), P);
  Pic(LMDSpeedButton8, "loan");

  LeftBracketBtn = MakeButton("LeftBracketBtn", Xs[0], 238, 37, 28, QStringLiteral("("), {}, F);
  RightBracketBtn = MakeButton("RightBracketBtn", Xs[1], 238, 37, 28, QStringLiteral(")"), {}, F);
  BackSpaceBtn = MakeButton("BackSpaceBtn", Xs[2], 238, 37, 28, QStringLiteral("\u2190"),
                            QStringLiteral("BackSpace"), P);
  // Equals is 67 px wide, from 116 to 183, so it covers both the operator and clear columns of the
  // last row.
  EqualsBtn = MakeButton("EqualsBtn", Xs[3], 238, 67, 28, QStringLiteral("="), {}, D);
  CopyMemoryBtn = MakeButton("CopyMemoryBtn", Xs[5], 238, 30, 28, {},
                             QStringLiteral("Copy Memory as Displayed  to ClipBoard"), P);
  Pic(CopyMemoryBtn, "copymemory");
  LMDSpeedButton9 =
      MakeButton("LMDSpeedButton9", Xs[6], 238, 30, 28, {}, QStringLiteral("Exit"), P);
  Pic(LMDSpeedButton9, "exit");
  for (QToolButton* B : {LeftBracketBtn, RightBracketBtn})
    B->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
  for (QToolButton* B : {AddBtn, SubtractBtn, MultiplyBtn, DivideBtn})
    B->setFont(QFont(QStringLiteral("Arial"), 14, QFont::Bold));
  // Equals keeps the 14 pt digit font but takes the maroon text colour of the operator buttons.
  EqualsBtn->setPalette(MultiplyBtn->palette());

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
  const char* FxItems[] = {
      "Absolute Value (x)", "Ceiling (x)", "Floor (x)",      "Gamma (x)", "Ln of Gamma (x)",
      "Sign (x)",           "Random",      "Speed of Light", "Gravity",   "Round (x)"};
  // Each item's Tag is its index in FxItems and selects the matching case in FxClick.
  for (int Tag = 0; Tag < 10; ++Tag) {
    QAction* A = PopupMenu2->addAction(QString::fromLatin1(FxItems[Tag]));
    A->setData(Tag);
    connect(A, &QAction::triggered, this, [this, Tag] { FxClick(Tag); });
  }
}

// A second operator pressed with no operand in between first has RestoreOperand enter a value from
// the trail, then this operator runs and the flag is set again.
void TNmCalcForm::OperatorClick(void (INmCalcEngine::*Op)()) {
  if (OperatorPending) RestoreOperand();
  (Engine.get()->*Op)();
  OperatorPending = true;
}

void TNmCalcForm::ConnectButtons() {
  // Connects a button's click to an action run on this form.
  auto On = [this](QToolButton* B, std::function<void()> Action) {
    connect(B, &QToolButton::clicked, this, std::move(Action));
  };
  // Keeps OperatorPending.
  auto Kept = [this, On](QToolButton* B, void (INmCalcEngine::*Op)()) {
    On(B, [this, Op] { (Engine.get()->*Op)(); });
  };
  // Clears OperatorPending.
  auto Cleared = [this, On](QToolButton* B, void (INmCalcEngine::*Op)()) {
    On(B, [this, Op] {
      (Engine.get()->*Op)();
      OperatorPending = false;
    });
  };
  // The array index equals the digit, so button D enters D.
  QToolButton* Digits[] = {ZeroBtn, OneBtn, TwoBtn,   ThreeBtn, FourBtn,
                           FiveBtn, SixBtn, SevenBtn, EightBtn, NineBtn};
  for (int D = 0; D < 10; ++D)
    On(Digits[D], [this, D] {
      Engine->EnterDigit(uint8_t(D));
      OperatorPending = false;
    });
  Cleared(PointBtn, &INmCalcEngine::EnterPoint);
  // The four binary operators go through OperatorClick, the only place that sets OperatorPending.
  On(AddBtn, [this] { OperatorClick(&INmCalcEngine::Add); });
  On(SubtractBtn, [this] { OperatorClick(&INmCalcEngine::Subtract); });
  On(MultiplyBtn, [this] { OperatorClick(&INmCalcEngine::Multiply); });
  On(DivideBtn, [this] { OperatorClick(&INmCalcEngine::Divide); });
  // Equals right after an operator also re-enters the operand from the trail before computing.
  On(EqualsBtn, [this] {
    if (OperatorPending) RestoreOperand();
    Engine->Equals();
    OperatorPending = false;
  });
  Cleared(PowerBtn, &INmCalcEngine::Power);
  Cleared(PercentBtn, &INmCalcEngine::Percent);
  Cleared(LeftBracketBtn, &INmCalcEngine::OpenBracket);
  Cleared(RightBracketBtn, &INmCalcEngine::CloseBracket);
  Cleared(ChangeSignBtn, &INmCalcEngine::ChangeSign);
  Kept(BackSpaceBtn, &INmCalcEngine::Backspace);
  Cleared(ClearBtn, &INmCalcEngine::Clear);
  // All clear also adds a separator line to the trail.
  On(AllClearBtn, [this] {
    Engine->AllClear();
    Engine->AddTrailSeparator();
    OperatorPending = false;
  });
  Cleared(SinBtn, &INmCalcEngine::Sin);
  Cleared(CosBtn, &INmCalcEngine::Cos);
  Cleared(TanBtn, &INmCalcEngine::Tan);
  Cleared(SquareBtn, &INmCalcEngine::Square);
  Cleared(SqRootBtn, &INmCalcEngine::SquareRoot);
  Cleared(InverseBtn, &INmCalcEngine::Reciprocal);
  Cleared(LogBtn, &INmCalcEngine::Log);
  Cleared(LNBtn, &INmCalcEngine::Ln);
  Cleared(Log2Btn, &INmCalcEngine::Log2);
  Cleared(PiButton, &INmCalcEngine::EnterPi);
  Cleared(EBtn, &INmCalcEngine::EnterE);
  // Inverse and hyperbolic show at most one of the two pressed.
  On(InvBtn, [this] {
    if (InvBtn->isChecked()) HypBtn->setChecked(false);
    Engine->ToggleInverse();
    OperatorPending = false;
  });
  On(HypBtn, [this] {
    if (HypBtn->isChecked()) InvBtn->setChecked(false);
    Engine->ToggleHyperbolic();
    OperatorPending = false;
  });
  // Switching the angle mode leaves OperatorPending as it is and relabels the button from the
  // engine.
  On(RadBtn, [this] {
    Engine->ToggleAngleMode();
    RadBtn->setText(FromStd(Engine->GetAngleModeText()));
  });
  // Memory buttons refresh the memory label themselves after the engine call; memory recall is
  // wired separately because it enters a value.
  auto MemoryOp = [this, On](QToolButton* B, void (INmCalcEngine::*Op)()) {
    On(B, [this, Op] {
      (Engine.get()->*Op)();
      SetDisplayCaption(MemoryDisplay, Engine->GetMemoryText());
    });
  };
  MemoryOp(MemoryClearBtn, &INmCalcEngine::MemoryClear);
  MemoryOp(MemoryAddBtn, &INmCalcEngine::MemoryAdd);
  MemoryOp(MemorySubtractBtn, &INmCalcEngine::MemorySubtract);
  Cleared(MemoryRecall, &INmCalcEngine::MemoryRecall);
  On(CopyBtn, [this] {
    QGuiApplication::clipboard()->setText(ValueDisplay->text());
    AddPaperLine(QStringLiteral("Copy to Clipboard"));
  });
  On(CopyMemoryBtn, [this] {
    QGuiApplication::clipboard()->setText(MemoryDisplay->text());
    AddPaperLine(QStringLiteral("Copy to Clipboard"));
  });
  // Does nothing when the clipboard holds no text; the pasted value is logged on the trail before
  // the engine receives it.
  On(PasteBtn, [this] {
    const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
    if (!Data || !Data->hasText()) return;
    const extended Value = ParseValue(Data->text().toStdString());
    AddPaperLine(QStringLiteral("Paste from Clipboard"));
    Engine->EnterValue(Value);
    OperatorPending = false;
  });
  // Opens the fx menu beside the fx button; with the paper shown (178 px) and the 20 px value
  // label, the menu's top is 282 px below the window frame's top.
  On(fxBtn, [this] {
    const int Paper = PaperVisible ? PaperPanel->height() : 0;
    const QPoint Origin = frameGeometry().topLeft();
    PopupMenu2->popup(
        QPoint(Origin.x() + fxBtn->x() + 30, Origin.y() + ValueDisplay->height() + 84 + Paper));
  });
  // Hiding or showing the paper changes the window height, so the whole window is rearranged.
  On(PaperBtn, [this] {
    PaperVisible = !PaperVisible;
    ArrangeWindow();
  });
  // The memory label is redrawn because its text depends on the number of decimals.
  connect(DPSpin, &QSpinBox::valueChanged, this, [this](int Value) {
    Engine->SetDecimals(uint8_t(Value));
    SetDisplayCaption(MemoryDisplay, Engine->GetMemoryText());
  });
  On(OptionsBtn, [this] { OptionsBtnClick(); });
  On(AboutBtn, [this] { ShowAboutBox(); });
  On(LMDSpeedButton6, [this] { HelpClick(); });
  On(LMDSpeedButton9, [this] { close(); });
  // Each tool button opens its tool; it stays disabled until the tool is registered.
  for (TNmTool T : AllTools) On(ToolButton(T), [this, T] { OpenTool(T); });

  On(ClearPaperBtn, [this] { ClearPaperBtnClick(); });
  On(CopySelBtn, [this] { CopySelBtnClick(); });
  On(CopyAllBtn, [this] { CopyAllBtnClick(); });
  On(LMDSpeedButton2, [this] { PasteFromTrailClick(); });
  On(LMDSpeedButton4, [this] { AddCommentClick(); });
  On(LMDSpeedButton1, [this] { PrintClick(); });
}

void TNmCalcForm::HookEngine() {
  Engine->SetOnFlagsCleared([this](INmCalcEngine&) {
    InvBtn->setChecked(false);
    HypBtn->setChecked(false);
  });
  Engine->SetOnDisplayChange(
      [this](INmCalcEngine& E) { SetDisplayCaption(ValueDisplay, E.GetDisplay()); });
  Engine->SetOnMemoryChange(
      [this](INmCalcEngine& E) { SetDisplayCaption(MemoryDisplay, E.GetMemoryText()); });
  Engine->SetOnDecimalsChange([this](INmCalcEngine& E) { DPSpin->setValue(E.GetDecimals()); });
  // The new trail line is appended and the value label refreshed from the engine.
  Engine->SetOnTrailAdd([this](INmCalcEngine& E) {
    AddPaperLine(FromStd(E.GetLastTrailLine()));
    SetDisplayCaption(ValueDisplay, E.GetDisplay());
  });
  Engine->SetOnAngleModeChange([this](INmCalcEngine&) { UpdateValueColor(); });
}

void TNmCalcForm::SetDisplayCaption(QLabel* Label, const std::string& Text) {
  Label->setText(FromStd(Text));
}

// ---------------------------------------------------------------------------------------
// Window arrangement and looks

void TNmCalcForm::ArrangeWindow() {
  // With the paper shown: Paper = 172 + 6 = 178, Height = 178 + 9*28 + 20 + 23 + 4 = 477 and Width
  // = 8*30 + 2*4 - 2 = 246, so MainPanel sits at (1, 182); with it hidden the height is 299.
  const int Paper = PaperVisible ? LB->height() + 6 : 0;
  PaperPanel->setGeometry(0, 0, 246, Paper);
  PaperPanel->setVisible(Paper > 0);
  const int Height =
      Paper + 9 * CopyBtn->height() + ValueDisplay->height() + MemoryDisplay->height() + 4;
  const int Width = 8 * CopyBtn->width() + 2 * CopyBtn->x() - 2;
  setFixedSize(Width, Height);
  CalcPanel->setGeometry(0, 0, Width, Height);
  MainPanel->move((Width - MainPanel->width()) / 2, Height - MainPanel->height() - 1);
}

void TNmCalcForm::ApplyColors() {
  SetLabelColors(ValueDisplay, ValueDisplayColor, ValueDisplayFontColor);
  SetLabelColors(MemoryDisplay, MemoryDisplayColor, MemoryDisplayFontColor);
  // The back panel colour is painted on CalcPanel, the widget behind both panels.
  SetLabelColors(CalcPanel, BackPanelColor, clBlack);
  QPalette Spin = DPSpin->palette();
  Spin.setColor(QPalette::Base, ToQColor(clSilver));
  DPSpin->setPalette(Spin);
  LB->SetColors(ToQColor(PaperColor), ToQColor(PaperFontColor));
}

void TNmCalcForm::UpdateValueColor() {
  // Radians give cl3DLight and degrees clInactiveCaption, whatever colour the settings or options
  // set before.
  ValueDisplayColor = Engine->GetAngleMode() == amRadians ? cl3DLight : clInactiveCaption;
  SetLabelColors(ValueDisplay, ValueDisplayColor, ValueDisplayFontColor);
}

void TNmCalcForm::ApplyDisplayFont() {
  // Sizes outside 4 to 72 points are clamped, so a stored size of 100 becomes 72.
  const int Size = std::clamp(DisplayFontSize, 4, 72);
  // The decimal spin shares the display font with both labels.
  for (QWidget* W : std::initializer_list<QWidget*>{DPSpin, ValueDisplay, MemoryDisplay}) {
    QFont F = W->font();
    F.setFamily(DisplayFontName);
    F.setPointSize(Size);
    F.setBold(true);
    W->setFont(F);
  }
}

// Negative pauses become 0; with HintState 0 every recorded tool tip is cleared, and a hide pause
// of 0 or less gives -1, letting Qt derive the time shown from the text's length.
void TNmCalcForm::ApplyHintSettings() {
  TNmHintStyle* Style = HintStyle();
  Style->WakeUpDelay = std::max(0, HintPause);
  Style->FallAsleepDelay = std::max(0, HintShortPause);
  for (auto& [W, Text] : FHints) {
    W->setToolTip(HintState != 0 ? Text : QString());
    W->setToolTipDuration(HintHidePause > 0 ? HintHidePause : -1);
  }
}

void TNmCalcForm::UpdateClock() {
  const QDateTime Now = QDateTime::currentDateTime();
  const QString Text = QLocale::system().toString(Now, QStringLiteral("dddd, MMM d yyyy  h:mm AP"));
  QFont F(QStringLiteral("Arial"), 9, QFont::Bold);
  // Long day and month names must not be cut off.
  while (F.pointSize() > 6 &&
         QFontMetrics(F).horizontalAdvance(Text) > DOZTimeStatusLabel1->width())
    F.setPointSize(F.pointSize() - 1);
  DOZTimeStatusLabel1->setFont(F);
  DOZTimeStatusLabel1->setText(Text);
  const QTime T = Now.time();
  // Fires 20 ms after the next full minute: at 10:15:42.300 the wait is 60000 - 42300 + 20 = 17720
  // ms.
  FClock->start(60000 - (T.second() * 1000 + T.msec()) + 20);
}

void TNmCalcForm::UpdateToolButtons() {
  for (TNmTool T : AllTools) ToolButton(T)->setEnabled(Tools().count(T) > 0);
}

// Maps each tool to its button; a value outside the listed tools falls back to the conversion
// button.
QToolButton* TNmCalcForm::ToolButton(TNmTool Tool) const {
  switch (Tool) {
    case TNmTool::Conversion:
      return LMDSpeedButton3;
    case TNmTool::Fraction:
      return LMDSpeedButton7;
    case TNmTool::HomeLoan:
      return LMDSpeedButton8;
    case TNmTool::Plot:
      return LMDSpeedButton5;
    case TNmTool::Spreadsheet:
      return LMDButton1;
  }
  return LMDSpeedButton3;
}

void TNmCalcForm::OpenTool(TNmTool Tool) {
  auto It = Tools().find(Tool);
  // Does nothing for a tool with no opener; the opener receives this form.
  if (It != Tools().end() && It->second) It->second(*this);
}

// ---------------------------------------------------------------------------------------
// Keys

void TNmCalcForm::keyPressEvent(QKeyEvent* Event) {
  // KeypadModifier is left out of Mods, so keypad keys pressed without other modifiers count as
  // unmodified.
  const Qt::KeyboardModifiers Mods = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
  const int Key = Event->key();
  // Virtual keys.
  if ((Event->modifiers() & Qt::KeypadModifier) &&
      (Key == Qt::Key_Period || Key == Qt::Key_Comma)) {
    Engine->EnterPoint();
    return;
  }
  // With Ctrl alone, Ctrl+C or Ctrl+Insert copy, Ctrl+V pastes and Ctrl+X closes; every other Ctrl
  // key is swallowed.
  if (Mods == Qt::ControlModifier) {
    if (Key == Qt::Key_Insert || Key == Qt::Key_C)
      CopyBtn->click();
    else if (Key == Qt::Key_V)
      PasteBtn->click();
    else if (Key == Qt::Key_X)
      close();
    return;
  }
  if (Mods == Qt::ShiftModifier && Key == Qt::Key_Insert) {
    PasteBtn->click();
    return;
  }
  // Shift and Alt pass through, so shifted characters such as * and + still reach the table below.
  if (Mods & (Qt::ControlModifier | Qt::MetaModifier)) return;
  // Character keys.
  QChar Ch;
  // Backspace, Return or Enter and Escape map to the codes 8, 13 and 27; any other key uses its
  // first typed character in upper case, so s and S both press sin.
  if (Key == Qt::Key_Backspace)
    Ch = QChar(8);
  else if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
    Ch = QChar(13);
  else if (Key == Qt::Key_Escape)
    Ch = QChar(27);
  else if (!Event->text().isEmpty())
    Ch = Event->text().at(0).toUpper();
  if (Ch.isNull()) return;
  // Member pointers let one static table serve any form; each entry clicks a button, so keys run
  // the same handlers as the mouse.
  static const std::map<char16_t, QToolButton* TNmCalcForm::*> Table = {
      {8, &TNmCalcForm::BackSpaceBtn},     {13, &TNmCalcForm::EqualsBtn},
      {'=', &TNmCalcForm::EqualsBtn},      {'%', &TNmCalcForm::PercentBtn},
      {'(', &TNmCalcForm::LeftBracketBtn}, {')', &TNmCalcForm::RightBracketBtn},
      {'*', &TNmCalcForm::MultiplyBtn},    {'+', &TNmCalcForm::AddBtn},
      {'-', &TNmCalcForm::SubtractBtn},    {'/', &TNmCalcForm::DivideBtn},
      {'0', &TNmCalcForm::ZeroBtn},        {'1', &TNmCalcForm::OneBtn},
      {'2', &TNmCalcForm::TwoBtn},         {'3', &TNmCalcForm::ThreeBtn},
      {'4', &TNmCalcForm::FourBtn},        {'5', &TNmCalcForm::FiveBtn},
      {'6', &TNmCalcForm::SixBtn},         {'7', &TNmCalcForm::SevenBtn},
      {'8', &TNmCalcForm::EightBtn},       {'9', &TNmCalcForm::NineBtn},
      {'A', &TNmCalcForm::AllClearBtn},    {'C', &TNmCalcForm::ClearBtn},
      {'G', &TNmCalcForm::Log2Btn},        {'H', &TNmCalcForm::HypBtn},
      {'I', &TNmCalcForm::InvBtn},         {'L', &TNmCalcForm::LogBtn},
      {'M', &TNmCalcForm::MemoryAddBtn},   {'N', &TNmCalcForm::LNBtn},
      {'O', &TNmCalcForm::CosBtn},         {'P', &TNmCalcForm::PiButton},
      {'R', &TNmCalcForm::MemoryRecall},   {'S', &TNmCalcForm::SinBtn},
      {'T', &TNmCalcForm::TanBtn},         {'U', &TNmCalcForm::LMDSpeedButton3},
      {'^', &TNmCalcForm::PowerBtn},       {'_', &TNmCalcForm::ChangeSignBtn},
  };
  if (Ch.unicode() == 27) {
    close();
    return;
  }
  if (auto It = Table.find(Ch.unicode()); It != Table.end()) (this->*(It->second))->click();
  // The decimal separator is checked after the table, so with a comma separator a typed comma
  // presses the point button; the dot is not in the table and only works here.
  const QString Decimal = FromStd(DecimalSeparator());
  if (!Decimal.isEmpty() && Ch == Decimal.at(0)) PointBtn->click();
}

bool TNmCalcForm::eventFilter(QObject* Watched, QEvent* Event) {
  // A double click on the memory label recalls memory and is consumed; every other event goes on
  // to the base class.
  if (Watched == MemoryDisplay && Event->type() == QEvent::MouseButtonDblClick) {
    MemoryRecall->click();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

// Re-enters the value parsed from the second-to-last trail line, so with 12 lines item 10 is used;
// an empty list leaves OperatorPending set.
void TNmCalcForm::RestoreOperand() {
  const int Count = LB->count();
  if (Count == 0) return;
  // With a single line there is no line above the last one to re-enter.
  if (Count >= 2) Engine->EnterValue(ParseValue(LB->item(Count - 2)->text().toStdString()));
  OperatorPending = false;
}

// Tag is the item's index in the fx menu; an unknown tag returns without touching OperatorPending.
void TNmCalcForm::FxClick(int Tag) {
  switch (Tag) {
    case 0:
      Engine->AbsValue();
      break;
    case 1:
      Engine->Ceiling();
      break;
    case 2:
      Engine->Floor();
      break;
    case 3:
      Engine->Gamma();
      break;
    case 4:
      Engine->LnGamma();
      break;
    case 5:
      Engine->Sign();
      break;
    case 6:
      Engine->EnterRandom();
      break;
    case 7:
      Engine->EnterSpeedOfLight();
      break;
    case 8:
      Engine->EnterGravity();
      break;
    case 9:
      Engine->Round(0);
      break;
    default:
      return;
  }
  OperatorPending = false;
}

// ---------------------------------------------------------------------------------------
// Paper trail

void TNmCalcForm::AddPaperLine(const QString& Text) {
  // A trail line of just % is shown as "% of".
  LB->AppendLine(Text == QLatin1String("%") ? QStringLiteral("% of") : Text);
}

// The ten blank lines pad the list; SaveTape strips leading blanks, so the padding is never
// written.
void TNmCalcForm::ClearPaperBtnClick() {
  LB->clear();
  for (int I = 0; I < 10; ++I) LB->addItem(QString());
  Engine->ClearTrail();
  Engine->AllClear();
  OperatorPending = false;
}

void TNmCalcForm::CopySelBtnClick() {
  // Copies only when the current item is also selected.
  if (QListWidgetItem* Item = LB->currentItem(); Item && Item->isSelected())
    QGuiApplication::clipboard()->setText(Item->text());
}

// Ends every line with CR LF, the last one included.
QString TNmCalcForm::TapeText() const {
  QString Text;
  for (const QString& Line : LB->Lines()) Text += Line + QStringLiteral("\r\n");
  return Text;
}

void TNmCalcForm::CopyAllBtnClick() {
  QGuiApplication::clipboard()->setText(TapeText());
}

// Only a selected, non-blank line is pasted.
void TNmCalcForm::PasteFromTrailClick() {
  QListWidgetItem* Item = LB->currentItem();
  if (!Item || !Item->isSelected()) return;
  QString S = Item->text();
  if (IsBlankLine(S)) return;  // an empty line holds no value to enter
  // Strips a memory line's wrapper: "[M:12.5]" loses its first three characters and the closing
  // bracket, leaving "12.5".
  if (S.contains(QLatin1String("[M:"))) S = S.mid(3);
  if (S.endsWith(QLatin1Char(']'))) S.chop(1);
  Engine->EnterValue(ParseValue(S.toStdString()));
  OperatorPending = false;
}

void TNmCalcForm::DeleteCurrentEntryClick() {
  if (LB->count() == 0) return;
  // takeItem hands the item over, so it is deleted here.
  if (QListWidgetItem* Item = LB->currentItem(); Item && Item->isSelected())
    delete LB->takeItem(LB->row(Item));
}

// Comments go onto the trail between a header line and a dashed footer, with blank lines dropped;
// a cancelled or wholly blank comment adds nothing.
void TNmCalcForm::AddCommentClick() {
  TForm2 Dialog(this);
  CentreOnScreen(&Dialog, this);
  if (Dialog.exec() != QDialog::Accepted) return;
  const QStringList Lines = Dialog.Comments();
  if (Lines.isEmpty() || IsBlankLine(Lines.join(QString()))) return;
  AddPaperLine(QStringLiteral("---Comment---"));
  for (const QString& Line : Lines)
    if (!IsBlankLine(Line)) AddPaperLine(Line);
  AddPaperLine(QStringLiteral("-------------"));
}

void TNmCalcForm::PrintClick() {
  QPrinter Printer;
  QPrintDialog PrintDialog1(&Printer, this);
  if (PrintDialog1.exec() != QDialog::Accepted) return;
  PrintTape(Printer);
}

// The trail text is printed as plain text in Arial 8 bold under a fixed document name.
void TNmCalcForm::PrintTape(QPrinter& Printer) const {
  QTextDocument Memo1;
  Memo1.setDefaultFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
  Memo1.setPlainText(TapeText());
  Printer.setDocName(QStringLiteral("Numora PaperTrail"));
  Memo1.print(&Printer);
}

// With no tape file the list is left as it was; an oversized or unreadable file leaves an empty
// list and sets FTapeUnreadable, so that SaveTape will not touch the file.
void TNmCalcForm::LoadTape() {
  FTapeUnreadable = false;
  QFile File(FTapeFile);
  if (!File.exists()) return;
  QByteArray Data;
  if (File.size() <= MaxTapeBytes && File.open(QIODevice::ReadOnly)) Data = File.readAll();
  // A file over MaxTapeBytes is never opened, so the isOpen test also catches it.
  if (File.error() != QFileDevice::NoError || !File.isOpen()) {
    // Unreadable: start with an empty list and leave the file alone at exit.
    FTapeUnreadable = true;
    LB->clear();
    return;
  }
  // Strict UTF-8 decoding; any invalid byte sequence makes hasError true and the whole file is
  // read as Latin-1 instead.
  QStringDecoder Utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString Text = Utf8.decode(Data);
  if (Utf8.hasError()) Text = QString::fromLatin1(Data);  // an older single-byte tape
  Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList Lines = Text.split(QLatin1Char('\n'));
  // TapeText ends every line with CR LF, so splitting leaves one empty last element, which is
  // removed.
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  LB->SetLines(Lines);
  if (LB->count() > 0) LB->setCurrentRow(LB->count() - 1);
  LB->scrollToBottom();
}

// Example: the lines "", "", "5", "+" lose the two leading blanks, gain "--End--" and are written
// as "5\r\n+\r\n--End--\r\n" through QSaveFile, which replaces the file only on commit.
void TNmCalcForm::SaveTape() {
  if (FTapeUnreadable) return;
  while (LB->count() > 0 && LB->item(0)->text().isEmpty()) delete LB->takeItem(0);
  const QStringList Lines = LB->Lines();
  // A trail with nothing but blank lines deletes the tape file rather than writing it.
  if (Lines.isEmpty() || IsBlankLine(Lines.join(QString()))) {
    QFile::remove(FTapeFile);
    return;
  }
  // A tape loaded with its end line already in place is not given a second one.
  if (Lines.last() != TrailEnd) LB->addItem(TrailEnd);
  QSaveFile File(FTapeFile);
  const bool Ok =
      File.open(QIODevice::WriteOnly) && File.write(TapeText().toUtf8()) >= 0 && File.commit();
  // When writing fails, the list is cleared.
  if (!Ok) LB->clear();
}

// ---------------------------------------------------------------------------------------
// Settings

namespace {

// The main window's keys in file order, each with how it is read and written.
struct TMainKey {
  const char* Key;
  std::function<void(TNmCalcForm&, TNmStoreCtrl&, const char*)> Read;
  std::function<void(TNmCalcForm&, TNmStoreCtrl&, const char*)> Write;
};

// Reads an engine flag with its default through the setter and writes the getter's value back.
TMainKey EngineBool(const char* Key, bool Default, void (INmCalcEngine::*Set)(bool),
                    bool (INmCalcEngine::*Get)() const) {
  return {Key,
          [=](TNmCalcForm& F, TNmStoreCtrl& S, const char* K) {
            (F.Engine.get()->*Set)(S.ReadBool(K, Default));
          },
          [=](TNmCalcForm& F, TNmStoreCtrl& S, const char* K) {
            S.WriteBool(K, (F.Engine.get()->*Get)());
          }};
}

// Reads and writes a colour member of the form directly through a member pointer.
TMainKey ColorField(const char* Key, TNmColor Default, TNmColor TNmCalcForm::*Field) {
  return {
      Key,
      [=](TNmCalcForm& F, TNmStoreCtrl& S, const char* K) { F.*Field = S.ReadColor(K, Default); },
      [=](TNmCalcForm& F, TNmStoreCtrl& S, const char* K) { S.WriteColor(K, F.*Field); }};
}

TMainKey IntField(const char* Key, int Default, int TNmCalcForm::*Field) {
  return {
      Key,
      [=](TNmCalcForm& F, TNmStoreCtrl& S, const char* K) { F.*Field = S.ReadInteger(K, Default); },
      [=](TNmCalcForm& F, TNmStoreCtrl& S, const char* K) { S.WriteInteger(K, F.*Field); }};
}

// Falls back to 1024 when no primary screen exists.
int ScreenHeight() {
  if (TNmCalcForm::ScreenHeightOverride > 0) return TNmCalcForm::ScreenHeightOverride;
  QScreen* Screen = QGuiApplication::primaryScreen();
  return Screen ? Screen->geometry().height() : 1024;
}

// Order matters: Initial must run before Paper Visible, which tests FirstRun, and DispFont before
// PaperFont and DispFontSize before PaperFontSize, whose defaults come from the display font's
// name and size.
const std::vector<TMainKey>& MainKeys() {
  using F = TNmCalcForm;
  using S = TNmStoreCtrl;
  static const std::vector<TMainKey> Keys = {
      {"Initial",
       [](F& W, S& St, const char* K) {
         // On a first run, InitialRun is written back as false so that later runs are not first
         // runs; with ScreenHeightOverride at 480 the paper starts hidden and its button disabled.
         W.InitialRun = St.ReadBool(K, true);
         W.FirstRun = W.InitialRun;
         if (W.InitialRun) {
           W.InitialRun = false;
           W.PaperVisible = ScreenHeight() >= 500;
           if (!W.PaperVisible) W.PaperBtn->setEnabled(false);
         }
       },
       [](F& W, S& St, const char* K) { St.WriteBool(K, W.InitialRun); }},
      {"Paper Visible",
       [](F& W, S& St, const char* K) {
         // On a first run the stored value is ignored so the screen-height choice stands.
         if (!W.FirstRun) W.PaperVisible = St.ReadBool(K, true);
       },
       [](F& W, S& St, const char* K) { St.WriteBool(K, W.PaperVisible); }},
      {"Radians",
       [](F& W, S& St, const char* K) {
         W.Engine->SetAngleMode(St.ReadBool(K, true) ? amRadians : amDegrees);
       },
       [](F& W, S& St, const char* K) { St.WriteBool(K, W.Engine->GetAngleMode() == amRadians); }},
      {"Decimals",
       [](F& W, S& St, const char* K) {
         int Decimals = St.ReadInteger(K, 2);
         // A stored value of 15 or -1 becomes 2.
         if (Decimals < 0 || Decimals > 10) Decimals = 2;  // the spin offers 0 to 10
         W.Engine->SetDecimals(uint8_t(Decimals));
       },
       [](F& W, S& St, const char* K) { St.WriteInteger(K, W.Engine->GetDecimals()); }},
      {"Memory", [](F& W, S& St, const char* K) { W.Engine->SetMemory(St.ReadFloat(K, 0)); },
       [](F& W, S& St, const char* K) {
         St.WriteFloat(K, static_cast<double>(W.Engine->GetMemory()));
       }},
      EngineBool("UseMemoryHistory", true, &INmCalcEngine::SetUseMemoryHistory,
                 &INmCalcEngine::GetUseMemoryHistory),
      EngineBool("UseThousandsSep", true, &INmCalcEngine::SetUseThousandsSep,
                 &INmCalcEngine::GetUseThousandsSep),
      EngineBool("UseLakhFormatting", false, &INmCalcEngine::SetUseLakhFormatting,
                 &INmCalcEngine::GetUseLakhFormatting),
      ColorField("ValueDisplayColor", cl3DLight, &F::ValueDisplayColor),
      ColorField("ValueDisplayFontColor", clWindowText, &F::ValueDisplayFontColor),
      ColorField("MemoryDisplayColor", cl3DLight, &F::MemoryDisplayColor),
      ColorField("MemoryDisplayFontColor", clHighlight, &F::MemoryDisplayFontColor),
      ColorField("BackPanelColor", clGrayText, &F::BackPanelColor),
      {"FocusColor",
       [](F& W, S& St, const char* K) { W.SavedFocusColor = St.ReadColor(K, W.SavedFocusColor); },
       [](F& W, S& St, const char* K) { St.WriteColor(K, W.SavedFocusColor); }},
      {"DispFont",
       [](F& W, S& St, const char* K) {
         W.DisplayFontName =
             QString::fromStdString(St.ReadString(K, W.DisplayFontName.toStdString()));
       },
       [](F& W, S& St, const char* K) { St.WriteString(K, W.DisplayFontName.toStdString()); }},
      {"DispFontSize",
       [](F& W, S& St, const char* K) {
         W.DisplayFontSize = St.ReadInteger(K, W.DisplayFontSize);
         // Applied here, once both the name and the size have been read.
         W.ApplyDisplayFont();
       },
       [](F& W, S& St, const char* K) { St.WriteInteger(K, W.DisplayFontSize); }},
      ColorField("PaperColor", clPaperGreen, &F::PaperColor),
      ColorField("PaperFontColor", clInfoText, &F::PaperFontColor),
      {"PaperFont",
       [](F& W, S& St, const char* K) {
         QFont Font = W.LB->font();
         Font.setFamily(QString::fromStdString(St.ReadString(K, W.DisplayFontName.toStdString())));
         W.LB->setFont(Font);
       },
       [](F& W, S& St, const char* K) { St.WriteString(K, W.LB->font().family().toStdString()); }},
      {"PaperFontSize",
       [](F& W, S& St, const char* K) {
         QFont Font = W.LB->font();
         // Defaults to two points below the display font, clamped to 4 to 72.
         Font.setPointSize(std::clamp(St.ReadInteger(K, W.DisplayFontSize - 2), 4, 72));
         W.LB->setFont(Font);
       },
       [](F& W, S& St, const char* K) { St.WriteInteger(K, W.LB->font().pointSize()); }},
      IntField("Hint State", 1, &F::HintState),
      IntField("Hint Pause", 500, &F::HintPause),
      IntField("Hint Hide Pause", 2500, &F::HintHidePause),
      IntField("Hint Short Pause", 50, &F::HintShortPause),
      EngineBool("UsePrefix", true, &INmCalcEngine::SetUsePrefix, &INmCalcEngine::GetUsePrefix),
      {"PosLeft", [](F& W, S& St, const char* K) { W.SavedPos.setX(St.ReadInteger(K, W.x())); },
       [](F& W, S& St, const char* K) { St.WriteInteger(K, W.x()); }},
      {"PosTop", [](F& W, S& St, const char* K) { W.SavedPos.setY(St.ReadInteger(K, W.y())); },
       [](F& W, S& St, const char* K) { St.WriteInteger(K, W.y()); }},
  };
  return Keys;
}

// Brackets a batch of store operations; the store is closed also when one fails.
class TStoreBatch {
 public:
  // Copying is disabled so each OpenStore is matched by exactly one CloseStore.
  explicit TStoreBatch(TNmStoreCtrl& S) : FS(S) { FS.OpenStore(); }
  ~TStoreBatch() { FS.CloseStore(); }
  TStoreBatch(const TStoreBatch&) = delete;
  TStoreBatch& operator=(const TStoreBatch&) = delete;

 private:
  TNmStoreCtrl& FS;
};

}  // namespace

void TNmCalcForm::ReadSettings() {
  TNmStoreCtrl& S = FDM.StoreCtrl;
  TStoreBatch Batch(S);
  // Preset so that missing position keys keep the window where it is.
  SavedPos = pos();
  for (const TMainKey& K : MainKeys()) K.Read(*this, S, K.Key);
  ApplyColors();
  // A position saved on a screen that is gone would put the window out of reach.
  const QRect Wanted(SavedPos, QSize(246, 100));
  // When no screen is reported at all, the saved position is used as it is.
  bool OnScreen = QGuiApplication::screens().isEmpty();
  for (QScreen* Screen : QGuiApplication::screens())
    if (Screen->availableGeometry().intersects(Wanted)) OnScreen = true;
  if (OnScreen && SavedPos != pos()) move(SavedPos);
}

void TNmCalcForm::WriteSettings() {
  TNmStoreCtrl& S = FDM.StoreCtrl;
  TStoreBatch Batch(S);
  for (const TMainKey& K : MainKeys()) K.Write(*this, S, K.Key);
}

void TNmCalcForm::SaveState() {
  // Does nothing without an engine, and after the first call.
  if (FStateSaved || !Engine) return;
  FStateSaved = true;
  WriteSettings();
  SaveTape();
}

// ---------------------------------------------------------------------------------------
// Other windows

void TNmCalcForm::OptionsBtnClick() {
  TNmUICtrl& UI = *FDM.UICtrl;
  // Restored if the dialog is cancelled.
  const TNmColor OldFocus = UI.FocusColor(), OldHot = UI.HotColor();
  {
    // The dialog is created with SavedFocusColor as its hover colour and tool tips shown when
    // HintState is non-zero.
    TColOptForm Dialog(FDM, SavedFocusColor, HintState != 0, this);
    Dialog.SetThousSepIndex(Engine->GetUseThousandsSep() ? 1 : 0);
    // Index 0 is no separator and 1 the thousands separator; index 2 wins whenever lakh formatting
    // is on.
    if (Engine->GetUseLakhFormatting()) Dialog.SetThousSepIndex(2);
    Dialog.ValueDisplayCCB->SetColor(ValueDisplayColor);
    Dialog.ValueFontCCB->SetColor(ValueDisplayFontColor);
    Dialog.MemoryDisplayCCB->SetColor(MemoryDisplayColor);
    Dialog.MemoryFontCCB->SetColor(MemoryDisplayFontColor);
    Dialog.MemoryPaperCB->setChecked(Engine->GetUseMemoryHistory());
    Dialog.BackPanelCCB->SetColor(BackPanelColor);
    Dialog.FocusCCB->SetColor(UI.FocusColor());
    Dialog.HotCCB->SetColor(UI.HotColor());
    Dialog.PaperCCB->SetColor(PaperColor);
    Dialog.PaperFontCCB->SetColor(PaperFontColor);
    Dialog.PaperFCB->setCurrentFont(QFont(LB->font().family()));
    Dialog.CalcFCB->setCurrentFont(QFont(ValueDisplay->font().family()));
    Dialog.PaperFontSize->setValue(LB->font().pointSize());
    Dialog.CalcFontSize->setValue(ValueDisplay->font().pointSize());
    Dialog.PrefixFnCB->setChecked(Engine->GetUsePrefix());
    Dialog.ToolTipCB->setChecked(HintState != 0);
    Dialog.TTPause->setText(QString::number(HintPause));
    Dialog.TTHidePause->setText(QString::number(HintHidePause));
    Dialog.TTShortPause->setText(QString::number(HintShortPause));
    // Where a font is missing the combos show its substitute; an untouched combo keeps
    // the name the user chose.
    const QString ShownCalcFont = Dialog.CalcFCB->currentFont().family();
    const QString ShownPaperFont = Dialog.PaperFCB->currentFont().family();
    CentreOnScreen(&Dialog, this);
    if (Dialog.exec() == QDialog::Accepted) {
      const int Index = Dialog.ThousSepIndex();
      // Index 1 sets the thousands separator only; index 2 sets both flags.
      Engine->SetUseThousandsSep(Index > 0);
      Engine->SetUseLakhFormatting(Index == 2);
      Engine->SetUsePrefix(Dialog.PrefixFnCB->isChecked());
      Engine->SetUseMemoryHistory(Dialog.MemoryPaperCB->isChecked());
      ValueDisplayColor = Dialog.ValueDisplayCCB->Color();
      ValueDisplayFontColor = Dialog.ValueFontCCB->Color();
      MemoryDisplayColor = Dialog.MemoryDisplayCCB->Color();
      MemoryDisplayFontColor = Dialog.MemoryFontCCB->Color();
      BackPanelColor = Dialog.BackPanelCCB->Color();
      UI.SetFocusColor(Dialog.FocusCCB->Color());
      UI.SetHotColor(Dialog.HotCCB->Color());
      QString CalcFont = Dialog.CalcFCB->currentFont().family();
      // A combo left as shown keeps the stored font name, even when that font had a substitute
      // shown in its place.
      if (CalcFont == ShownCalcFont) CalcFont = DisplayFontName;
      // Choosing Symbol shows an error and keeps the old name and size; the display font is still
      // reapplied below.
      if (CalcFont != QLatin1String("Symbol")) {
        DisplayFontName = CalcFont;
        DisplayFontSize = Dialog.CalcFontSize->value();
      } else {
        Dialog.ShowError(QStringLiteral("Cannot use Symbol for Calc Font"));
      }
      ApplyDisplayFont();
      PaperColor = Dialog.PaperCCB->Color();
      PaperFontColor = Dialog.PaperFontCCB->Color();
      QFont PaperFont = LB->font();
      // The paper font's family changes only if the user picked a different one, while its size is
      // always taken from the dialog.
      if (Dialog.PaperFCB->currentFont().family() != ShownPaperFont)
        PaperFont.setFamily(Dialog.PaperFCB->currentFont().family());
      PaperFont.setPointSize(Dialog.PaperFontSize->value());
      LB->setFont(PaperFont);
      ApplyColors();
      HintState = Dialog.ToolTipCB->isChecked() ? 1 : 0;
      // Pauses are parsed as integers; negative ones are raised to 0 by ApplyHintSettings.
      HintPause = ParseInteger(Dialog.TTPause->text().toStdString());
      HintHidePause = ParseInteger(Dialog.TTHidePause->text().toStdString());
      HintShortPause = ParseInteger(Dialog.TTShortPause->text().toStdString());
      ApplyHintSettings();
      // The displays show the new grouping at once.
      SetDisplayCaption(MemoryDisplay, Engine->GetMemoryText());
    } else {
      // On cancel the UI controller's focus and hover colours get back their values from before
      // the dialog.
      UI.SetFocusColor(OldFocus);
      UI.SetHotColor(OldHot);
    }
  }
  // Runs after the dialog's scope has ended, whether it was accepted or cancelled.
  FDM.UpdateGroupColorSet();
}

void TNmCalcForm::ShowAboutBox() {
  TAboutForm About(this);
  CentreOnScreen(&About, this);
  About.exec();
}

void TNmCalcForm::HelpClick() {
  // The help window is created once as a child of this form and reused, brought to the front on
  // each call.
  if (!FHelpWindow) FHelpWindow = new THelpWindow(this);
  FHelpWindow->show();
  FHelpWindow->raise();
  FHelpWindow->activateWindow();
}

// ---------------------------------------------------------------------------------------
// Window events

void TNmCalcForm::closeEvent(QCloseEvent* Event) {
  // The tape and settings are saved before the help window closes.
  SaveState();
  if (FHelpWindow) FHelpWindow->close();
  Event->accept();
  // Closing the main window ends the program, also while a tool window is still open.
  if (DOZCalcForm == this) QCoreApplication::quit();
}

void TNmCalcForm::changeEvent(QEvent* Event) {
  // Minimizing this window minimizes the other top-level windows, and any other state change
  // restores them.
  if (Event->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      AppMinimize();
    else
      AppRestore();
  }
  QWidget::changeEvent(Event);
}

// The application minimises and restores as a whole.
void TNmCalcForm::AppMinimize() {
  // Hidden windows and those already minimized are skipped.
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W != this && W->isVisible() && !W->isMinimized() && W->isWindow()) W->showMinimized();
}

void TNmCalcForm::AppRestore() {
  // Only windows that are visible and minimized are shown again.
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W != this && W->isVisible() && W->isMinimized()) W->showNormal();
}

}  // namespace numora

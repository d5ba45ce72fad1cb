// The calculator window's controls: where each stands, how it looks, what a screen reader
// calls it; and the window's size, colours, fonts, hints and clock.

#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "TapeList.h"
#include "numora/calc/CalcWindow.h"
#include "numora/ui/NmHintStyle.h"
#include "numora/ui/NmQtColors.h"
#include "numora/ui/NmSvgIcon.h"

namespace numora {

enum class TButtonKind { Function, Digit, Operator, Picture, Equals };

struct TButtonSpec {
  const char* Name;
  int X, Y, W, H;
  const char* Caption;  // UTF-8; empty for a picture button
  const char* Hint;
  TButtonKind Kind;
  const char* Icon = nullptr;  // resources/icons/<Icon>.svg
  int FontSize = 0;            // 0: the kind's size
};

namespace {

using K = TButtonKind;

// The eight rows of the main panel. Rows 4 to 8 have three digit columns 37 wide, then
// operators, clears, memory and tools.
constexpr int C0 = 3, C1 = 40, C2 = 77, C3 = 116, C4 = 153, C5 = 183, C6 = 213;
const TButtonSpec MainButtons[] = {
    {"CopyBtn", 4, 41, 30, 28, "", "Copy Value as displayed to ClipBoard", K::Picture, "copy"},
    {"PasteBtn", 34, 41, 30, 28, "", "Paste Value from Clipboard", K::Picture, "paste"},
    {"PaperBtn", 64, 41, 30, 28, "", "Toggle Paper Visibility", K::Picture, "paper"},
    {"HelpBtn", 154, 41, 30, 28, "", "Help", K::Picture, "help"},
    {"AboutBtn", 184, 41, 30, 28, "", "Info about Numora", K::Picture, "about"},
    {"OptionsBtn", 214, 41, 30, 28, "", "Set Program Options", K::Picture, "options"},

    {"SinBtn", 4, 69, 30, 28, "&sin", "Sine of Value", K::Function},
    {"CosBtn", 34, 69, 30, 28, "c&os", "Cosine of Value", K::Function},
    {"TanBtn", 64, 69, 30, 28, "&tan", "Tangent of Value", K::Function},
    {"PercentBtn", 94, 69, 30, 28, "%", "x Percent of y", K::Function},
    {"RadBtn", 124, 69, 30, 28, "rad", "Toggle Radians/Degrees", K::Function},
    {"InvBtn", 154, 69, 30, 28, "&inv", "Toggle Inverse Operation", K::Function},
    {"HypBtn", 184, 69, 30, 28, "&hyp", "Toggle Hyperbolic (Trig) Operation", K::Function},
    {"FractionBtn", 214, 69, 30, 28, "", "Input Fraction", K::Picture, "fraction"},

    {"PowerBtn", 4, 97, 30, 28, "x\u02b8", "Raised to the Power of", K::Picture},
    {"SquareBtn", 34, 97, 30, 28, "x\u00b2", "Squares the Value", K::Picture},
    {"SqRootBtn", 64, 97, 30, 28, "\u221ax", "Square Roots the Value", K::Picture},
    {"ReciprocalBtn", 94, 97, 30, 28, "1/x", "Inverses the Value", K::Picture, nullptr, 9},
    {"LogBtn", 124, 97, 30, 28, "&log", "Logarithm to Base 10", K::Function},
    {"LnBtn", 154, 97, 30, 28, "l&n", "Natural Logarithm", K::Function},
    {"Log2Btn", 184, 97, 30, 28, "l&g2", "Logarithm to base 2", K::Function},
    {"FunctionsBtn", 214, 97, 30, 28, "", "Special Functions", K::Picture, "fx"},

    {"SevenBtn", C0, 126, 37, 28, "7", "", K::Digit},
    {"EightBtn", C1, 126, 37, 28, "8", "", K::Digit},
    {"NineBtn", C2, 126, 37, 28, "9", "", K::Digit},
    {"MultiplyBtn", C3, 126, 37, 28, "\u00d7", "Multiply", K::Operator, nullptr, 14},
    {"AllClearBtn", C4, 126, 30, 28, "&AC", "All Clear", K::Operator},
    {"MemoryClearBtn", C5, 126, 30, 28, "MC", "Clear Memory", K::Operator},
    {"ConversionBtn", C6, 126, 30, 28, "", "Unit Conversions", K::Picture, "conversion"},

    {"FourBtn", C0, 154, 37, 28, "4", "", K::Digit},
    {"FiveBtn", C1, 154, 37, 28, "5", "", K::Digit},
    {"SixBtn", C2, 154, 37, 28, "6", "", K::Digit},
    {"DivideBtn", C3, 154, 37, 28, "\u00f7", "Divide", K::Operator, nullptr, 14},
    {"ClearBtn", C4, 154, 30, 28, "&C", "Clear", K::Operator},
    {"MemoryAddBtn", C5, 154, 30, 28, "&M+", "Add To Memory", K::Operator},
    {"PlotBtn", C6, 154, 30, 28, "", "Draw 3D Plot", K::Picture, "plot"},

    {"OneBtn", C0, 182, 37, 28, "1", "", K::Digit},
    {"TwoBtn", C1, 182, 37, 28, "2", "", K::Digit},
    {"ThreeBtn", C2, 182, 37, 28, "3", "", K::Digit},
    {"AddBtn", C3, 182, 37, 28, "+", "Add", K::Operator, nullptr, 14},
    {"PiBtn", C4, 182, 30, 28, "\u03c0", "Pi (Constant)", K::Picture},
    {"MemorySubtractBtn", C5, 182, 30, 28, "M-", "Subtract From Memory", K::Operator},
    {"SpreadsheetBtn", C6, 182, 30, 28, "", "Spreadsheet", K::Picture, "spreadsheet"},

    {"ZeroBtn", C0, 210, 37, 28, "0", "", K::Digit},
    {"PointBtn", C1, 210, 37, 28, ".", "", K::Digit},
    {"ChangeSignBtn", C2, 210, 37, 28, "\u00b1", "Change Sign", K::Picture},
    {"SubtractBtn", C3, 210, 37, 28, "\u2212", "Subtract", K::Operator, nullptr, 14},
    {"EBtn", C4, 210, 30, 28, "e", "Natural Constant", K::Function},
    {"MemoryRecallBtn", C5, 210, 30, 28, "M&R", "Memory Recall", K::Operator},
    {"HomeLoanBtn", C6, 210, 30, 28, "", "Home Loan Calculator", K::Picture, "loan"},

    {"LeftBracketBtn", C0, 238, 37, 28, "(", "", K::Function, nullptr, 12},
    {"RightBracketBtn", C1, 238, 37, 28, ")", "", K::Function, nullptr, 12},
    {"BackspaceBtn", C2, 238, 37, 28, "\u2190", "BackSpace", K::Picture},
    {"EqualsBtn", C3, 238, 67, 28, "=", "", K::Equals},
    {"CopyMemoryBtn", C5, 238, 30, 28, "", "Copy Memory as Displayed  to ClipBoard", K::Picture,
     "copymemory"},
    {"ExitBtn", C6, 238, 30, 28, "", "Exit", K::Picture, "exit"},
};

const TButtonSpec TapeButtons[] = {
    {"ClearTapeBtn", 212, 4, 30, 28, "", "Clear Paper Trail and do an All Clear on the Calculator",
     K::Picture, "clearpaper"},
    {"CopyLineBtn", 212, 32, 30, 28, "", "Copy Selected Item to Clipboard", K::Picture, "copyline"},
    {"CopyTapeBtn", 212, 60, 30, 28, "", "Copy Paper Trail to Clipboard", K::Picture, "copyall"},
    {"PasteFromTapeBtn", 212, 88, 30, 28, "", "Paste Value from Paper Trail", K::Picture,
     "pasteline"},
    {"CommentBtn", 212, 116, 30, 28, "", "Add Comment", K::Picture, "comment"},
    {"PrintTapeBtn", 212, 144, 30, 28, "", "Send contents of Paper Trail to Printer", K::Picture,
     "print"},
};

void SetLabelColors(QWidget* W, TNmColor Back, TNmColor Fore) {
  QPalette Pal = W->palette();
  Pal.setColor(QPalette::Window, ToQColor(Back));
  Pal.setColor(QPalette::WindowText, ToQColor(Fore));
  W->setPalette(Pal);
  W->setAutoFillBackground(true);
}

QLabel* NewDisplay(QWidget* Parent, const char* Name, const QRect& Geometry) {
  auto* L = new QLabel(QStringLiteral("0"), Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setGeometry(Geometry);
  L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  L->setMargin(2);
  return L;
}

}  // namespace

int CalcWindow::ScreenHeightOverride = 0;

QToolButton* CalcWindow::AddButton(QWidget* Panel, const TButtonSpec& Spec) {
  auto* B = new QToolButton(Panel);
  const QString Name = QString::fromLatin1(Spec.Name);
  B->setObjectName(Name);
  B->setGeometry(Spec.X, Spec.Y, Spec.W, Spec.H);
  B->setFocusPolicy(Qt::NoFocus);
  QFont F(QStringLiteral("Arial"), 8, QFont::Bold);
  QColor Color = Qt::black;
  switch (Spec.Kind) {
    case K::Digit:
      F.setPointSize(14);
      Color = ToQColor(clNavy);
      break;
    case K::Equals:
      F.setPointSize(14);
      Color = ToQColor(clMaroon);
      break;
    case K::Operator:
      Color = ToQColor(clMaroon);
      break;
    case K::Picture:
      F.setPointSize(11);
      break;
    case K::Function:
      break;
  }
  if (Spec.FontSize) F.setPointSize(Spec.FontSize);
  B->setFont(F);
  QPalette Pal = B->palette();
  Pal.setColor(QPalette::ButtonText, Color);
  B->setPalette(Pal);
  const QString Caption = QString::fromUtf8(Spec.Caption);
  if (Spec.Icon) {
    B->setToolButtonStyle(Qt::ToolButtonIconOnly);
    B->setIcon(
        NmSvgIcon(QStringLiteral(":/numora/icons/%1.svg").arg(QString::fromLatin1(Spec.Icon))));
    B->setIconSize(QSize(18, 18));
  } else {
    B->setToolButtonStyle(Qt::ToolButtonTextOnly);
    B->setText(Caption);
  }
  const QString HintText = QString::fromUtf8(Spec.Hint);
  if (!HintText.isEmpty()) Hint(B, HintText);
  // A screen reader says the caption (without its mnemonic mark), else the hint.
  QString Spoken = Caption;
  Spoken.remove(QLatin1Char('&'));
  B->setAccessibleName(Spoken.isEmpty() ? HintText : Spoken);
  FButtons[Name] = B;
  return B;
}

void CalcWindow::Hint(QWidget* Control, const QString& Text) {
  FHints.emplace_back(Control, Text);
  Control->setAccessibleDescription(Text);
  // A label is read as the text it shows (the value, the memory); the hint describes it.
  if (Control->accessibleName().isEmpty() && !qobject_cast<QLabel*>(Control))
    Control->setAccessibleName(Text);
}

QToolButton* CalcWindow::Button(const char* Name) const {
  auto It = FButtons.find(QString::fromLatin1(Name));
  return It == FButtons.end() ? nullptr : It->second;
}

QToolButton* CalcWindow::ToolButton(TNmTool Tool) const {
  switch (Tool) {
    case TNmTool::Conversion:
      return Button("ConversionBtn");
    case TNmTool::Fraction:
      return Button("FractionBtn");
    case TNmTool::HomeLoan:
      return Button("HomeLoanBtn");
    case TNmTool::Plot:
      return Button("PlotBtn");
    case TNmTool::Spreadsheet:
      return Button("SpreadsheetBtn");
  }
  return nullptr;
}

void CalcWindow::BuildTapePanel() {
  FTapePanel = new QWidget(FCalcPanel);
  FTapePanel->setObjectName(QStringLiteral("TapePanel"));
  SetLabelColors(FTapePanel, clSilver, clBlack);

  FTapeList = new TapeList(FTapePanel);
  FTapeList->setObjectName(QStringLiteral("TapeList"));
  FTapeList->setAccessibleName(QStringLiteral("Paper Trail"));
  FTapeList->setGeometry(2, 4, 206, 172);
  FTapeList->setFocusPolicy(Qt::NoFocus);
  FTapeList->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
  FTapeList->setContextMenuPolicy(Qt::CustomContextMenu);
  FTapeMenu = new QMenu(this);
  FTapeMenu->setObjectName(QStringLiteral("TapeMenu"));
  QAction* Delete = FTapeMenu->addAction(QStringLiteral("Delete selected  item"));
  Delete->setObjectName(QStringLiteral("DeleteTapeLineAction"));
  connect(Delete, &QAction::triggered, this, &CalcWindow::DeleteTapeLine);
  QAction* Change = FTapeMenu->addAction(QStringLiteral("Change Value\tF2"));
  Change->setObjectName(QStringLiteral("ChangeTapeValueAction"));
  Change->setToolTip(
      QStringLiteral("Change a number typed into a finished calculation; the "
                     "results that follow from it are recalculated"));
  connect(Change, &QAction::triggered, this, &CalcWindow::EditTapeLine);
  QAction* SaveAs = FTapeMenu->addAction(QStringLiteral("Save Tape As..."));
  SaveAs->setObjectName(QStringLiteral("SaveTapeAsAction"));
  connect(SaveAs, &QAction::triggered, this, &CalcWindow::SaveTapeAs);
  FSendTapeAction = FTapeMenu->addAction(QStringLiteral("Send Tape to Spreadsheet"));
  FSendTapeAction->setObjectName(QStringLiteral("SendTapeAction"));
  FSendTapeAction->setToolTip(QStringLiteral("Tape to Spreadsheet"));
  FSendTapeAction->setEnabled(false);
  FTapeMenu->setToolTipsVisible(true);
  connect(FSendTapeAction, &QAction::triggered, this, [this] {
    if (FTapeSender)
      FTapeSender(FTapeList->Lines(), FEngine->GetDecimals(), FEngine->GetUseThousandsSep());
  });
  connect(FTapeList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& P) { FTapeMenu->popup(FTapeList->viewport()->mapToGlobal(P)); });
  connect(FTapeList, &QListWidget::itemDoubleClicked, this, &CalcWindow::TapeLineDoubleClicked);

  for (const TButtonSpec& Spec : TapeButtons) AddButton(FTapePanel, Spec);
}

void CalcWindow::BuildMainPanel() {
  FMainPanel = new QWidget(FCalcPanel);
  FMainPanel->setObjectName(QStringLiteral("MainPanel"));
  FMainPanel->resize(244, 294);
  SetLabelColors(FMainPanel, clSilver, clBlack);

  FValueDisplay = NewDisplay(FMainPanel, "ValueDisplay", QRect(0, 0, 244, 20));
  Hint(FValueDisplay, QStringLiteral("Current Value"));
  FClockLabel = new QLabel(FMainPanel);
  FClockLabel->setObjectName(QStringLiteral("ClockLabel"));
  FClockLabel->setGeometry(37, 24, 185, 15);
  FClockLabel->setAlignment(Qt::AlignCenter);
  FClockLabel->setFont(QFont(QStringLiteral("Arial"), 9, QFont::Bold));
  Hint(FClockLabel, QStringLiteral("Current Time"));
  FMemoryDisplay = NewDisplay(FMainPanel, "MemoryDisplay", QRect(0, 294 - 23, 244, 23));
  FMemoryDisplay->installEventFilter(this);
  Hint(FMemoryDisplay, QStringLiteral("Contents of Memory"));

  FDecimalsSpin = new QSpinBox(FMainPanel);
  FDecimalsSpin->setObjectName(QStringLiteral("DecimalsSpin"));
  FDecimalsSpin->setGeometry(99, 46, 50, 20);
  FDecimalsSpin->setRange(0, 10);
  FDecimalsSpin->setFrame(false);
  FDecimalsSpin->setAlignment(Qt::AlignCenter);
  FDecimalsSpin->setFocusPolicy(Qt::NoFocus);
  FDecimalsSpin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  Hint(FDecimalsSpin, QStringLiteral("Decimal places"));

  for (const TButtonSpec& Spec : MainButtons) AddButton(FMainPanel, Spec);
  // The modifiers stand out while they are on.
  for (const char* Name : {"InvBtn", "HypBtn"}) {
    QToolButton* B = Button(Name);
    B->setCheckable(true);
    B->setStyleSheet(
        QStringLiteral("QToolButton:checked { background: #ffd75e; color: #800000; "
                       "border: 2px solid #800000; border-radius: 3px; }"));
  }
}

int CalcWindow::ScreenRoom() const {
  if (ScreenHeightOverride > 0) return ScreenHeightOverride;
  QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
  return Screen ? Screen->availableGeometry().height() : 1024;
}

int CalcWindow::Zoomed(double Pixels) const {
  return int(std::lround(Pixels * FOptions.ZoomPercent / 100.0));
}

void CalcWindow::ArrangeWindow() {
  // Every control at its place in the layout, scaled by the zoom; the displays as high as
  // their fonts need, the buttons between them moved down accordingly.
  const double Zoom = FOptions.ZoomPercent / 100.0;
  const int ValueHeight = std::max(Zoomed(20), FValueDisplay->fontMetrics().height() + 2);
  const int MemoryHeight = std::max(Zoomed(23), FMemoryDisplay->fontMetrics().height() + 2);
  const int Extra = ValueHeight - Zoomed(20);
  auto Place = [&](QWidget* W, int ShiftY) {
    if (!W->property("baseGeometry").isValid()) {
      W->setProperty("baseGeometry", W->geometry());
      W->setProperty("baseFont", W->font());
    }
    const QRect B = W->property("baseGeometry").toRect();
    W->setGeometry(Zoomed(B.x()), Zoomed(B.y()) + ShiftY, Zoomed(B.width()), Zoomed(B.height()));
    if (auto* Button = qobject_cast<QToolButton*>(W)) {
      QFont F = W->property("baseFont").value<QFont>();
      F.setPointSizeF(F.pointSizeF() * Zoom);
      Button->setFont(F);
      Button->setIconSize(QSize(Zoomed(18), Zoomed(18)));
    }
  };
  for (QWidget* W : FMainPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (W != FValueDisplay && W != FMemoryDisplay) Place(W, Extra);
  FMainPanel->resize(Zoomed(244), Zoomed(294) + Extra + MemoryHeight - Zoomed(23));
  FValueDisplay->setGeometry(0, 0, Zoomed(244), ValueHeight);
  FMemoryDisplay->setGeometry(0, FMainPanel->height() - MemoryHeight, Zoomed(244), MemoryHeight);

  // The tape gives up rows so that the window fits the screen, title bar included; its
  // buttons then stand in two or three columns.
  const int TitleBar =
      isVisible() && frameGeometry().height() > height() ? frameGeometry().height() - height() : 30;
  const int Menu = FMenuBar ? FMenuBar->heightForWidth(Zoomed(246)) : 0;
  const int MenuHeight = Menu > 0 ? Menu : (FMenuBar ? FMenuBar->sizeHint().height() : 0);
  const int Main = FMainPanel->height();
  const int ListHeight = std::clamp(ScreenRoom() - TitleBar - MenuHeight - Main - 5 - Zoomed(6),
                                    Zoomed(56), Zoomed(172));
  const int Columns = ListHeight >= Zoomed(168) ? 1 : ListHeight >= Zoomed(84) ? 2 : 3;
  const int Rows = (int(std::size(TapeButtons)) + Columns - 1) / Columns;
  const int FirstX = Zoomed(242) - Columns * Zoomed(30);
  for (int I = 0; I < int(std::size(TapeButtons)); ++I) {
    QToolButton* B = Button(TapeButtons[I].Name);
    Place(B, 0);
    B->move(FirstX + I / Rows * Zoomed(30), Zoomed(4) + I % Rows * Zoomed(28));
  }
  FTapeList->setGeometry(Zoomed(2), Zoomed(4), FirstX - Zoomed(6), ListHeight);

  const int Paper = FOptions.PaperVisible ? ListHeight + Zoomed(6) : 0;
  FTapePanel->setGeometry(0, 0, Zoomed(246), Paper);
  FTapePanel->setVisible(Paper > 0);
  const int Height = Paper + Main + 5;
  const int Width = Zoomed(246);
  // The window's size follows the zoom; dragging its edge changes the zoom (resizeEvent).
  FArranging = true;
  setMinimumSize(std::min(Width, 123), std::min(Height + MenuHeight, 150));
  setMaximumSize(std::max(Width, 246 * 3), std::max(Height + MenuHeight, 1200 * 3));
  resize(Width, Height + MenuHeight);
  FArranging = false;
  if (FMenuBar) FMenuBar->setGeometry(0, 0, Width, MenuHeight);
  FCalcPanel->setGeometry(0, MenuHeight, Width, Height);
  FMainPanel->move((Width - FMainPanel->width()) / 2, Height - FMainPanel->height() - 1);
}

void CalcWindow::SetZoom(int Percent) {
  FOptions.ZoomPercent = std::clamp(Percent, 50, 300);
  ApplyDisplayFont();
  UpdateClock();
}

void CalcWindow::ApplyColors() {
  SetLabelColors(FValueDisplay, FOptions.ValueDisplayColor, FOptions.ValueDisplayFontColor);
  SetLabelColors(FMemoryDisplay, FOptions.MemoryDisplayColor, FOptions.MemoryDisplayFontColor);
  SetLabelColors(FCalcPanel, FOptions.BackPanelColor, clBlack);
  QPalette Spin = FDecimalsSpin->palette();
  Spin.setColor(QPalette::Base, ToQColor(clSilver));
  FDecimalsSpin->setPalette(Spin);
  FTapeList->SetColors(ToQColor(FOptions.PaperColor), ToQColor(FOptions.PaperFontColor));
}

void CalcWindow::UpdateValueColor() {
  // The value display's colour tells the angle unit.
  FOptions.ValueDisplayColor = FEngine->GetAngleMode() == amRadians ? cl3DLight : clInactiveCaption;
  SetLabelColors(FValueDisplay, FOptions.ValueDisplayColor, FOptions.ValueDisplayFontColor);
}

void CalcWindow::ApplyDisplayFont() {
  const double Zoom = FOptions.ZoomPercent / 100.0;
  for (QWidget* W : std::initializer_list<QWidget*>{FDecimalsSpin, FValueDisplay, FMemoryDisplay}) {
    QFont F = W->font();
    F.setFamily(QString::fromStdString(FOptions.DisplayFontName));
    F.setPointSizeF(FOptions.DisplayFontSize * Zoom);
    F.setBold(true);
    W->setFont(F);
  }
  QFont Paper = FTapeList->font();
  Paper.setFamily(QString::fromStdString(FOptions.PaperFontName));
  Paper.setPointSizeF(FOptions.PaperFontSize * Zoom);
  FTapeList->setFont(Paper);
  ArrangeWindow();
}

void CalcWindow::ApplyHintSettings() {
  TNmHintStyle* Style = NmHintStyle();
  Style->WakeUpDelay = std::max(0, FOptions.HintPause);
  Style->FallAsleepDelay = std::max(0, FOptions.HintShortPause);
  for (auto& [W, Text] : FHints) {
    W->setToolTip(FOptions.HintState != 0 ? Text : QString());
    W->setToolTipDuration(FOptions.HintHidePause > 0 ? FOptions.HintHidePause : -1);
  }
}

void CalcWindow::UpdateClock() {
  if (FMessageShown) return;
  const QDateTime Now = QDateTime::currentDateTime();
  const QString Text = QLocale::system().toString(Now, QStringLiteral("dddd, MMM d yyyy  h:mm AP"));
  QFont F(QStringLiteral("Arial"), 9, QFont::Bold);
  const double Zoom = FOptions.ZoomPercent / 100.0;
  F.setPointSizeF(9 * Zoom);
  // Long day and month names must not be cut off.
  while (F.pointSizeF() > 6 * Zoom &&
         QFontMetrics(F).horizontalAdvance(Text) > FClockLabel->width())
    F.setPointSizeF(F.pointSizeF() - Zoom);
  FClockLabel->setFont(F);
  FClockLabel->setText(Text);
  FClockLabel->setAccessibleName(Text);
  const QTime T = Now.time();
  FClock->start(60000 - (T.second() * 1000 + T.msec()) + 20);
}

}  // namespace numora

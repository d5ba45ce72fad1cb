// The calculator window's wiring: the engine and its events, what each button and key
// does, the link tools reach the calculator through, and the window's own events.

#include "numora/calc/CalcWindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include "AboutDialog.h"
#include "HelpWindow.h"
#include "TapeList.h"
#include "numora/calc/TapeFile.h"
#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmDataFolder.h"
#include "numora/ui/NmHintStyle.h"

namespace numora {

namespace {

QString FromStd(const std::string& S) {
  return QString::fromStdString(S);
}

// Dialogs of the calculator open in the middle of the screen.
void CentreOnScreen(QWidget* Dialog, QWidget* Near) {
  QScreen* Screen = Near->screen() ? Near->screen() : QGuiApplication::primaryScreen();
  if (!Screen) return;
  const QRect Area = Screen->availableGeometry();
  Dialog->move(Area.center() - QPoint(Dialog->width() / 2, Dialog->height() / 2));
}

// The buttons that press a calculator key, by object name.
constexpr std::pair<const char*, const char*> KeyButtons[] = {
    {"ZeroBtn", "0"},
    {"OneBtn", "1"},
    {"TwoBtn", "2"},
    {"ThreeBtn", "3"},
    {"FourBtn", "4"},
    {"FiveBtn", "5"},
    {"SixBtn", "6"},
    {"SevenBtn", "7"},
    {"EightBtn", "8"},
    {"NineBtn", "9"},
    {"PointBtn", "."},
    {"AddBtn", "+"},
    {"SubtractBtn", "-"},
    {"MultiplyBtn", "*"},
    {"DivideBtn", "/"},
    {"EqualsBtn", "="},
    {"PowerBtn", "^"},
    {"PercentBtn", "%"},
    {"LeftBracketBtn", "("},
    {"RightBracketBtn", ")"},
    {"ChangeSignBtn", "+/-"},
    {"BackspaceBtn", "BS"},
    {"ClearBtn", "C"},
    {"AllClearBtn", "AC"},
    {"SinBtn", "sin"},
    {"CosBtn", "cos"},
    {"TanBtn", "tan"},
    {"SquareBtn", "x^2"},
    {"SqRootBtn", "sqrt"},
    {"ReciprocalBtn", "1/x"},
    {"LogBtn", "log"},
    {"LnBtn", "ln"},
    {"Log2Btn", "log2"},
    {"PiBtn", "pi"},
    {"EBtn", "e"},
    {"InvBtn", "inv"},
    {"HypBtn", "hyp"},
    {"RadBtn", "rad"},
    {"MemoryClearBtn", "MC"},
    {"MemoryAddBtn", "M+"},
    {"MemorySubtractBtn", "M-"},
    {"MemoryRecallBtn", "MR"},
};

// The special functions menu: caption and key.
constexpr std::pair<const char*, const char*> FunctionItems[] = {
    {"Absolute Value (x)", "abs"},
    {"Ceiling (x)", "ceil"},
    {"Floor (x)", "floor"},
    {"Gamma (x)", "gamma"},
    {"Ln of Gamma (x)", "lngamma"},
    {"Sign (x)", "sign"},
    {"Random", "rand"},
    {"Speed of Light", "c"},
    {"Gravity", "g"},
    {"Round (x)", "round"},
};

}  // namespace

// The calculator as tools see it.
class CalcWindow::TLink : public ICalcLink {
 public:
  explicit TLink(CalcWindow& W) : FW(W) {}
  extended CurrentValue() const override { return FW.FEngine->GetCurrentValue(); }
  void EnterValue(extended Value) override {
    FW.FKeyboard->EnterValue(Value);
    FW.StoreKeys();
  }
  void AddTapeLine(std::string_view Line) override {
    FW.AddTapeLine(QString::fromUtf8(Line.data(), qsizetype(Line.size())));
  }

 private:
  CalcWindow& FW;
};

CalcWindow::CalcWindow(DataModule& Data, UserPrompts& Prompts, QWidget* Parent)
    : QWidget(Parent),
      FData(Data),
      FPrompts(Prompts),
      FLink(std::make_unique<TLink>(*this)),
      FTapeFile(NmTapeFile(Data.DataFolder())) {
  NmHintStyle();  // before the controls exist, so that none is polished twice
  setObjectName(QStringLiteral("CalcWindow"));
  setWindowTitle(QStringLiteral("Numora Pro"));
  setAccessibleName(QStringLiteral("Numora Pro"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(QFont(QStringLiteral("Verdana"), 8));

  FCalcPanel = new QWidget(this);
  FCalcPanel->setObjectName(QStringLiteral("CalcPanel"));
  FCalcPanel->setFont(QFont(QStringLiteral("Arial"), 8, QFont::Bold));
  // A click on the panel takes the focus there, away from any control; Tab passes it by.
  FCalcPanel->setFocusPolicy(Qt::ClickFocus);
  FCalcPanel->setAutoFillBackground(true);
  BuildTapePanel();
  BuildMainPanel();
  FFunctionsMenu = new QMenu(this);
  FFunctionsMenu->setObjectName(QStringLiteral("FunctionsMenu"));
  for (const auto& [Caption, KeyName] : FunctionItems) {
    QAction* A = FFunctionsMenu->addAction(QString::fromLatin1(Caption));
    A->setData(QString::fromLatin1(KeyName));
    connect(A, &QAction::triggered, this, [this, KeyName = KeyName] { PressKey(KeyName); });
  }
  BuildMenuBar();
  SetKeyboardOrder();
  ConnectButtons();
  Button("PointBtn")->setText(FromStd(DecimalSeparator()));
  Button("PointBtn")->setAccessibleName(FromStd(DecimalSeparator()));

  // The engine reports to the displays from its first step on.
  FEngine = CreateCalcEngine();
  FKeyboard = std::make_unique<TNmCalcKeyboard>(*FEngine);
  FKeyboard->SetTape(
      [this] { return size_t(FTapeList->count()); },
      [this](size_t Row) { return FTapeList->item(int(Row))->text().toStdString(); });
  HookEngine();
  ReadSettings();
  StartCalcEngine(*FEngine, FOptions.Engine);
  ShowAngleUnit();
  UpdateValueColor();
  ArrangeWindow();
  ClearTape();
  ApplyHintSettings();
  FDecimalsSpin->setValue(FEngine->GetDecimals());
  FValueDisplay->setText(FromStd(FEngine->GetDisplay()));
  FMemoryDisplay->setText(FromStd(FEngine->GetMemoryText()));
  LoadTape();
  KeepSaving();
  for (const TNmToolName& T : NmToolNames()) SetToolOpener(T.Tool, {});

  FClock = new QTimer(this);
  FClock->setSingleShot(true);
  connect(FClock, &QTimer::timeout, this, &CalcWindow::UpdateClock);
  UpdateClock();

  // A session manager's save request saves now; the real exit saves again.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { SaveState(); });
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (!FClosing) SaveState();
    FClosing = true;
  });
  FCalcPanel->setFocus();
}

void CalcWindow::ReportFailure(const QString& Title, const QString& Message) {
  FPrompts.Message(TMessageKind::Warning, Title, Message);
}

CalcWindow::~CalcWindow() {
  if (!FClosing) SaveState();
  // The list empties itself as it goes, after this window's members.
  disconnect(FTapeList->model(), nullptr, this, nullptr);
}

ICalcLink& CalcWindow::Link() {
  return *FLink;
}

void CalcWindow::SetToolOpener(TNmTool Tool, std::function<void()> Opener) {
  ToolButton(Tool)->setEnabled(static_cast<bool>(Opener));
  if (QAction* A = FToolActions[ToolButton(Tool)->objectName()])
    A->setEnabled(static_cast<bool>(Opener));
  if (Opener)
    FToolOpeners[Tool] = std::move(Opener);
  else
    FToolOpeners.erase(Tool);
}

void CalcWindow::SetTapeSender(TTapeSender Sender) {
  FTapeSender = std::move(Sender);
  FSendTapeAction->setEnabled(static_cast<bool>(FTapeSender));
}

void CalcWindow::OpenTool(TNmTool Tool) {
  auto It = FToolOpeners.find(Tool);
  if (It != FToolOpeners.end()) It->second();
}

// The angle button shows the unit, and a screen reader reads what it shows.
void CalcWindow::ShowAngleUnit() {
  const QString Unit = FromStd(FEngine->GetAngleModeText());
  Button("RadBtn")->setText(Unit);
  Button("RadBtn")->setAccessibleName(Unit);
}

void CalcWindow::ShowModifiers() {
  Button("InvBtn")->setChecked(FEngine->GetInverse());
  Button("HypBtn")->setChecked(FEngine->GetHyperbolic());
}

void CalcWindow::ShowMessage(const QString& Text) {
  FMessageShown = true;
  FClockLabel->setStyleSheet(QStringLiteral("color: #800000;"));
  FClockLabel->setText(Text);
  FClockLabel->setAccessibleName(Text);
}

void CalcWindow::ClearMessage() {
  if (!FMessageShown) return;
  FMessageShown = false;
  FClockLabel->setStyleSheet(QString());
  UpdateClock();
}

void CalcWindow::PressKey(const TNmCalcKey& Key) {
  ClearMessage();
  ScheduleSave();  // the memory, the angle unit and the decimals are settings
  FKeyboard->Press(Key);
  StoreKeys();
}

void CalcWindow::PressKey(const char* Name) {
  if (const TNmCalcKey* Key = FindNmCalcKey(Name)) PressKey(*Key);
}

void CalcWindow::StoreKeys() {
  const std::vector<std::string> Keys = FKeyboard->TakeKeys();
  // They belong to the newest lines.
  const int First = FTapeList->count() - int(Keys.size());
  for (size_t I = 0; I < Keys.size(); ++I)
    if (const int Row = First + int(I); Row >= 0 && !Keys[I].empty())
      FTapeList->item(Row)->setData(TapeList::KeysRole, FromStd(Keys[I]));
}

void CalcWindow::ConnectButtons() {
  for (const auto& [Name, KeyName] : KeyButtons) {
    const TNmCalcKey* Key = FindNmCalcKey(KeyName);
    connect(Button(Name), &QToolButton::clicked, this, [this, Key] { PressKey(*Key); });
  }
  // The two modifier buttons show the engine's flags, both when both are on.
  for (const char* Name : {"InvBtn", "HypBtn"})
    connect(Button(Name), &QToolButton::clicked, this, &CalcWindow::ShowModifiers);
  connect(Button("RadBtn"), &QToolButton::clicked, this, &CalcWindow::ShowAngleUnit);

  auto On = [this](const char* Name, auto Action) {
    connect(Button(Name), &QToolButton::clicked, this, Action);
  };
  On("CopyBtn", [this] { CopyToClipboard(FValueDisplay->text()); });
  On("CopyMemoryBtn", [this] { CopyToClipboard(FMemoryDisplay->text()); });
  On("PasteBtn", [this] { PasteValue(); });
  On("FunctionsBtn", [this] { ShowFunctionsMenu(); });
  On("PaperBtn", [this] {
    FOptions.PaperVisible = !FOptions.PaperVisible;
    ArrangeWindow();
  });
  connect(FDecimalsSpin, &QSpinBox::valueChanged, this, [this](int Value) {
    FEngine->SetDecimals(uint8_t(Value));
    FMemoryDisplay->setText(FromStd(FEngine->GetMemoryText()));
  });
  On("OptionsBtn", [this] { ShowOptionsDialog(); });
  On("AboutBtn", [this] { ShowAboutBox(); });
  On("HelpBtn", [this] { ShowHelp(); });
  On("ExitBtn", [this] { close(); });
  for (const TNmToolName& T : NmToolNames())
    connect(ToolButton(T.Tool), &QToolButton::clicked, this,
            [this, Tool = T.Tool] { OpenTool(Tool); });

  On("ClearTapeBtn", [this] { ClearOrRestoreTape(); });
  On("CopyLineBtn", [this] { CopyTapeLine(); });
  On("CopyTapeBtn", [this] { CopyTape(); });
  On("PasteFromTapeBtn", [this] { PasteFromTape(); });
  On("CommentBtn", [this] { AddComment(); });
  On("PrintTapeBtn", [this] { PrintTapeWithDialog(); });
}

void CalcWindow::HookEngine() {
  FEngine->SetOnFlagsCleared([this](INmCalcEngine&) { ShowModifiers(); });
  FEngine->SetOnFlagSet([this](INmCalcEngine&) { ShowModifiers(); });
  // The display says "Error!"; the line under it says why, until the next key.
  FEngine->SetOnError([this](INmCalcEngine& E) { ShowMessage(FromStd(E.GetErrorMessage())); });
  FEngine->SetOnDisplayChange(
      [this](INmCalcEngine& E) { FValueDisplay->setText(FromStd(E.GetDisplay())); });
  FEngine->SetOnMemoryChange(
      [this](INmCalcEngine& E) { FMemoryDisplay->setText(FromStd(E.GetMemoryText())); });
  FEngine->SetOnDecimalsChange(
      [this](INmCalcEngine& E) { FDecimalsSpin->setValue(E.GetDecimals()); });
  FEngine->SetOnTrailAdd([this](INmCalcEngine& E) {
    FKeyboard->LineAdded();
    AddTapeLine(FromStd(E.GetLastTrailLine()));
    FValueDisplay->setText(FromStd(E.GetDisplay()));
  });
  FEngine->SetOnAngleModeChange([this](INmCalcEngine&) { UpdateValueColor(); });
}

void CalcWindow::ShowFunctionsMenu() {
  const int Paper = FOptions.PaperVisible ? FTapePanel->height() : 0;
  const QPoint Origin = frameGeometry().topLeft();
  FFunctionsMenu->popup(QPoint(Origin.x() + Button("FunctionsBtn")->x() + 30,
                               Origin.y() + FValueDisplay->height() + 84 + Paper));
}

void CalcWindow::CopyToClipboard(const QString& Text) {
  QGuiApplication::clipboard()->setText(Text);
  AddTapeLine(QStringLiteral("Copy to Clipboard"));
}

void CalcWindow::PasteValue() {
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  if (!Data || !Data->hasText()) return;
  const std::optional<extended> Value = ReadTapeNumber(Data->text().toStdString());
  if (!Value) {
    // Nothing is entered and the tape stays as it was.
    ShowMessage(QStringLiteral("The clipboard holds no number"));
    return;
  }
  ClearMessage();
  AddTapeLine(QStringLiteral("Paste from Clipboard"));
  FKeyboard->EnterValue(*Value);
  StoreKeys();
}

void CalcWindow::keyPressEvent(QKeyEvent* Event) {
  const Qt::KeyboardModifiers Mods = Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                           Qt::AltModifier | Qt::MetaModifier);
  const int Key = Event->key();
  if ((Event->modifiers() & Qt::KeypadModifier) &&
      (Key == Qt::Key_Period || Key == Qt::Key_Comma)) {
    FKeyboard->PressKeypadPoint();
    StoreKeys();
    return;
  }
  // Zoom: Ctrl+Plus (or Ctrl+=), Ctrl+Minus, Ctrl+0 back to 100 %.
  if (Mods & Qt::ControlModifier) {
    if (Key == Qt::Key_Plus || Key == Qt::Key_Equal) return SetZoom(FOptions.ZoomPercent + 25);
    if (Key == Qt::Key_Minus) return SetZoom(FOptions.ZoomPercent - 25);
    if (Key == Qt::Key_0) return SetZoom(100);
  }
  // Keys such as Ctrl+R (reciprocal) of the key table.
  if (Mods & (Qt::ControlModifier | Qt::AltModifier)) {
    const QKeySequence Pressed(QKeyCombination(Mods, Qt::Key(Key)));
    for (const TNmCalcKey& CalcKey : NmCalcKeys()) {
      const QStringList Keys =
          QString::fromLatin1(CalcKey.Keyboard.data(), qsizetype(CalcKey.Keyboard.size()))
              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
      for (const QString& K : Keys)
        if (K.size() > 1 && K.contains(QLatin1Char('+')) &&
            QKeySequence(K, QKeySequence::PortableText) == Pressed)
          return PressKeyOrButton(CalcKey);
    }
  }
  if (Mods == Qt::ControlModifier) {
    if (Key == Qt::Key_Insert || Key == Qt::Key_C)
      Button("CopyBtn")->click();
    else if (Key == Qt::Key_V)
      Button("PasteBtn")->click();
    else if (Key == Qt::Key_X)
      close();
    return;
  }
  if (Mods == Qt::ShiftModifier && Key == Qt::Key_Insert) {
    Button("PasteBtn")->click();
    return;
  }
  if (Mods & (Qt::ControlModifier | Qt::MetaModifier)) return;
  if (Key == Qt::Key_F1) {
    ShowHelp();
    return;
  }
  if (Key == Qt::Key_F2) {
    EditTapeLine();
    return;
  }
  if (Key == Qt::Key_Escape) {
    close();
    return;
  }
  // The key table names each key's keyboard keys: a character, or a named key.
  QString Token;
  if (Key == Qt::Key_Backspace)
    Token = QStringLiteral("Backspace");
  else if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
    Token = QStringLiteral("Enter");
  else if (Key == Qt::Key_Delete)
    Token = QStringLiteral("Delete");
  else if (!Event->text().isEmpty())
    Token = Event->text().left(1).toUpper();
  if (Token.isEmpty()) return;
  if (Token == QLatin1String("U")) {
    Button("ConversionBtn")->click();
    return;
  }
  const QString Decimal = FromStd(DecimalSeparator());
  if (!Decimal.isEmpty() && Token == Decimal.left(1)) {
    Button("PointBtn")->click();
    return;
  }
  for (const TNmCalcKey& CalcKey : NmCalcKeys()) {
    const QStringList Keys =
        QString::fromLatin1(CalcKey.Keyboard.data(), qsizetype(CalcKey.Keyboard.size()))
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!Keys.contains(Token)) continue;
    return PressKeyOrButton(CalcKey);
  }
}

// A key with a button clicks it, so the button shows the press.
void CalcWindow::PressKeyOrButton(const TNmCalcKey& CalcKey) {
  for (const auto& [Name, KeyName] : KeyButtons)
    if (CalcKey.Name == KeyName) return Button(Name)->click();
  PressKey(CalcKey);
}

bool CalcWindow::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == FMemoryDisplay && Event->type() == QEvent::MouseButtonDblClick) {
    Button("MemoryRecallBtn")->click();
    return true;
  }
  return QWidget::eventFilter(Watched, Event);
}

void CalcWindow::ShowAboutBox() {
  AboutDialog About(this);
  CentreOnScreen(&About, this);
  About.exec();
}

void CalcWindow::ShowHelp() {
  if (!FHelpWindow) {
    FHelpWindow = new HelpWindow(this);
    // Beside the calculator where there is room, and never larger than the screen.
    const QRect Area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    FHelpWindow->resize(std::min(FHelpWindow->width(), Area.width() - 20),
                        std::min(FHelpWindow->height(), Area.height() - 40));
    const QRect Calc = frameGeometry();
    int X = Calc.right() + 8;
    if (X + FHelpWindow->width() > Area.right()) X = Calc.left() - 8 - FHelpWindow->width();
    X = std::clamp(X, Area.left(), std::max(Area.left(), Area.right() - FHelpWindow->width()));
    const int Y = std::clamp(Calc.top(), Area.top(),
                             std::max(Area.top(), Area.bottom() - FHelpWindow->height() - 30));
    FHelpWindow->move(X, Y);
  }
  FHelpWindow->show();
  FHelpWindow->raise();
  FHelpWindow->activateWindow();
}

void CalcWindow::closeEvent(QCloseEvent* Event) {
  if (FCloseGuard && !FCloseGuard()) {
    Event->ignore();
    return;
  }
  SaveState();
  FClosing = true;
  if (FHelpWindow) FHelpWindow->close();
  Event->accept();
  // Closing the calculator ends the program, also while a tool window is still open.
  if (!parentWidget()) QCoreApplication::quit();
}

void CalcWindow::resizeEvent(QResizeEvent* Event) {
  QWidget::resizeEvent(Event);
  // The user dragged the window's edge: the width sets the zoom, the height follows it.
  if (FArranging || !Event->spontaneous()) return;
  const int Percent = std::clamp(int(std::lround(width() * 100.0 / 246)), 50, 300);
  if (Percent != FOptions.ZoomPercent)
    SetZoom(Percent);
  else  // the height alone changed: it snaps back to what the zoom needs
    QTimer::singleShot(0, this, [this] { ArrangeWindow(); });
}

void CalcWindow::changeEvent(QEvent* Event) {
  if (Event->type() == QEvent::WindowStateChange) {
    if (isMinimized())
      AppMinimize();
    else
      AppRestore();
  }
  QWidget::changeEvent(Event);
}

// The application minimises and restores as a whole.
void CalcWindow::AppMinimize() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W != this && W->isVisible() && !W->isMinimized() && W->isWindow()) W->showMinimized();
}

void CalcWindow::AppRestore() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W != this && W->isVisible() && W->isMinimized()) W->showNormal();
}

}  // namespace numora

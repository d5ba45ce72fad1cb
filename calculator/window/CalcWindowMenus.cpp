// The calculator window's menu bar and keyboard order: every button, the special functions
// and the tools have a menu item and a key, and Tab reaches every control.

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolButton>

#include "TapeList.h"
#include "numora/calc/CalcWindow.h"

namespace numora {

namespace {

// A window command: its caption (the button's hint), its shortcut and the button it clicks.
struct TMenuCommand {
  const char* Caption;
  const char* Shortcut;  // QKeySequence text; empty for none
  const char* Button;
};

const TMenuCommand EditCommands[] = {
    {"Copy Value as displayed to ClipBoard", "Ctrl+C", "CopyBtn"},
    {"Copy Memory as Displayed to ClipBoard", "Ctrl+Shift+C", "CopyMemoryBtn"},
    {"Paste Value from Clipboard", "Ctrl+V", "PasteBtn"},
    {nullptr, nullptr, nullptr},
    {"Clear Paper Trail and do an All Clear on the Calculator", "Ctrl+Shift+Del", "ClearTapeBtn"},
    {"Copy Selected Item to Clipboard", "Ctrl+Shift+L", "CopyLineBtn"},
    {"Copy Paper Trail to Clipboard", "Ctrl+Shift+T", "CopyTapeBtn"},
    {"Paste Value from Paper Trail", "Ctrl+Shift+V", "PasteFromTapeBtn"},
    {"Add Comment", "Ctrl+K", "CommentBtn"},
    {"Send contents of Paper Trail to Printer", "Ctrl+P", "PrintTapeBtn"},
    {nullptr, nullptr, nullptr},
    {"Exit", "Ctrl+X", "ExitBtn"},
};

const TMenuCommand ToolCommands[] = {
    {"Unit Conversions", "U", "ConversionBtn"},    {"Input Fraction", "F2", "FractionBtn"},
    {"Home Loan Calculator", "F3", "HomeLoanBtn"}, {"Draw 3D Plot", "F4", "PlotBtn"},
    {"Spreadsheet", "F5", "SpreadsheetBtn"},
};

// The calculator keys of the functions menu, by key name: caption, button.
const TMenuCommand FunctionKeys[] = {
    {"Toggle Inverse Operation", "inv", "InvBtn"},
    {"Toggle Hyperbolic (Trig) Operation", "hyp", "HypBtn"},
    {"Sine of Value", "sin", "SinBtn"},
    {"Cosine of Value", "cos", "CosBtn"},
    {"Tangent of Value", "tan", "TanBtn"},
    {"Logarithm to Base 10", "log", "LogBtn"},
    {"Natural Logarithm", "ln", "LnBtn"},
    {"Logarithm to base 2", "log2", "Log2Btn"},
    {"Raised to the Power of", "^", "PowerBtn"},
    {"Squares the Value", "x^2", "SquareBtn"},
    {"Square Roots the Value", "sqrt", "SqRootBtn"},
    {"Inverses the Value", "1/x", "ReciprocalBtn"},
    {"x Percent of y", "%", "PercentBtn"},
    {"Change Sign", "+/-", "ChangeSignBtn"},
    {"Pi (Constant)", "pi", "PiBtn"},
    {"Natural Constant", "e", "EBtn"},
    {nullptr, nullptr, nullptr},
    {"Clear Memory", "MC", "MemoryClearBtn"},
    {"Add To Memory", "M+", "MemoryAddBtn"},
    {"Subtract From Memory", "M-", "MemorySubtractBtn"},
    {"Memory Recall", "MR", "MemoryRecallBtn"},
};

// The keys of a calculator key as a menu shows them: "Ctrl+R", "= Enter" as "=, Enter".
QString KeysText(std::string_view Name) {
  const TNmCalcKey* Key = FindNmCalcKey(Name);
  if (!Key) return {};
  return QString::fromLatin1(Key->Keyboard.data(), qsizetype(Key->Keyboard.size()))
      .split(QLatin1Char(' '), Qt::SkipEmptyParts)
      .join(QStringLiteral(", "));
}

}  // namespace

QAction* CalcWindow::AddCommand(QMenu* Menu, const QString& Caption, const QString& Keys,
                                bool Register, std::function<void()> Run) {
  // A calculator key's letters are read by the window's own key handling (keyPressEvent):
  // the menu only shows them. Window commands own their shortcut.
  QAction* A = Menu->addAction(Register || Keys.isEmpty() ? Caption : Caption + u'\t' + Keys);
  if (Register && !Keys.isEmpty()) {
    A->setShortcut(QKeySequence(Keys));
    A->setShortcutContext(Qt::WindowShortcut);
  }
  connect(A, &QAction::triggered, this, std::move(Run));
  return A;
}

void CalcWindow::BuildMenuBar() {
  FMenuBar = new QMenuBar(this);
  FMenuBar->setObjectName(QStringLiteral("MenuBar"));
  FMenuBar->setAccessibleName(QStringLiteral("Menu Bar"));
  FMenuBar->setNativeMenuBar(false);
  auto Click = [this](const char* Name) {
    return [this, Name] {
      if (QToolButton* B = Button(Name); B && B->isEnabled()) B->click();
    };
  };

  QMenu* Edit = FMenuBar->addMenu(QStringLiteral("&Edit"));
  Edit->setObjectName(QStringLiteral("EditMenu"));
  for (const TMenuCommand& C : EditCommands) {
    if (!C.Caption) {
      Edit->addSeparator();
      continue;
    }
    QAction* A = AddCommand(Edit, QString::fromLatin1(C.Caption), QString::fromLatin1(C.Shortcut),
                            true, Click(C.Button));
    if (QString::fromLatin1(C.Button) == QLatin1String("ExitBtn"))
      A->setShortcuts({QKeySequence(QStringLiteral("Ctrl+X")), QKeySequence(Qt::Key_Escape)});
  }

  QMenu* View = FMenuBar->addMenu(QStringLiteral("&View"));
  View->setObjectName(QStringLiteral("ViewMenu"));
  AddCommand(View, QStringLiteral("Toggle Paper Visibility"), QStringLiteral("Ctrl+T"), true,
             Click("PaperBtn"));
  AddCommand(View, QStringLiteral("Toggle Radians/Degrees"), KeysText("rad"), false,
             Click("RadBtn"));
  AddCommand(View, QStringLiteral("More Decimal Places"), QStringLiteral("Ctrl+Up"), true,
             [this] { FDecimalsSpin->stepUp(); });
  AddCommand(View, QStringLiteral("Fewer Decimal Places"), QStringLiteral("Ctrl+Down"), true,
             [this] { FDecimalsSpin->stepDown(); });
  View->addSeparator();
  AddCommand(View, QStringLiteral("Zoom In"), QStringLiteral("Ctrl++"), false,
             [this] { SetZoom(FOptions.ZoomPercent + 25); });
  AddCommand(View, QStringLiteral("Zoom Out"), QStringLiteral("Ctrl+-"), false,
             [this] { SetZoom(FOptions.ZoomPercent - 25); });
  AddCommand(View, QStringLiteral("Actual Size"), QStringLiteral("Ctrl+0"), false,
             [this] { SetZoom(100); });
  View->addSeparator();
  AddCommand(View, QStringLiteral("Set Program Options"), QStringLiteral("Ctrl+O"), true,
             Click("OptionsBtn"));

  QMenu* Functions = FMenuBar->addMenu(QStringLiteral("F&unctions"));
  Functions->setObjectName(QStringLiteral("FunctionsBarMenu"));
  for (const TMenuCommand& C : FunctionKeys) {
    if (!C.Caption) {
      Functions->addSeparator();
      continue;
    }
    AddCommand(Functions, QString::fromLatin1(C.Caption), KeysText(C.Shortcut), false,
               Click(C.Button));
  }
  Functions->addSeparator();
  QMenu* Special = Functions->addMenu(QStringLiteral("Special Functions"));
  Special->setObjectName(QStringLiteral("SpecialFunctionsMenu"));
  for (QAction* Item : FFunctionsMenu->actions()) {
    const QString KeyName = Item->data().toString();
    AddCommand(Special, Item->text(), KeysText(KeyName.toStdString()), false,
               [Item] { Item->trigger(); });
  }

  QMenu* Tools = FMenuBar->addMenu(QStringLiteral("&Tools"));
  Tools->setObjectName(QStringLiteral("ToolsMenu"));
  for (const TMenuCommand& C : ToolCommands) {
    // U is one of the calculator's letter keys; the others are the menu's own.
    const bool Own = std::string_view(C.Shortcut) != "U";
    QAction* A = AddCommand(Tools, QString::fromLatin1(C.Caption), QString::fromLatin1(C.Shortcut),
                            Own, Click(C.Button));
    FToolActions[QString::fromLatin1(C.Button)] = A;
  }

  QMenu* HelpMenu = FMenuBar->addMenu(QStringLiteral("&Help"));
  HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
  AddCommand(HelpMenu, QStringLiteral("Help"), QStringLiteral("F1"), true, Click("HelpBtn"));
  AddCommand(HelpMenu, QStringLiteral("Info about Numora"), QStringLiteral("Shift+F1"), true,
             Click("AboutBtn"));
}

void CalcWindow::SetKeyboardOrder() {
  // Row by row as the window shows them: the value, the buttons with the decimal places
  // in their row, the memory, then the tape and its buttons.
  const char* const Order[] = {
      "CopyBtn",
      "PasteBtn",
      "PaperBtn",
      "DecimalsSpin",
      "HelpBtn",
      "AboutBtn",
      "OptionsBtn",
      "SinBtn",
      "CosBtn",
      "TanBtn",
      "PercentBtn",
      "RadBtn",
      "InvBtn",
      "HypBtn",
      "FractionBtn",
      "PowerBtn",
      "SquareBtn",
      "SqRootBtn",
      "ReciprocalBtn",
      "LogBtn",
      "LnBtn",
      "Log2Btn",
      "FunctionsBtn",
      "SevenBtn",
      "EightBtn",
      "NineBtn",
      "MultiplyBtn",
      "AllClearBtn",
      "MemoryClearBtn",
      "ConversionBtn",
      "FourBtn",
      "FiveBtn",
      "SixBtn",
      "DivideBtn",
      "ClearBtn",
      "MemoryAddBtn",
      "PlotBtn",
      "OneBtn",
      "TwoBtn",
      "ThreeBtn",
      "AddBtn",
      "PiBtn",
      "MemorySubtractBtn",
      "SpreadsheetBtn",
      "ZeroBtn",
      "PointBtn",
      "ChangeSignBtn",
      "SubtractBtn",
      "EBtn",
      "MemoryRecallBtn",
      "HomeLoanBtn",
      "LeftBracketBtn",
      "RightBracketBtn",
      "BackspaceBtn",
      "EqualsBtn",
      "CopyMemoryBtn",
      "ExitBtn",
  };
  std::vector<QWidget*> Chain{FValueDisplay};
  for (const char* Name : Order) {
    if (std::string_view(Name) == "DecimalsSpin")
      Chain.push_back(FDecimalsSpin);
    else
      Chain.push_back(Button(Name));
  }
  Chain.push_back(FMemoryDisplay);
  Chain.push_back(FTapeList);
  for (const char* Name : {"ClearTapeBtn", "CopyLineBtn", "CopyTapeBtn", "PasteFromTapeBtn",
                           "CommentBtn", "PrintTapeBtn"})
    Chain.push_back(Button(Name));
  for (QWidget* W : Chain) W->setFocusPolicy(Qt::TabFocus);
  for (size_t I = 1; I < Chain.size(); ++I) setTabOrder(Chain[I - 1], Chain[I]);
}

}  // namespace numora

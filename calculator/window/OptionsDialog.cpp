#include "OptionsDialog.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "numora/engine/NmNumText.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmQtColors.h"

namespace numora {

namespace {

// On Linux Qt reads a combo box by its current item ("Aqua", "Liberation Sans"), leaving
// what it sets to the label relation; these boxes are read by what they colour or set
// ("Value Display Color"), with the item as their value.
class TNamedComboAccessible : public QAccessibleWidget {
 public:
  explicit TNamedComboAccessible(QComboBox* Combo)
      : QAccessibleWidget(Combo, QAccessible::ComboBox) {}
  QString text(QAccessible::Text T) const override {
    const auto* Combo = static_cast<const QComboBox*>(widget());
    if (T == QAccessible::Name) return Combo->accessibleName();
    if (T == QAccessible::Value) return Combo->currentText();
    return QAccessibleWidget::text(T);
  }
};

const char* const NamedComboProperty = "numoraReadByName";

QAccessibleInterface* NamedComboFactory(const QString&, QObject* Object) {
  auto* Combo = qobject_cast<QComboBox*>(Object);
  if (Combo && Combo->property(NamedComboProperty).toBool())
    return new TNamedComboAccessible(Combo);
  return nullptr;
}

void ReadByName(QComboBox* Combo) {
  static const bool Installed = (QAccessible::installFactory(&NamedComboFactory), true);
  (void)Installed;
  Combo->setProperty(NamedComboProperty, true);
  // An interface made while the box was built (its first item fires an event) is replaced.
  if (QAccessibleInterface* Made = QAccessible::queryAccessibleInterface(Combo);
      Made && !dynamic_cast<TNamedComboAccessible*>(Made))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(Made));
}

// An option's label above its control, both with the same hint.
QWidget* Labelled(const QString& Caption, QWidget* Control, const QString& HintText, bool Hints) {
  auto* Box = new QWidget;
  auto* L = new QVBoxLayout(Box);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(2);
  auto* Label = new QLabel(Caption);
  Label->setBuddy(Control);
  L->addWidget(Label);
  L->addWidget(Control);
  if (Hints) {
    Label->setToolTip(HintText);
    Control->setToolTip(HintText);
  }
  return Box;
}

}  // namespace

OptionsDialog::OptionsDialog(DataModule& Data, const TNmCalcOptions& Options, QWidget* Parent)
    : QDialog(Parent), FData(Data) {
  setObjectName(QStringLiteral("OptionsDialog"));
  setWindowTitle(QStringLiteral("Numora Options"));
  setFixedSize(430, 308);
  const bool H = Options.HintState != 0;
  const TNmColor HoverColor = Options.FocusColor;
  auto Tip = [H](QWidget* W, const QString& T) {
    if (H) W->setToolTip(T);
  };

  auto* Top = new QHBoxLayout;
  DefaultsBtn = new QPushButton(QStringLiteral("Original"));
  PlainBtn = new QPushButton(QStringLiteral("Simple"));
  OkBtn = new QPushButton(QStringLiteral("Accept"));
  CancelBtn = new QPushButton(QStringLiteral("Cancel"));
  Tip(DefaultsBtn, QStringLiteral("Original Settings"));
  Tip(PlainBtn, QStringLiteral("Plain Colors"));
  Tip(OkBtn, QStringLiteral("Keep Changes and Exit"));
  Tip(CancelBtn, QStringLiteral("Cancel Changes"));
  Top->addWidget(DefaultsBtn);
  Top->addWidget(PlainBtn);
  Top->addStretch();
  Top->addWidget(OkBtn);
  Top->addWidget(CancelBtn);
  OkBtn->setDefault(true);
  for (auto [B, Name] : {std::pair{DefaultsBtn, "DefaultsBtn"}, std::pair{PlainBtn, "PlainBtn"},
                         std::pair{OkBtn, "OkBtn"}, std::pair{CancelBtn, "CancelBtn"}})
    B->setObjectName(QString::fromLatin1(Name));
  connect(DefaultsBtn, &QPushButton::clicked, this, &OptionsDialog::DefaultsBtnClick);
  connect(PlainBtn, &QPushButton::clicked, this, &OptionsDialog::PlainBtnClick);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

  PC = new QTabWidget;
  PC->setObjectName(QStringLiteral("PC"));

  // Display.
  auto* Display = new QWidget;
  auto* DL = new QVBoxLayout(Display);
  auto* Group = new QGroupBox(QStringLiteral("Thousands Separators"));
  auto* GL = new QVBoxLayout(Group);
  ThousSepRG = new QButtonGroup(this);
  const char* Seps[] = {"No Thousands Separators", "Show Thousands Separators",
                        "Use Lakh Formatting"};
  for (int I = 0; I < 3; ++I) {
    auto* R = new QRadioButton(QString::fromLatin1(Seps[I]));
    R->setObjectName(QStringLiteral("ThousSep%1").arg(I));
    ThousSepRG->addButton(R, I);
    GL->addWidget(R);
  }
  DL->addWidget(Group);
  PrefixFnCB = new QCheckBox(
      QStringLiteral("Prefix Operation for Trigonometric, Logarithmic &&\nOther Functions?"));
  Tip(PrefixFnCB, QStringLiteral("If checked, then the Trigonometric and Logarithmic Functions are "
                                 "treated as\r\nPrefix Functions - thus you would press 5 + Log 10 "
                                 "rather than 5 + 10 Log"));
  PrefixFnCB->setObjectName(QStringLiteral("PrefixFnCB"));
  DL->addWidget(PrefixFnCB);
  DL->addStretch();
  PC->addTab(Display, QStringLiteral("Display"));

  // Colors.
  auto* Colors = new QWidget;
  auto* CL = new QGridLayout(Colors);
  // A tab's colour combos, labelled, two to a row.
  struct TComboRow {
    TNmColorCombo* OptionsDialog::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  auto AddCombos = [this, H](QGridLayout* Grid, std::initializer_list<TComboRow> Rows) {
    int I = 0;
    for (const TComboRow& R : Rows) {
      auto* C = new TNmColorCombo;
      C->setObjectName(QString::fromLatin1(R.Name));
      ReadByName(C);  // before its name is set: that makes its accessible interface
      C->setAccessibleName(QString::fromLatin1(R.Caption));
      FData.UICtrl->Link(C);
      this->*R.Field = C;
      Grid->addWidget(Labelled(QString::fromLatin1(R.Caption), C, QString::fromLatin1(R.Hint), H),
                      I / 2, I % 2);
      ++I;
    }
  };
  AddCombos(CL, {{&OptionsDialog::ValueDisplayCCB, "ValueDisplayCCB", "Value Display Color",
                  "Choose Color for Panel used for Value Display"},
                 {&OptionsDialog::ValueFontCCB, "ValueFontCCB", "Value Display Font Color",
                  "Choose Color for Font used in Value Display"},
                 {&OptionsDialog::MemoryDisplayCCB, "MemoryDisplayCCB", "Memory Display Color",
                  "Choose Color for Panel used for Memory Display"},
                 {&OptionsDialog::MemoryFontCCB, "MemoryFontCCB", "Memory Display Font Color",
                  "Choose Color for Font used in Memory Display"},
                 {&OptionsDialog::BackPanelCCB, "BackPanelCCB", "Back Panel Color",
                  "Choose Color used for the Back Panel of the Calculator"},
                 {&OptionsDialog::FocusCCB, "FocusCCB", "Focus Color",
                  "Choose Color used for Edit Controls when they have the focus"},
                 {&OptionsDialog::HotCCB, "HotCCB", "Hot Color",
                  "Choose Color used for Edits when the mouse passes over."}});
  // A font combo and its size spin on one labelled row.
  auto FontChooser = [H, Tip](const char* Name, QFontComboBox*& Combo, QSpinBox*& Size,
                              const QString& Caption, const QString& HintText) {
    Combo = new QFontComboBox;
    Combo->setObjectName(QString::fromLatin1(Name));
    Size = new QSpinBox;
    Size->setRange(4, 72);
    ReadByName(Combo);
    Combo->setAccessibleName(Caption);
    // The combo's own field, where a font name can be typed.
    if (Combo->lineEdit()) Combo->lineEdit()->setAccessibleName(Caption);
    Size->setObjectName(
        QString::fromLatin1(Name).replace(QStringLiteral("FCB"), QStringLiteral("FontSize")));
    Size->setAccessibleName(Caption + QStringLiteral(" Size"));
    auto* Row = new QWidget;
    auto* Layout = new QHBoxLayout(Row);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(Combo, 1);
    Layout->addWidget(Size);
    Tip(Combo, HintText);
    Tip(Size, QStringLiteral("Font Size"));
    return Labelled(Caption, Row, HintText, H);
  };
  CL->addWidget(FontChooser("CalcFCB", CalcFCB, CalcFontSize, QStringLiteral("Calculator Font"),
                            QStringLiteral("Choose Font to use for Calculator")),
                3, 1);
  CL->setRowStretch(4, 1);
  PC->addTab(Colors, QStringLiteral("Colors"));

  // Paper Trail.
  auto* Paper = new QWidget;
  auto* PL = new QGridLayout(Paper);
  AddCombos(PL, {{&OptionsDialog::PaperCCB, "PaperCCB", "Paper Trail Color",
                  "Choose Color for Paper Trail"},
                 {&OptionsDialog::PaperFontCCB, "PaperFontCCB", "Paper Trail Font Color",
                  "Choose Color for Font used in Paper Trail"}});
  PL->addWidget(FontChooser("PaperFCB", PaperFCB, PaperFontSize, QStringLiteral("Paper Trail Font"),
                            QStringLiteral("Choose Font to use in Paper Trail")),
                1, 0, 1, 2);
  MemoryPaperCB = new QCheckBox(QStringLiteral("Show Memory in Paper Trail?"));
  Tip(MemoryPaperCB,
      QStringLiteral("If checked, then when Memory buttons are pushed the contents of "
                     "the Memory will be displayed with a M: prefix."));
  MemoryPaperCB->setObjectName(QStringLiteral("MemoryPaperCB"));
  PL->addWidget(MemoryPaperCB, 2, 0, 1, 2);
  PL->setRowStretch(3, 1);
  PC->addTab(Paper, QStringLiteral("Paper Trail"));

  // Hints.
  auto* Hints = new QWidget;
  auto* HL = new QGridLayout(Hints);
  ToolTipCB = new QCheckBox(QStringLiteral("Show Tool Tips (Hints)"));
  Tip(ToolTipCB, QStringLiteral("When this is unchecked, these types of hints disappear"));
  auto NewNumber = [](const char* Name) {
    auto* E = new QLineEdit;
    E->setObjectName(QString::fromLatin1(Name));
    E->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), E));
    return E;
  };
  TTPause = NewNumber("TTPause");
  TTHidePause = NewNumber("TTHidePause");
  TTShortPause = NewNumber("TTShortPause");
  TTPause->setAccessibleName(QStringLiteral("Pause (ms)"));
  TTHidePause->setAccessibleName(QStringLiteral("Hide Pause (ms)"));
  TTShortPause->setAccessibleName(QStringLiteral("Short Pause (ms)"));
  ToolTipCB->setObjectName(QStringLiteral("ToolTipCB"));
  HL->addWidget(ToolTipCB, 0, 0, 1, 3);
  HL->addWidget(
      Labelled(QStringLiteral("Pause (ms)"), TTPause,
               QStringLiteral("Specifies the time interval (in ms) that passes before the "
                              "Tool Tip appears when you places your mouse pointer on the object."),
               H),
      1, 0);
  HL->addWidget(
      Labelled(QStringLiteral("Hide Pause (ms)"), TTHidePause,
               QStringLiteral("Specifies the time interval (in ms) to wait before hiding the "
                              "Tool Tip if the mouse has not moved from the object"),
               H),
      1, 1);
  HL->addWidget(
      Labelled(QStringLiteral("Short Pause (ms)"), TTShortPause,
               QStringLiteral("Specifies the time (in ms) to wait before bringing up a tool "
                              "tip if a tool tip has already been shown."),
               H),
      1, 2);
  HL->setRowStretch(2, 1);
  PC->addTab(Hints, QStringLiteral("Hints"));
  PC->setCurrentIndex(0);

  // The five number fields: yellow when focused, the saved focus colour under the mouse.
  const QString NumberLook = QStringLiteral(
                                 "QLineEdit:hover, QSpinBox:hover { background: %1; }\n"
                                 "QLineEdit:focus, QSpinBox:focus { background: %2; }")
                                 .arg(CssColor(HoverColor), CssColor(clYellow));
  for (QWidget* W : std::initializer_list<QWidget*>{TTPause, TTHidePause, TTShortPause,
                                                    CalcFontSize, PaperFontSize})
    W->setStyleSheet(NumberLook);
  FData.UICtrl->Link(CalcFCB);
  FData.UICtrl->Link(PaperFCB);
  for (QCheckBox* C : {PrefixFnCB, MemoryPaperCB, ToolTipCB}) FData.UICtrl->Link(C);
  for (QAbstractButton* R : ThousSepRG->buttons()) FData.GrpUICtrl->Link(R);

  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Top);
  Main->addWidget(PC, 1);
  SetOptions(Options);
}

int OptionsDialog::ThousSepIndex() const {
  return std::max(0, ThousSepRG->checkedId());
}

void OptionsDialog::SetThousSepIndex(int Index) {
  if (QAbstractButton* B = ThousSepRG->button(Index)) B->setChecked(true);
}

void OptionsDialog::ShowLooks(const TNmCalcOptions& O) {
  TNmUICtrl& UI = *FData.UICtrl;
  UI.SetFocusColor(O.FieldFocusColor);
  UI.SetHotColor(O.FieldHotColor);
  FData.UpdateGroupColorSet();
  FocusCCB->SetColor(UI.FocusColor());
  HotCCB->SetColor(UI.HotColor());
  ToolTipCB->setChecked(O.HintState != 0);
  TTPause->setText(QString::number(O.HintPause));
  TTHidePause->setText(QString::number(O.HintHidePause));
  TTShortPause->setText(QString::number(O.HintShortPause));
  ValueDisplayCCB->SetColor(O.ValueDisplayColor);
  ValueFontCCB->SetColor(O.ValueDisplayFontColor);
  MemoryDisplayCCB->SetColor(O.MemoryDisplayColor);
  MemoryFontCCB->SetColor(O.MemoryDisplayFontColor);
  BackPanelCCB->SetColor(O.BackPanelColor);
  PaperCCB->SetColor(O.PaperColor);
  PaperFontCCB->SetColor(O.PaperFontColor);
  FCalcFont = QString::fromStdString(O.DisplayFontName);
  FPaperFont = QString::fromStdString(O.PaperFontName);
  CalcFCB->setCurrentFont(QFont(FCalcFont));
  PaperFCB->setCurrentFont(QFont(FPaperFont));
  // Where a font is missing the combos show its substitute; an untouched combo keeps the
  // name the user chose.
  FShownCalcFont = CalcFCB->currentFont().family();
  FShownPaperFont = PaperFCB->currentFont().family();
  CalcFontSize->setValue(O.DisplayFontSize);
  PaperFontSize->setValue(O.PaperFontSize);
  SetThousSepIndex(O.Engine.UseLakhFormatting ? 2 : O.Engine.UseThousandsSep ? 1 : 0);
}

void OptionsDialog::SetOptions(const TNmCalcOptions& O) {
  FOptions = O;
  ShowLooks(O);
  PrefixFnCB->setChecked(O.Engine.UsePrefix);
  MemoryPaperCB->setChecked(O.Engine.UseMemoryHistory);
}

TNmCalcOptions OptionsDialog::Options() const {
  TNmCalcOptions O = FOptions;
  const int Index = ThousSepIndex();
  O.Engine.UseThousandsSep = Index > 0;
  O.Engine.UseLakhFormatting = Index == 2;
  O.Engine.UsePrefix = PrefixFnCB->isChecked();
  O.Engine.UseMemoryHistory = MemoryPaperCB->isChecked();
  O.ValueDisplayColor = ValueDisplayCCB->Color();
  O.ValueDisplayFontColor = ValueFontCCB->Color();
  O.MemoryDisplayColor = MemoryDisplayCCB->Color();
  O.MemoryDisplayFontColor = MemoryFontCCB->Color();
  O.BackPanelColor = BackPanelCCB->Color();
  O.FieldFocusColor = FocusCCB->Color();
  O.FieldHotColor = HotCCB->Color();
  O.PaperColor = PaperCCB->Color();
  O.PaperFontColor = PaperFontCCB->Color();
  const QString Calc = CalcFCB->currentFont().family();
  const QString Paper = PaperFCB->currentFont().family();
  O.DisplayFontName = (Calc == FShownCalcFont ? FCalcFont : Calc).toStdString();
  O.PaperFontName = (Paper == FShownPaperFont ? FPaperFont : Paper).toStdString();
  O.DisplayFontSize = CalcFontSize->value();
  O.PaperFontSize = PaperFontSize->value();
  O.HintState = ToolTipCB->isChecked() ? 1 : 0;
  O.HintPause = ParseInteger(TTPause->text().toStdString());
  O.HintHidePause = ParseInteger(TTHidePause->text().toStdString());
  O.HintShortPause = ParseInteger(TTShortPause->text().toStdString());
  return O;
}

void OptionsDialog::DefaultsBtnClick() {
  ShowLooks(TNmCalcOptions());
}

void OptionsDialog::PlainBtnClick() {
  ShowLooks(PlainCalcOptions());
}

void OptionsDialog::changeEvent(QEvent* Event) {
  // Minimising the dialog minimises the application.
  if (Event->type() == QEvent::WindowStateChange && isMinimized() && parentWidget())
    parentWidget()->window()->showMinimized();
  QDialog::changeEvent(Event);
}

}  // namespace numora

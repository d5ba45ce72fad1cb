#include "DOZCalcColOpt.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "numora/DOZCalcData.h"
#include "numora/NmQtColors.h"

namespace numora {

namespace {

// An option's label above its control, both with the same hint.
QWidget* Labelled(const QString& Caption, QWidget* Control, const QString& HintText, bool Hints) {
  auto* Box = new QWidget;
  auto* L = new QVBoxLayout(Box);
  L->setContentsMargins(0, 0, 0, 0);
  L->setSpacing(2);
  auto* Label = new QLabel(Caption);
  L->addWidget(Label);
  L->addWidget(Control);
  if (Hints) {
    Label->setToolTip(HintText);
    Control->setToolTip(HintText);
  }
  return Box;
}

}  // namespace

TColOptForm::TColOptForm(TNmCalcDM& DM, TNmColor HoverColor, bool ShowHints, QWidget* Parent)
    : QDialog(Parent), FDM(DM) {
  setObjectName(QStringLiteral("ColOptForm"));
  setWindowTitle(QStringLiteral("Numora Options"));
  setFixedSize(430, 308);
  const bool H = ShowHints;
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
  connect(DefaultsBtn, &QPushButton::clicked, this, &TColOptForm::DefaultsBtnClick);
  connect(PlainBtn, &QPushButton::clicked, this, &TColOptForm::PlainBtnClick);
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
    ThousSepRG->addButton(R, I);
    GL->addWidget(R);
  }
  DL->addWidget(Group);
  PrefixFnCB = new QCheckBox(
      QStringLiteral("Prefix Operation for Trigonometric, Logarithmic &&\nOther Functions?"));
  Tip(PrefixFnCB, QStringLiteral("If checked, then the Trigonometric and Logarithmic Functions are "
                                 "treated as\r\nPrefix Functions - thus you would press 5 + Log 10 "
                                 "rather than 5 + 10 Log"));
  DL->addWidget(PrefixFnCB);
  DL->addStretch();
  PC->addTab(Display, QStringLiteral("Display"));

  // Colors.
  auto* Colors = new QWidget;
  auto* CL = new QGridLayout(Colors);
  // A tab's colour combos, labelled, two to a row.
  struct TComboRow {
    TNmColorCombo* TColOptForm::*Field;
    const char* Name;
    const char* Caption;
    const char* Hint;
  };
  auto AddCombos = [this, H](QGridLayout* Grid, std::initializer_list<TComboRow> Rows) {
    int I = 0;
    for (const TComboRow& R : Rows) {
      auto* C = new TNmColorCombo;
      C->setObjectName(QString::fromLatin1(R.Name));
      FDM.UICtrl->Link(C);
      this->*R.Field = C;
      Grid->addWidget(Labelled(QString::fromLatin1(R.Caption), C, QString::fromLatin1(R.Hint), H),
                      I / 2, I % 2);
      ++I;
    }
  };
  AddCombos(CL, {{&TColOptForm::ValueDisplayCCB, "ValueDisplayCCB", "Value Display Color",
                  "Choose Color for Panel used for Value Display"},
                 {&TColOptForm::ValueFontCCB, "ValueFontCCB", "Value Display Font Color",
                  "Choose Color for Font used in Value Display"},
                 {&TColOptForm::MemoryDisplayCCB, "MemoryDisplayCCB", "Memory Display Color",
                  "Choose Color for Panel used for Memory Display"},
                 {&TColOptForm::MemoryFontCCB, "MemoryFontCCB", "Memory Display Font Color",
                  "Choose Color for Font used in Memory Display"},
                 {&TColOptForm::BackPanelCCB, "BackPanelCCB", "Back Panel Color",
                  "Choose Color used for the Back Panel of the Calculator"},
                 {&TColOptForm::FocusCCB, "FocusCCB", "Focus Color",
                  "Choose Color used for Edit Controls when they have the focus"},
                 {&TColOptForm::HotCCB, "HotCCB", "Hot Color",
                  "Choose Color used for Edits when the mouse passes over."}});
  // A font combo and its size spin on one labelled row.
  auto FontChooser = [H, Tip](const char* Name, QFontComboBox*& Combo, QSpinBox*& Size,
                              const QString& Caption, const QString& HintText) {
    Combo = new QFontComboBox;
    Combo->setObjectName(QString::fromLatin1(Name));
    Size = new QSpinBox;
    Size->setRange(4, 72);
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
  AddCombos(PL, {{&TColOptForm::PaperCCB, "PaperCCB", "Paper Trail Color",
                  "Choose Color for Paper Trail"},
                 {&TColOptForm::PaperFontCCB, "PaperFontCCB", "Paper Trail Font Color",
                  "Choose Color for Font used in Paper Trail"}});
  PL->addWidget(FontChooser("PaperFCB", PaperFCB, PaperFontSize, QStringLiteral("Paper Trail Font"),
                            QStringLiteral("Choose Font to use in Paper Trail")),
                1, 0, 1, 2);
  MemoryPaperCB = new QCheckBox(QStringLiteral("Show Memory in Paper Trail?"));
  Tip(MemoryPaperCB,
      QStringLiteral("If checked, then when Memory buttons are pushed the contents of "
                     "the Memory will be displayed with a M: prefix."));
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
  FDM.UICtrl->Link(CalcFCB);
  FDM.UICtrl->Link(PaperFCB);
  for (QCheckBox* C : {PrefixFnCB, MemoryPaperCB, ToolTipCB}) FDM.UICtrl->Link(C);
  for (QAbstractButton* R : ThousSepRG->buttons()) FDM.GrpUICtrl->Link(R);

  auto* Main = new QVBoxLayout(this);
  Main->addLayout(Top);
  Main->addWidget(PC, 1);
}

int TColOptForm::ThousSepIndex() const {
  return std::max(0, ThousSepRG->checkedId());
}

void TColOptForm::SetThousSepIndex(int Index) {
  if (QAbstractButton* B = ThousSepRG->button(Index)) B->setChecked(true);
}

void TColOptForm::ShowError(const QString& Message) {
  QMessageBox Box(QMessageBox::Critical, windowTitle(), Message, QMessageBox::Ok, this);
  Box.exec();
}

void TColOptForm::ApplyScheme(bool Original) {
  TNmUICtrl& UI = *FDM.UICtrl;
  UI.SetFocusColor(Original ? clFocusYellow : clWindow);
  UI.SetHotColor(Original ? clAqua : clWindow);
  FDM.UpdateGroupColorSet();
  FocusCCB->SetColor(UI.FocusColor());
  HotCCB->SetColor(UI.HotColor());
  ToolTipCB->setChecked(true);
  TTPause->setText(QStringLiteral("500"));
  TTHidePause->setText(QStringLiteral("2500"));
  TTShortPause->setText(QStringLiteral("50"));
  ValueDisplayCCB->SetColor(Original ? cl3DLight : clBtnFace);
  ValueFontCCB->SetColor(clWindowText);
  MemoryDisplayCCB->SetColor(Original ? cl3DLight : clBtnFace);
  MemoryFontCCB->SetColor(Original ? clHighlight : clWindowText);
  BackPanelCCB->SetColor(Original ? clGrayText : clBtnFace);
  PaperCCB->SetColor(Original ? clPaperGreen : clWindow);
  PaperFontCCB->SetColor(Original ? clInfoText : clWindowText);
  PaperFCB->setCurrentFont(QFont(QStringLiteral("Arial")));
  CalcFCB->setCurrentFont(QFont(QStringLiteral("Arial")));
  PaperFontSize->setValue(8);
  CalcFontSize->setValue(10);
  SetThousSepIndex(Original ? 1 : 0);
}

void TColOptForm::DefaultsBtnClick() {
  ApplyScheme(true);
}
void TColOptForm::PlainBtnClick() {
  ApplyScheme(false);
}

void TColOptForm::changeEvent(QEvent* Event) {
  // Minimising the dialog minimises the application.
  if (Event->type() == QEvent::WindowStateChange && isMinimized() && parentWidget())
    parentWidget()->window()->showMinimized();
  QDialog::changeEvent(Event);
}

}  // namespace numora

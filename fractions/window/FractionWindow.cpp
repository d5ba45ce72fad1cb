#include "numora/fractions/FractionWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "numora/engine/NmNumText.h"
#include "numora/fractions/NmFractEdit.h"
#include "numora/ui/DataModule.h"

namespace numora {

namespace {

QString FromStd(const std::string& S) {
  return QString::fromUtf8(S.data(), qsizetype(S.size()));
}

}  // namespace

FractionWindow::FractionWindow(DataModule& Data, ICalcLink& Calc, UserPrompts& Prompts,
                               QWidget* Parent)
    : QDialog(Parent), FCalc(Calc), FPrompts(Prompts) {
  setObjectName(QStringLiteral("FractionWindow"));
  setWindowTitle(QStringLiteral("Fraction to Decimal"));
  setAccessibleName(QStringLiteral("Fraction to Decimal"));
  setFixedSize(390, 101);
  QFont Small = font();
  Small.setPointSize(8);
  setFont(Small);
  QFont Bold = font();
  Bold.setBold(true);

  FFractionEdit = new TNmFractEdit(this);
  FFractionEdit->setObjectName(QStringLiteral("FractionEdit"));
  FFractionEdit->setAccessibleName(QStringLiteral("Fraction"));
  FFractionEdit->setGeometry(9, 10, 131, 23);
  FFractionEdit->NullText = Data.UICtrl->NullText;
  FFractionEdit->SetDecimalPlaces(8);
  FFractionEdit->SetAsExpr(QStringLiteral("12 1/4"));
  Data.UICtrl->Link(FFractionEdit);

  auto* Group = new QGroupBox(QStringLiteral(" Display Type "), this);
  Group->setObjectName(QStringLiteral("DisplayTypeGroup"));
  Group->setGeometry(9, 36, 136, 60);
  auto* GroupLayout = new QVBoxLayout(Group);
  GroupLayout->setContentsMargins(6, 0, 2, 2);
  GroupLayout->setSpacing(0);
  FDisplayType = new QButtonGroup(this);
  const char* Names[] = {"FractionDisplayRadio", "DecimalDisplayRadio"};
  const QString Captions[] = {QStringLiteral("&Fraction Display"),
                              QStringLiteral("&Decimal Display")};
  for (int I = 0; I < 2; ++I) {
    auto* R = new QRadioButton(Captions[I], Group);
    R->setObjectName(QString::fromLatin1(Names[I]));
    FDisplayType->addButton(R, I);
    GroupLayout->addWidget(R);
    Data.GrpUICtrl->Link(R);
  }
  FDisplayType->button(0)->setChecked(true);

  auto AddLabel = [&](const char* Name, const QString& Caption, QRect Where, bool IsBold) {
    auto* L = new QLabel(Caption, this);
    L->setObjectName(QString::fromLatin1(Name));
    L->setGeometry(Where);
    if (IsBold) L->setFont(Bold);
    return L;
  };
  AddLabel("DecimalValueCaption", QStringLiteral("Decimal Value:"), {152, 10, 96, 21}, true);
  FDecimalValueLabel = AddLabel("DecimalValueLabel", QString(), {248, 10, 138, 21}, false);
  AddLabel("FractionCaption", QStringLiteral("Fraction:"), {152, 36, 96, 21}, true);
  FFractionLabel = AddLabel("FractionLabel", QString(), {248, 36, 138, 21}, false);
  FDecimalValueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  FFractionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

  auto AddButton = [&](const char* Name, const QString& Caption, QRect Where) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(QString::fromLatin1(Name));
    B->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
    B->setGeometry(Where);
    return B;
  };
  FCheckBtn = AddButton("CheckBtn", QStringLiteral("&Check"), {150, 66, 76, 28});
  FCheckBtn->setToolTip(QStringLiteral(
      "Check input and reduce the Numerator\nand Denominator to relatively prime numbers."));
  FAcceptBtn = AddButton("AcceptBtn", QStringLiteral("&Accept"), {230, 66, 76, 28});
  FCancelBtn = AddButton("CancelBtn", QStringLiteral("Cancel"), {310, 66, 76, 28});
  FCheckBtn->setAutoDefault(false);
  FCancelBtn->setAutoDefault(false);
  FAcceptBtn->setDefault(true);

  setTabOrder(FFractionEdit, FDisplayType->button(0));
  setTabOrder(FDisplayType->button(0), FCheckBtn);
  setTabOrder(FCheckBtn, FAcceptBtn);
  setTabOrder(FAcceptBtn, FCancelBtn);

  // Typing updates the labels at once; changes the window makes show the held values.
  connect(FFractionEdit, &QLineEdit::textEdited, this, &FractionWindow::FieldEdited);
  connect(FDisplayType, &QButtonGroup::idClicked, this, &FractionWindow::DisplayTypeClicked);
  connect(FCheckBtn, &QPushButton::clicked, this, &FractionWindow::CheckClicked);
  connect(FAcceptBtn, &QPushButton::clicked, this, &FractionWindow::AcceptClicked);
  connect(FCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  ShowLabels();
  FFractionEdit->setFocus();
}

void FractionWindow::ReportError(const QString& Message) {
  FPrompts.Message(TMessageKind::Error, QStringLiteral("Numora Pro"), Message);
}

void FractionWindow::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Centred on the desktop, whatever its parent.
  if (const QScreen* S = screen()) {
    QRect Frame = frameGeometry();
    Frame.moveCenter(S->availableGeometry().center());
    move(Frame.topLeft());
  }
}

void FractionWindow::SetValue(extended Value) {
  try {
    FFractionEdit->SetAsFloat(Value);
  } catch (const EMathError& E) {
    ReportError(QString::fromUtf8(E.what()));
    FFractionEdit->SetAsFloat(0);
  }
  ShowLabels();
}

void FractionWindow::ShowLabels() {
  // What the field holds now, without taking its text over again.
  FDecimalValueLabel->setText(
      FromStd(FixedText(FFractionEdit->DecimalPlaces(), FFractionEdit->HeldValue())));
  FFractionLabel->setText(FFractionEdit->HeldExpr());
}

void FractionWindow::FieldEdited() {
  try {
    const extended Value = FFractionEdit->AsFloat();
    const QString Expr = FFractionEdit->AsExpr();
    FDecimalValueLabel->setText(FromStd(FixedText(FFractionEdit->DecimalPlaces(), Value)));
    FFractionLabel->setText(Expr);
  } catch (const EMathError& E) {
    // A text on its way to a fraction ("3/" before the 4) interrupts no one: the labels say
    // why it is no fraction yet and show no stale value; Check and Accept tell it aloud.
    FDecimalValueLabel->setText(QString::fromUtf8(E.what()));
    FDecimalValueLabel->setToolTip(QString::fromUtf8(E.what()));
    FFractionLabel->clear();
  }
}

void FractionWindow::DisplayTypeClicked(int Index) {
  FFractionEdit->SetFractionDisplay(Index == 1 ? eftFloat : eftExpr);
  ShowLabels();
}

void FractionWindow::CheckClicked() {
  try {
    FFractionEdit->Reduce();
  } catch (const EMathError& E) {
    ReportError(QString::fromUtf8(E.what()));
  }
  ShowLabels();
}

void FractionWindow::AcceptClicked() {
  extended Value;
  try {
    Value = FFractionEdit->AsFloat();
  } catch (const EMathError& E) {
    ReportError(QString::fromUtf8(E.what()));  // nothing is sent; the window stays
    return;
  }
  FCalc.EnterValue(Value);
  FAccepted = true;
  accept();
}

}  // namespace numora

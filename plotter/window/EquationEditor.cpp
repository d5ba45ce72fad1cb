#include "numora/plot/EquationEditor.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <string>

#include "numora/engine/NmLocale.h"

namespace numora {

namespace {

// The function buttons: caption, and the call appended for x ("xy" becomes "x" or "y").
constexpr const char* FunctionCaptions[] = {
    "abs(xy)",  "sqrt(xy)",   "sin(xy)",  "sinh(xy)", "arcsin(xy)", "tan(xy)", "cos(xy)",
    "cosh(xy)", "arccos(xy)", "tanh(xy)", "exp(xy)",  "ln(xy)",     "fr(xy)",  "arctan(xy)"};

QString ButtonName(const QString& Caption) {
  // "sin(xy)" -> "SinBtn", "+" -> "PlusBtn", "7" -> "Digit7Btn"
  static const std::pair<const char*, const char*> Operators[] = {
      {"+", "Plus"}, {"-", "Minus"}, {"*", "Times"},       {"/", "Divide"},      {"^", "Power"},
      {"e", "E"},    {"pi", "Pi"},   {"(", "OpenBracket"}, {")", "CloseBracket"}};
  for (const auto& [Text, Name] : Operators)
    if (Caption == QLatin1String(Text)) return QString::fromLatin1(Name) + QStringLiteral("Btn");
  if (Caption.size() == 1 && Caption[0].isDigit()) return QStringLiteral("Digit%1Btn").arg(Caption);
  QString Name = Caption.left(Caption.indexOf(QLatin1Char('(')));
  Name[0] = Name[0].toUpper();
  return Name + QStringLiteral("Btn");
}

}  // namespace

EquationEditor::EquationEditor(const QString& Formula, std::function<bool(const QString&)> Accept,
                               QWidget* Parent)
    : QDialog(Parent), FAccept(std::move(Accept)) {
  setObjectName(QStringLiteral("EquationEditor"));
  setWindowTitle(QStringLiteral("3D Plot Equation Editor"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setFixedSize(274, 334);

  Expr = new QLineEdit(Formula, this);
  Expr->setObjectName(QStringLiteral("Expr"));
  Expr->setAccessibleName(QStringLiteral("Equation"));
  Expr->installEventFilter(this);
  XCheck = new QCheckBox(QStringLiteral("X"), this);
  XCheck->setObjectName(QStringLiteral("XCheck"));
  XCheck->setChecked(true);
  YCheck = new QCheckBox(QStringLiteral("Y"), this);
  YCheck->setObjectName(QStringLiteral("YCheck"));

  const auto MakeButton = [this](const QString& Caption) {
    auto* B = new QPushButton(Caption, this);
    B->setObjectName(ButtonName(Caption));
    B->setAutoDefault(false);
    B->setFocusPolicy(Qt::TabFocus);
    B->setMinimumWidth(10);
    return B;
  };
  const auto AppendOnClick = [this](QPushButton* B, std::function<QString()> Text) {
    TextButtons.push_back(B);
    connect(B, &QPushButton::clicked, this, [this, Text] { Expr->setText(Expr->text() + Text()); });
  };
  QPushButton* Digits[10];
  for (int D = 1; D <= 10; ++D) {
    Digits[D - 1] = MakeButton(QString::number(D % 10));
    AppendOnClick(Digits[D - 1], [D] { return QString::number(D % 10); });
  }
  QPushButton* Operators[5];
  const char* OperatorTexts[] = {"+", "-", "*", "/", "^"};
  for (int K = 0; K < 5; ++K) {
    Operators[K] = MakeButton(QString::fromLatin1(OperatorTexts[K]));
    const QString Text = Operators[K]->text();
    AppendOnClick(Operators[K], [Text] { return Text; });
  }
  ClearBtn = MakeButton(QStringLiteral("X"));
  ClearBtn->setObjectName(QStringLiteral("ClearBtn"));
  ClearBtn->setToolTip(QStringLiteral("Clear"));
  ClearBtn->setAccessibleName(QStringLiteral("Clear"));
  ClearBtn->setStyleSheet(QStringLiteral("QPushButton { color: red; font-weight: bold; }"));
  ClearBtn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  connect(ClearBtn, &QPushButton::clicked, Expr, &QLineEdit::clear);
  QPushButton* EBtn = MakeButton(QStringLiteral("e"));
  AppendOnClick(EBtn, [] { return QStringLiteral("e"); });
  QPushButton* PiBtn = MakeButton(QStringLiteral("pi"));
  AppendOnClick(PiBtn, [] { return QStringLiteral("pi"); });
  // Brackets and the decimal point, which a formula of the buttons alone could not hold;
  // the point is the user's decimal separator, as the formula reads numbers.
  QPushButton* Extra[3];
  const std::string Separator = numora::DecimalSeparator();
  const char* ExtraTexts[] = {"(", ")", Separator.c_str()};
  for (int K = 0; K < 3; ++K) {
    Extra[K] = MakeButton(QString::fromLatin1(ExtraTexts[K]));
    const QString Text = Extra[K]->text();
    AppendOnClick(Extra[K], [Text] { return Text; });
  }
  Extra[0]->setAccessibleName(QStringLiteral("Open bracket"));
  Extra[1]->setAccessibleName(QStringLiteral("Close bracket"));
  Extra[2]->setAccessibleName(QStringLiteral("Decimal point"));
  Extra[2]->setObjectName(QStringLiteral("PointBtn"));
  std::vector<QPushButton*> Functions;
  for (const char* Caption : FunctionCaptions) {
    QPushButton* B = MakeButton(QString::fromLatin1(Caption));
    const QString Name = B->text().left(B->text().indexOf(QLatin1Char('(')));
    AppendOnClick(B, [this, Name] {
      return Name + (XCheck->isChecked() ? QStringLiteral("(x)") : QStringLiteral("(y)"));
    });
    Functions.push_back(B);
  }
  OkBtn = new QPushButton(QStringLiteral("&Ok"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  for (QPushButton* B : {OkBtn, CancelBtn}) B->setAutoDefault(false);

  // Exactly one of X and Y is checked.
  connect(XCheck, &QCheckBox::clicked, this, [this] {
    if (XCheck->isChecked())
      YCheck->setChecked(false);
    else if (!YCheck->isChecked())
      YCheck->setChecked(true);
  });
  connect(YCheck, &QCheckBox::clicked, this, [this] {
    if (YCheck->isChecked())
      XCheck->setChecked(false);
    else if (!XCheck->isChecked())
      XCheck->setChecked(true);
  });
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(Expr, &QLineEdit::returnPressed, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, [this] {
    FEditCancelled = true;
    reject();
  });

  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(8, 8, 8, 8);
  Layout->setSpacing(4);
  auto* Top = new QHBoxLayout;
  Top->addWidget(Expr, 1, Qt::AlignTop);
  auto* Checks = new QVBoxLayout;
  Checks->setSpacing(0);
  Checks->addWidget(XCheck);
  Checks->addWidget(YCheck);
  Top->addLayout(Checks);
  Layout->addLayout(Top);
  auto* OperatorRow = new QHBoxLayout;
  OperatorRow->setSpacing(2);
  for (QPushButton* B : Operators) OperatorRow->addWidget(B);
  Layout->addLayout(OperatorRow);
  auto* Pad = new QGridLayout;
  Pad->setSpacing(2);
  for (int D = 0; D < 9; ++D) Pad->addWidget(Digits[D], D / 3, D % 3);
  Pad->addWidget(Digits[9], 3, 0);
  Pad->addWidget(EBtn, 3, 1);
  Pad->addWidget(PiBtn, 3, 2);
  for (int K = 0; K < 3; ++K) Pad->addWidget(Extra[K], 4, K);
  Pad->addWidget(ClearBtn, 0, 3, 5, 1);
  Layout->addLayout(Pad);
  auto* Line = new QFrame(this);
  Line->setFrameShape(QFrame::HLine);
  Line->setFrameShadow(QFrame::Sunken);
  Layout->addWidget(Line);
  auto* FunctionGrid = new QGridLayout;
  FunctionGrid->setSpacing(2);
  for (size_t K = 0; K < Functions.size(); ++K)
    FunctionGrid->addWidget(Functions[K], static_cast<int>(K / 3), static_cast<int>(K % 3));
  Layout->addLayout(FunctionGrid);
  Layout->addStretch();
  auto* Bottom = new QHBoxLayout;
  Bottom->addStretch();
  Bottom->addWidget(OkBtn);
  Bottom->addWidget(CancelBtn);
  Layout->addLayout(Bottom);

  if (QScreen* Screen = QGuiApplication::primaryScreen())
    move(Screen->availableGeometry().center() - rect().center());
  Expr->setFocus();
}

void EquationEditor::done(int Result) {
  // Every way out but Cancel hands the text over; a text that does not compile keeps the
  // dialog open so that it can be corrected.
  if (!FEditCancelled && FAccept && !FAccept(Expr->text())) return;
  QDialog::done(Result);
}

bool EquationEditor::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Expr && Event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    Expr->clear();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}

void EquationEditor::keyPressEvent(QKeyEvent* Event) {
  // Escape outside the formula does not close the dialog: there is no cancel key.
  if (Event->key() == Qt::Key_Escape) {
    Event->accept();
    return;
  }
  QDialog::keyPressEvent(Event);
}

}  // namespace numora

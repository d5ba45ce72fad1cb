#include "numora/conversion/ConversionWindow.h"

#include <QCollator>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <algorithm>

#include "numora/engine/NmNumText.h"
#include "numora/settings/ToolOptions.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/NmNumberEdit.h"
#include "numora/ui/NmQtColors.h"

namespace numora {

namespace {

QString FromStd(std::string_view S) {
  return QString::fromUtf8(S.data(), qsizetype(S.size()));
}

// A stored list position the list does not have leaves the list without a selection.
void SelectIndex(QComboBox* Combo, int Index) {
  Combo->setCurrentIndex(Index >= 0 && Index < Combo->count() ? Index : -1);
}

}  // namespace

ConversionWindow::ConversionWindow(DataModule& Data, ICalcLink& Calc, UserPrompts& Prompts,
                                   QWidget* Parent)
    : QWidget(Parent), FData(Data), FCalc(Calc), FPrompts(Prompts) {
  setObjectName(QStringLiteral("ConversionWindow"));
  setWindowTitle(QStringLiteral("Unit Conversion"));
  setAccessibleName(QStringLiteral("Unit Conversion"));
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  for (int I = 0; I < UnitTypeCount; ++I) FConvertors[size_t(I)] = CreateConvertor(I);
  BuildControls();

  FTypeCombo->setCurrentIndex(0);
  SetDecimals(2);
  FillUnitLists(0);
  Convert(TOnError::Ignore);
  // Settings that cannot be read now are read again when the window is first shown.
  FSettingsPending = true;
  try {
    ReadSettings(TOnError::Raise);
    FSettingsPending = false;
  } catch (const std::exception&) {
    FSettingsPending = true;
  }
  Convert(TOnError::Ignore);
}

ConversionWindow::~ConversionWindow() {
  SaveSettings();
}

void ConversionWindow::ReportError(const QString& Message) {
  FPrompts.Message(TMessageKind::Error, QStringLiteral("Numora Pro"), Message);
}

void ConversionWindow::BuildControls() {
  setFixedSize(365, 140);
  // The window has a fixed 365 x 140 size and places its controls by hand: the small type
  // lets every caption fit.
  QFont Small = font();
  Small.setPointSize(8);
  setFont(Small);
  auto* Panel = new QFrame(this);
  Panel->setObjectName(QStringLiteral("ConversionPanel"));
  Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel->setGeometry(0, 0, 365, 140);
  QFont Bold = font();
  Bold.setBold(true);

  // Labels end at their field, growing to the left when the font needs room.
  auto AddLabel = [&](const QString& Caption, int X, int Y, int W, QWidget* Buddy) {
    auto* L = new QLabel(Caption, Panel);
    L->setFont(Bold);
    L->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int Need = L->sizeHint().width();
    const int Width = std::max(W, Need);
    L->setGeometry(std::max(X + W - Width, 1), Y - 4, Width, 21);
    if (Buddy) L->setBuddy(Buddy);
    return L;
  };
  auto Hint = [](QWidget* W, const QString& Text) {
    W->setToolTip(Text);
    W->setAccessibleName(Text);
  };
  auto AddButton = [&](const char* Name, const QString& Caption, const QString& HintText,
                       QRect Where) {
    auto* B = new QToolButton(Panel);
    B->setObjectName(QString::fromLatin1(Name));
    B->setText(Caption);
    B->setToolTip(HintText);
    B->setAccessibleName(QString(Caption).remove(QLatin1Char('&')));
    B->setAutoRaise(false);
    B->setFocusPolicy(Qt::TabFocus);  // a click leaves the focus where the user typed
    B->setGeometry(Where);
    return B;
  };
  auto AddCombo = [&](const char* Name, QRect Where) {
    auto* C = new QComboBox(Panel);
    C->setObjectName(QString::fromLatin1(Name));
    C->setGeometry(Where);
    FData.UICtrl->Link(C);
    return C;
  };
  auto AddField = [&](const char* Name, QRect Where) {
    auto* F = new TNmFloatEdit(Panel);
    F->setObjectName(QString::fromLatin1(Name));
    F->setAlignment(Qt::AlignRight);
    F->SetDecimalPlaces(8);
    F->SetFullAccuracy(true);
    F->SetThousandSeparators(TNmThousandSeparators::essExit);
    F->setGeometry(Where);
    return F;
  };

  // The fields end at x 220, where the buttons' column starts; they start far enough right to
  // leave the bold captions room in this platform's fonts.
  const int FieldLeft = 74, LabelRight = FieldLeft - 2;
  FTypeCombo = AddCombo("UnitsCombo", {FieldLeft, 5, 220 - FieldLeft, 23});
  for (int I = 0; I < UnitTypeCount; ++I) FTypeCombo->addItem(FromStd(UnitTypeName(I)));
  Hint(FTypeCombo, QStringLiteral("Unit type for conversion"));

  FValueEdit = AddField("ValueEdit", {FieldLeft, 32, 220 - FieldLeft, 23});
  FValueEdit->SetAsFloat(1);
  Hint(FValueEdit, QStringLiteral("Value to convert To. Choose it's unit type below."));
  // The two value fields share their hint; a screen reader tells them apart by name.
  FValueEdit->setAccessibleName(QStringLiteral("Value to convert"));
  FData.UICtrl->Link(FValueEdit);

  FFromCombo = AddCombo("FromUnitsCombo", {FieldLeft, 58, 301 - FieldLeft, 23});
  Hint(FFromCombo, QStringLiteral("Units to convert from"));

  FResultEdit = AddField("ResultEdit", {FieldLeft, 85, 219 - FieldLeft, 23});
  FResultEdit->setReadOnly(true);
  FResultEdit->setFocusPolicy(Qt::StrongFocus);  // Tab reaches it, to be read or copied
  FResultEdit->SetCopiesFullPrecision(true);
  FResultEdit->setStyleSheet(
      QStringLiteral("QLineEdit { background: %1; }").arg(CssColor(TNmColor(16777200))));
  Hint(FResultEdit, QStringLiteral("Value to convert To. Choose it's unit type below."));
  FResultEdit->setAccessibleName(QStringLiteral("Converted value"));

  FToCombo = AddCombo("ToUnitsCombo", {FieldLeft, 112, 301 - FieldLeft, 23});
  Hint(FToCombo, QStringLiteral("Units to convert to"));

  FDecimalsSpin = new QSpinBox(Panel);
  FDecimalsSpin->setObjectName(QStringLiteral("DecimalsSpin"));
  FDecimalsSpin->setRange(0, 10);
  FDecimalsSpin->setGeometry(249, 32, 51, 23);
  FDecimalsSpin->setToolTip(QStringLiteral("Number of Decimal Places for Display"));
  FDecimalsSpin->setAccessibleName(QStringLiteral("Decimals"));
  FData.UICtrl->Link(FDecimalsSpin);

  AddLabel(QStringLiteral("Unit T&ype:"), 2, 10, LabelRight - 2, FTypeCombo);
  AddLabel(QStringLiteral("&Units"), LabelRight - 30, 37, 30, FValueEdit);
  AddLabel(QStringLiteral("i&n"), LabelRight - 11, 62, 11, FFromCombo);
  AddLabel(QStringLiteral("e&quals"), LabelRight - 38, 90, 38, FResultEdit);
  AddLabel(QStringLiteral("&in"), LabelRight - 11, 116, 11, FToCombo);
  auto* DecimalsLabel = new QLabel(QStringLiteral("&Decimals"), Panel);
  DecimalsLabel->setFont(Bold);
  DecimalsLabel->setGeometry(249, 13, std::max(52, DecimalsLabel->sizeHint().width()), 17);
  DecimalsLabel->setBuddy(FDecimalsSpin);

  FGoBtn =
      AddButton("GoBtn", QStringLiteral("&Go"), QStringLiteral("Do conversion"), {305, 56, 56, 28});
  FTransferBtn = AddButton("TransferBtn", QStringLiteral("&Transfer"),
                           QStringLiteral("Paste Value to Calculator"), {228, 82, 72, 28});
  FHideBtn = AddButton("HideBtn", QStringLiteral("&Hide"),
                       QStringLiteral("Hide Unit Conversion Screen"), {305, 107, 56, 28});
  FSwapBtn =
      AddButton("SwapBtn", QStringLiteral("&Swap"),
                QStringLiteral("Exchange the units to convert from and to"), {305, 24, 56, 28});

  // Keyboard order follows the reading order of the window.
  setTabOrder(FTypeCombo, FValueEdit);
  setTabOrder(FValueEdit, FFromCombo);
  setTabOrder(FFromCombo, FResultEdit);
  setTabOrder(FResultEdit, FToCombo);
  setTabOrder(FToCombo, FDecimalsSpin);
  setTabOrder(FDecimalsSpin, FSwapBtn);
  setTabOrder(FSwapBtn, FGoBtn);
  setTabOrder(FGoBtn, FTransferBtn);
  setTabOrder(FTransferBtn, FHideBtn);

  connect(FTypeCombo, &QComboBox::activated, this, &ConversionWindow::TypeChanged);
  connect(FFromCombo, &QComboBox::activated, this, [this] { Convert(TOnError::Report); });
  connect(FToCombo, &QComboBox::activated, this, [this] { Convert(TOnError::Report); });
  // The result follows the typing; a refused value clears it at once and says why in its
  // place, and in a message box when the user is done with the value.
  connect(FValueEdit, &QLineEdit::textEdited, this, [this] { Convert(TOnError::Ignore); });
  connect(FValueEdit, &TNmFloatEdit::EnterPressed, this, [this] { Convert(TOnError::Report); });
  connect(FValueEdit, &TNmFloatEdit::Exited, this, [this] { Convert(TOnError::Report); });
  connect(FDecimalsSpin, &QSpinBox::valueChanged, this, &ConversionWindow::SetDecimals);
  connect(FGoBtn, &QToolButton::clicked, this, [this] { Convert(TOnError::Report); });
  connect(FTransferBtn, &QToolButton::clicked, this, &ConversionWindow::Transfer);
  connect(FHideBtn, &QToolButton::clicked, this, &QWidget::hide);
  connect(FSwapBtn, &QToolButton::clicked, this, &ConversionWindow::SwapUnits);
}

TNmBaseConvertor* ConversionWindow::Convertor(int TypeIndex) const {
  return TypeIndex >= 0 && TypeIndex < UnitTypeCount ? FConvertors[size_t(TypeIndex)].get()
                                                     : nullptr;
}

void ConversionWindow::FillUnitLists(int TypeIndex) {
  TNmUnitNameList Names;
  if (const TNmBaseConvertor* C = Convertor(TypeIndex)) Names = C->CreateUnitNameList();
  QCollator Collator{QLocale()};
  Collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::vector<std::pair<QString, int>> Sorted;
  Sorted.reserve(Names.size());
  for (const TNmUnitNameEntry& E : Names) Sorted.emplace_back(FromStd(E.Name), E.Ordinal);
  std::stable_sort(Sorted.begin(), Sorted.end(), [&Collator](const auto& A, const auto& B) {
    return Collator.compare(A.first, B.first) < 0;
  });
  for (QComboBox* Combo : {FFromCombo, FToCombo}) {
    Combo->clear();
    for (const auto& [Name, Ordinal] : Sorted) Combo->addItem(Name, Ordinal);
  }
  SelectIndex(FFromCombo, 0);
  SelectIndex(FToCombo, 1);
}

void ConversionWindow::ShowNoResult(const QString& Reason) {
  FResultEdit->clear();
  FResultEdit->setPlaceholderText(Reason);
  FResultEdit->setToolTip(Reason);
}

bool ConversionWindow::Convert(TOnError OnError) {
  if (FFromCombo->currentIndex() < 0 || FToCombo->currentIndex() < 0) return false;
  // An empty field converts nothing, and a number beyond the range is no 0.
  const QString Typed = FValueEdit->text().trimmed();
  if (Typed.isEmpty()) {
    ShowNoResult(QStringLiteral("Enter a value to convert"));
    return false;
  }
  if (IsValueTextOutOfRange(Typed.toStdString())) {
    const QString Message = QStringLiteral("Number out of range");
    ShowNoResult(Message);
    if (OnError == TOnError::Raise) throw EMathError(Message.toStdString());
    if (OnError == TOnError::Report) ReportError(Message);
    return false;
  }
  const extended X = FValueEdit->AsFloat();
  extended Result = 0;
  if (TNmBaseConvertor* C = Convertor(FTypeCombo->currentIndex())) {
    const int In = FFromCombo->currentData().toInt();
    const int Out = FToCombo->currentData().toInt();
    try {
      // All three inputs at once, so no guard sees the new value with the old units. A
      // convertor given what it already holds does not convert again; asking anyway
      // repeats a refusal instead of showing the last good result as this value's.
      const bool Same =
          C->ValueIn() == X && C->UnitsInOrdinal() == In && C->UnitsOutOrdinal() == Out;
      C->SetInputs(X, In, Out);
      if (Same) C->Calculate();
    } catch (const EMathError& E) {
      ShowNoResult(QString::fromUtf8(E.what()));
      if (OnError == TOnError::Raise) throw;
      if (OnError == TOnError::Report) ReportError(QString::fromUtf8(E.what()));
      return false;
    }
    Result = C->ValueOut();
  }
  FResultEdit->setPlaceholderText(QString());
  FResultEdit->setToolTip(QStringLiteral("Value to convert To. Choose it's unit type below."));
  FResultEdit->SetAsFloat(Result);
  return true;
}

void ConversionWindow::TypeChanged() {
  FillUnitLists(FTypeCombo->currentIndex());
  Convert(TOnError::Report);
}

void ConversionWindow::SwapUnits() {
  const int From = FFromCombo->currentIndex();
  SelectIndex(FFromCombo, FToCombo->currentIndex());
  SelectIndex(FToCombo, From);
  Convert(TOnError::Report);
}

void ConversionWindow::SetDecimals(int Places) {
  if (FDecimalsSpin->value() != Places) FDecimalsSpin->setValue(Places);  // reports back here
  const auto P = static_cast<uint8_t>(FDecimalsSpin->value());
  FValueEdit->SetDecimalPlaces(P);
  FResultEdit->SetDecimalPlaces(P);
}

void ConversionWindow::Transfer() {
  // A refused conversion, or none for want of a unit, writes nothing to the tape and enters
  // nothing: the result shown would not be this value's.
  if (!Convert(TOnError::Report)) return;
  const QString From = FValueEdit->AsString() + QLatin1Char(' ') + FFromCombo->currentText();
  const QString To = QStringLiteral("to ") + FToCombo->currentText() + QStringLiteral(" =");
  FCalc.AddTapeLine(From.toStdString());
  FCalc.AddTapeLine(To.toStdString());
  FCalc.EnterValue(FResultEdit->AsFloat());
}

void ConversionWindow::OpenFromCalculator() {
  // The calculator's value as its 15 significant digits; a calculator showing 0 (as at the
  // first start) leaves the window's own value, 1 at first.
  if (FCalc.CurrentValue() != 0)
    FValueEdit->SetAsFloat(ParseValue(NmGeneralText(FCalc.CurrentValue(), 15).toStdString()));
  Convert(TOnError::Ignore);
  show();
  raise();
  activateWindow();
}

void ConversionWindow::ReadSettings(TOnError OnError) {
  const TNmConversionOptions O = ReadConversionOptions(FData.StoreCtrl);
  SelectIndex(FTypeCombo, O.UnitType);
  FillUnitLists(FTypeCombo->currentIndex());
  Convert(OnError);
  SelectIndex(FFromCombo, O.FromUnit.value_or(FFromCombo->currentIndex()));
  SelectIndex(FToCombo, O.ToUnit.value_or(FToCombo->currentIndex()));
  SetDecimals(O.Decimals);
}

void ConversionWindow::SaveSettings() {
  TNmConversionOptions O;
  O.UnitType = FTypeCombo->currentIndex();
  O.FromUnit = FFromCombo->currentIndex();
  O.ToUnit = FToCombo->currentIndex();
  O.Decimals = FDecimalsSpin->value();
  WriteConversionOptions(FData.StoreCtrl, O);
}

void ConversionWindow::PlaceBesideCalculator() {
  if (!parentWidget()) return;
  const QRect M = parentWidget()->frameGeometry();
  const QSize Frame = frameGeometry().size();
  // Above the calculator, else below it, and never off the screen the calculator is on:
  // where neither fits, the window overlaps the calculator instead.
  const QScreen* S = QGuiApplication::screenAt(M.center());
  if (!S) S = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect Area = S ? S->availableGeometry() : QRect(0, 0, 1024, 600);
  int Top = M.y() - Frame.height();
  if (Top < Area.top()) Top = M.y() + M.height();
  Top = std::clamp(Top, Area.top(), std::max(Area.top(), Area.bottom() + 1 - Frame.height()));
  const int Left =
      std::clamp(M.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Frame.width()));
  move(Left, Top);
}

void ConversionWindow::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  if (FSettingsPending) {
    FSettingsPending = false;
    try {
      ReadSettings(TOnError::Report);
    } catch (const std::exception& E) {
      ReportError(QString::fromUtf8(E.what()));
    }
    Convert(TOnError::Report);
  }
  PlaceBesideCalculator();
}

void ConversionWindow::changeEvent(QEvent* Event) {
  QWidget::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) PlaceBesideCalculator();
}

void ConversionWindow::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    hide();
    return;
  }
  QWidget::keyPressEvent(Event);
}

}  // namespace numora

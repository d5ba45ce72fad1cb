#include "numora/ui/NmNumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <cfloat>
#include <cstdio>

#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace numora {

namespace {

QString FromStd(const std::string& S) {
  return QString::fromUtf8(S.data(), qsizetype(S.size()));
}

QChar FirstChar(const std::string& S, QChar Fallback) {
  const QString Q = FromStd(S);
  return Q.isEmpty() ? Fallback : Q.at(0);
}

// Focus that moves to another window (a message box, a menu) is no leaving of the field.
bool LeavesWithinWindow(Qt::FocusReason Reason) {
  return Reason != Qt::ActiveWindowFocusReason && Reason != Qt::PopupFocusReason;
}

}  // namespace

QString NmGeneralText(extended X, int Digits) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.*Lg", Digits, X);
  QString Text = QString::fromLatin1(Buffer);
  // The C library writes numbers in the "C" notation; the user reads their own separator.
  Text.replace(QLatin1Char('.'), FromStd(DecimalSeparator()));
  return Text;
}

TNmNumberEdit::TNmNumberEdit(QWidget* Parent) : QLineEdit(Parent) {}

void TNmNumberEdit::SetSignColors(const QColor& Negative, const QColor& Positive) {
  FNegativeColor = Negative;
  FPositiveColor = Positive;
}

QChar TNmNumberEdit::DecimalChar() {
  return FirstChar(DecimalSeparator(), QLatin1Char('.'));
}

QChar TNmNumberEdit::ThousandsChar() {
  return FirstChar(ThousandSeparator(), QLatin1Char(','));
}

void TNmNumberEdit::ShowSign(bool Negative) {
  QPalette P = palette();
  const QColor Positive =
      FPositiveColor.isValid() ? FPositiveColor : QApplication::palette(this).color(QPalette::Text);
  P.setColor(QPalette::Text, Negative ? FNegativeColor : Positive);
  setPalette(P);
}

void TNmNumberEdit::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
    emit EnterPressed();
    QLineEdit::keyPressEvent(Event);
    return;
  }
  const QString Typed = Event->text();
  if (!(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    for (QChar C : Typed)
      if (C.isPrint() && !AcceptsChar(C)) {
        Event->accept();  // swallowed: the character cannot be part of this field's number
        return;
      }
  QLineEdit::keyPressEvent(Event);
}

void TNmNumberEdit::focusOutEvent(QFocusEvent* Event) {
  QLineEdit::focusOutEvent(Event);
  if (LeavesWithinWindow(Event->reason())) emit Exited();
}

TNmFloatEdit::TNmFloatEdit(QWidget* Parent) : TNmNumberEdit(Parent) {
  ShowValue();
}

bool TNmFloatEdit::AcceptsChar(QChar C) const {
  return C.isDigit() || C == QLatin1Char('+') || C == QLatin1Char('-') || C == QLatin1Char('e') ||
         C == QLatin1Char('E') || C == DecimalChar() || C == ThousandsChar();
}

QString TNmFloatEdit::FormattedText(bool Grouped) const {
  return FromStd(Grouped ? GroupedText(FDecimalPlaces, false, FValue)
                         : FixedText(FDecimalPlaces, FValue));
}

bool TNmFloatEdit::IsShownText(const QString& Text) const {
  return Text == FormattedText(false) || Text == FormattedText(true);
}

extended TNmFloatEdit::ParseText(const QString& Text) const {
  return ParseValue(Text.toStdString());
}

QString TNmFloatEdit::ShownText() const {
  return FormattedText(FThousands == TNmThousandSeparators::essExit);
}

void TNmFloatEdit::ReadText() {
  const QString Text = text();
  if (!(FFullAccuracy && IsShownText(Text))) FValue = ParseText(Text);
  ShowSign(FValue < 0);
}

void TNmFloatEdit::ShowValue() {
  const bool Grouped = FThousands == TNmThousandSeparators::essExit && !hasFocus();
  setText(FormattedText(Grouped));
  ShowSign(FValue < 0);
}

extended TNmFloatEdit::AsFloat() {
  ReadText();
  return FValue;
}

void TNmFloatEdit::SetAsFloat(extended Value) {
  FValue = Value;
  ShowValue();
}

void TNmFloatEdit::SetDecimalPlaces(uint8_t Places) {
  if (Places == FDecimalPlaces) return;
  ReadText();  // what was typed stays the value; only its form changes
  FDecimalPlaces = Places;
  ShowValue();
}

void TNmFloatEdit::SetThousandSeparators(TNmThousandSeparators Mode) {
  if (Mode == FThousands) return;
  ReadText();
  FThousands = Mode;
  ShowValue();
}

QString TNmFloatEdit::FullPrecisionText() const {
  // LDBL_DIG digits survive a round trip through extended and back to text.
  return NmGeneralText(FValue, LDBL_DIG);
}

void TNmFloatEdit::CopyFullPrecision() const {
  QGuiApplication::clipboard()->setText(FullPrecisionText());
}

void TNmFloatEdit::keyPressEvent(QKeyEvent* Event) {
  if (FCopyFull && Event->matches(QKeySequence::Copy)) {
    CopyFullPrecision();
    Event->accept();
    return;
  }
  TNmNumberEdit::keyPressEvent(Event);
}

void TNmFloatEdit::focusInEvent(QFocusEvent* Event) {
  // Separators are only shown outside editing: the user edits the plain digits.
  if (FThousands == TNmThousandSeparators::essExit && text() == FormattedText(true))
    setText(FormattedText(false));
  TNmNumberEdit::focusInEvent(Event);
}

void TNmFloatEdit::focusOutEvent(QFocusEvent* Event) {
  if (LeavesWithinWindow(Event->reason())) {
    ReadText();
    const bool Grouped = FThousands == TNmThousandSeparators::essExit;
    setText(FormattedText(Grouped));
  }
  TNmNumberEdit::focusOutEvent(Event);
}

void TNmFloatEdit::contextMenuEvent(QContextMenuEvent* Event) {
  if (!FCopyFull) {
    TNmNumberEdit::contextMenuEvent(Event);
    return;
  }
  QMenu Menu(this);
  QAction* Copy = Menu.addAction(tr("&Copy"));
  Copy->setShortcut(QKeySequence::Copy);
  connect(Copy, &QAction::triggered, this, &TNmFloatEdit::CopyFullPrecision);
  QAction* All = Menu.addAction(tr("Select All"));
  connect(All, &QAction::triggered, this, &QLineEdit::selectAll);
  Menu.exec(Event->globalPos());
}

namespace {

// Spaces of every kind (the locales group and pad with no-break and narrow spaces).
QString WithoutSpaces(QString Text) {
  Text.removeIf([](QChar C) { return C.isSpace(); });
  return Text;
}

}  // namespace

TNmCurrencyEdit::TNmCurrencyEdit(QWidget* Parent) : TNmFloatEdit(Parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetThousandSeparators(TNmThousandSeparators::essExit);
  ShowValue();
}

bool TNmCurrencyEdit::AcceptsChar(QChar C) const {
  // Pasted and typed amounts may carry the symbol and the accounting parentheses.
  return TNmFloatEdit::AcceptsChar(C) || C == QLatin1Char('(') || C == QLatin1Char(')') ||
         QLocale::system().currencySymbol().contains(C) || C == QLatin1Char('$');
}

QString TNmCurrencyEdit::FormattedText(bool Grouped) const {
  if (!Grouped) return TNmFloatEdit::FormattedText(false);
  return QLocale::system().toCurrencyString(double(HeldValue()), QLocale::system().currencySymbol(),
                                            DecimalPlaces());
}

extended TNmCurrencyEdit::ParseText(const QString& Text) const {
  QString Plain = WithoutSpaces(Text);
  const QString Symbol = QLocale::system().currencySymbol();
  if (!Symbol.isEmpty()) Plain.remove(Symbol);
  Plain.remove(QLatin1Char('$'));
  const bool Parenthesised = Plain.startsWith(QLatin1Char('(')) && Plain.endsWith(QLatin1Char(')'));
  if (Parenthesised) Plain = Plain.mid(1, Plain.size() - 2);
  const extended Value = TNmFloatEdit::ParseText(Plain);
  return Parenthesised ? -Value : Value;
}

TNmPercentEdit::TNmPercentEdit(QWidget* Parent) : TNmFloatEdit(Parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetThousandSeparators(TNmThousandSeparators::essExit);
  ShowValue();
}

bool TNmPercentEdit::AcceptsChar(QChar C) const {
  return TNmFloatEdit::AcceptsChar(C) || C == QLatin1Char('%') ||
         QLocale::system().percent().contains(C);
}

QString TNmPercentEdit::FormattedText(bool Grouped) const {
  const extended Percent = HeldValue() * 100;
  QString Text = FromStd(Grouped ? GroupedText(DecimalPlaces(), false, Percent)
                                 : FixedText(DecimalPlaces(), Percent));
  if (Grouped) Text += QLocale::system().percent();
  return Text;
}

extended TNmPercentEdit::ParseText(const QString& Text) const {
  QString Plain = WithoutSpaces(Text);
  Plain.remove(QLocale::system().percent());
  return TNmFloatEdit::ParseText(Plain) / 100;
}

TNmPositiveEdit::TNmPositiveEdit(QWidget* Parent) : TNmNumberEdit(Parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setMaxLength(MaxDigits);
  SetAsInteger(0);
}

uint32_t TNmPositiveEdit::AsInteger() const {
  bool Ok = false;
  const uint32_t Value = text().trimmed().toUInt(&Ok);
  return Ok ? Value : 0;
}

void TNmPositiveEdit::SetAsInteger(uint32_t Value) {
  setText(QString::number(Value));
}

}  // namespace numora

#include "numora/fractions/NmFractEdit.h"

#include "numora/engine/NmNumText.h"

namespace numora {

namespace {

QString FromStd(const std::string& S) {
  return QString::fromUtf8(S.data(), qsizetype(S.size()));
}

}  // namespace

TNmFractEdit::TNmFractEdit(QWidget* Parent) : TNmNumberEdit(Parent) {
  ShowValue();
}

bool TNmFractEdit::AcceptsChar(QChar C) const {
  return C.isDigit() || C == QLatin1Char(' ') || C == QLatin1Char('+') || C == QLatin1Char('-') ||
         C == QLatin1Char('/') || C == DecimalChar() || C == ThousandsChar();
}

QString TNmFractEdit::DecimalText() const {
  return FromStd(FTrimTrailingZeroes ? FixedTextStripped(FDecimalPlaces, FValue)
                                     : FixedText(FDecimalPlaces, FValue));
}

void TNmFractEdit::FollowSign() {
  const bool Negative = FValue < 0;
  ShowSign(Negative);
  if (Negative != FNegativeShown) {
    FNegativeShown = Negative;
    emit SignChanged();
  }
}

void TNmFractEdit::SyncFromValue() {
  const TFraction F = FloatToFraction(FDecimalsFract, FValue);
  FFraction = F;
  FExpr = FromStd(FractionToText(F));
}

void TNmFractEdit::SyncFromFraction() {
  FValue = FractionToFloat(FFraction);
  FExpr = FromStd(FractionToText(FFraction));
}

void TNmFractEdit::SyncFromExpr() {
  // The expression stays exactly as typed.
  const TFraction F = TextToFraction(FExpr.toStdString());
  FFraction = F;
  FValue = FractionToFloat(F);
}

void TNmFractEdit::ShowValue() {
  if (FNull) {
    setPlaceholderText(NullText);
    setText(QString());
  } else if (FBlankWhenZero && FractionIsZero(FFraction)) {
    setText(QString());
  } else if (FDisplay == eftExpr) {
    setText(FExpr);
  } else {
    setText(DecimalText());
  }
  FollowSign();
}

void TNmFractEdit::ReadEditText() {
  if (FNull) {
    FNull = false;
    FExpr = QStringLiteral("0");
    FValue = 0;
    FFraction = MakeFraction(0, 1);
  } else {
    const QString T = text();
    if (!T.contains(DecimalChar())) {
      const QString Previous = FExpr;
      FExpr = T;
      try {
        SyncFromExpr();
      } catch (...) {
        FExpr = Previous;  // the text stays as typed; what the field holds stays too
        throw;
      }
    } else {
      const extended Previous = FValue;
      // The shown decimals of a value with more of them leave the value whole.
      if (!(FFullAccuracy && T == DecimalText())) FValue = ParseValue(T.toStdString());
      try {
        SyncFromValue();
      } catch (...) {
        FValue = Previous;
        throw;
      }
    }
  }
  FollowSign();
}

extended TNmFractEdit::AsFloat() {
  ReadEditText();
  return FValue;
}

void TNmFractEdit::SetAsFloat(extended Value) {
  if (Value == FValue && !FNull) return;
  const TFraction F = FloatToFraction(FDecimalsFract, Value);  // may refuse the value
  FValue = Value;
  FNull = false;
  FFraction = F;
  FExpr = FromStd(FractionToText(F));
  ShowValue();
}

QString TNmFractEdit::AsExpr() {
  ReadEditText();
  return FExpr;
}

void TNmFractEdit::SetAsExpr(const QString& Expr) {
  if (Expr == FExpr && !FNull) return;
  const TFraction F = TextToFraction(Expr.toStdString());
  FExpr = Expr;
  FNull = false;
  FFraction = F;
  FValue = FractionToFloat(F);
  ShowValue();
}

TFraction TNmFractEdit::GetFraction() {
  ReadEditText();
  return FFraction;
}

void TNmFractEdit::SetFraction(TFraction F) {
  if (!FNull && FractionsEqual(F, FFraction, true)) return;
  FFraction = F;
  FNull = false;
  SyncFromFraction();
  ShowValue();
}

void TNmFractEdit::Reduce() {
  SetFraction(ReduceFraction(GetFraction()));
}

void TNmFractEdit::Clear() {
  FNull = true;
  ShowValue();
}

void TNmFractEdit::SetFractionDisplay(TNmFractionDisplay Display) {
  if (Display == FDisplay) return;
  FDisplay = Display;
  ShowValue();
}

void TNmFractEdit::SetDecimalPlaces(uint8_t Places) {
  if (Places == FDecimalPlaces) return;
  FDecimalPlaces = Places;
  ShowValue();
}

void TNmFractEdit::SetDecimalsFract(uint8_t Places) {
  if (Places == FDecimalsFract) return;
  FDecimalsFract = Places;
  SyncFromValue();
  ShowValue();
}

void TNmFractEdit::SetFullAccuracy(bool On) {
  if (On == FFullAccuracy) return;
  FFullAccuracy = On;
  if (!On) ReadEditText();
}

void TNmFractEdit::SetTrimTrailingZeroes(bool On) {
  if (On == FTrimTrailingZeroes) return;
  FTrimTrailingZeroes = On;
  ShowValue();
}

void TNmFractEdit::SetBlankWhenZero(bool On) {
  if (On == FBlankWhenZero) return;
  FBlankWhenZero = On;
  ShowValue();
}

}  // namespace numora

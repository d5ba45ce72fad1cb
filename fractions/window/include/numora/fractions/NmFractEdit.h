#pragma once
// The fraction field: holds a value, a mixed fraction and the text typed for it (the
// expression), and keeps the three in step. It shows either the expression ("12 1/4") or
// the value as a decimal. Every read takes the typed text over first; a denominator of 0
// in that text raises EMathError ("Denominator cannot be 0") and leaves the held value,
// fraction and expression as they were.

#include <QString>
#include <cstdint>

#include "numora/fractions/NmFractions.h"
#include "numora/ui/NmNumberEdit.h"

namespace numora {

enum TNmFractionDisplay { eftExpr, eftFloat };

class TNmFractEdit : public TNmNumberEdit {
  Q_OBJECT
 public:
  explicit TNmFractEdit(QWidget* Parent = nullptr);

  extended AsFloat();
  void SetAsFloat(extended Value);
  QString AsExpr();
  void SetAsExpr(const QString& Expr);
  TFraction GetFraction();
  void SetFraction(TFraction F);
  // The typed fraction in lowest terms.
  void Reduce();
  // What the field holds, without taking the typed text over.
  extended HeldValue() const { return FValue; }
  const QString& HeldExpr() const { return FExpr; }

  TNmFractionDisplay FractionDisplay() const { return FDisplay; }
  void SetFractionDisplay(TNmFractionDisplay Display);
  uint8_t DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(uint8_t Places);
  // Decimals a value keeps when it becomes a fraction (at most 9 take effect).
  uint8_t DecimalsFract() const { return FDecimalsFract; }
  void SetDecimalsFract(uint8_t Places);
  bool FullAccuracy() const { return FFullAccuracy; }
  void SetFullAccuracy(bool On);
  bool TrimTrailingZeroes() const { return FTrimTrailingZeroes; }
  void SetTrimTrailingZeroes(bool On);
  bool BlankWhenZero() const { return FBlankWhenZero; }
  void SetBlankWhenZero(bool On);

  // A null field holds nothing: it shows NullText and reads as zero.
  bool IsNull() const { return FNull; }
  void Clear();
  QString NullText = QStringLiteral("<empty>");

  // Takes over the typed text (run before every read).
  void ReadEditText();
  void SyncFromValue();
  void SyncFromFraction();
  void SyncFromExpr();
  // Shows the expression or the value, as FractionDisplay says.
  void ShowValue();

  bool AcceptsChar(QChar C) const override;

 signals:
  // The value's sign changed.
  void SignChanged();

 private:
  QString DecimalText() const;
  void FollowSign();

  extended FValue = 0;
  QString FExpr = QStringLiteral("0");
  TFraction FFraction{};
  bool FNull = false;
  bool FNegativeShown = false;
  TNmFractionDisplay FDisplay = eftExpr;
  uint8_t FDecimalPlaces = 4;
  uint8_t FDecimalsFract = 9;
  bool FFullAccuracy = true;
  bool FTrimTrailingZeroes = false;
  bool FBlankWhenZero = false;
};

}  // namespace numora

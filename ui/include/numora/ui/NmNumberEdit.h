#pragma once
// Number entry fields: a line edit that holds a value beside the text the user types,
// shows the value in the user's regional format, keeps its text colour by the value's sign
// and lets the keyboard type only what a number of its kind can hold. TNmNumberEdit is the
// shared base; TNmFloatEdit is the plain float field, TNmCurrencyEdit and TNmPercentEdit
// its money and percent forms, TNmPositiveEdit the whole-number field.

#include <QColor>
#include <QLineEdit>
#include <QString>
#include <cstdint>

#include "numora/engine/NmMath.h"

namespace numora {

// Text of X with Digits significant digits in general form ("%g": fixed point where it
// fits, else scientific), trailing zeros dropped, the locale's decimal separator.
QString NmGeneralText(extended X, int Digits);

class TNmNumberEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TNmNumberEdit(QWidget* Parent = nullptr);

  // Text colours of negative and of other values.
  QColor NegativeColor() const { return FNegativeColor; }
  QColor PositiveColor() const { return FPositiveColor; }
  void SetSignColors(const QColor& Negative, const QColor& Positive);

  // Characters the keyboard may type into the field (editing keys always pass).
  virtual bool AcceptsChar(QChar C) const = 0;

 signals:
  // The user left the field for another control of its window (not when another window,
  // such as a message box, takes the focus).
  void Exited();
  // Return or Enter was pressed in the field.
  void EnterPressed();

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  // Shows the sign of a value in the text colour.
  void ShowSign(bool Negative);
  // The locale's separators as single characters.
  static QChar DecimalChar();
  static QChar ThousandsChar();

 private:
  QColor FNegativeColor = Qt::red;
  QColor FPositiveColor;
};

// When a float field shows thousands separators: never, or while it has no focus.
enum class TNmThousandSeparators { essNone, essExit };

class TNmFloatEdit : public TNmNumberEdit {
  Q_OBJECT
 public:
  explicit TNmFloatEdit(QWidget* Parent = nullptr);

  // Reading takes over the typed text first.
  extended AsFloat();
  void SetAsFloat(extended Value);
  // The text as it stands (empty when the field holds nothing).
  QString AsString() const { return text(); }

  uint8_t DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(uint8_t Places);
  // Keep the full value while the shown text is unchanged (the text holds fewer decimals).
  bool FullAccuracy() const { return FFullAccuracy; }
  void SetFullAccuracy(bool On) { FFullAccuracy = On; }
  TNmThousandSeparators ThousandSeparators() const { return FThousands; }
  void SetThousandSeparators(TNmThousandSeparators Mode);

  // Copying (keys and context menu) gives the value with every digit the value holds,
  // whatever the selection, rather than the shown text.
  bool CopiesFullPrecision() const { return FCopyFull; }
  void SetCopiesFullPrecision(bool On) { FCopyFull = On; }
  // The value with all the significant digits an extended holds.
  QString FullPrecisionText() const;

  // Takes over the typed text: with FullAccuracy an unchanged text keeps the value, any
  // other text is read as a number (unreadable text is 0).
  void ReadText();
  // Shows the value in the current format.
  void ShowValue();

  // The text the field shows while it is not being edited.
  QString ShownText() const;

  bool AcceptsChar(QChar C) const override;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  // The value's text, with thousands separators (the form shown outside editing) or
  // without (the form edited).
  virtual QString FormattedText(bool Grouped) const;
  // The value a typed text stands for.
  virtual extended ParseText(const QString& Text) const;
  extended HeldValue() const { return FValue; }

 private:
  bool IsShownText(const QString& Text) const;
  void CopyFullPrecision() const;

  extended FValue = 0;
  uint8_t FDecimalPlaces = 2;
  bool FFullAccuracy = true;
  bool FCopyFull = false;
  TNmThousandSeparators FThousands = TNmThousandSeparators::essNone;
};

// A money field: right-aligned, shown in the user's currency format (symbol, grouping,
// the locale's negative form) outside editing, edited as plain digits. Typed or pasted
// text may carry the currency symbol, grouping and accounting parentheses.
class TNmCurrencyEdit : public TNmFloatEdit {
  Q_OBJECT
 public:
  explicit TNmCurrencyEdit(QWidget* Parent = nullptr);
  bool AcceptsChar(QChar C) const override;

 protected:
  QString FormattedText(bool Grouped) const override;
  extended ParseText(const QString& Text) const override;
};

// A percent field: right-aligned, shown with the locale's percent sign. Its float value
// is a fraction: a field showing 6.50% reads 0.065, and SetAsFloat(0.065) shows 6.50%;
// typed text is read as a percentage, with or without the sign.
class TNmPercentEdit : public TNmFloatEdit {
  Q_OBJECT
 public:
  explicit TNmPercentEdit(QWidget* Parent = nullptr);
  // The value as a percentage (6.5 for 6.5 %).
  extended AsPercent() { return AsFloat() * 100; }
  bool AcceptsChar(QChar C) const override;

 protected:
  QString FormattedText(bool Grouped) const override;
  extended ParseText(const QString& Text) const override;
};

// A whole number of 0 or more: digits only, right-aligned, at most MaxDigits digits.
class TNmPositiveEdit : public TNmNumberEdit {
  Q_OBJECT
 public:
  static constexpr int MaxDigits = 9;
  explicit TNmPositiveEdit(QWidget* Parent = nullptr);
  // Text that is no number (an empty field) reads 0.
  uint32_t AsInteger() const;
  void SetAsInteger(uint32_t Value);
  bool AcceptsChar(QChar C) const override { return C.isDigit(); }
};

}  // namespace numora

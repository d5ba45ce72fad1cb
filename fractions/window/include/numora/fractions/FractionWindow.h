#pragma once
// The fraction window ("Fraction to Decimal"): the user types a fraction such as "12 1/4",
// sees its decimal value, reduces it, and sends the value to the calculator. It is modal,
// made for one opening with the calculator's current value and destroyed after.

#include <QDialog>
#include <QString>
#include <functional>

#include "numora/calc/CalcLink.h"
#include "numora/ui/UserPrompts.h"

class QButtonGroup;
class QLabel;
class QPushButton;

namespace numora {

class DataModule;
class TNmFractEdit;

class FractionWindow : public QDialog {
  Q_OBJECT
 public:
  // Errors go to the user through Prompts.
  FractionWindow(DataModule& Data, ICalcLink& Calc, UserPrompts& Prompts,
                 QWidget* Parent = nullptr);

  // The value the window opens with, shown as a reduced fraction. A value no fraction can
  // hold (beyond 4294967295, infinity) is told to the user and the field starts at 0.
  void SetValue(extended Value);
  // A value was sent to the calculator.
  bool Accepted() const { return FAccepted; }

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  void FieldEdited();
  void ReportError(const QString& Message);
  void ShowLabels();
  void DisplayTypeClicked(int Index);
  void CheckClicked();
  void AcceptClicked();

  ICalcLink& FCalc;
  bool FAccepted = false;
  UserPrompts& FPrompts;

  TNmFractEdit* FFractionEdit;
  QButtonGroup* FDisplayType;
  QLabel* FDecimalValueLabel;
  QLabel* FFractionLabel;
  QPushButton* FCheckBtn;
  QPushButton* FAcceptBtn;
  QPushButton* FCancelBtn;
};

}  // namespace numora

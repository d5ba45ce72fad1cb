#pragma once
// The unit conversion window: a unit type, a value with its unit, the converted value in
// another unit, and a Transfer of the result into the calculator. It lives from the start
// of the program to its end and is only shown and hidden; it keeps the type, the two units
// and the decimals in the settings store.

#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "numora/calc/CalcLink.h"
#include "numora/conversion/NmConvertors.h"
#include "numora/ui/UserPrompts.h"

class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace numora {

class DataModule;
class TNmFloatEdit;

class ConversionWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads its settings from Data's store. Parent is the calculator window.
  // Errors go to the user through Prompts.
  ConversionWindow(DataModule& Data, ICalcLink& Calc, UserPrompts& Prompts,
                   QWidget* Parent = nullptr);
  // Writes the settings.
  ~ConversionWindow() override;

  // The calculator's conversion button: its current value into the value field, convert
  // (a failure is not shown: the user sees the window and its previous result), show.
  void OpenFromCalculator();

  // Writes "Units", "FromUnits", "ToUnits" and "UnitDec".
  void SaveSettings();

 protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  // What a failed conversion does: nothing visible, a message, or an exception.
  enum class TOnError { Ignore, Report, Raise };

  void BuildControls();
  void ReportError(const QString& Message);
  void FillUnitLists(int TypeIndex);
  TNmBaseConvertor* Convertor(int TypeIndex) const;
  // Converts the value from the selected unit to the other; false when a guard refused it
  // or a list has no unit selected (the previous result stays).
  // Clears the result and shows Reason in its place.
  void ShowNoResult(const QString& Reason);
  bool Convert(TOnError OnError);
  void TypeChanged();
  void SwapUnits();
  void SetDecimals(int Places);
  void Transfer();
  void ReadSettings(TOnError OnError);
  void PlaceBesideCalculator();

  DataModule& FData;
  ICalcLink& FCalc;
  std::array<std::unique_ptr<TNmBaseConvertor>, UnitTypeCount> FConvertors;
  bool FSettingsPending = false;
  UserPrompts& FPrompts;

  QComboBox* FTypeCombo;
  TNmFloatEdit* FValueEdit;
  QComboBox* FFromCombo;
  TNmFloatEdit* FResultEdit;
  QComboBox* FToCombo;
  QSpinBox* FDecimalsSpin;
  QToolButton* FGoBtn;
  QToolButton* FTransferBtn;
  QToolButton* FHideBtn;
  QToolButton* FSwapBtn;
};

}  // namespace numora

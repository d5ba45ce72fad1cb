#pragma once
// The options dialog: thousands separators and prefix functions, colours and fonts of the
// calculator, the paper trail's look and memory lines, and the tool tip pauses. It shows a
// set of options and gives back the set the user chose.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "numora/settings/CalcOptions.h"
#include "numora/ui/NmColorCombo.h"

namespace numora {

class DataModule;

class OptionsDialog : public QDialog {
  Q_OBJECT
 public:
  // The focus and hover colours of the entry fields change at once (the shared look).
  OptionsDialog(DataModule& Data, const TNmCalcOptions& Options, QWidget* Parent = nullptr);

  void SetOptions(const TNmCalcOptions& Options);
  // The options as the dialog shows them; what it does not show comes from SetOptions.
  TNmCalcOptions Options() const;

 protected:
  void changeEvent(QEvent* Event) override;

 private:
  int ThousSepIndex() const;
  void SetThousSepIndex(int Index);
  // The colours, fonts, hints and grouping of a scheme ("Original", "Simple").
  void ShowLooks(const TNmCalcOptions& Options);
  void DefaultsBtnClick();
  void PlainBtnClick();

  DataModule& FData;
  TNmCalcOptions FOptions;
  QString FCalcFont, FPaperFont, FShownCalcFont, FShownPaperFont;

  QPushButton *DefaultsBtn, *PlainBtn, *OkBtn, *CancelBtn;
  QTabWidget* PC;
  QButtonGroup* ThousSepRG;
  QCheckBox* PrefixFnCB;
  TNmColorCombo *ValueDisplayCCB, *ValueFontCCB, *MemoryDisplayCCB, *MemoryFontCCB, *BackPanelCCB,
      *FocusCCB, *HotCCB, *PaperCCB, *PaperFontCCB;
  QFontComboBox *CalcFCB, *PaperFCB;
  QSpinBox *CalcFontSize, *PaperFontSize;
  QCheckBox* MemoryPaperCB;
  QCheckBox* ToolTipCB;
  QLineEdit *TTPause, *TTHidePause, *TTShortPause;
};

}  // namespace numora

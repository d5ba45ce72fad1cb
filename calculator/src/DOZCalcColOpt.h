#pragma once
// The options dialog: thousands separators and prefix functions, colours and fonts of the
// calculator, the paper trail's look and memory lines, and the tool tip pauses.

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "NmColorCombo.h"

namespace numora {

class TNmCalcDM;

class TColOptForm : public QDialog {
  Q_OBJECT
 public:
  // HoverColor is the hover colour of the five number fields; hints show when ShowHints.
  TColOptForm(TNmCalcDM& DM, TNmColor HoverColor, bool ShowHints, QWidget* Parent = nullptr);

  int ThousSepIndex() const;
  void SetThousSepIndex(int Index);
  // The error box with an OK button.
  void ShowError(const QString& Message);

  void DefaultsBtnClick();
  void PlainBtnClick();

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

 protected:
  void changeEvent(QEvent* Event) override;

 private:
  void ApplyScheme(bool Original);
  TNmCalcDM& FDM;
};

}  // namespace numora

#pragma once
// Find and Replace (Ctrl+F, Ctrl+H): a modeless dialog over the workbook that selects the
// cells it finds and replaces in one cell or in all of them (one undo step).

#include <QDialog>

#include "numora/sheet/SheetFind.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace numora {

class SheetWindow;

class FindReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FindReplaceDialog(SheetWindow& Window);

  // Shows the dialog in front with the find field (or the replace field) ready to type in.
  void ShowFor(bool Replace);
  sheet::FindOptions Options() const;

  // The commands of the buttons; each answers whether it found (or replaced) anything.
  bool FindNext(bool Backwards = false);
  bool ReplaceOne();
  int ReplaceAll();

  QLineEdit* FindEdit() const { return FFind; }
  QLineEdit* ReplaceEdit() const { return FReplace; }
  QComboBox* SearchIn() const { return FSearchIn; }
  QCheckBox* MatchCase() const { return FMatchCase; }
  QCheckBox* WholeCell() const { return FWholeCell; }
  QCheckBox* AllSheets() const { return FAllSheets; }
  QPushButton* FindNextButton() const { return FFindNext; }
  QPushButton* ReplaceButton() const { return FReplaceOne; }
  QPushButton* ReplaceAllButton() const { return FReplaceAll; }
  QLabel* Status() const { return FStatus; }

 private:
  void Select(const sheet::CellPos& At);

  SheetWindow& FWindow;
  QLineEdit* FFind;
  QLineEdit* FReplace;
  QComboBox* FSearchIn;
  QCheckBox* FMatchCase;
  QCheckBox* FWholeCell;
  QCheckBox* FAllSheets;
  QPushButton* FFindNext;
  QPushButton* FFindPrevious;
  QPushButton* FReplaceOne;
  QPushButton* FReplaceAll;
  QLabel* FStatus;
};

}  // namespace numora

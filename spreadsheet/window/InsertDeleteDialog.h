#pragma once
// The dialog that asks how to insert or delete the selected cells: shift the neighbours
// sideways or vertically, or take whole rows or columns.

#include <QDialog>
#include <functional>

#include "numora/sheet/Workbook.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace numora {

class InsertDeleteDialog : public QDialog {
  Q_OBJECT
 public:
  explicit InsertDeleteDialog(QWidget* Parent);

  // Checks the choice the selection's shape suggests: entire rows or columns when whole ones
  // are selected, cells shifted up or down for a selection wider than tall, else sideways.
  void ChooseFor(const sheet::Rect& Selection);
  // Sets the captions for inserting or deleting, shows the dialog modally (through Run
  // when given, for tests) and answers whether OK was pressed.
  bool Execute(bool Insert);
  bool Execute(bool Insert, const std::function<bool(InsertDeleteDialog&)>& Run);
  // The choice after OK: 0 sideways, 1 vertically, 2 whole columns, 3 whole rows.
  sheet::ShiftMode ModifyMode() const { return FMode; }

  QLabel* Title() const { return FTitle; }
  QRadioButton* ShiftCol() const { return FShiftCol; }
  QRadioButton* ShiftRow() const { return FShiftRow; }
  QRadioButton* EntireRow() const { return FRow; }
  QRadioButton* EntireColumn() const { return FCol; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* CancelButton() const { return FCancel; }

 private:
  void SetCaptions(bool Insert);

  QLabel* FTitle;
  QRadioButton* FShiftCol;
  QRadioButton* FShiftRow;
  QRadioButton* FRow;
  QRadioButton* FCol;
  QPushButton* FOk;
  QPushButton* FCancel;
  sheet::ShiftMode FMode = sheet::ShiftMode::Sideways;
};

}  // namespace numora

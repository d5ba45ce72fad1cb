#pragma once
// Edit > Fill > Series: fills the selection from its first cells by a step, in columns or
// rows, as a linear or growth series or by dates (days, weekdays, months, years), up to an
// optional stop value.

#include <QDialog>
#include <optional>

#include "numora/sheet/SheetSeries.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace numora {

class SeriesDialog : public QDialog {
  Q_OBJECT
 public:
  // Starts in columns for a selection taller than wide, else in rows.
  SeriesDialog(const sheet::Rect& Selection, QWidget* Parent);

  // The choices; empty while the step or the stop value is no number.
  std::optional<sheet::SeriesOptions> Options() const;

  QRadioButton* ColumnsButton() const { return FColumns; }
  QRadioButton* RowsButton() const { return FRows; }
  QComboBox* TypeBox() const { return FType; }
  QComboBox* UnitBox() const { return FUnit; }
  QLineEdit* StepEdit() const { return FStep; }
  QLineEdit* StopEdit() const { return FStop; }
  QPushButton* OkButton() const { return FOk; }

 private:
  QRadioButton* FColumns;
  QRadioButton* FRows;
  QComboBox* FType;
  QComboBox* FUnit;
  QLineEdit* FStep;
  QLineEdit* FStop;
  QPushButton* FOk;
};

}  // namespace numora

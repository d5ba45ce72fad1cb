#pragma once
// The status bar's summary of the selection, as every spreadsheet shows it: the sum and the
// average of its numbers and the count of its filled cells, when more than one cell is
// selected.

#include <QObject>
#include <QString>

#include "numora/sheet/Workbook.h"

class QLabel;

namespace numora {

class SheetWindow;

// "Sum: 6   Average: 2   Count: 3" for the cells of R; empty for a single cell or when no
// cell is filled. Only the used part of the sheet is read.
QString SelectionSummaryText(sheet::Sheet& S, const sheet::Rect& R);

class SelectionSummary : public QObject {
  Q_OBJECT
 public:
  explicit SelectionSummary(SheetWindow& Window);
  QLabel* Label() const { return FLabel; }

 private:
  SheetWindow& FWindow;
  QLabel* FLabel;
};

}  // namespace numora

#include "SelectionSummary.h"

#include <QLabel>
#include <QStatusBar>
#include <algorithm>

#include "numora/sheet/NumberFormat.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

QString SelectionSummaryText(Sheet& S, const Rect& Sel) {
  if (Sel.IsSingleCell()) return {};
  const Rect R{Sel.Left, Sel.Top, std::min(Sel.Right, S.UsedColumns() - 1),
               std::min(Sel.Bottom, S.UsedRows() - 1)};
  double Sum = 0;
  long Numbers = 0, Filled = 0;
  for (int Col = R.Left; Col <= R.Right; ++Col)
    for (int Row = R.Top; Row <= R.Bottom; ++Row) {
      const Cell C = S.GetCell(Col, Row);
      if (C.IsEmpty()) continue;
      ++Filled;
      const CellValue V = C.Value();
      if (V.Kind == ValueKind::Number) {
        Sum += V.Number;
        ++Numbers;
      }
    }
  if (Filled == 0) return {};
  QString Text;
  if (Numbers > 0)
    Text = QStringLiteral("Sum: %1   Average: %2   ")
               .arg(QString::fromStdString(GeneralNumberText(Sum)),
                    QString::fromStdString(GeneralNumberText(Sum / double(Numbers))));
  return Text + QStringLiteral("Count: %1").arg(Filled);
}

SelectionSummary::SelectionSummary(SheetWindow& Window)
    : QObject(&Window), FWindow(Window), FLabel(new QLabel(Window.statusBar())) {
  FLabel->setObjectName(QStringLiteral("SelectionSummary"));
  FLabel->setAccessibleName(QStringLiteral("Selection summary"));
  Window.statusBar()->addPermanentWidget(FLabel);
  connect(&Window, &SheetWindow::SyncingControls, this, [this] {
    Sheet& S = FWindow.Book().ActiveSheet();
    FLabel->setText(SelectionSummaryText(S, S.Selection()));
  });
}

}  // namespace numora

#pragma once
// The fill handle: the small square at the selection's bottom-right corner. Dragged down,
// up or sideways it shows the cells it will fill and, let go, continues the selection into
// them (copies, or series of numbers, dates, day and month names).

#include <QWidget>
#include <functional>
#include <optional>

#include "numora/sheet/SheetSeries.h"

namespace numora {

class SheetView;

class FillHandle : public QWidget {
  Q_OBJECT
 public:
  using TFill = std::function<void(const sheet::Rect& Source, sheet::FillDirection, int Count)>;
  // Lies over View's cells (a child of its viewport, so that it is part of what the grid
  // shows); Fill does the filling when the handle is let go.
  FillHandle(SheetView& View, TFill Fill);

  // The handle's square in the grid's viewport coordinates; empty when the corner is out
  // of sight.
  QRect HandleRect() const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;

 private:
  sheet::Rect Selection() const;
  QRect CellsRect(const sheet::Rect& R) const;
  void Track(const QPoint& At);
  void Refresh();
  // The dashed outline of the cells a drag will fill, or empty.
  QRect Outline() const;
  sheet::Rect Target() const;

  SheetView& FView;
  TFill FFill;
  bool FDragging = false;
  sheet::Rect FSource;
  sheet::FillDirection FDirection = sheet::FillDirection::Down;
  int FCount = 0;
  QRect FPainted;  // what the handle and the outline covered when last drawn
};

}  // namespace numora

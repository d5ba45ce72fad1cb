#include "FillHandle.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "SheetTableModel.h"
#include "SheetView.h"

namespace numora {

using namespace sheet;

namespace {
constexpr int kHandle = 6;  // pixels
}

FillHandle::FillHandle(SheetView& View, TFill Fill)
    : QWidget(View.viewport()), FView(View), FFill(std::move(Fill)) {
  setObjectName(QStringLiteral("FillHandle"));
  setAccessibleName(QStringLiteral("Fill handle"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  FView.viewport()->installEventFilter(this);
  FView.viewport()->setMouseTracking(true);
  setGeometry(FView.viewport()->rect());
  // A scroll moves the viewport's children with its pixels: the handle stays over the
  // whole viewport and is drawn again where the corner now is.
  auto Repaint = [this] {
    setGeometry(FView.viewport()->rect());
    Refresh();
  };
  connect(FView.horizontalScrollBar(), &QScrollBar::valueChanged, this, Repaint);
  connect(FView.verticalScrollBar(), &QScrollBar::valueChanged, this, Repaint);
  connect(FView.horizontalHeader(), &QHeaderView::sectionResized, this, Repaint);
  connect(FView.verticalHeader(), &QHeaderView::sectionResized, this, Repaint);
  connect(&FView.Model(), &SheetTableModel::BookChanged, this, Repaint);
  raise();
  show();
}

Rect FillHandle::Selection() const {
  return FView.Model().ActiveSheet().Selection();
}

// The cells of R on screen (the part in sight), in viewport coordinates.
QRect FillHandle::CellsRect(const Rect& R) const {
  const QAbstractItemModel* M = FView.model();
  const QRect TopLeft = FView.visualRect(M->index(R.Top, R.Left));
  const QRect BottomRight = FView.visualRect(M->index(R.Bottom, R.Right));
  return TopLeft.united(BottomRight);
}

QRect FillHandle::HandleRect() const {
  const Rect S = Selection();
  const QRect Corner = FView.visualRect(FView.model()->index(S.Bottom, S.Right));
  if (!Corner.isValid() || !FView.viewport()->rect().intersects(Corner)) return {};
  const QPoint At = Corner.bottomRight() + QPoint(1, 1);
  return QRect(At.x() - kHandle / 2, At.y() - kHandle / 2, kHandle, kHandle);
}

// Repaints where the handle and the drag's outline were and where they are now, not the
// whole grid.
void FillHandle::Refresh() {
  const QRect Now = HandleRect().adjusted(-2, -2, 2, 2).united(Outline());
  update(FPainted.united(Now));
  FPainted = Now;
}

// The source and the cells the drag would fill.
Rect FillHandle::Target() const {
  Rect R = FSource;
  switch (FDirection) {
    case FillDirection::Down:
      R.Bottom += FCount;
      break;
    case FillDirection::Up:
      R.Top -= FCount;
      break;
    case FillDirection::Right:
      R.Right += FCount;
      break;
    case FillDirection::Left:
      R.Left -= FCount;
      break;
  }
  return R;
}

QRect FillHandle::Outline() const {
  if (!FDragging || FCount <= 0) return {};
  return CellsRect(Target()).adjusted(-1, -1, 1, 1);
}

void FillHandle::paintEvent(QPaintEvent*) {
  QPainter P(this);
  const QColor Ink = palette().color(QPalette::Highlight).darker(130);
  if (FDragging && FCount > 0) {
    P.setPen(QPen(Ink, 1, Qt::DashLine));
    P.setBrush(Qt::NoBrush);
    P.drawRect(CellsRect(Target()).adjusted(0, 0, -1, -1));
  }
  const QRect H = HandleRect();
  if (H.isEmpty()) return;
  P.fillRect(H.adjusted(-1, -1, 1, 1), palette().color(QPalette::Base));
  P.fillRect(H, Ink);
}

// How far past the source the pointer is: the farther of the two directions wins.
void FillHandle::Track(const QPoint& At) {
  const QModelIndex Under = FView.indexAt(At);
  const int Row = Under.isValid() ? Under.row() : -1, Col = Under.isValid() ? Under.column() : -1;
  const Rect& S = FSource;
  const int Down = Row >= 0 && Row > S.Bottom ? Row - S.Bottom : 0;
  const int Up = Row >= 0 && Row < S.Top ? S.Top - Row : 0;
  const int Right = Col >= 0 && Col > S.Right ? Col - S.Right : 0;
  const int Left = Col >= 0 && Col < S.Left ? S.Left - Col : 0;
  const int Vertical = std::max(Down, Up), Sideways = std::max(Right, Left);
  FCount = std::max(Vertical, Sideways);
  if (Vertical >= Sideways)
    FDirection = Down > 0 ? FillDirection::Down : FillDirection::Up;
  else
    FDirection = Right > 0 ? FillDirection::Right : FillDirection::Left;
  Refresh();
}

bool FillHandle::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched != FView.viewport()) return QWidget::eventFilter(Watched, Event);
  switch (Event->type()) {
    case QEvent::Resize:
      setGeometry(FView.viewport()->rect());
      break;
    case QEvent::MouseButtonPress: {
      auto* M = static_cast<QMouseEvent*>(Event);
      if (M->button() != Qt::LeftButton || FView.Editing()) break;
      if (!HandleRect().adjusted(-2, -2, 2, 2).contains(M->position().toPoint())) break;
      FDragging = true;
      FSource = Selection();
      FCount = 0;
      return true;  // the grid keeps its selection
    }
    case QEvent::MouseMove: {
      auto* M = static_cast<QMouseEvent*>(Event);
      const QPoint At = M->position().toPoint();
      if (FDragging) {
        Track(At);
        return true;
      }
      if (HandleRect().adjusted(-2, -2, 2, 2).contains(At))
        FView.viewport()->setCursor(Qt::CrossCursor);
      else
        FView.viewport()->unsetCursor();
      break;
    }
    case QEvent::MouseButtonRelease: {
      if (!FDragging) break;
      Track(static_cast<QMouseEvent*>(Event)->position().toPoint());
      FDragging = false;
      Refresh();
      if (FCount > 0) FFill(FSource, FDirection, FCount);
      return true;
    }
    default:
      break;
  }
  return QWidget::eventFilter(Watched, Event);
}

}  // namespace numora

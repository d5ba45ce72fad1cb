#include "UndoListMenu.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>
#include <algorithm>

namespace numora {

namespace {
constexpr int kItemWidth = 90;
constexpr int kFooterExtra = 10;
}  // namespace

UndoListWidget::UndoListWidget(const QString& Format, QWidget* Parent)
    : QWidget(Parent), FFormat(Format) {
  setMouseTracking(true);
  setAccessibleName(Format.section(QLatin1Char(' '), 0, 0));
}

void UndoListWidget::SetItems(const QStringList& Items) {
  FItems = Items;
  FHover = -1;
  updateGeometry();
  adjustSize();
  update();
}

int UndoListWidget::ItemHeight() const {
  return fontMetrics().height() + 4;
}

QRect UndoListWidget::ItemRect(int Item) const {
  const int H = ItemHeight();
  if (Item < FItems.size()) return QRect(0, Item * H, width(), H);
  return QRect(0, int(FItems.size()) * H, width(), H + kFooterExtra);
}

int UndoListWidget::ItemAt(const QPoint& Pos) const {
  for (int I = 0; I < ItemCount(); ++I)
    if (ItemRect(I).contains(Pos)) return I;
  return -1;
}

QSize UndoListWidget::sizeHint() const {
  int W = kItemWidth;
  for (const QString& S : FItems) W = std::max(W, fontMetrics().horizontalAdvance(S) + 12);
  W = std::max(W, fontMetrics().horizontalAdvance(FFormat.arg(FItems.size() * 10)) + 12);
  return QSize(W, ItemCount() * ItemHeight() + kFooterExtra);
}

QString UndoListWidget::FooterText() const {
  const int N = FHover >= 0 && FHover < FItems.size() ? FHover + 1 : int(FItems.size());
  return FFormat.arg(N);
}

void UndoListWidget::paintEvent(QPaintEvent*) {
  QPainter P(this);
  const QPalette& Pal = palette();
  // The item under the mouse and all above it are highlighted: they are what a click runs.
  const int Upto = FHover >= int(FItems.size()) ? int(FItems.size()) - 1 : FHover;
  for (int I = 0; I < FItems.size(); ++I) {
    const QRect R = ItemRect(I);
    const bool Lit = I <= Upto;
    P.fillRect(R, Pal.color(Lit ? QPalette::Highlight : QPalette::Window));
    P.setPen(Pal.color(Lit ? QPalette::HighlightedText : QPalette::WindowText));
    P.drawText(R.adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, FItems[I]);
  }
  const QRect F = ItemRect(int(FItems.size()));
  P.fillRect(F, Pal.color(QPalette::Window));
  const QRect Frame = F.adjusted(1, 1, -2, -2);
  P.setPen(Pal.color(QPalette::Dark));
  P.drawLine(Frame.topLeft(), Frame.topRight());
  P.drawLine(Frame.topLeft(), Frame.bottomLeft());
  P.setPen(Pal.color(QPalette::Light));
  P.drawLine(Frame.bottomLeft(), Frame.bottomRight());
  P.drawLine(Frame.topRight(), Frame.bottomRight());
  P.setPen(Pal.color(QPalette::WindowText));
  P.drawText(Frame, Qt::AlignCenter, FooterText());
}

void UndoListWidget::mouseMoveEvent(QMouseEvent* Event) {
  const int I = ItemAt(Event->position().toPoint());
  if (I != FHover) {
    FHover = I;
    update();
  }
}

void UndoListWidget::mouseReleaseEvent(QMouseEvent* Event) {
  const int I = ItemAt(Event->position().toPoint());
  // The footer only shows the count.
  if (I >= 0 && I < FItems.size()) emit Chosen(I + 1);
}

void UndoListWidget::leaveEvent(QEvent*) {
  FHover = -1;
  update();
}

UndoListMenu::UndoListMenu(const QString& Title, const QString& Format,
                           std::function<QStringList()> Items, std::function<void(int)> Run,
                           QWidget* Parent)
    : QMenu(Title, Parent), FList(new UndoListWidget(Format, this)) {
  auto* Holder = new QWidgetAction(this);
  Holder->setText(Title);
  Holder->setDefaultWidget(FList);
  addAction(Holder);
  connect(this, &QMenu::aboutToShow, this, [this, Items] { FList->SetItems(Items()); });
  connect(FList, &UndoListWidget::Chosen, this, [this, Run](int Count) {
    close();
    Run(Count);
  });
}

}  // namespace numora

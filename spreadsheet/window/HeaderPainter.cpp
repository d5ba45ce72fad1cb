// The sheet's header cells.

#include "HeaderPainter.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QTableView>
#include <cstdint>

namespace numora {

int MulDiv(int A, int B, int C) {
  const int64_t Product = int64_t(A) * B;
  const int64_t Half = (C < 0 ? -int64_t(C) : int64_t(C)) / 2;
  const bool Negative = (Product < 0) != (C < 0);
  return int((Negative ? Product - (C < 0 ? -Half : Half) : Product + (C < 0 ? -Half : Half)) / C);
}

void GradientFill(QPainter& P, const QRect& R, const QColor& From, const QColor& To,
                  bool TopToBottom) {
  const int Start = TopToBottom ? R.top() : R.left();
  const int Length = TopToBottom ? R.height() : R.width();
  for (int I = 0; I < 256; ++I) {
    const int A = Start + MulDiv(I, Length, 256), B = Start + MulDiv(I + 1, Length, 256);
    if (B <= A) continue;
    const QColor Band(From.red() + MulDiv(I, To.red() - From.red(), 255),
                      From.green() + MulDiv(I, To.green() - From.green(), 255),
                      From.blue() + MulDiv(I, To.blue() - From.blue(), 255));
    if (TopToBottom)
      P.fillRect(QRect(R.left(), A, R.width(), B - A), Band);
    else
      P.fillRect(QRect(A, R.top(), B - A, R.height()), Band);
  }
}

HeaderPainter::HeaderPainter() : QProxyStyle() {}

void HeaderPainter::Install(QTableView& View) {
  auto* Painter = new HeaderPainter;
  Painter->setParent(&View);
  View.horizontalHeader()->setStyle(Painter);
  View.verticalHeader()->setStyle(Painter);
  if (auto* Corner = View.findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
    Corner->setStyle(Painter);
}

void HeaderPainter::drawControl(ControlElement Element, const QStyleOption* Option, QPainter* P,
                                const QWidget* Widget) const {
  const auto* Header = qstyleoption_cast<const QStyleOptionHeader*>(Option);
  if (Element != CE_Header || !Header) {
    QProxyStyle::drawControl(Element, Option, P, Widget);
    return;
  }
  const QPalette& Pal = Option->palette;
  const QColor Shadow = Pal.color(QPalette::Dark);
  const auto* HeaderView = qobject_cast<const QHeaderView*>(Widget);
  QRect R = Option->rect;
  P->save();
  if (!HeaderView) {
    // The corner cell.
    P->fillRect(R, Pal.color(QPalette::Button));
  } else {
    const bool Columns = HeaderView->orientation() == Qt::Horizontal;
    if (HeaderView->visualIndex(Header->section) == 0) {
      if (Columns)
        R.setLeft(R.left() - 1);
      else
        R.setTop(R.top() - 1);
    }
    const bool Highlighted = Header->state & QStyle::State_On;
    GradientFill(*P, R, Highlighted ? Shadow : Qt::white, Highlighted ? Qt::white : Shadow,
                 Columns);
  }
  P->setPen(Shadow);
  P->setBrush(Qt::NoBrush);
  P->drawRect(R.adjusted(0, 0, -1, -1));
  if (HeaderView) {
    P->setPen(Pal.color(QPalette::ButtonText));
    P->drawText(R.adjusted(3, 0, -3, 0).translated(0, 2),
                int(Header->textAlignment) | Qt::AlignVCenter, Header->text);
  }
  P->restore();
}

}  // namespace numora

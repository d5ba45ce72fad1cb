#include "TapeList.h"

#include <QPainter>

#include "numora/TapeFile.h"

namespace numora {

bool IsBlankLine(const QString& S) {
  return IsBlankTapeLine(S.toStdString());
}

void TapeLineDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                             const QModelIndex& Index) const {
  const auto* List = qobject_cast<const TapeList*>(Option.widget);
  const bool Selected = Option.state & QStyle::State_Selected;
  const QPalette& Pal = Option.palette;
  Painter->save();
  Painter->fillRect(Option.rect, Selected ? Pal.highlight() : Pal.base());
  Painter->setPen(Selected ? Pal.highlightedText().color() : Pal.text().color());
  Painter->setFont(Option.font);
  const QString Text = Index.data(Qt::DisplayRole).toString();
  QRect R = Option.rect;
  if (List && List->LeftAligned())
    R.setLeft(R.left() + 2);
  else
    R.setLeft(R.right() - QFontMetrics(Option.font).horizontalAdvance(Text) - 2);
  Painter->drawText(R, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
  Painter->restore();
}

QSize TapeLineDelegate::sizeHint(const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
  const QFontMetrics Metrics(Option.font);
  return {Metrics.horizontalAdvance(Index.data(Qt::DisplayRole).toString()) + 4,
          std::max(ItemHeight, Metrics.height())};
}

TapeList::TapeList(QWidget* Parent, bool LeftAligned)
    : QListWidget(Parent), FLeftAligned(LeftAligned) {
  setItemDelegate(new TapeLineDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setTextElideMode(Qt::ElideNone);
}

QStringList TapeList::Lines() const {
  QStringList Result;
  Result.reserve(count());
  for (int I = 0; I < count(); ++I) Result << item(I)->text();
  return Result;
}

void TapeList::SetLines(const QStringList& Lines) {
  clear();
  addItems(Lines);
}

void TapeList::AppendLine(const QString& Text) {
  if (count() > 0 && item(0)->text().isEmpty()) delete takeItem(0);
  addItem(Text);
  setCurrentRow(count() - 1);
  scrollToBottom();
}

void TapeList::SetColors(const QColor& Back, const QColor& Text) {
  QPalette Pal = palette();
  for (QPalette::ColorGroup G : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    Pal.setColor(G, QPalette::Base, Back);
    Pal.setColor(G, QPalette::Text, Text);
  }
  setPalette(Pal);
}

}  // namespace numora

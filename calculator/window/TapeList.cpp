#include "TapeList.h"

#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include "numora/calc/TapeFile.h"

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
  QFont Font = Option.font;
  // A recalculated line: a bar at its left and its text in italics.
  if (Index.data(TapeList::RecalculatedRole).toBool()) {
    Painter->fillRect(QRect(Option.rect.left(), Option.rect.top() + 1, 4, Option.rect.height() - 2),
                      QColor(0xd0, 0x60, 0x00));
    Font.setItalic(true);
  }
  Painter->setFont(Font);
  const QString Text = Index.data(Qt::DisplayRole).toString();
  QRect R = Option.rect;
  if (List && List->LeftAligned())
    R.setLeft(R.left() + 2);
  else
    R.setLeft(R.right() - QFontMetrics(Font).horizontalAdvance(Text) - 2);
  Painter->drawText(R, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Text);
  Painter->restore();
}

QSize TapeLineDelegate::sizeHint(const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
  const QFontMetrics Metrics(Option.font);
  return {Metrics.horizontalAdvance(Index.data(Qt::DisplayRole).toString()) + 4,
          std::max(ItemHeight, Metrics.height())};
}

QWidget* TapeLineDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
  auto* Editor = new QLineEdit(Parent);
  Editor->setObjectName(QStringLiteral("TapeLineEditor"));
  Editor->setAccessibleName(QStringLiteral("New value"));
  Editor->setToolTip(QStringLiteral("Type the new value and press Enter; Esc keeps the old one"));
  Editor->setAlignment(Qt::AlignRight);
  Editor->setFrame(false);
  return Editor;
}

void TapeLineDelegate::setEditorData(QWidget* Editor, const QModelIndex& Index) const {
  auto* Field = static_cast<QLineEdit*>(Editor);
  Field->setText(Index.data(Qt::DisplayRole).toString());
  Field->selectAll();
}

void TapeLineDelegate::setModelData(QWidget* Editor, QAbstractItemModel*,
                                    const QModelIndex& Index) const {
  auto* List = qobject_cast<TapeList*>(parent());
  if (!List) return;
  const QString Text = static_cast<QLineEdit*>(Editor)->text();
  // Once the field has closed: the change may replace the line it stands over. The line is
  // followed should rows come or go meanwhile.
  QTimer::singleShot(0, List, [List, Line = QPersistentModelIndex(Index), Text] {
    if (Line.isValid()) emit List->LineEdited(Line.row(), Text);
  });
}

TapeList::TapeList(QWidget* Parent, bool LeftAligned)
    : QListWidget(Parent), FLeftAligned(LeftAligned) {
  setItemDelegate(new TapeLineDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setTextElideMode(Qt::ElideNone);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // EditLine opens the field
}

QStringList TapeList::Lines() const {
  QStringList Result;
  Result.reserve(count());
  for (int I = 0; I < count(); ++I) Result << item(I)->text();
  return Result;
}

QStringList TapeList::Keys() const {
  QStringList Result;
  Result.reserve(count());
  for (int I = 0; I < count(); ++I) Result << item(I)->data(KeysRole).toString();
  return Result;
}

void TapeList::SetLines(const QStringList& Lines, const QStringList& Keys) {
  clear();
  addItems(Lines);
  if (Keys.size() == Lines.size())
    for (int I = 0; I < count(); ++I)
      if (!Keys[I].isEmpty()) item(I)->setData(KeysRole, Keys[I]);
}

void TapeList::EditLine(int Row) {
  QListWidgetItem* Item = item(Row);
  if (!Item) return;
  Item->setFlags(Item->flags() | Qt::ItemIsEditable);
  setCurrentItem(Item);
  scrollToItem(Item);
  editItem(Item);
}

void TapeList::InsertLine(int Row, const QString& Text, const QString& Keys, bool Recalculated) {
  auto* Item = new QListWidgetItem(Text);
  if (!Keys.isEmpty()) Item->setData(KeysRole, Keys);
  if (Recalculated) {
    Item->setData(RecalculatedRole, true);
    Item->setToolTip(QStringLiteral("Recalculated"));
    Item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("Recalculated"));
  }
  insertItem(Row, Item);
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

#pragma once
// The drop-down lists of the undo and redo buttons: the actions in order, the first k
// highlighted while the mouse is over the k-th, clicking it undoes (redoes) k actions, and
// a footer that reads "Undo 3 Actions" for the third. Rebuilt each time it opens.

#include <QMenu>
#include <QStringList>
#include <functional>

namespace numora {

class UndoListWidget : public QWidget {
  Q_OBJECT
 public:
  // Format holds %1 for the count ("Undo %1 Actions").
  UndoListWidget(const QString& Format, QWidget* Parent);

  void SetItems(const QStringList& Items);
  // The actions plus the footer.
  int ItemCount() const { return int(FItems.size()) + 1; }
  QString ItemText(int Item) const { return Item < FItems.size() ? FItems[Item] : QString(); }
  // The row under the mouse (-1 for none) and the footer's text for it.
  int Hovered() const { return FHover; }
  QString FooterText() const;
  QRect ItemRect(int Item) const;
  QSize sizeHint() const override;

 signals:
  void Chosen(int Count);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void leaveEvent(QEvent* Event) override;

 private:
  int ItemHeight() const;
  int ItemAt(const QPoint& Pos) const;

  QString FFormat;
  QStringList FItems;
  int FHover = -1;
};

class UndoListMenu : public QMenu {
  Q_OBJECT
 public:
  // Items answers the descriptions each time the menu opens; Run(k) undoes k actions.
  UndoListMenu(const QString& Title, const QString& Format, std::function<QStringList()> Items,
               std::function<void(int)> Run, QWidget* Parent);
  UndoListWidget* List() const { return FList; }

 private:
  UndoListWidget* FList;
};

}  // namespace numora

#pragma once
// The paper trail's list: one tape line per row, 16 pixels high or as the font needs, drawn
// right-aligned on the list's colour (or the highlight for the selected line). Each row keeps
// the keys that wrote its line; a line recalculated after a change is marked.

#include <QListWidget>
#include <QStyledItemDelegate>
#include <functional>

namespace numora {

// Empty, or only spaces and control characters.
bool IsBlankLine(const QString& S);

class TapeLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // 16 pixels, or more where the font needs it.
  static constexpr int ItemHeight = 16;
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  // A line is changed in a field over it; the list is told the text typed, the line itself
  // is left as it is.
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                        const QModelIndex& Index) const override;
  void setEditorData(QWidget* Editor, const QModelIndex& Index) const override;
  void setModelData(QWidget* Editor, QAbstractItemModel* Model,
                    const QModelIndex& Index) const override;
};

// A list of strings drawn by TapeLineDelegate; LeftAligned draws the text from the left
// (the comments dialog's list).
class TapeList : public QListWidget {
  Q_OBJECT
 public:
  explicit TapeList(QWidget* Parent = nullptr, bool LeftAligned = false);

  // Item data: the keys that wrote the line (TapeKeys.h), and whether it was recalculated.
  static constexpr int KeysRole = Qt::UserRole;
  static constexpr int RecalculatedRole = Qt::UserRole + 1;

  QStringList Lines() const;
  QStringList Keys() const;
  // Keys, when given, one per line.
  void SetLines(const QStringList& Lines, const QStringList& Keys = {});
  // Opens the field that changes line Row.
  void EditLine(int Row);
  // Inserts Text as line Row, with its keys and mark.
  void InsertLine(int Row, const QString& Text, const QString& Keys, bool Recalculated);
  // Appends Text, first dropping one empty line from the top (the blank lines of a cleared
  // tape scroll away one by one), and selects the new last line.
  void AppendLine(const QString& Text);
  // The list's background and text colours.
  void SetColors(const QColor& Back, const QColor& Text);
  bool LeftAligned() const { return FLeftAligned; }

 signals:
  // The user typed Text over line Row and pressed Enter.
  void LineEdited(int Row, const QString& Text);

 private:
  bool FLeftAligned;
};

}  // namespace numora

#pragma once
// The paper trail's list: one tape line per row, 16 pixels high or as the font needs, drawn
// right-aligned on the list's colour (or the highlight for the selected line).

#include <QListWidget>
#include <QStyledItemDelegate>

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
};

// A list of strings drawn by TapeLineDelegate; LeftAligned draws the text from the left
// (the comments dialog's list).
class TapeList : public QListWidget {
  Q_OBJECT
 public:
  explicit TapeList(QWidget* Parent = nullptr, bool LeftAligned = false);

  QStringList Lines() const;
  void SetLines(const QStringList& Lines);
  // Appends Text, first dropping one empty line from the top (the blank lines of a cleared
  // tape scroll away one by one), and selects the new last line.
  void AppendLine(const QString& Text);
  // The list's background and text colours.
  void SetColors(const QColor& Back, const QColor& Text);
  bool LeftAligned() const { return FLeftAligned; }

 private:
  bool FLeftAligned;
};

}  // namespace numora

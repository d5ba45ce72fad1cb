#pragma once
// The grid of the active sheet: cells drawn as the workbook styles them, merged cells as
// spans, hidden columns and rows, their widths and heights, the selection kept in step
// with the sheet's own, and in-place editing with the text as typed.

#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "SheetPainter.h"
#include "numora/sheet/SheetStyle.h"
#include "numora/sheet/Workbook.h"

namespace numora {

class SheetTableModel;

class SheetDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  SheetDelegate(SheetTableModel& Model, SheetPainter& Painter, QObject* Parent)
      : QStyledItemDelegate(Parent), FModel(Model), FPainter(Painter) {}

  void paint(QPainter* P, const QStyleOptionViewItem& Option,
             const QModelIndex& Index) const override;
  QWidget* createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                        const QModelIndex& Index) const override;

 signals:
  void EditingStarted() const;

 private:
  SheetTableModel& FModel;
  SheetPainter& FPainter;
};

// A sheet's row or column header that keeps the frozen sections in place: drawn at the start
// whatever the scrolling, and answering the mouse there as if nothing were scrolled.
class FrozenHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit FrozenHeader(Qt::Orientation Orientation, QWidget* Parent = nullptr);
  // The sections before Count stay put (0: none), shown from First (those before it are out
  // of sight: panes frozen while scrolled).
  void SetFrozen(int Count, int First = 0);
  int Frozen() const { return FFrozen; }
  int FirstFrozen() const { return FFirst; }
  // Pixels the frozen sections take.
  int FrozenLength() const;
  // The section at a position of the header's viewport, frozen ones included.
  int SectionAt(int Pos) const;
  // Where a section starts on the header's viewport, frozen ones included.
  int SectionStart(int Section) const;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;

 private:
  // A mouse event in the frozen part handled as if nothing were scrolled.
  template <class Base>
  void Forward(QMouseEvent* Event, Base Handler);
  // Where a frozen section starts, from the first one shown.
  int FrozenEdge(int Section) const;
  int FFrozen = 0;
  int FFirst = 0;
  bool FDragFrozen = false;  // the mouse was pressed on a frozen section
};

class SheetView : public QTableView {
  Q_OBJECT
 public:
  SheetView(SheetTableModel& Model, QWidget* Parent = nullptr);
  ~SheetView() override;

  SheetTableModel& Model() const { return FModel; }
  using QTableView::edit;
  SheetPainter& Painter() { return *FPainter; }

  // Widths, heights, hidden columns and rows and merged areas from the active sheet.
  void ApplyLayout();
  // A column as wide as its widest shown text (a double click on its header's edge); a
  // column with nothing in it keeps its width.
  void FitColumn(int Col);
  // The grid drawn at Percent of its size (10 to 400): cells, their texts, not the headers.
  void SetZoom(int Percent);
  int Zoom() const;
  // The view's selection from the active sheet's, scrolled into sight unless the sheet was
  // just shown (it opens where it was scrolled to, as its file keeps it).
  void ApplySheetSelection(bool Reveal = true);
  // Rows above and columns left of the current cell stay put while the rest scrolls (at A1,
  // those above and left of the middle of what is shown, as in the peers); Unfreeze lets
  // them go. Both are kept by the sheet.
  void FreezeAtCurrentCell();
  void Unfreeze();
  bool Frozen() const { return FFrozenCols > 0 || FFrozenRows > 0; }
  // Where a column or row starts on the viewport, frozen ones included.
  int ColumnX(int Col) const;
  int RowY(int Row) const;
  QModelIndex indexAt(const QPoint& Pos) const override;
  QRect visualRect(const QModelIndex& Index) const override;
  void scrollTo(const QModelIndex& Index, ScrollHint Hint = EnsureVisible) override;
  // The cell editor is open.
  bool Editing() const { return state() == QAbstractItemView::EditingState; }

  // Cells marked (the differences a workbook check found) until the marks are cleared: a
  // red frame around each, on its own sheet.
  void SetMarkedCells(std::set<sheet::CellPos> Cells);
  const std::set<sheet::CellPos>& MarkedCells() const { return FMarked; }

 signals:
  void EditingStarted();
  void EditingEnded();
  // A column or row is being resized to Size pixels.
  void ColumnResizing(int Size);
  void RowResizing(int Size);
  void ContextMenuAt(const QPoint& GlobalPos);
  void MouseReleased();
  void ZoomChanged(int Percent);

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) override;
  void commitData(QWidget* Editor) override;
  QModelIndex moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) override;
  void keyPressEvent(QKeyEvent* Event) override;
  bool edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) override;
  void contextMenuEvent(QContextMenuEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  // Ctrl+wheel zooms.
  void wheelEvent(QWheelEvent* Event) override;
  void currentChanged(const QModelIndex& Current, const QModelIndex& Previous) override;
  void dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                   const QList<int>& Roles = QList<int>()) override;
  void scrollContentsBy(int DX, int DY) override;
  void updateGeometries() override;

 private:
  void SelectionToSheet();
  QRect CellRect(int Col, int Row) const;
  // The frozen columns and rows from the sheet, the scroll bars kept off them, and the
  // headers' offsets set so that the scrolling part begins beside the frozen one.
  void ApplyFrozen();
  void PlaceScrolledPart();
  // One of the up to four parts of the grid: its columns and rows and where it is drawn.
  struct TPart {
    int FirstCol, LastCol, FirstRow, LastRow;
    QRect Area;
  };
  std::vector<TPart> Parts() const;
  void PaintPart(QPainter& P, const TPart& Part, const QRect& Dirty);
  FrozenHeader* FHeaders[2] = {nullptr, nullptr};
  int FFrozenCols = 0;
  int FFrozenRows = 0;
  bool FPlacing = false;  // the scroll bars are set from the sheet, not by the user
  SheetPainter::TGeometry Geometry() const;
  void PaintCommentMarks(QPainter& P, const sheet::Sheet& S, int FirstCol, int LastCol,
                         int FirstRow, int LastRow) const;
  // The frame around the sheet's selection, and repainting where it was and where it goes
  // (it reaches a pixel beyond the cells it frames).
  QRect SelectionFrame() const;
  void UpdateFrame();

  SheetTableModel& FModel;
  std::unique_ptr<SheetPainter> FPainter;
  SheetDelegate* FDelegate;
  bool FSyncing = false;
  int FZoom = 100;  // the active sheet's, as last applied
  // Sheet pixels on the zoomed screen and back.
  int Zoomed(int Pixels) const { return std::max(1, int(std::lround(Pixels * FZoom / 100.0))); }
  int Unzoomed(int Pixels) const { return std::max(1, int(std::lround(Pixels * 100.0 / FZoom))); }
  QRect FFrame;  // the frame as last painted
  std::set<sheet::CellPos> FMarked;
  // Enter after a row typed with Tab goes back to the column the row began in.
  int FTabStart = -1;
  bool FTabbing = false;
  // A text the cell refused keeps the editor open, also through the focus changes of the
  // box that tells why.
  bool FCommitting = false;
  bool FCommitFailed = false;
};

}  // namespace numora

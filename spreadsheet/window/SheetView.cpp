#include "SheetView.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "SheetAccessible.h"
#include "SheetTableModel.h"

namespace numora {

using namespace sheet;

void SheetDelegate::paint(QPainter* P, const QStyleOptionViewItem& Option,
                          const QModelIndex& Index) const {
  const int Col = Index.column(), Row = Index.row();
  FPainter.PaintCell(*P, Option.rect, FModel.ActiveSheet().GetCell(Col, Row),
                     FModel.PendingText(Col, Row));
  if (Option.state & QStyle::State_Selected) {
    QColor Shade = Option.palette.color(QPalette::Highlight);
    Shade.setAlpha(60);
    P->fillRect(Option.rect, Shade);
  }
}

QWidget* SheetDelegate::createEditor(QWidget* Parent, const QStyleOptionViewItem& Option,
                                     const QModelIndex& Index) const {
  QWidget* Editor = QStyledItemDelegate::createEditor(Parent, Option, Index);
  if (Editor) {
    Editor->setAccessibleName(QStringLiteral("Cell editor"));
    emit EditingStarted();
  }
  return Editor;
}

SheetView::SheetView(SheetTableModel& Model, QWidget* Parent)
    : QTableView(Parent), FModel(Model), FPainter(std::make_unique<SheetPainter>(palette())) {
  // Screen readers see the used range and the cells on screen, not the whole grid.
  InstallSheetAccessibility();
  setModel(&FModel);
  FDelegate = new SheetDelegate(FModel, *FPainter, this);
  setItemDelegate(FDelegate);
  connect(FDelegate, &SheetDelegate::EditingStarted, this, &SheetView::EditingStarted);
  // Grid lines are drawn with the borders, so that a border is never painted over.
  setShowGrid(false);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                  QAbstractItemView::EditKeyPressed);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  horizontalHeader()->setMinimumSectionSize(2);
  verticalHeader()->setMinimumSectionSize(2);
  horizontalHeader()->setHighlightSections(true);
  verticalHeader()->setHighlightSections(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  setAccessibleName(QStringLiteral("Sheet"));
  horizontalHeader()->setAccessibleName(QStringLiteral("Column headers"));
  verticalHeader()->setAccessibleName(QStringLiteral("Row headers"));
  // The corner button selects the whole sheet.
  if (auto* Corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
    Corner->setAccessibleName(QStringLiteral("Select the whole sheet"));

  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { SelectionToSheet(); });
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int Col, int, int Size) {
    if (FSyncing) return;
    FSyncing = true;
    FModel.ActiveSheet().SetColumnWidth(Col, Unzoomed(Size));
    FSyncing = false;
    emit ColumnResizing(Unzoomed(Size));
  });
  connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int Row, int, int Size) {
    if (FSyncing) return;
    FSyncing = true;
    FModel.ActiveSheet().SetRowHeight(Row, Unzoomed(Size));
    FSyncing = false;
    emit RowResizing(Unzoomed(Size));
  });
  // The item view's own fit measures through the delegate; the sheet's texts are measured
  // as they are painted.
  disconnect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  disconnect(verticalHeader(), &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
  connect(horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
          [this](int Col) { FitColumn(Col); });
  ApplyLayout();
  ApplySheetSelection();
}

void SheetView::FitColumn(int Col) {
  Sheet& S = FModel.ActiveSheet();
  const bool Merges = !S.MergedAreas().empty();
  int Widest = 0;
  for (int Row = 0, Rows = S.UsedRows(); Row < Rows; ++Row) {
    if (Merges && !S.MergedAreaAt(Col, Row).IsSingleCell()) continue;
    Widest = std::max(Widest, FPainter->FullTextWidth(S.GetCell(Col, Row)));
  }
  // The text's margins: 2 pixels before it, 3 after.
  if (Widest > 0) S.SetColumnWidth(Col, std::min(Unzoomed(Widest) + 5, 2000));
}

void SheetView::SetZoom(int Percent) {
  Percent = std::clamp(Percent, 10, 400);
  if (Percent == FZoom) return;
  FZoom = Percent;
  FPainter->SetScale(FZoom / 100.0);
  ApplyLayout();
  emit ZoomChanged(FZoom);
}

void SheetView::wheelEvent(QWheelEvent* Event) {
  if (!(Event->modifiers() & Qt::ControlModifier)) {
    QTableView::wheelEvent(Event);
    return;
  }
  // One notch is 10 %, as in the peers.
  const int Steps = Event->angleDelta().y() / 120;
  if (Steps != 0) SetZoom((FZoom / 10 + Steps) * 10);
  Event->accept();
}

SheetView::~SheetView() = default;

void SheetView::ApplyLayout() {
  if (FSyncing) return;
  FSyncing = true;
  Sheet& S = FModel.ActiveSheet();
  QHeaderView* H = horizontalHeader();
  QHeaderView* V = verticalHeader();
  H->setDefaultSectionSize(Zoomed(S.DefaultColumnWidth()));
  V->setDefaultSectionSize(Zoomed(Sheet::kDefaultRowHeight));
  for (int Col = 0; Col < kMaxColumns; ++Col) {
    if (H->sectionSize(Col) != Zoomed(S.ColumnWidth(Col)) && !S.IsColumnHidden(Col))
      H->resizeSection(Col, Zoomed(S.ColumnWidth(Col)));
    if (H->isSectionHidden(Col) != S.IsColumnHidden(Col))
      H->setSectionHidden(Col, S.IsColumnHidden(Col));
  }
  for (int Row = 0; Row < kMaxRows; ++Row) {
    if (V->sectionSize(Row) != Zoomed(S.RowHeight(Row)) && !S.IsRowHidden(Row))
      V->resizeSection(Row, Zoomed(S.RowHeight(Row)));
    if (V->isSectionHidden(Row) != S.IsRowHidden(Row)) V->setSectionHidden(Row, S.IsRowHidden(Row));
  }
  clearSpans();
  for (const Rect& R : S.MergedAreas())
    if (!R.IsSingleCell()) setSpan(R.Top, R.Left, R.Height(), R.Width());
  FSyncing = false;
  viewport()->update();
}

void SheetView::ApplySheetSelection() {
  if (FSyncing) return;
  FSyncing = true;
  const Rect R = FModel.ActiveSheet().Selection();
  const QModelIndex TopLeft = FModel.index(R.Top, R.Left);
  selectionModel()->setCurrentIndex(TopLeft, QItemSelectionModel::NoUpdate);
  selectionModel()->select(QItemSelection(TopLeft, FModel.index(R.Bottom, R.Right)),
                           QItemSelectionModel::ClearAndSelect);
  FSyncing = false;
  UpdateFrame();
  viewport()->update();
}

void SheetView::SelectionToSheet() {
  if (FSyncing) return;
  const QItemSelection Sel = selectionModel()->selection();
  Rect R;
  if (Sel.isEmpty()) {
    const QModelIndex C = currentIndex();
    if (!C.isValid()) return;
    R = sheet::CellRect(C.column(), C.row());
  } else {
    R = Rect{kMaxColumns, kMaxRows, -1, -1};
    for (const QItemSelectionRange& Range : Sel) {
      R.Left = std::min(R.Left, Range.left());
      R.Top = std::min(R.Top, Range.top());
      R.Right = std::max(R.Right, Range.right());
      R.Bottom = std::max(R.Bottom, Range.bottom());
    }
  }
  Sheet& S = FModel.ActiveSheet();
  if (S.Selection() == R) return;
  FSyncing = true;
  S.SetSelection(R);
  FSyncing = false;
  UpdateFrame();
}

void SheetView::currentChanged(const QModelIndex& Current, const QModelIndex& Previous) {
  QTableView::currentChanged(Current, Previous);
  if (!FTabbing) FTabStart = -1;
  if (selectionModel()->selection().isEmpty()) SelectionToSheet();
}

SheetPainter::TGeometry SheetView::Geometry() const {
  SheetPainter::TGeometry G;
  G.Column = [this](int Col) {
    return SheetPainter::TSpan{columnViewportPosition(Col),
                               isColumnHidden(Col) ? 0 : columnWidth(Col)};
  };
  G.Row = [this](int Row) {
    return SheetPainter::TSpan{rowViewportPosition(Row), isRowHidden(Row) ? 0 : rowHeight(Row)};
  };
  return G;
}

void SheetView::SetMarkedCells(std::set<sheet::CellPos> Cells) {
  FMarked = std::move(Cells);
  viewport()->update();
}

QRect SheetView::CellRect(int Col, int Row) const {
  if (isColumnHidden(Col) || isRowHidden(Row)) return {};
  return QRect(columnViewportPosition(Col), rowViewportPosition(Row), columnWidth(Col),
               rowHeight(Row));
}

// The grid is drawn here rather than cell by cell through the item view: one pass over the
// cells the repaint concerns, merged areas once each, then the lines and the selection.
void SheetView::paintEvent(QPaintEvent* Event) {
  QPainter P(viewport());
  const QRect Dirty = Event->region().boundingRect();
  P.fillRect(Dirty, palette().color(QPalette::Base));
  // The cells the repaint concerns, with a cell more around it for the lines they share.
  const QRect Area = Dirty.adjusted(-4, -4, 4, 4) & viewport()->rect();
  int FirstCol = columnAt(Area.left()), LastCol = columnAt(Area.right());
  int FirstRow = rowAt(Area.top()), LastRow = rowAt(Area.bottom());
  if (FirstCol < 0 || FirstRow < 0) return;
  if (LastCol < 0) LastCol = kMaxColumns - 1;
  if (LastRow < 0) LastRow = kMaxRows - 1;
  Sheet& S = FModel.ActiveSheet();
  P.setClipRegion(Event->region());

  const SheetPainter::TGeometry G = Geometry();
  const int MaxCol =
      std::min(kMaxColumns - 1, std::max({LastCol, S.UsedColumns() - 1, S.Selection().Left}));
  FPainter->PaintCells(P, S, G, FirstCol, LastCol, FirstRow, LastRow, 0, MaxCol,
                       [this](int Col, int Row) { return FModel.PendingText(Col, Row); });
  FPainter->PaintLines(P, S, FirstCol, LastCol, FirstRow, LastRow, G, S.ShowGrid());
  PaintCommentMarks(P, S, FirstCol, LastCol, FirstRow, LastRow);

  // Marked cells: a red frame inside each and a corner flag.
  if (!FMarked.empty()) {
    const int SheetIndex = S.Index();
    P.setPen(QPen(QColor(220, 0, 0), 2));
    P.setBrush(Qt::NoBrush);
    for (int Col = FirstCol; Col <= LastCol; ++Col) {
      for (auto It = FMarked.lower_bound({SheetIndex, Col, FirstRow});
           It != FMarked.end() && It->Sheet == SheetIndex && It->Col == Col && It->Row <= LastRow;
           ++It) {
        const QRect Cell = CellRect(Col, It->Row);
        if (Cell.isEmpty()) continue;
        P.drawRect(Cell.adjusted(1, 1, -2, -2));
        const QPoint Flag[3] = {Cell.topLeft(), Cell.topLeft() + QPoint(7, 0),
                                Cell.topLeft() + QPoint(0, 7)};
        P.setBrush(QColor(220, 0, 0));
        P.drawPolygon(Flag, 3);
        P.setBrush(Qt::NoBrush);
      }
    }
  }

  // The selection: shaded, framed.
  const Rect Sel = S.Selection();
  const QRect Frame = SelectionFrame();
  FFrame = Frame;
  QColor Shade = palette().color(QPalette::Highlight);
  if (!Sel.IsSingleCell()) {
    Shade.setAlpha(50);
    P.fillRect(Frame, Shade);
  }
  P.setPen(QPen(palette().color(QPalette::Highlight), 2));
  P.setBrush(Qt::NoBrush);
  P.drawRect(Frame.adjusted(0, 0, -1, -1));
}

// A cell with a comment: a small red triangle in its top right corner.
void SheetView::PaintCommentMarks(QPainter& P, const Sheet& S, int FirstCol, int LastCol,
                                  int FirstRow, int LastRow) const {
  const CommentMap& Comments = S.Comments();
  P.save();
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(220, 0, 0));
  P.setRenderHint(QPainter::Antialiasing);
  for (auto It = Comments.lower_bound({FirstRow, 0});
       It != Comments.end() && It->first.first <= LastRow; ++It) {
    const auto [Row, Col] = It->first;
    if (Col < FirstCol || Col > LastCol) continue;
    // A comment in a merged area shows at the area's corner.
    const Rect Area = S.MergedAreaAt(Col, Row);
    const QRect Cell = Geometry().AreaRect(Area);
    if (Cell.isEmpty()) continue;
    const int Size = std::max(5, std::min({Cell.width(), Cell.height(), 7}));
    const QPointF Corner(Cell.right() + 1, Cell.top());
    const QPointF Mark[3] = {Corner, Corner - QPointF(Size, 0), Corner + QPointF(0, Size)};
    P.drawPolygon(Mark, 3);
  }
  P.restore();
}

QRect SheetView::SelectionFrame() const {
  const Rect Sel = FModel.ActiveSheet().Selection();
  auto Corner = [&](int Col, int Row, bool End) {
    const int X = columnViewportPosition(Col) + (End ? columnWidth(Col) : 0);
    const int Y = rowViewportPosition(Row) + (End ? rowHeight(Row) : 0);
    return QPoint(X, Y);
  };
  return QRect(Corner(Sel.Left, Sel.Top, false), Corner(Sel.Right, Sel.Bottom, true));
}

void SheetView::UpdateFrame() {
  const QRect Viewport = viewport()->rect();
  // The frame's pen reaches 2 pixels out of the cells (a whole column's frame runs far
  // beyond the viewport: only what is on screen counts).
  auto Touch = [&](const QRect& Frame) {
    if (Frame.isValid()) viewport()->update(Frame.adjusted(-3, -3, 3, 3) & Viewport);
  };
  Touch(FFrame);
  Touch(SelectionFrame());
}

void SheetView::dataChanged(const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                            const QList<int>& Roles) {
  QTableView::dataChanged(TopLeft, BottomRight, Roles);
  // A text runs on into the cells beside it: the rows concerned are repainted across.
  if (TopLeft.row() == BottomRight.row() && TopLeft.column() == BottomRight.column()) {
    const int Top = rowViewportPosition(TopLeft.row());
    viewport()->update(QRect(0, Top, viewport()->width(), rowHeight(TopLeft.row())));
  }
}

void SheetView::commitData(QWidget* Editor) {
  if (FCommitting) return;
  auto* Line = qobject_cast<QLineEdit*>(Editor);
  if (!Line) {
    QTableView::commitData(Editor);
    return;
  }
  FCommitting = true;
  FCommitFailed = !FModel.setData(currentIndex(), Line->text(), Qt::EditRole);
  FCommitting = false;
}

void SheetView::closeEditor(QWidget* Editor, QAbstractItemDelegate::EndEditHint Hint) {
  // The box telling a refused text took the focus: the editor stays.
  if (FCommitting) return;
  if (FCommitFailed && Hint != QAbstractItemDelegate::RevertModelCache) {
    // The text stays in the editor, to be corrected.
    FCommitFailed = false;
    Editor->setFocus();
    return;
  }
  FCommitFailed = false;
  const QModelIndex Current = currentIndex();
  // Enter ends the edit and moves to the cell below, as in every spreadsheet; Tab to the
  // cell on the right without editing it.
  const bool Down = Hint == QAbstractItemDelegate::SubmitModelCache;
  const bool Right = Hint == QAbstractItemDelegate::EditNextItem;
  QTableView::closeEditor(Editor, Down || Right ? QAbstractItemDelegate::NoHint : Hint);
  emit EditingEnded();
  if (Right && Current.column() + 1 < kMaxColumns) {
    if (FTabStart < 0) FTabStart = Current.column();
    FTabbing = true;
    setCurrentIndex(FModel.index(Current.row(), Current.column() + 1));
    FTabbing = false;
  } else if (Down && Current.row() + 1 < kMaxRows) {
    const int Col = FTabStart >= 0 ? FTabStart : Current.column();
    setCurrentIndex(FModel.index(Current.row() + 1, Col));
  }
}

// Ctrl+Arrow goes to the edge of the data: along filled cells to the last one, or across
// empty ones to the next filled one (or the sheet's edge); Ctrl+End to the last used cell,
// Ctrl+Home to A1.
QModelIndex SheetView::moveCursor(CursorAction Action, Qt::KeyboardModifiers Modifiers) {
  const QModelIndex Current = currentIndex();
  if (!Current.isValid() || !(Modifiers & Qt::ControlModifier))
    return QTableView::moveCursor(Action, Modifiers);
  Sheet& S = FModel.ActiveSheet();
  int DCol = 0, DRow = 0;
  switch (Action) {
    case MoveHome:
      return FModel.index(0, 0);
    case MoveEnd:
      return FModel.index(std::max(0, S.UsedRows() - 1), std::max(0, S.UsedColumns() - 1));
    case MoveUp:
      DRow = -1;
      break;
    case MoveDown:
      DRow = 1;
      break;
    case MoveLeft:
      DCol = -1;
      break;
    case MoveRight:
      DCol = 1;
      break;
    default:
      return QTableView::moveCursor(Action, Modifiers);
  }
  int Col = Current.column(), Row = Current.row();
  auto Inside = [](int C, int R) { return C >= 0 && C < kMaxColumns && R >= 0 && R < kMaxRows; };
  auto Filled = [&S](int C, int R) { return !S.GetCell(C, R).IsEmpty(); };
  if (!Inside(Col + DCol, Row + DRow)) return Current;
  if (Filled(Col, Row) && Filled(Col + DCol, Row + DRow)) {
    while (Inside(Col + DCol, Row + DRow) && Filled(Col + DCol, Row + DRow)) {
      Col += DCol;
      Row += DRow;
    }
  } else {
    Col += DCol;
    Row += DRow;
    while (!Filled(Col, Row) && Inside(Col + DCol, Row + DRow)) {
      Col += DCol;
      Row += DRow;
    }
  }
  return FModel.index(Row, Col);
}

// F2 and a double click edit the cell's text from its end, nothing selected.
bool SheetView::edit(const QModelIndex& Index, EditTrigger Trigger, QEvent* Event) {
  const bool Opened = QTableView::edit(Index, Trigger, Event);
  if (Opened && (Trigger == EditKeyPressed || Trigger == DoubleClicked))
    if (auto* Line = qobject_cast<QLineEdit*>(indexWidget(Index))) {
      Line->deselect();
      Line->end(false);
    }
  return Opened;
}

void SheetView::keyPressEvent(QKeyEvent* Event) {
  const int Key = Event->key();
  // Enter on the grid moves down (Shift+Enter up), back to where a Tab-typed row began.
  if (!Editing() && (Key == Qt::Key_Return || Key == Qt::Key_Enter) &&
      !(Event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
    const QModelIndex Current = currentIndex();
    if (!Current.isValid()) return;
    const bool Up = Event->modifiers() & Qt::ShiftModifier;
    const int Row = std::clamp(Current.row() + (Up ? -1 : 1), 0, kMaxRows - 1);
    const int Col = FTabStart >= 0 ? FTabStart : Current.column();
    setCurrentIndex(FModel.index(Row, Col));
    return;
  }
  // Ctrl+Shift+Arrow (or End, Home) grows the selection to where Ctrl alone would go; the
  // item view would only move.
  const auto Mods = Event->modifiers() & ~Qt::KeypadModifier;
  if (!Editing() && Mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
    CursorAction Action;
    bool Known = true;
    switch (Key) {
      case Qt::Key_Up:
        Action = MoveUp;
        break;
      case Qt::Key_Down:
        Action = MoveDown;
        break;
      case Qt::Key_Left:
        Action = MoveLeft;
        break;
      case Qt::Key_Right:
        Action = MoveRight;
        break;
      case Qt::Key_Home:
        Action = MoveHome;
        break;
      case Qt::Key_End:
        Action = MoveEnd;
        break;
      default:
        Known = false;
        Action = MoveNext;
        break;
    }
    const QModelIndex Current = currentIndex();
    if (Known && Current.isValid()) {
      const QModelIndex To = moveCursor(Action, Qt::ControlModifier);
      // The selection's corner opposite the current cell stays.
      const Rect Sel = FModel.ActiveSheet().Selection();
      const int AnchorCol = Current.column() == Sel.Left ? Sel.Right : Sel.Left;
      const int AnchorRow = Current.row() == Sel.Top ? Sel.Bottom : Sel.Top;
      selectionModel()->setCurrentIndex(To, QItemSelectionModel::NoUpdate);
      selectionModel()->select(QItemSelection(FModel.index(AnchorRow, AnchorCol), To),
                               QItemSelectionModel::ClearAndSelect);
      scrollTo(To);
      return;
    }
  }
  QTableView::keyPressEvent(Event);
}

void SheetView::contextMenuEvent(QContextMenuEvent* Event) {
  emit ContextMenuAt(Event->globalPos());
}

void SheetView::mouseReleaseEvent(QMouseEvent* Event) {
  QTableView::mouseReleaseEvent(Event);
  emit MouseReleased();
}

}  // namespace numora

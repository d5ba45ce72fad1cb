#include "SheetAccessible.h"

#include <QAccessible>
#include <QAccessibleTableCellInterface>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QPointer>
#include <algorithm>
#include <map>

#include "SheetTableModel.h"
#include "SheetView.h"

namespace numora {

using namespace sheet;

namespace {

class TSheetTable;

class TSheetCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  TSheetCell(TSheetTable* Table, SheetView* View, int Row, int Col)
      : FTable(Table), FView(View), FRow(Row), FCol(Col) {}

  bool isValid() const override { return !FView.isNull(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text T) const override {
    if (!isValid()) return {};
    Sheet& S = FView->Model().ActiveSheet();
    if (T == QAccessible::Name || T == QAccessible::Value)
      return QString::fromStdString(S.GetCell(FCol, FRow).DisplayText());
    if (T == QAccessible::Description)
      return QString::fromStdString(ColumnName(FCol)) + QString::number(FRow + 1);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect R = FView->visualRect(FView->Model().index(FRow, FCol));
    return QRect(FView->viewport()->mapToGlobal(R.topLeft()), R.size());
  }
  QAccessible::Role role() const override { return QAccessible::Cell; }
  QAccessible::State state() const override {
    QAccessible::State St;
    if (!isValid()) return St;
    St.selectable = true;
    St.focusable = true;
    St.selected = isSelected();
    const QModelIndex Current = FView->currentIndex();
    St.focused = Current.row() == FRow && Current.column() == FCol;
    const QRect Visible = FView->viewport()->rect();
    St.invisible = !Visible.intersects(FView->visualRect(FView->Model().index(FRow, FCol)));
    return St;
  }
  void* interface_cast(QAccessible::InterfaceType T) override {
    return T == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                : nullptr;
  }

  bool isSelected() const override {
    return isValid() && FView->Model().ActiveSheet().Selection().Contains(FCol, FRow);
  }
  QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
  QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return FCol; }
  int rowIndex() const override { return FRow; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface* table() const override;

 private:
  TSheetTable* FTable;
  QPointer<SheetView> FView;
  int FRow, FCol;
};

class TSheetTable : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit TSheetTable(SheetView* View)
      : QAccessibleWidget(View, QAccessible::Table), FView(View) {}
  ~TSheetTable() override {
    for (const auto& [Key, Id] : FCells) QAccessible::deleteAccessibleInterface(Id);
  }

  void* interface_cast(QAccessible::InterfaceType T) override {
    if (T == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(T);
  }
  QString text(QAccessible::Text T) const override {
    if (T == QAccessible::Name) return FView->accessibleName();
    return QAccessibleWidget::text(T);
  }

  // The table reaches to the used range and to the last cell on screen, whichever is further.
  int rowCount() const override {
    Sheet& S = FView->Model().ActiveSheet();
    const int Last = FView->rowAt(FView->viewport()->height() - 1);
    return std::clamp(std::max(S.UsedRows(), (Last < 0 ? kMaxRows - 1 : Last) + 1), 1, kMaxRows);
  }
  int columnCount() const override {
    Sheet& S = FView->Model().ActiveSheet();
    const int Last = FView->columnAt(FView->viewport()->width() - 1);
    return std::clamp(std::max(S.UsedColumns(), (Last < 0 ? kMaxColumns - 1 : Last) + 1), 1,
                      kMaxColumns);
  }
  int childCount() const override { return rowCount() * columnCount(); }
  QAccessibleInterface* child(int Index) const override {
    const int Cols = columnCount();
    if (Index < 0 || Index >= childCount()) return nullptr;
    return cellAt(Index / Cols, Index % Cols);
  }
  int indexOfChild(const QAccessibleInterface* Child) const override {
    if (!Child || Child->role() != QAccessible::Cell) return -1;
    auto* Cell = const_cast<QAccessibleInterface*>(Child)->tableCellInterface();
    return Cell ? Cell->rowIndex() * columnCount() + Cell->columnIndex() : -1;
  }
  QAccessibleInterface* childAt(int X, int Y) const override {
    const QPoint P = FView->viewport()->mapFromGlobal(QPoint(X, Y));
    const QModelIndex I = FView->indexAt(P);
    return I.isValid() ? cellAt(I.row(), I.column()) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    const QModelIndex I = FView->currentIndex();
    return I.isValid() ? cellAt(I.row(), I.column()) : nullptr;
  }

  QAccessibleInterface* cellAt(int Row, int Col) const override {
    if (Row < 0 || Col < 0 || Row >= kMaxRows || Col >= kMaxColumns) return nullptr;
    const auto Key = std::pair{Row, Col};
    auto It = FCells.find(Key);
    if (It != FCells.end()) {
      if (QAccessibleInterface* Known = QAccessible::accessibleInterface(It->second)) return Known;
    }
    auto* Cell = new TSheetCell(const_cast<TSheetTable*>(this), FView, Row, Col);
    FCells[Key] = QAccessible::registerAccessibleInterface(Cell);
    return Cell;
  }
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QString columnDescription(int Col) const override {
    return QString::fromStdString(ColumnName(Col));
  }
  QString rowDescription(int Row) const override { return QString::number(Row + 1); }
  int selectedCellCount() const override {
    const Rect R = Clipped(FView->Model().ActiveSheet().Selection());
    return R.Width() * R.Height();
  }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> Cells;
    const Rect R = Clipped(FView->Model().ActiveSheet().Selection());
    for (int Row = R.Top; Row <= R.Bottom; ++Row)
      for (int Col = R.Left; Col <= R.Right; ++Col) Cells << cellAt(Row, Col);
    return Cells;
  }
  int selectedColumnCount() const override { return int(selectedColumns().size()); }
  int selectedRowCount() const override { return int(selectedRows().size()); }
  QList<int> selectedColumns() const override {
    QList<int> L;
    const Rect R = FView->Model().ActiveSheet().Selection();
    if (R.Top == 0 && R.Bottom == kMaxRows - 1)
      for (int C = R.Left; C <= std::min(R.Right, columnCount() - 1); ++C) L << C;
    return L;
  }
  QList<int> selectedRows() const override {
    QList<int> L;
    const Rect R = FView->Model().ActiveSheet().Selection();
    if (R.Left == 0 && R.Right == kMaxColumns - 1)
      for (int Row = R.Top; Row <= std::min(R.Bottom, rowCount() - 1); ++Row) L << Row;
    return L;
  }
  bool isColumnSelected(int Col) const override { return selectedColumns().contains(Col); }
  bool isRowSelected(int Row) const override { return selectedRows().contains(Row); }
  bool selectRow(int Row) override {
    FView->Model().ActiveSheet().SetSelection(Rect{0, Row, kMaxColumns - 1, Row});
    return true;
  }
  bool selectColumn(int Col) override {
    FView->Model().ActiveSheet().SetSelection(Rect{Col, 0, Col, kMaxRows - 1});
    return true;
  }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }
  QAccessibleInterface* table() const { return const_cast<TSheetTable*>(this); }
  void modelChange(QAccessibleTableModelChangeEvent*) override {}

 private:
  // A selection as far as the table reaches (a whole column is the table's rows of it).
  Rect Clipped(const Rect& R) const {
    return Rect{R.Left, R.Top, std::min(R.Right, columnCount() - 1),
                std::min(R.Bottom, rowCount() - 1)};
  }

  SheetView* FView;
  mutable std::map<std::pair<int, int>, QAccessible::Id> FCells;
};

QWindow* TSheetCell::window() const {
  return FTable->window();
}
QAccessibleInterface* TSheetCell::parent() const {
  return FTable;
}
QAccessibleInterface* TSheetCell::table() const {
  return FTable;
}

QAccessibleInterface* Factory(const QString& ClassName, QObject* Object) {
  if (ClassName == QLatin1String("numora::SheetView") && Object && Object->isWidgetType())
    if (auto* View = qobject_cast<SheetView*>(Object)) return new TSheetTable(View);
  return nullptr;
}

}  // namespace

void InstallSheetAccessibility() {
  static const bool Installed = (QAccessible::installFactory(Factory), true);
  (void)Installed;
}

}  // namespace numora

#pragma once
// The spreadsheet window's Tools menu: Check Workbook, which lists in a dock every formula
// whose recalculated value differs from the one saved in the file (a click goes to the
// cell; the cells stay marked until the list is closed), and Plot Selection, which hands a
// block of numbers to the 3D plot as a surface.

#include <QDockWidget>
#include <QObject>
#include <QString>
#include <functional>

#include "numora/sheet/RangeGrid.h"
#include "numora/sheet/WorkbookCheck.h"

class QLabel;
class QTreeWidget;

namespace numora {

class SheetWindow;

// The dock of the check's list; closing it tells the tools to clear the marks.
class CheckWorkbookDock : public QDockWidget {
  Q_OBJECT
 public:
  explicit CheckWorkbookDock(QWidget* Parent);
  QTreeWidget* List() const { return FList; }
  QLabel* Summary() const { return FSummary; }

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* Event) override;

 private:
  QTreeWidget* FList;
  QLabel* FSummary;
};

class SheetTools : public QObject {
  Q_OBJECT
 public:
  // Opens the plot of a block: the window to stand over, the grid, and its name
  // ("Sheet1!B2:F9").
  using TPlotOpener =
      std::function<void(QWidget* Parent, const sheet::RangeGrid& Grid, const QString& Title)>;

  explicit SheetTools(SheetWindow& Window);

  // Without an opener (no plot window in this program) Plot Selection stays disabled.
  void SetPlotOpener(TPlotOpener Opener);

  // Compares the formulas with the results the file saved, lists the differences in the
  // dock and marks their cells.
  void CheckWorkbook();
  // Closes the list and clears the marks.
  void CloseCheck();
  // Goes to the cell of the list's row INDEX: its sheet, selected and scrolled to.
  void GoToFinding(int Index);
  const sheet::CheckReport& Report() const { return FReport; }
  CheckWorkbookDock* CheckDock() const { return FDock; }

  // Plots the selection of the active sheet; tells the user when it holds no surface.
  void PlotSelection();

 private:
  void ShowReport();

  SheetWindow& FWindow;
  CheckWorkbookDock* FDock = nullptr;
  sheet::CheckReport FReport;
  TPlotOpener FPlotOpener;
};

}  // namespace numora

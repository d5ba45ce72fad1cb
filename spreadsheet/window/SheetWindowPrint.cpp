// Printing the active sheet through Qt Print Support: Letter, landscape, half-inch margins,
// scaled to fit the page width, the "Portrait" and "Landscape" styles with their footers,
// and a print area; cells are drawn as on screen (grid, borders, fonts and fills).

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "SheetPages.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

namespace {

// The name a printed document goes by, and the file "Print to File" proposes: the
// workbook's own name without its folder (the dialog puts the folder in front).
QString DocumentName(const QString& File) {
  const QString Name = QFileInfo(File).completeBaseName();
  return Name.isEmpty() ? QStringLiteral("Numora Spreadsheet") : Name;
}

}  // namespace

QPrinter& SheetWindow::Printer() {
  if (!FPrinter) {
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    SetUpPage(*FPrinter, PrintStyleNamed(FPrintStyle));
  }
  FPrinter->setDocName(DocumentName(FDocument.FileName()));
  return *FPrinter;
}

void SheetWindow::SetPrintStyle(const QString& Style) {
  FPrintStyle = QLatin1String(PrintStyleNamed(Style).Name);
  if (FPrinter) FPrinter->setPageOrientation(PrintStyleNamed(Style).Orientation);
}

void SheetWindow::SetPrintArea() {
  const Rect R = Selection();
  if (R.IsSingleCell() &&
      Prompts().Ask(TMessageKind::Warning, QStringLiteral("Numora Spreadsheet"),
                    QStringLiteral("You've selected a single cell for print area.\r\n\r\nIf "
                                   "this is correct, click OK.\r\nIf you selected single cell "
                                   "by mistake, click Cancel, select the cell you want to "
                                   "include, and then click Set Print Area again."),
                    pbOk | pbCancel) != pbOk)
    return;
  FPrintArea = R;
  FPrintAreaSheet = FBook->ActiveSheetIndex();
}

void SheetWindow::ClearPrintArea() {
  FPrintArea.reset();
}

void SheetWindow::PrintSheet(QPrinter& Device) {
  Sheet& S = FBook->ActiveSheet();
  // A sheet whose file set its pages up prints on them.
  if (const auto& File = S.PageSetup()) SetUpPage(Device, PrintStyleNamed(FPrintStyle), &*File);
  Rect Area = PrintedArea(S);
  if (FPrintArea && FPrintAreaSheet == FBook->ActiveSheetIndex()) Area = *FPrintArea;
  if (!PrintSheetPages(Device, S, Area, PrintStyleNamed(FPrintStyle), nullptr,
                       QFileInfo(FDocument.FileName()).fileName()))
    ReportError(QStringLiteral("The printer could not be started."));
}

void SheetWindow::PrintPreview() {
  QPrintPreviewDialog Dialog(&Printer(), this);
  Dialog.setWindowTitle(QStringLiteral("Print Preview"));
  connect(&Dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* Device) { PrintSheet(*Device); });
  Dialog.exec();
}

void SheetWindow::PrintWithDialog() {
  QPrintDialog Dialog(&Printer(), this);
  if (Dialog.exec() == QDialog::Accepted) PrintSheet(Printer());
}

void SheetWindow::PageSetup() {
  QPageSetupDialog Dialog(&Printer(), this);
  Dialog.exec();
}

}  // namespace numora

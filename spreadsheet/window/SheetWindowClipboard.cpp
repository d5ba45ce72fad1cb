// The spreadsheet window's clipboard: cells go out as tab-separated text and as an HTML
// table (other spreadsheets keep the cells), and come back as cells of this workbook, as
// tab-separated text from elsewhere, or as one line of text for the active cell.

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "SheetHtml.h"
#include "SheetTableModel.h"
#include "SheetView.h"
#include "numora/sheet/SheetHtmlPaste.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

using namespace sheet;

void SheetWindow::CopySelection(bool Cut) {
  CommitCellEdit();
  Sheet& S = FBook->ActiveSheet();
  const Rect R = Selection();
  auto* Data = new QMimeData;
  FClipboardText = S.CopyText(R);
  Data->setText(QString::fromStdString(FClipboardText));
  Data->setHtml(CellsAsHtml(S, R, FView->Painter()));
  if (Cut)
    S.Cut(R);
  else
    S.Copy(R);
  QGuiApplication::clipboard()->setMimeData(Data);
}

void SheetWindow::PasteClipboard() {
  CommitCellEdit();
  const QMimeData* Data = QGuiApplication::clipboard()->mimeData();
  if (!Data || (!Data->hasText() && !Data->hasHtml())) return;
  Sheet& S = FBook->ActiveSheet();
  const Rect R = Selection();
  std::string Text = Data->text().toStdString();
  try {
    // Our own cells come back with their formulas and formats.
    if (FBook->HasClipboard() && Text == FClipboardText) {
      S.Paste(R);
      return;
    }
    // Another spreadsheet's cells come with their values and looks in an HTML table.
    if (Data->hasHtml()) {
      const HtmlTable Table = ReadHtmlTable(Data->html().toStdString());
      if (!Table.empty()) {
        S.SetSelection(PasteHtmlTable(S, R.Left, R.Top, Table));
        return;
      }
    }
    if (Text.empty()) return;
    // One line (other programs end even a single cell with a line break) is the active
    // cell's text; anything else is a block of cells from the active cell on.
    std::string Line = Text;
    while (!Line.empty() && (Line.back() == '\n' || Line.back() == '\r')) Line.pop_back();
    if (Line.find_first_of("\t\r\n") == std::string::npos) {
      FModel->setData(FModel->index(R.Top, R.Left), QString::fromStdString(Line), Qt::EditRole);
      return;
    }
    S.PasteText(sheet::CellRect(R.Left, R.Top), Text);
  } catch (const std::exception& E) {
    ReportError(QString::fromUtf8(E.what()));
  }
}

}  // namespace numora

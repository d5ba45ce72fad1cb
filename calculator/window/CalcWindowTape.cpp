// The paper tape of the calculator window: lines added, copied, pasted back as values,
// deleted, annotated, printed, and kept in the tape file between runs.

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

#include "CommentsDialog.h"
#include "TapeList.h"
#include "numora/CalcWindow.h"
#include "numora/NmFiles.h"
#include "numora/NmNumText.h"
#include "numora/TapeFile.h"

namespace numora {

namespace {

std::vector<std::string> StdLines(const QStringList& Lines) {
  std::vector<std::string> Result;
  Result.reserve(size_t(Lines.size()));
  for (const QString& Line : Lines) Result.push_back(Line.toStdString());
  return Result;
}

QStringList QtLines(const std::vector<std::string>& Lines) {
  QStringList Result;
  Result.reserve(qsizetype(Lines.size()));
  for (const std::string& Line : Lines) Result << QString::fromStdString(Line);
  return Result;
}

}  // namespace

void CalcWindow::AddTapeLine(const QString& Text) {
  FTapeList->AppendLine(Text == QLatin1String("%") ? QStringLiteral("% of") : Text);
}

void CalcWindow::ClearTape() {
  FTapeList->clear();
  for (int I = 0; I < 10; ++I) FTapeList->addItem(QString());
  FEngine->ClearTrail();
  FEngine->AllClear();
  FOperatorPending = false;
}

void CalcWindow::CopyTapeLine() {
  if (QListWidgetItem* Item = FTapeList->currentItem(); Item && Item->isSelected())
    QGuiApplication::clipboard()->setText(Item->text());
}

QString CalcWindow::TapeText() const {
  return QString::fromStdString(numora::TapeText(StdLines(FTapeList->Lines())));
}

void CalcWindow::CopyTape() {
  QGuiApplication::clipboard()->setText(TapeText());
}

void CalcWindow::PasteFromTape() {
  QListWidgetItem* Item = FTapeList->currentItem();
  if (!Item || !Item->isSelected()) return;
  QString S = Item->text();
  if (IsBlankLine(S)) return;  // an empty line holds no value to enter
  if (S.contains(QLatin1String("[M:"))) S = S.mid(3);
  if (S.endsWith(QLatin1Char(']'))) S.chop(1);
  FEngine->EnterValue(ParseValue(S.toStdString()));
  FOperatorPending = false;
}

void CalcWindow::DeleteTapeLine() {
  if (QListWidgetItem* Item = FTapeList->currentItem(); Item && Item->isSelected())
    delete FTapeList->takeItem(FTapeList->row(Item));
}

void CalcWindow::AddComment() {
  CommentsDialog Dialog(this);
  if (QScreen* Screen = screen()) {
    const QRect Area = Screen->availableGeometry();
    Dialog.move(Area.center() - QPoint(Dialog.width() / 2, Dialog.height() / 2));
  }
  if (Dialog.exec() != QDialog::Accepted) return;
  const QStringList Lines = Dialog.Comments();
  if (Lines.isEmpty() || IsBlankLine(Lines.join(QString()))) return;
  AddTapeLine(QStringLiteral("---Comment---"));
  for (const QString& Line : Lines)
    if (!IsBlankLine(Line)) AddTapeLine(Line);
  AddTapeLine(QStringLiteral("-------------"));
}

void CalcWindow::PrintTapeWithDialog() {
  // The preview first; its print button prints.
  QPrinter Printer;
  QPrintPreviewDialog Preview(&Printer, this);
  Preview.setObjectName(QStringLiteral("PrintPreview"));
  Preview.setWindowTitle(QStringLiteral("Numora PaperTrail"));
  connect(&Preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* P) { PrintTape(*P); });
  Preview.exec();
}

void CalcWindow::PrintTape(QPrinter& Printer) const {
  // Right-aligned as on the screen, with the date and time and "page n of m" on each page.
  Printer.setDocName(QStringLiteral("Numora PaperTrail"));
  QPainter Painter;
  if (!Painter.begin(&Printer)) return;
  QFont Font(QStringLiteral("Arial"), 8, QFont::Bold);
  Painter.setFont(Font);
  const QFontMetrics Metrics(Font, &Printer);
  const QRect Page = Printer.pageLayout().paintRectPixels(Printer.resolution());
  const QRect Area(0, 0, Page.width(), Page.height());
  const int Line = Metrics.lineSpacing();
  const int HeaderHeight = 2 * Line;
  const int PerPage = std::max(1, (Area.height() - HeaderHeight) / Line);
  const QStringList Lines = FTapeList->Lines();
  const int Pages = std::max<int>(1, int((Lines.size() + PerPage - 1) / PerPage));
  const QString When =
      QLocale::system().toString(QDateTime::currentDateTime(), QLocale::LongFormat);
  for (int PageIndex = 0; PageIndex < Pages; ++PageIndex) {
    if (PageIndex > 0) Printer.newPage();
    Painter.drawText(QRect(0, 0, Area.width(), Line), Qt::AlignLeft | Qt::AlignVCenter, When);
    Painter.drawText(QRect(0, 0, Area.width(), Line), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("Page %1 of %2").arg(PageIndex + 1).arg(Pages));
    Painter.drawLine(0, Line + Line / 4, Area.width(), Line + Line / 4);
    for (int I = 0; I < PerPage; ++I) {
      const qsizetype Index = qsizetype(PageIndex) * PerPage + I;
      if (Index >= Lines.size()) break;
      Painter.drawText(QRect(0, HeaderHeight + I * Line, Area.width(), Line),
                       Qt::AlignRight | Qt::AlignVCenter, Lines[Index]);
    }
  }
  Painter.end();
}

void CalcWindow::SaveTapeAs() {
  QFileDialog Dialog(this, QStringLiteral("Save Tape As"));
  Dialog.setObjectName(QStringLiteral("SaveTapeDialog"));
  Dialog.setOption(QFileDialog::DontUseNativeDialog);
  Dialog.setAcceptMode(QFileDialog::AcceptSave);
  const QString Csv = QStringLiteral("CSV table (*.csv)"),
                Text = QStringLiteral("Plain text (*.txt)");
  Dialog.setNameFilters({Csv, Text});
  Dialog.setDefaultSuffix(QStringLiteral("csv"));
  connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog, Csv](const QString& Filter) {
    Dialog.setDefaultSuffix(Filter == Csv ? QStringLiteral("csv") : QStringLiteral("txt"));
  });
  Dialog.selectFile(QStringLiteral("tape.csv"));
  if (Dialog.exec() != QDialog::Accepted || Dialog.selectedFiles().isEmpty()) return;
  SaveTapeTo(Dialog.selectedFiles().first());
}

bool CalcWindow::SaveTapeTo(const QString& File) {
  const std::vector<std::string> Lines = StdLines(FTapeList->Lines());
  std::string Contents;
  if (File.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
    Contents = TapeCsv(Lines);
  } else {
    for (const std::string& Line : Lines) Contents += Line + "\n";
  }
  const std::string Error = WriteFileAtomically(File.toStdString(), Contents);
  if (Error.empty()) return true;
  FReportError(QStringLiteral("Numora Pro"),
               QStringLiteral("Could not save %1:\n%2")
                   .arg(QDir::toNativeSeparators(File), QString::fromStdString(Error)));
  return false;
}

void CalcWindow::LoadTape() {
  TNmTapeLoad Loaded = LoadTapeFile(FTapeFile.toStdString());
  // An unreadable tape is left alone at exit, so that nothing replaces it.
  FTapeUnreadable = Loaded.Unreadable;
  if (Loaded.Unreadable) {
    FTapeList->clear();
    return;
  }
  if (Loaded.Lines.empty()) return;
  FTapeList->SetLines(QtLines(Loaded.Lines));
  FTapeList->setCurrentRow(FTapeList->count() - 1);
  FTapeList->scrollToBottom();
}

bool CalcWindow::SaveTape() {
  if (FTapeUnreadable) return true;
  // The list stays as it is: a session manager's save may come before more work.
  const std::string Error = SaveTapeFile(FTapeFile.toStdString(), StdLines(FTapeList->Lines()));
  if (!Error.empty()) {
    ReportSaveError(FTapeErrorShown, FTapeFile, QString::fromStdString(Error));
    return false;
  }
  return true;
}

}  // namespace numora

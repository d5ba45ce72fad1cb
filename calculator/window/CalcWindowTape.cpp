// The paper tape of the calculator window: lines added, copied, pasted back as values,
// deleted, annotated, printed, cleared (and brought back), and kept in the tape file, which
// is written a moment after each change so that a crash loses at most the last calculation.

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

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

// A change is written this long after it was made; changes in between go in the same write.
constexpr int SaveDelayMs = 200;

const char* const ClearHint = "Clear Paper Trail and do an All Clear on the Calculator";
const char* const RestoreHint = "Undo Clear: bring back the Paper Trail just cleared";

}  // namespace

void CalcWindow::AddTapeLine(const QString& Text) {
  FTapeList->AppendLine(Text == QLatin1String("%") ? QStringLiteral("% of") : Text);
}

void CalcWindow::ClearTape() {
  QStringList Cleared = FTapeList->Lines();
  {
    const QScopedValueRollback Editing(FEditingTape, true);
    FTapeList->clear();
    for (int I = 0; I < 10; ++I) FTapeList->addItem(QString());
  }
  FEngine->ClearTrail();
  FEngine->AllClear();
  FOperatorPending = false;
  // One click must not destroy a tape: it can be brought back until the next line comes.
  if (!FRestoreAction || IsBlankLine(Cleared.join(QString()))) return;
  FClearedTape = std::move(Cleared);
  OfferRestore(true);
  ShowMessage(QStringLiteral("Tape cleared: Ctrl+Z undoes"));
}

void CalcWindow::ClearOrRestoreTape() {
  if (!FClearedTape.isEmpty())
    RestoreClearedTape();
  else
    ClearTape();
}

void CalcWindow::RestoreClearedTape() {
  if (FClearedTape.isEmpty()) return;
  {
    const QScopedValueRollback Editing(FEditingTape, true);
    FTapeList->SetLines(std::exchange(FClearedTape, {}));
  }
  FTapeList->setCurrentRow(FTapeList->count() - 1);
  FTapeList->scrollToBottom();
  OfferRestore(false);
  ClearMessage();
}

void CalcWindow::OfferRestore(bool Offered) {
  if (!Offered) FClearedTape.clear();
  FRestoreAction->setEnabled(Offered);
  FRestoreAction->setVisible(Offered);
  QToolButton* Clear = Button("ClearTapeBtn");
  const QString Hint = QString::fromLatin1(Offered ? RestoreHint : ClearHint);
  Clear->setIcon(QIcon(Offered ? QStringLiteral(":/numora/icons/undoclear.svg")
                               : QStringLiteral(":/numora/icons/clearpaper.svg")));
  Clear->setAccessibleName(Offered ? QStringLiteral("Undo Clear") : Hint);
  Clear->setAccessibleDescription(Hint);
  for (auto& [W, Text] : FHints)
    if (W == Clear) Text = Hint;
  ApplyHintSettings();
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
  if (Loaded.LeftOutBytes > 0) {
    // Its newest part is on the tape; the whole file is kept aside before the tape, kept
    // within the cap from now on, replaces it.
    const std::filesystem::path Copy = KeepTapeFileCopy(FTapeFile.toStdString());
    QString Message = QStringLiteral(
                          "The paper trail file %1 is larger than 16 MiB. Its newest calculations "
                          "are on the tape; the oldest %2 MiB were left out.")
                          .arg(QDir::toNativeSeparators(FTapeFile))
                          .arg(double(Loaded.LeftOutBytes) / (1024 * 1024), 0, 'f', 1);
    if (!Copy.empty())
      Message += QStringLiteral("\nThe whole file was kept as %1.")
                     .arg(QDir::toNativeSeparators(QString::fromStdString(Copy.string())));
    FTapeCapTold = true;
    // Once the window is up.
    QTimer::singleShot(0, this,
                       [this, Message] { FReportError(QStringLiteral("Numora Pro"), Message); });
  }
  if (Loaded.Lines.empty()) return;
  FTapeList->SetLines(QtLines(Loaded.Lines));
  FTapeList->setCurrentRow(FTapeList->count() - 1);
  FTapeList->scrollToBottom();
}

void CalcWindow::KeepSaving() {
  FSaveTimer = new QTimer(this);
  FSaveTimer->setSingleShot(true);
  FSaveTimer->setInterval(SaveDelayMs);
  connect(FSaveTimer, &QTimer::timeout, this, &CalcWindow::SaveChanges);
  FTapeSaver =
      std::make_unique<TNmTapeSaver>(FTapeFile.toStdString(), [this](const std::string& E) {
        if (E.empty()) return;
        // Told on the window's thread.
        QMetaObject::invokeMethod(
            this,
            [this, Error = QString::fromStdString(E)] {
              ReportSaveError(FTapeErrorShown, FTapeFile, Error);
            },
            Qt::QueuedConnection);
      });
  // The lines follow the list change by change, so that a save costs no walk over a long
  // tape's items.
  FTapeLines = StdLines(FTapeList->Lines());
  QAbstractItemModel* Model = FTapeList->model();
  auto Text = [this](int Row) { return FTapeList->item(Row)->text().toStdString(); };
  connect(Model, &QAbstractItemModel::rowsInserted, this,
          [this, Text](const QModelIndex&, int First, int Last) {
            std::vector<std::string> Added;
            Added.reserve(size_t(Last - First + 1));
            for (int Row = First; Row <= Last; ++Row) Added.push_back(Text(Row));
            FTapeLines.insert(FTapeLines.begin() + First, std::make_move_iterator(Added.begin()),
                              std::make_move_iterator(Added.end()));
            TapeChanged();
          });
  connect(Model, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int First, int Last) {
            FTapeLines.erase(FTapeLines.begin() + First, FTapeLines.begin() + Last + 1);
            TapeChanged();
          });
  connect(Model, &QAbstractItemModel::dataChanged, this,
          [this, Text](const QModelIndex& TopLeft, const QModelIndex& BottomRight) {
            for (int Row = TopLeft.row(); Row <= BottomRight.row(); ++Row)
              FTapeLines[size_t(Row)] = Text(Row);
            TapeChanged();
          });
  auto Reread = [this] {
    FTapeLines = StdLines(FTapeList->Lines());
    TapeChanged();
  };
  connect(Model, &QAbstractItemModel::modelReset, this, Reread);
  connect(Model, &QAbstractItemModel::layoutChanged, this, Reread);
  connect(Model, &QAbstractItemModel::rowsMoved, this, Reread);
  // The settings that change without a key of the calculator.
  connect(FDecimalsSpin, &QSpinBox::valueChanged, this, &CalcWindow::ScheduleSave);
  connect(Button("PaperBtn"), &QToolButton::clicked, this, &CalcWindow::ScheduleSave);

  FRestoreAction = new QAction(QStringLiteral("Undo Clear"), this);
  FRestoreAction->setObjectName(QStringLiteral("UndoClearAction"));
  FRestoreAction->setShortcut(QKeySequence::Undo);
  FRestoreAction->setShortcutContext(Qt::WindowShortcut);
  connect(FRestoreAction, &QAction::triggered, this, &CalcWindow::RestoreClearedTape);
  addAction(FRestoreAction);
  FTapeMenu->addAction(FRestoreAction);
  OfferRestore(false);
}

void CalcWindow::ScheduleSave() {
  if (FSaveTimer && !FSaveTimer->isActive()) FSaveTimer->start();
}

void CalcWindow::TapeChanged() {
  FTapeChanged = true;
  ScheduleSave();
  // A line added or taken away by the user ends the chance to bring a cleared tape back.
  if (!FEditingTape && !FClearedTape.isEmpty()) OfferRestore(false);
}

void CalcWindow::SaveChanges() {
  WriteSettings();
  if (FTapeUnreadable || !FTapeChanged || !FTapeSaver) return;
  // While a clear can be undone, the file keeps the tape: a crash right after a click by
  // mistake loses nothing. The next line, or the end of the run, writes the cleared tape.
  if (!FClearedTape.isEmpty()) return;
  std::vector<std::string> Lines = TapeToKeep();
  FTapeChanged = false;
  FTapeSaver->Save(std::move(Lines));
}

std::vector<std::string> CalcWindow::TapeToKeep() {
  std::vector<std::string> Lines = FTapeSaver ? FTapeLines : StdLines(FTapeList->Lines());
  const size_t Dropped = TrimTape(Lines);
  if (Dropped == 0) return Lines;
  {
    const QScopedValueRollback Editing(FEditingTape, true);
    FTapeList->model()->removeRows(0, int(Dropped));
  }
  if (!FTapeCapTold) {
    FTapeCapTold = true;
    QTimer::singleShot(0, this, [this] {
      FReportError(QStringLiteral("Numora Pro"),
                   QStringLiteral("The paper trail has reached 16 MiB: its oldest calculations "
                                  "are dropped to make room for new ones."));
    });
  }
  return Lines;
}

bool CalcWindow::SaveTape() {
  if (FTapeUnreadable) return true;
  if (FSaveTimer) FSaveTimer->stop();
  // The list stays as it is: a session manager's save may come before more work.
  std::vector<std::string> Lines = TapeToKeep();
  FTapeChanged = false;
  std::string Error;
  if (FTapeSaver) {
    FTapeSaver->Save(std::move(Lines));
    Error = FTapeSaver->Flush();
  } else {
    Error = SaveTapeFile(FTapeFile.toStdString(), Lines);
  }
  if (!Error.empty()) {
    ReportSaveError(FTapeErrorShown, FTapeFile, QString::fromStdString(Error));
    return false;
  }
  return true;
}

}  // namespace numora

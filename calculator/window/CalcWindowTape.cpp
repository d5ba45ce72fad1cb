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
#include "numora/calc/CalcWindow.h"
#include "numora/calc/TapeFile.h"
#include "numora/engine/NmFiles.h"
#include "numora/engine/NmNumText.h"
#include "numora/ui/NmSvgIcon.h"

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
  FTapeList->AppendLine(QString::fromStdString(TapeLineOfTrail(Text.toStdString())));
}

void CalcWindow::ClearTape() {
  QStringList Cleared = FTapeList->Lines();
  QStringList ClearedKeys = FTapeList->Keys();
  if (FUndoChangeAction) OfferUndoChange(false);
  {
    const QScopedValueRollback Editing(FEditingTape, true);
    FTapeList->clear();
    for (int I = 0; I < 10; ++I) FTapeList->addItem(QString());
  }
  FEngine->ClearTrail();
  FEngine->AllClear();
  FKeyboard->Break();
  // One click must not destroy a tape: it can be brought back until the next line comes.
  if (!FRestoreAction || IsBlankLine(Cleared.join(QString()))) return;
  FClearedTape = std::move(Cleared);
  FClearedKeys = std::move(ClearedKeys);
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
    FTapeList->SetLines(std::exchange(FClearedTape, {}), std::exchange(FClearedKeys, {}));
  }
  FTapeList->setCurrentRow(FTapeList->count() - 1);
  FTapeList->scrollToBottom();
  OfferRestore(false);
  ClearMessage();
}

void CalcWindow::OfferRestore(bool Offered) {
  if (!Offered) FClearedTape.clear(), FClearedKeys.clear();
  FRestoreAction->setEnabled(Offered);
  FRestoreAction->setVisible(Offered);
  QToolButton* Clear = Button("ClearTapeBtn");
  const QString Hint = QString::fromLatin1(Offered ? RestoreHint : ClearHint);
  Clear->setIcon(NmSvgIcon(Offered ? QStringLiteral(":/numora/icons/undoclear.svg")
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
  FKeyboard->EnterValue(ParseValue(S.toStdString()));
  StoreKeys();
}

namespace {

std::vector<std::string> StdKeys(const QStringList& Keys) {
  return StdLines(Keys);
}

}  // namespace

void CalcWindow::TapeLineDoubleClicked() {
  const int Row = FTapeList->currentRow();
  if (Row >= 0 &&
      IsReplayableTapeLine(StdLines(FTapeList->Lines()), StdKeys(FTapeList->Keys()), size_t(Row)))
    EditTapeLine();
  else
    PasteFromTape();
}

void CalcWindow::EditTapeLine() {
  QListWidgetItem* Item = FTapeList->currentItem();
  if (!Item || !Item->isSelected()) return;
  const int Row = FTapeList->row(Item);
  if (!IsReplayableTapeLine(StdLines(FTapeList->Lines()), StdKeys(FTapeList->Keys()),
                            size_t(Row))) {
    ShowMessage(QStringLiteral("Only a number typed into a finished calculation can be changed"));
    return;
  }
  ClearMessage();
  FTapeList->EditLine(Row);
}

void CalcWindow::ChangeTapeLine(int Row, const QString& Text) {
  if (Row < 0 || Row >= FTapeList->count()) return;
  const TNmTapeReplay Replay = ReplayTapeEdit(
      StdLines(FTapeList->Lines()), StdKeys(FTapeList->Keys()), size_t(Row), Text.toStdString());
  if (!Replay.Refused.empty()) {
    ShowMessage(QString::fromStdString(Replay.Refused));
    return;
  }
  // A change ends the chance to bring a cleared tape back (there is none while lines are
  // on it to change), and can itself be undone.
  OfferRestore(false);
  std::vector<std::string> Lines = StdLines(FTapeList->Lines()), Keys = StdKeys(FTapeList->Keys());
  FTapeUndo.push_back(ApplyTapeBlock(Lines, Keys, Replay.Block));
  PutTapeBlock(Replay.Block);
  OfferUndoChange(true);
  FollowTapeChange(Replay.Block);
  ShowMessage(Replay.Failure.empty() ? QStringLiteral("Recalculated: Ctrl+Z undoes")
                                     : QString::fromStdString(Replay.Failure));
}

void CalcWindow::UndoTapeChange() {
  if (FTapeUndo.empty()) return;
  const TNmTapeBlock Block = std::move(FTapeUndo.back());
  FTapeUndo.pop_back();
  PutTapeBlock(Block);
  FollowTapeChange(Block);
  OfferUndoChange(!FTapeUndo.empty());
  ClearMessage();
}

void CalcWindow::PutTapeBlock(const TNmTapeBlock& Block) {
  const QScopedValueRollback Editing(FEditingTape, true);
  for (int Row = 0; Row < FTapeList->count(); ++Row)
    if (FTapeList->item(Row)->data(TapeList::RecalculatedRole).toBool())
      FTapeList->item(Row)->setData(TapeList::RecalculatedRole, QVariant());
  FTapeList->model()->removeRows(int(Block.First), int(Block.Count));
  for (size_t I = 0; I < Block.Lines.size(); ++I)
    FTapeList->InsertLine(int(Block.First + I), QString::fromStdString(Block.Lines[I]),
                          QString::fromStdString(Block.Keys[I]),
                          I < Block.Changed.size() && Block.Changed[I]);
  FTapeList->setCurrentRow(int(Block.First + Block.Lines.size()) - 1);
  // The lines are rewritten in place: the file follows.
  TapeChanged();
}

void CalcWindow::FollowTapeChange(const TNmTapeBlock& Block) {
  // Only the calculation the calculator is in, the last on the tape, goes on in it.
  if (!FKeyboard->InCalculation() || Block.First + Block.Lines.size() != size_t(FTapeList->count()))
    return;
  std::vector<std::string> Out = StdLines(FTapeList->Lines());
  Out.resize(Block.First);
  TNmCalcKeyboard Again(*FEngine);
  Again.SetTape([&] { return Out.size(); }, [&](size_t I) { return Out[I]; });
  const TNmNotifyEvent TrailAdd = FEngine->GetOnTrailAdd();
  const TNmNotifyEvent Error = FEngine->GetOnError();
  FEngine->SetOnTrailAdd([&](INmCalcEngine& E) {
    Again.LineAdded();
    Out.push_back(TapeLineOfTrail(E.GetLastTrailLine()));
  });
  FEngine->SetOnError({});
  // The settings of now stay; the memory is what the calculation made of it.
  TNmEngineSettings Now = EngineSettingsOf(*FEngine);
  const bool Typed = TypeCalculationKeys(*FEngine, Again, Block.Keys);
  FEngine->SetOnTrailAdd(TrailAdd);
  FEngine->SetOnError(Error);
  Now.Memory = FEngine->GetMemory();
  ApplyEngineSettings(*FEngine, Now);
  FKeyboard->ContinueFrom(Again);
  if (!Typed) FKeyboard->Break();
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
  ReportFailure(QStringLiteral("Numora Pro"),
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
                       [this, Message] { ReportFailure(QStringLiteral("Numora Pro"), Message); });
  }
  if (Loaded.Lines.empty()) return;
  FTapeList->SetLines(QtLines(Loaded.Lines), QtLines(Loaded.Keys));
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
  FTapeKeys = StdKeys(FTapeList->Keys());
  QAbstractItemModel* Model = FTapeList->model();
  auto Text = [this](int Row) { return FTapeList->item(Row)->text().toStdString(); };
  auto KeysOf = [this](int Row) {
    return FTapeList->item(Row)->data(TapeList::KeysRole).toString().toStdString();
  };
  connect(Model, &QAbstractItemModel::rowsInserted, this,
          [this, Text, KeysOf](const QModelIndex&, int First, int Last) {
            std::vector<std::string> Added, AddedKeys;
            Added.reserve(size_t(Last - First + 1));
            for (int Row = First; Row <= Last; ++Row)
              Added.push_back(Text(Row)), AddedKeys.push_back(KeysOf(Row));
            FTapeLines.insert(FTapeLines.begin() + First, std::make_move_iterator(Added.begin()),
                              std::make_move_iterator(Added.end()));
            FTapeKeys.insert(FTapeKeys.begin() + First, std::make_move_iterator(AddedKeys.begin()),
                             std::make_move_iterator(AddedKeys.end()));
            TapeChanged();
          });
  connect(Model, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int First, int Last) {
            FTapeLines.erase(FTapeLines.begin() + First, FTapeLines.begin() + Last + 1);
            FTapeKeys.erase(FTapeKeys.begin() + First, FTapeKeys.begin() + Last + 1);
            TapeChanged();
          });
  connect(Model, &QAbstractItemModel::dataChanged, this,
          [this, Text, KeysOf](const QModelIndex& TopLeft, const QModelIndex& BottomRight,
                               const QList<int>& Roles) {
            // A mark alone changes nothing that is kept.
            if (Roles.size() == 1 && Roles[0] == TapeList::RecalculatedRole) return;
            for (int Row = TopLeft.row(); Row <= BottomRight.row(); ++Row)
              FTapeLines[size_t(Row)] = Text(Row), FTapeKeys[size_t(Row)] = KeysOf(Row);
            TapeChanged();
          });
  auto Reread = [this] {
    FTapeLines = StdLines(FTapeList->Lines());
    FTapeKeys = StdKeys(FTapeList->Keys());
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

  // Never offered together with Undo Clear: each ends the other.
  FUndoChangeAction = new QAction(QStringLiteral("Undo Change"), this);
  FUndoChangeAction->setObjectName(QStringLiteral("UndoChangeAction"));
  FUndoChangeAction->setShortcut(QKeySequence::Undo);
  FUndoChangeAction->setShortcutContext(Qt::WindowShortcut);
  connect(FUndoChangeAction, &QAction::triggered, this, &CalcWindow::UndoTapeChange);
  addAction(FUndoChangeAction);
  FTapeMenu->addAction(FUndoChangeAction);
  OfferUndoChange(false);
  connect(FTapeList, &TapeList::LineEdited, this, &CalcWindow::ChangeTapeLine);
}

void CalcWindow::ScheduleSave() {
  if (FSaveTimer && !FSaveTimer->isActive()) FSaveTimer->start();
}

void CalcWindow::TapeChanged() {
  FTapeChanged = true;
  ScheduleSave();
  // A line added or taken away by the user ends the chance to bring a cleared tape back, or
  // to undo a change of a number.
  if (FEditingTape) return;
  if (!FClearedTape.isEmpty()) OfferRestore(false);
  if (!FTapeUndo.empty()) OfferUndoChange(false);
}

void CalcWindow::OfferUndoChange(bool Offered) {
  if (!Offered) FTapeUndo.clear();
  FUndoChangeAction->setEnabled(Offered);
  FUndoChangeAction->setVisible(Offered);
}

void CalcWindow::SaveChanges() {
  WriteSettings();
  if (FTapeUnreadable || !FTapeChanged || !FTapeSaver) return;
  // While a clear can be undone, the file keeps the tape: a crash right after a click by
  // mistake loses nothing. The next line, or the end of the run, writes the cleared tape.
  if (!FClearedTape.isEmpty()) return;
  std::vector<std::string> Lines, Keys;
  TapeToKeep(Lines, Keys);
  FTapeChanged = false;
  FTapeSaver->Save(std::move(Lines), std::move(Keys));
}

void CalcWindow::TapeToKeep(std::vector<std::string>& Lines, std::vector<std::string>& Keys) {
  Lines = FTapeSaver ? FTapeLines : StdLines(FTapeList->Lines());
  Keys = FTapeSaver ? FTapeKeys : StdKeys(FTapeList->Keys());
  const size_t Dropped = TrimTape(Lines, Keys);
  if (Dropped == 0) return;
  {
    const QScopedValueRollback Editing(FEditingTape, true);
    FTapeList->model()->removeRows(0, int(Dropped));
  }
  if (!FTapeCapTold) {
    FTapeCapTold = true;
    QTimer::singleShot(0, this, [this] {
      ReportFailure(QStringLiteral("Numora Pro"),
                    QStringLiteral("The paper trail has reached 16 MiB: its oldest calculations "
                                   "are dropped to make room for new ones."));
    });
  }
}

bool CalcWindow::SaveTape() {
  if (FTapeUnreadable) return true;
  if (FSaveTimer) FSaveTimer->stop();
  // The list stays as it is: a session manager's save may come before more work.
  std::vector<std::string> Lines, Keys;
  TapeToKeep(Lines, Keys);
  FTapeChanged = false;
  std::string Error;
  if (FTapeSaver) {
    FTapeSaver->Save(std::move(Lines), std::move(Keys));
    Error = FTapeSaver->Flush();
  } else {
    Error = SaveTapeFile(FTapeFile.toStdString(), Lines, Keys);
  }
  if (!Error.empty()) {
    ReportSaveError(FTapeErrorShown, FTapeFile, QString::fromStdString(Error));
    return false;
  }
  return true;
}

}  // namespace numora

// The spreadsheet's workbook and its files: the scratch workbook in Default.xls, opened
// and saved files, and the questions asked before unsaved changes could be lost.

#include "numora/sheet/SheetDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SheetPainter.h"
#include "numora/engine/NmFiles.h"
#include "numora/sheet/SheetCsv.h"
#include "numora/ui/UserPrompts.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsOle.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora {

using namespace sheet;

namespace {

const QString kTitle = QStringLiteral("Numora Spreadsheet");
const QString kFilter = QStringLiteral("Microsoft Excel 97 and later (*.xls)");
const QString kCsvFilter = QStringLiteral("Text CSV (*.csv)");
const QString kOpenFilter =
    QStringLiteral("Spreadsheets (*.xls *.csv);;") + kFilter + QStringLiteral(";;") + kCsvFilter;

std::string LocalPath(const QString& File) {
  return QFile::encodeName(File).toStdString();
}

QString Native(const QString& File) {
  return QDir::toNativeSeparators(File);
}

// Notices that change what the file holds.
constexpr unsigned kModifying =
    chCells | chCleared | chFormat | chStructure | chSheets | chSheetDeleted | chLayout;

}  // namespace

class SheetDocument::TObserver : public WorkbookObserver {
 public:
  explicit TObserver(SheetDocument& D) : FDocument(D) {}
  void WorkbookChanged(const ChangeNotice& Notice) override { FDocument.Changed(Notice); }

 private:
  SheetDocument& FDocument;
};

SheetDocument::SheetDocument(const QString& DataFolder, UserPrompts& Prompts, QObject* Parent)
    : QObject(Parent),
      FFolder(DataFolder),
      FPrompts(Prompts),
      FBook(std::make_unique<Workbook>()),
      FObserver(std::make_unique<TObserver>(*this)) {
  FBook->SetMaxUndo(25);
  FBook->AddObserver(FObserver.get());
  // Column widths in files count the digits of the default font as this window draws it.
  SheetPainter::MeasureFileWidthsWithScreenFonts();
}

SheetDocument::~SheetDocument() {
  FBook->RemoveObserver(FObserver.get());
}

QString SheetDocument::DefaultFile() const {
  return QDir(FFolder).filePath(QStringLiteral("Default.xls"));
}

QString SheetDocument::Caption() const {
  return (IsScratch() ? kTitle : Native(FFileName)) + QStringLiteral("[*]");
}

void SheetDocument::SetModified(bool Modified) {
  if (Modified == FModified) return;
  FModified = Modified;
  emit StateChanged();
}

void SheetDocument::Changed(const ChangeNotice& Notice) {
  if (!(Notice.What & kModifying) || FLoading) return;
  // Cells or sheets moved: the saved results may stand where other cells are now.
  if (Notice.What & (chStructure | chSheetDeleted)) FSavedMoved = true;
  ++FChanges;
  SetModified(true);
  emit Edited();
}

void SheetDocument::DropChanges() {
  SetModified(false);
}

void SheetDocument::SetFile(const QString& File) {
  FFileName = File;
  emit StateChanged();
}

bool SheetDocument::IsCsv(const QString& File) {
  return QFileInfo(File).suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0;
}

std::optional<char> SheetDocument::AskCsv(const QString& File, bool Saving) {
  if (!FAskCsv) return sheet::LocaleCsvSeparator();
  return FAskCsv(File, Saving);
}

// One sheet named after the file, its cells read as typed; no history.
bool SheetDocument::LoadCsv(const QString& File, QString& Error) {
  QFile In(File);
  if (!In.open(QIODevice::ReadOnly)) {
    Error = In.errorString();
    return false;
  }
  const QByteArray Bytes = In.readAll();
  const bool Recording = FBook->Recording();
  FBook->SetRecording(false);
  FBook->Reset();
  ReadCsvInto(FBook->ActiveSheet(), std::string_view(Bytes.constData(), Bytes.size()),
              FCsvSeparator);
  try {
    FBook->RenameSheet(0, FBook->UniqueSheetName(QFileInfo(File).completeBaseName().toStdString()));
  } catch (const SheetError&) {
    // A file name no sheet may have: the sheet keeps "Sheet1".
  }
  FBook->SetRecording(Recording);
  FBook->ClearHistory();
  return true;
}

bool SheetDocument::Load(const QString& File, std::vector<std::string>& Warnings, QString& Error,
                         bool AskPassword) {
  FLoading = true;
  std::vector<sheet::SavedResult> Saved;
  xls::LoadOptions Options;
  Options.savedResults = &Saved;
  for (;;) {
    try {
      Saved.clear();
      if (IsCsv(File)) {
        LoadCsv(File, Error);
      } else {
        Warnings = xls::LoadWorkbook(LocalPath(File), *FBook, Options);
      }
      FSaved = std::move(Saved);
      FSavedMoved = false;
    } catch (const xls::XlsPasswordNeeded& E) {
      // Asked again until the password opens the file or the user cancels (no message then).
      const QString Text = (E.wrongPassword() ? QStringLiteral("The password does not open %1.")
                                              : QStringLiteral("%1 is protected by a password."))
                               .arg(QFileInfo(File).fileName()) +
                           QStringLiteral("\nPassword:");
      QString Password;
      if (AskPassword && FPrompts.AskPassword(kTitle, Text, Password)) {
        Options.password = Password.toStdString();
        continue;
      }
      if (!AskPassword) Error = QString::fromUtf8(E.what());
      FLoading = false;
      return false;
    } catch (const std::exception& E) {
      Error = QString::fromUtf8(E.what());
    }
    break;
  }
  FLoading = false;
  if (Error.isEmpty()) FStarted = true;
  return Error.isEmpty();
}

void SheetDocument::LoadDefault() {
  if (FStarted) return;
  FStarted = true;
  const QString File = DefaultFile();
  if (!QFileInfo::exists(File)) return;
  std::vector<std::string> Warnings;
  QString Error;
  // Kept aside when the scratch workbook is next saved, never overwritten unread.
  if (!Load(File, Warnings, Error, false)) FDefaultDamaged = true;
  ++FChanges;
  emit Replaced();
}

void SheetDocument::TellWarnings(const QString& Text, const std::vector<std::string>& Warnings) {
  if (Warnings.empty()) return;
  // The first few are in the message itself; all of them in its details.
  constexpr size_t kShown = 5;
  QString Shown = Text + QLatin1Char('\n');
  QString Details;
  for (size_t I = 0; I < Warnings.size(); ++I) {
    const QString Line = QStringLiteral("- ") + QString::fromStdString(Warnings[I]);
    Details += Line + QLatin1Char('\n');
    if (I < kShown) Shown += QLatin1Char('\n') + Line;
  }
  if (Warnings.size() > kShown)
    Shown += QStringLiteral("\n(%1 more in the details)").arg(Warnings.size() - kShown);
  FPrompts.Message(TMessageKind::Warning, kTitle, Shown, Details.trimmed());
}

bool SheetDocument::MayReplace(const QString& Why) {
  emit Committing();
  if (!FModified) return true;
  if (IsScratch()) {
    if (SaveDefault()) return true;
    return FPrompts.Ask(TMessageKind::Warning, kTitle,
                        QStringLiteral("The workbook's changes could not be kept in %1. "
                                       "Discard them before %2?")
                            .arg(Native(DefaultFile()), Why),
                        pbDiscard | pbCancel) == pbDiscard;
  }
  const TPromptButton A = FPrompts.AskSaveChanges(
      kTitle, QStringLiteral("%1 has changes that were not saved. Save them before %2?")
                  .arg(QFileInfo(FFileName).fileName(), Why));
  if (A == pbSave) return Save();
  return A == pbDiscard;
}

bool SheetDocument::New() {
  if (!MayReplace(QStringLiteral("starting a new workbook"))) return false;
  FLoading = true;
  FBook->SetAutoRecalc(false);
  FBook->Reset();
  FSaved.clear();
  FSavedMoved = false;
  FBook->SetAutoRecalc(true);
  FLoading = false;
  FStarted = true;
  ++FChanges;
  FFileName.clear();
  FModified = false;
  emit Replaced();
  emit StateChanged();
  return true;
}

// The current workbook stays when the file cannot be read.
bool SheetDocument::Open(const QString& File) {
  if (!MayReplace(QStringLiteral("opening %1").arg(QFileInfo(File).fileName()))) return false;
  if (IsCsv(File)) {
    const std::optional<char> Separator = AskCsv(File, false);
    if (!Separator) return false;
    FCsvSeparator = *Separator;
  }
  std::vector<std::string> Warnings;
  QString Error;
  const bool Loaded = Load(File, Warnings, Error);
  if (!Loaded) {
    if (Error.isEmpty()) return false;  // the user cancelled the password
    FPrompts.Message(
        TMessageKind::Error, kTitle,
        QStringLiteral("Invalid data in file %1").arg(File) + QStringLiteral("\n\n") + Error);
    return false;
  }
  ++FChanges;
  FFileName = QFileInfo(File).absoluteFilePath();
  FModified = false;
  emit Replaced();
  emit StateChanged();
  TellWarnings(QStringLiteral("%1 was opened; some of it could not be kept as it was.")
                   .arg(QFileInfo(File).fileName()),
               Warnings);
  return true;
}

bool SheetDocument::ChooseAndOpen() {
  const QString Start = IsScratch() ? QString() : QFileInfo(FFileName).absolutePath();
  const QString File = FPrompts.ChooseFile(TFileChoice::Open, QStringLiteral("Open"), kOpenFilter,
                                           QStringLiteral("xls"), Start);
  return !File.isEmpty() && Open(File);
}

bool SheetDocument::Revert() {
  if (IsScratch()) return false;
  std::vector<std::string> Warnings;
  QString Error;
  if (!Load(FFileName, Warnings, Error)) {
    if (Error.isEmpty()) return false;
    FPrompts.Message(
        TMessageKind::Error, kTitle,
        QStringLiteral("Invalid data in file %1").arg(FFileName) + QStringLiteral("\n\n") + Error);
    return false;
  }
  ++FChanges;
  FModified = false;
  emit Replaced();
  emit StateChanged();
  return true;
}

bool SheetDocument::Restore(const QString& Copy, const QString& File) {
  std::vector<std::string> Warnings;
  QString Error;
  if (!Load(Copy, Warnings, Error)) {
    if (Error.isEmpty()) return false;
    FPrompts.Message(
        TMessageKind::Error, kTitle,
        QStringLiteral("The kept changes in %1 could not be read:\n\n%2").arg(Native(Copy), Error));
    return false;
  }
  ++FChanges;
  FFileName = File;
  FModified = true;
  emit Replaced();
  emit StateChanged();
  return true;
}

// Writes the workbook to Target (through a link, keeping the file's permissions, refusing a
// file the user may not write); Shown names the file in messages.
bool SheetDocument::WriteTo(const QString& Target, const QString& Shown) {
  emit Committing();
  std::vector<std::string> Warnings;
  std::string Error;
  try {
    if (IsCsv(Target)) {
      Error = ReplaceUserFile(LocalPath(Target), SheetAsCsv(FBook->ActiveSheet(), FCsvSeparator));
      if (FBook->SheetCount() > 1)
        Warnings.push_back("A CSV file holds one sheet: only \"" + FBook->ActiveSheet().Name() +
                           "\" was saved");
    } else {
      const xls::Bytes Bytes = xls::MakeCompoundFile(xls::SaveWorkbookStream(*FBook, Warnings));
      Error = ReplaceUserFile(
          LocalPath(Target),
          std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    }
  } catch (const std::exception& E) {
    Error = E.what();
  }
  if (!Error.empty()) {
    FPrompts.Message(TMessageKind::Error, kTitle,
                     QStringLiteral("The workbook could not be saved as %1:\n%2")
                         .arg(Native(Target), QString::fromStdString(Error)));
    return false;
  }
  TellWarnings(QStringLiteral("%1 was saved; some of the workbook could not be written as it is.")
                   .arg(Shown),
               Warnings);
  return true;
}

bool SheetDocument::Save() {
  if (IsScratch()) return ChooseAndSaveAs();
  if (!WriteTo(FFileName, QFileInfo(FFileName).fileName())) return false;
  SetModified(false);
  return true;
}

QString SheetDocument::XlsName(const QString& File) {
  const QFileInfo Info(File);
  if (Info.suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0 || IsCsv(File))
    return File;
  const QString Base =
      Info.completeBaseName().isEmpty() ? Info.fileName() : Info.completeBaseName();
  return Info.dir().filePath(Base + QStringLiteral(".xls"));
}

bool SheetDocument::ChooseAndSaveAs() {
  const QString File = FPrompts.ChooseFile(TFileChoice::Save, QStringLiteral("Save As"),
                                           kFilter + QStringLiteral(";;") + kCsvFilter,
                                           QStringLiteral("xls"), FFileName);
  return !File.isEmpty() && SaveAs(File);
}

bool SheetDocument::SaveAs(const QString& File) {
  const QString Target = QFileInfo(XlsName(File)).absoluteFilePath();
  // The file is the workbook's own when it is the one opened (also through a link).
  const bool Own = !IsScratch() && QFileInfo(Target).canonicalFilePath() ==
                                       QFileInfo(FFileName).canonicalFilePath();
  if (QFileInfo(Target).exists() && !Own &&
      !FPrompts.Confirm(
          kTitle,
          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(Native(Target))))
    return false;
  if (IsCsv(Target)) {
    const std::optional<char> Separator = AskCsv(Target, true);
    if (!Separator) return false;
    FCsvSeparator = *Separator;
  }
  if (!WriteTo(Target, QFileInfo(Target).fileName())) return false;
  FFileName = Target;
  FModified = false;
  FStarted = true;
  emit StateChanged();
  return true;
}

bool SheetDocument::SaveDefault() {
  emit Committing();
  const QString File = DefaultFile();
  if (FDefaultDamaged && QFileInfo::exists(File)) {
    const QString Kept = File + QStringLiteral(".damaged");
    QFile::remove(Kept);
    if (!QFile::rename(File, Kept)) {
      FPrompts.Message(TMessageKind::Error, kTitle,
                       QStringLiteral("The unreadable %1 could not be kept as %2; the workbook was "
                                      "not saved over it.")
                           .arg(Native(File), Native(Kept)));
      return false;
    }
    FDefaultDamaged = false;
  }
  if (!WriteTo(File, QFileInfo(File).fileName())) return false;
  SetModified(false);
  return true;
}

}  // namespace numora

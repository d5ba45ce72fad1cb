// Workbook files of the spreadsheet window: new, open, save as, and the default workbook
// kept in the data folder from one run to the next.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "SheetView.h"
#include "numora/DataModule.h"
#include "numora/SheetWindow.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora {

using namespace sheet;

namespace {

const QString kCaption = QStringLiteral("Numora Spreadsheet");
const QString kFilter = QStringLiteral("Microsoft Excel 97 and later (*.xls)");

std::string LocalPath(const QString& File) {
  return QFile::encodeName(File).toStdString();
}

}  // namespace

QString SheetWindow::DefaultWorkbookFile() const {
  return QDir(FData.DataFolder()).filePath(QStringLiteral("Default.xls"));
}

void SheetWindow::LoadDefaultWorkbook() {
  const QString File = DefaultWorkbookFile();
  if (!QFileInfo::exists(File)) return;
  FLoading = true;
  try {
    xls::LoadWorkbook(LocalPath(File), *FBook);
  } catch (const std::exception&) {
    // Kept aside when a new default workbook is saved, never overwritten unread.
    FDefaultDamaged = true;
  }
  FLoading = false;
}

bool SheetWindow::SaveDefaultWorkbook() {
  CommitCellEdit();
  const QString File = DefaultWorkbookFile();
  if (FDefaultDamaged && QFileInfo::exists(File)) {
    const QString Kept = File + QStringLiteral(".damaged");
    QFile::remove(Kept);
    if (!QFile::rename(File, Kept)) {
      ReportError(QStringLiteral("The unreadable %1 could not be kept as %2; the workbook was "
                                 "not saved over it.")
                      .arg(QDir::toNativeSeparators(File), QDir::toNativeSeparators(Kept)));
      return false;
    }
    FDefaultDamaged = false;
  }
  try {
    xls::SaveWorkbook(LocalPath(File), *FBook);
  } catch (const std::exception& E) {
    ReportError(QStringLiteral("The workbook could not be saved as %1:\n%2")
                    .arg(QDir::toNativeSeparators(File), QString::fromUtf8(E.what())));
    return false;
  }
  return true;
}

void SheetWindow::NewWorkbook() {
  CommitCellEdit();
  FBook->SetAutoRecalc(false);
  FBook->Reset();
  FBook->SetAutoRecalc(true);
  FPrintArea.reset();
  SetPrintStyle(QStringLiteral("Landscape"));
  setWindowTitle(kCaption);
  UpdateStatus(false);
  ActiveSheetChanged();
}

// The current workbook and caption stay when the file cannot be read.
bool SheetWindow::OpenWorkbook(const QString& FileName) {
  CommitCellEdit();
  std::vector<std::string> Warnings;
  FLoading = true;
  try {
    Warnings = xls::LoadWorkbook(LocalPath(FileName), *FBook);
  } catch (const std::exception& E) {
    FLoading = false;
    ActiveSheetChanged();
    FMessenger.Ask(QMessageBox::Critical, kCaption,
                   QStringLiteral("Invalid data in file %1").arg(FileName) +
                       QStringLiteral("\n\n") + QString::fromUtf8(E.what()),
                   QMessageBox::Ok);
    return false;
  }
  FLoading = false;
  FPrintArea.reset();
  setWindowTitle(FileName);
  UpdateStatus(false);
  ActiveSheetChanged();
  TellWarnings(FileName, Warnings);
  return true;
}

void SheetWindow::TellWarnings(const QString& File, const std::vector<std::string>& Warnings) {
  if (Warnings.empty()) return;
  QString Text = QStringLiteral("%1 was opened; some of it could not be kept as it was:\n")
                     .arg(QFileInfo(File).fileName());
  for (const std::string& W : Warnings) Text += QStringLiteral("\n- ") + QString::fromStdString(W);
  FMessenger.Tell(kCaption, Text);
}

// Saved under the name with ".xls" in place of any other extension; a failed save keeps
// the previous file (the codec writes a new file and renames it over the old one).
bool SheetWindow::SaveWorkbookAs(const QString& FileName) {
  CommitCellEdit();
  const QFileInfo Info(FileName);
  const QString Target =
      Info.dir().filePath(Info.completeBaseName().isEmpty() ? Info.fileName()
                                                            : Info.completeBaseName()) +
      QStringLiteral(".xls");
  std::vector<std::string> Warnings;
  try {
    Warnings = xls::SaveWorkbook(LocalPath(Target), *FBook);
  } catch (const std::exception& E) {
    ReportError(QStringLiteral("The workbook could not be saved as %1:\n%2")
                    .arg(QDir::toNativeSeparators(Target), QString::fromUtf8(E.what())));
    return false;
  }
  setWindowTitle(Target);
  UpdateStatus(false);
  if (!Warnings.empty()) {
    QString Text = QStringLiteral(
                       "%1 was saved; some of the workbook could not be written as "
                       "it is:\n")
                       .arg(QFileInfo(Target).fileName());
    for (const std::string& W : Warnings)
      Text += QStringLiteral("\n- ") + QString::fromStdString(W);
    FMessenger.Tell(kCaption, Text);
  }
  return true;
}

void SheetWindow::ChooseAndOpen() {
  const QString File = FMessenger.ChooseFile(false, QString());
  if (!File.isEmpty()) OpenWorkbook(File);
}

void SheetWindow::ChooseAndSave() {
  const QString Start = windowTitle().contains(QStringLiteral(".xls")) ? windowTitle() : QString();
  const QString File = FMessenger.ChooseFile(true, Start);
  if (!File.isEmpty()) SaveWorkbookAs(File);
}

}  // namespace numora

#include "Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "numora/sheet/SheetWindow.h"

namespace numora {

Session::Session(const QString& DataFolder, UserPrompts& Prompts, QObject* Parent)
    : QObject(Parent),
      FPrompts(Prompts),
      FData(std::make_unique<DataModule>(DataFolder)),
      FDocument(std::make_unique<SheetDocument>(DataFolder, Prompts)),
      FRecovery(std::make_unique<SheetRecovery>(*FDocument, DataFolder)) {}

Session::~Session() {
  // The window leaves the document before the document goes.
  delete FSheet.data();
}

void Session::SetCalculatorWindow(QWidget* CalcWindow) {
  FCalcWindow = CalcWindow;
}

SheetWindow& Session::Sheet() {
  if (!FSheet) {
    FSheet = new SheetWindow(*FDocument, FCalcWindow);
    if (FSheetSetUp) FSheetSetUp(*FSheet);
    FSheet->SetSettingsStore(&FData->StoreCtrl);
  }
  return *FSheet;
}

void Session::ShowSheet() {
  Sheet().ShowInFront();
}

void Session::Start(const QString& Workbook, int RecoveryInterval) {
  if (const auto Found = FRecovery->Found()) {
    const QString Name = Found->File.isEmpty() ? QStringLiteral("the untitled workbook")
                                               : QFileInfo(Found->File).fileName();
    const QString When = QLocale().toString(Found->Written, QLocale::ShortFormat);
    const bool Restore = FPrompts.Confirm(
        QStringLiteral("Numora Spreadsheet"),
        QStringLiteral("Numora Pro ended before changes to %1 were saved; they were kept "
                       "(%2).\nRestore them?")
            .arg(Name, When));
    if (Restore && FDocument->Restore(FRecovery->CopyFile(), Found->File)) {
      ShowSheet();
    } else if (Restore) {
      // Unreadable: set aside, not asked about again and not lost.
      const QString Aside = FRecovery->CopyFile() + QStringLiteral(".damaged");
      QFile::remove(Aside);
      QFile::rename(FRecovery->CopyFile(), Aside);
      FRecovery->Remove();
    } else {
      FRecovery->Remove();
    }
  }
  if (!Workbook.isEmpty()) OpenWorkbook(Workbook);
  FDocument->LoadDefault();
  FRecovery->Watch(RecoveryInterval);
}

bool Session::OpenWorkbook(const QString& File) {
  ShowSheet();
  return FDocument->Open(File);
}

bool Session::MayQuit() {
  if (!FDocument->Started()) return true;
  if (!FDocument->MayReplace(QStringLiteral("quitting"))) return false;
  // Discarded: nothing asks about the changes again as the windows close, and no recovery
  // copy keeps them.
  FDocument->DropChanges();
  return true;
}

void Session::Finish(bool Clean) {
  if (FFinished) return;
  FFinished = true;
  const bool Unsaved = FDocument->Started() && FDocument->Modified();
  // Ended by a signal nobody can be asked, nor shown a failure: the changes wait in the
  // recovery copy for the next start. Likewise when Default.xls cannot be written.
  if (Unsaved && (!Clean || (FDocument->IsScratch() && !FDocument->SaveDefault()))) {
    FRecovery->WriteNow();
    FRecovery->Wait();
    return;
  }
  FRecovery->Remove();
}

}  // namespace numora

#include "RecentFilesMenu.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "numora/settings/NmStoreCtrl.h"
#include "numora/sheet/SheetWindow.h"

namespace numora {

namespace {
std::string Key(int K) {
  return "SheetRecent" + std::to_string(K + 1);
}
}  // namespace

RecentFilesMenu::RecentFilesMenu(SheetWindow& Window)
    : QObject(&Window),
      FWindow(Window),
      FMenu(new QMenu(QStringLiteral("Recent &Files"), &Window)) {
  FMenu->setObjectName(QStringLiteral("RecentFilesMenu"));
  FMenu->setAccessibleName(QStringLiteral("Recent files"));
  if (QMenu* File = Window.Menu(QStringLiteral("FileMenu"))) {
    // Above Exit, as in every program.
    QAction* Exit = Window.Action(QStringLiteral("actExit"));
    const QList<QAction*> Items = File->actions();
    const qsizetype At = Items.indexOf(Exit);
    QAction* Before = At > 0 ? Items[At - 1] : Exit;  // the separator above Exit
    File->insertMenu(Before, FMenu);
  }
  connect(&Window.Document(), &SheetDocument::StateChanged, this,
          [this] { Add(FWindow.Document().FileName()); });
  Rebuild();
}

void RecentFilesMenu::SetStore(TNmStoreCtrl* Store) {
  FStore = Store;
  if (!FStore) return;
  QStringList Files;
  {
    TNmStoreBatch Batch(*FStore);
    for (int K = 0; K < kMaxFiles; ++K) {
      const QString F = QString::fromStdString(FStore->ReadString(Key(K), ""));
      if (!F.isEmpty() && !Files.contains(F)) Files << F;
    }
  }
  // What was opened before the store came (a file given at start) stays newest.
  for (const QString& F : FFiles)
    if (!Files.contains(F)) Files.prepend(F);
  FFiles = Files.mid(0, kMaxFiles);
  Write();
  Rebuild();
}

void RecentFilesMenu::Add(const QString& File) {
  if (File.isEmpty() || (!FFiles.isEmpty() && FFiles.first() == File)) return;
  FFiles.removeAll(File);
  FFiles.prepend(File);
  while (FFiles.size() > kMaxFiles) FFiles.removeLast();
  Write();
  Rebuild();
}

void RecentFilesMenu::Write() {
  if (!FStore) return;
  TNmStoreBatch Batch(*FStore);
  for (int K = 0; K < kMaxFiles; ++K)
    FStore->WriteString(Key(K), K < FFiles.size() ? FFiles[K].toStdString() : std::string());
}

void RecentFilesMenu::Rebuild() {
  FMenu->clear();
  for (int K = 0; K < FFiles.size(); ++K) {
    // "&1 budget.xls", the folder in the tool tip; "&&" keeps an "&" in a name a letter.
    const QString Name =
        QFileInfo(FFiles[K]).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* A = FMenu->addAction(QStringLiteral("&%1 %2").arg(K + 1).arg(Name));
    A->setObjectName(QStringLiteral("RecentFile%1").arg(K + 1));
    A->setToolTip(QDir::toNativeSeparators(FFiles[K]));
    A->setStatusTip(A->toolTip());
    connect(A, &QAction::triggered, this, [this, K] { OpenRecent(K); });
  }
  FMenu->menuAction()->setEnabled(!FFiles.isEmpty());
}

void RecentFilesMenu::OpenRecent(int K) {
  if (K < 0 || K >= FFiles.size()) return;
  const QString File = FFiles[K];
  if (!QFileInfo::exists(File)) {
    FWindow.ReportError(
        QStringLiteral("%1 is no longer there.").arg(QDir::toNativeSeparators(File)));
    FFiles.removeAt(K);
    Write();
    Rebuild();
    return;
  }
  FWindow.Document().Open(File);
}

}  // namespace numora

#pragma once
// The File menu's recent workbooks: the last files opened or saved, newest first, kept in
// the settings file (keys "SheetRecent1" to "SheetRecent6"); choosing one opens it.

#include <QObject>
#include <QStringList>

class QMenu;

namespace numora {

class SheetWindow;
class TNmStoreCtrl;

class RecentFilesMenu : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxFiles = 6;
  explicit RecentFilesMenu(SheetWindow& Window);

  // Reads the list from Store and keeps it there from now on (null: kept nowhere).
  void SetStore(TNmStoreCtrl* Store);
  const QStringList& Files() const { return FFiles; }
  QMenu* Menu() const { return FMenu; }
  // Opens the K-th file of the list (from 0); a file that is gone leaves the list.
  void OpenRecent(int K);

 private:
  void Add(const QString& File);
  void Rebuild();
  void Write();

  SheetWindow& FWindow;
  QMenu* FMenu;
  TNmStoreCtrl* FStore = nullptr;
  QStringList FFiles;
};

}  // namespace numora

#pragma once
// What every window of the suite shares: the settings store and the looks of the dialogs'
// controls. The program's entry creates one and hands it to each window.

#include <QObject>
#include <QString>

#include "numora/settings/NmStoreCtrl.h"
#include "numora/ui/NmUICtrl.h"

namespace numora {

enum class TNmGroupFrameStyle { egfsRound, egfsSquare };

class DataModule : public QObject {
  Q_OBJECT
 public:
  // DataFolder holds "numora.ini".
  explicit DataModule(const QString& DataFolder, QObject* Parent = nullptr);

  const QString& DataFolder() const { return FDataFolder; }

  TNmUICtrl* UICtrl;
  TNmUICtrl* GrpUICtrl;
  TNmStoreCtrl StoreCtrl;
  TNmGroupFrameStyle GroupFrameStyle = TNmGroupFrameStyle::egfsRound;

  // The radio groups follow the entry fields' colours.
  void UpdateGroupColorSet();

 private:
  QString FDataFolder;
};

}  // namespace numora

#include "numora/ui/DataModule.h"

#include <QDir>

namespace numora {

DataModule::DataModule(const QString& DataFolder, QObject* Parent)
    : QObject(Parent),
      UICtrl(new TNmUICtrl(this)),
      GrpUICtrl(new TNmUICtrl(this)),
      StoreCtrl(QDir(DataFolder).filePath(QStringLiteral("numora.ini")).toStdString()),
      FDataFolder(DataFolder) {
  // Both looks start from the controller's defaults (border, focus yellow, hover aqua).
}

void DataModule::UpdateGroupColorSet() {
  GrpUICtrl->SetColorSet(UICtrl->ColorSet());
  GroupFrameStyle = TNmGroupFrameStyle::egfsRound;
}

}  // namespace numora

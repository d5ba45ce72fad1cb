/*
 * Builds the shared data module: a main and a group UI controller, a settings store on numora.ini
 * in the given data folder, and a global pointer to the first module made. UpdateGroupColorSet
 * copies the main controller's colour set to the group controller.
 */
#include "numora/DOZCalcData.h"

#include <QDir>

namespace numora {

TNmCalcDM* DOZCalcDM = nullptr;

TNmCalcDM::TNmCalcDM(const QString& DataFolder, QObject* Parent)
    : QObject(Parent),
      UICtrl(new TNmUICtrl(this)),
      GrpUICtrl(new TNmUICtrl(this)),
      StoreCtrl(QDir(DataFolder).filePath(QStringLiteral("numora.ini")).toStdString()),
      FDataFolder(DataFolder) {
  UICtrl->SetColorSet({clHighlight, clFocusYellow, clAqua});
  UICtrl->NullText = QStringLiteral("<empty>");
  UICtrl->AllowBlank = false;
  GrpUICtrl->NullText = QStringLiteral("<empty>");
  if (!DOZCalcDM) DOZCalcDM = this;
}

TNmCalcDM::~TNmCalcDM() {
  if (DOZCalcDM == this) DOZCalcDM = nullptr;
}

void TNmCalcDM::UpdateGroupColorSet() {
  GrpUICtrl->SetColorSet(UICtrl->ColorSet());
  GroupFrameStyle = TNmGroupFrameStyle::egfsRound;
}

}  // namespace numora

#pragma once
// The data module: the settings store and the shared looks of the dialogs' controls.

#include <QObject>
#include <QString>

#include "numora/NmStoreCtrl.h"
#include "numora/NmUICtrl.h"

namespace numora {

enum class TNmGroupFrameStyle { egfsRound, egfsSquare };

class TNmCalcDM : public QObject {
  Q_OBJECT
 public:
  // DataFolder holds "numora.ini".
  explicit TNmCalcDM(const QString& DataFolder, QObject* Parent = nullptr);
  ~TNmCalcDM() override;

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

// The one data module of the running program.
extern TNmCalcDM* DOZCalcDM;

}  // namespace numora

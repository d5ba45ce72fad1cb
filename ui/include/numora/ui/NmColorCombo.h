#pragma once
// A colour combo box: swatches of the named and system colours, any other 32-bit colour
// value shown as its own entry, and "Custom..." to pick one.

#include <QComboBox>

#include "numora/settings/NmColors.h"

namespace numora {

class TNmColorCombo : public QComboBox {
  Q_OBJECT
 public:
  explicit TNmColorCombo(QWidget* Parent = nullptr);
  TNmColor Color() const;
  void SetColor(TNmColor Color);

 private:
  int AddColor(TNmColor Color);
  void Picked(int Index);
  int FLastIndex = 0;
};

}  // namespace numora

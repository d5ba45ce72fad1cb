#include "numora/ui/NmColorCombo.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "numora/ui/NmQtColors.h"

namespace numora {

namespace {

QIcon Swatch(TNmColor Color) {
  QPixmap Pix(14, 14);
  Pix.fill(ToQColor(Color));
  QPainter P(&Pix);
  P.setPen(Qt::black);
  P.drawRect(0, 0, 13, 13);
  return QIcon(Pix);
}

constexpr int CustomTag = -1;

}  // namespace

TNmColorCombo::TNmColorCombo(QWidget* Parent) : QComboBox(Parent) {
  setIconSize(QSize(14, 14));
  for (TNmColor C : NmStandardColors()) AddColor(C);
  addItem(tr("Custom..."), CustomTag);
  connect(this, &QComboBox::activated, this, &TNmColorCombo::Picked);
  connect(this, &QComboBox::currentIndexChanged, this, [this](int I) {
    if (itemData(I).toLongLong() != CustomTag) FLastIndex = I;
  });
}

int TNmColorCombo::AddColor(TNmColor Color) {
  const int Custom = findData(CustomTag);
  const int Index = Custom >= 0 ? Custom : count();
  insertItem(Index, Swatch(Color), NmColorName(Color), qlonglong(Color));
  return Index;
}

TNmColor TNmColorCombo::Color() const {
  const qlonglong V = itemData(FLastIndex).toLongLong();
  return V == CustomTag ? clBlack : TNmColor(V);
}

void TNmColorCombo::SetColor(TNmColor Color) {
  int Index = findData(qlonglong(Color));
  if (Index < 0) Index = AddColor(Color);
  setCurrentIndex(Index);
  FLastIndex = Index;
}

void TNmColorCombo::Picked(int Index) {
  if (itemData(Index).toLongLong() != CustomTag) return;
  const QColor Chosen = QColorDialog::getColor(ToQColor(Color()), this);
  if (Chosen.isValid())
    SetColor(FromQColor(Chosen));
  else
    setCurrentIndex(FLastIndex);
}

}  // namespace numora

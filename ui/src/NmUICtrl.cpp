#include "numora/ui/NmUICtrl.h"

#include "numora/ui/NmQtColors.h"

namespace numora {

TNmUICtrl::TNmUICtrl(QObject* Parent) : QObject(Parent) {}

void TNmUICtrl::SetColorSet(const TNmColorSet& Colors) {
  FColors = Colors;
  Apply();
}

void TNmUICtrl::SetFocusColor(TNmColor Color) {
  FColors.FocusColor = Color;
  Apply();
}

void TNmUICtrl::SetHotColor(TNmColor Color) {
  FColors.HotColor = Color;
  Apply();
}

QString TNmUICtrl::StyleSheet() const {
  // Only the kinds of control the look is for; the hover rule comes first so that the
  // focus colour wins on a focused control under the mouse.
  const QString Kinds[] = {QStringLiteral("QLineEdit"), QStringLiteral("QSpinBox"),
                           QStringLiteral("QComboBox"), QStringLiteral("QFontComboBox")};
  QString Css;
  for (const QString& K : Kinds) {
    Css += QStringLiteral("%1:hover { background: %2; }\n").arg(K, CssColor(FColors.HotColor));
    Css += QStringLiteral("%1:focus { background: %2; border: 1px solid %3; }\n")
               .arg(K, CssColor(FColors.FocusColor), CssColor(FColors.BorderColor));
  }
  // Check boxes and radio buttons show the hot colour only.
  for (const QString& K : {QStringLiteral("QCheckBox"), QStringLiteral("QRadioButton")})
    Css += QStringLiteral("%1:hover { background: %2; }\n").arg(K, CssColor(FColors.HotColor));
  return Css;
}

void TNmUICtrl::Link(QWidget* Control) {
  if (!Control) return;
  FLinked.emplace_back(Control);
  Control->setStyleSheet(StyleSheet());
}

void TNmUICtrl::Apply() {
  const QString Css = StyleSheet();
  std::erase_if(FLinked, [](const QPointer<QWidget>& W) { return W.isNull(); });
  for (const QPointer<QWidget>& W : FLinked) W->setStyleSheet(Css);
}

}  // namespace numora

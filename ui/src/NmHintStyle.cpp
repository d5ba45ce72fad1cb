#include "numora/ui/NmHintStyle.h"

#include <QApplication>

#include "numora/ui/NmSvgIcon.h"

namespace numora {

int TNmHintStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                            QStyleHintReturn* Return) const {
  if (Hint == SH_ToolTip_WakeUpDelay) return WakeUpDelay;
  if (Hint == SH_ToolTip_FallAsleepDelay) return FallAsleepDelay;
  return QProxyStyle::styleHint(Hint, Option, Widget, Return);
}

QIcon TNmHintStyle::standardIcon(StandardPixmap Icon, const QStyleOption* Option,
                                 const QWidget* Widget) const {
  // A menu bar asks for its overflow arrows when it is made: reading the style's bitmaps
  // would load every image format plugin before the first window shows.
  if (Icon == SP_ToolBarHorizontalExtensionButton)
    return NmSvgIcon(QStringLiteral(":/numora/icons/more-right.svg"));
  if (Icon == SP_ToolBarVerticalExtensionButton)
    return NmSvgIcon(QStringLiteral(":/numora/icons/more-down.svg"));
  return QProxyStyle::standardIcon(Icon, Option, Widget);
}

TNmHintStyle* NmHintStyle() {
  if (auto* S = dynamic_cast<TNmHintStyle*>(QApplication::style())) return S;
  auto* S = new TNmHintStyle(QApplication::style()->name());
  QApplication::setStyle(S);
  return S;
}

}  // namespace numora

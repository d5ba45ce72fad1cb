#include "numora/ui/NmHintStyle.h"

#include <QApplication>

namespace numora {

int TNmHintStyle::styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                            QStyleHintReturn* Return) const {
  if (Hint == SH_ToolTip_WakeUpDelay) return WakeUpDelay;
  if (Hint == SH_ToolTip_FallAsleepDelay) return FallAsleepDelay;
  return QProxyStyle::styleHint(Hint, Option, Widget, Return);
}

TNmHintStyle* NmHintStyle() {
  if (auto* S = dynamic_cast<TNmHintStyle*>(QApplication::style())) return S;
  auto* S = new TNmHintStyle(QApplication::style()->name());
  QApplication::setStyle(S);
  return S;
}

}  // namespace numora

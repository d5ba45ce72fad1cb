#pragma once
// The application's style: the tool tip pauses the options dialog sets, and pictures of our
// own where the style's bitmaps would cost the start-up.

#include <QProxyStyle>

namespace numora {

class TNmHintStyle : public QProxyStyle {
 public:
  explicit TNmHintStyle(const QString& Key) : QProxyStyle(Key) {}
  int WakeUpDelay = 500;
  int FallAsleepDelay = 50;
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override;
  QIcon standardIcon(StandardPixmap Icon, const QStyleOption* Option = nullptr,
                     const QWidget* Widget = nullptr) const override;
};

// The application's hint style, installed on first use (before controls are created, so
// that none is polished twice).
TNmHintStyle* NmHintStyle();

}  // namespace numora

#pragma once
// The tool tip pauses of the whole application, as the options dialog sets them.

#include <QProxyStyle>

namespace numora {

class TNmHintStyle : public QProxyStyle {
 public:
  explicit TNmHintStyle(const QString& Key) : QProxyStyle(Key) {}
  int WakeUpDelay = 500;
  int FallAsleepDelay = 50;
  int styleHint(StyleHint Hint, const QStyleOption* Option, const QWidget* Widget,
                QStyleHintReturn* Return) const override;
};

// The application's hint style, installed on first use (before controls are created, so
// that none is polished twice).
TNmHintStyle* NmHintStyle();

}  // namespace numora

#pragma once
// The bridge between the settings file's colour values and Qt: system colours are drawn
// with the nearest palette role, RGB colours as they are.

#include <QColor>
#include <QString>
#include <vector>

#include "numora/settings/NmColors.h"

namespace numora {

QColor ToQColor(TNmColor Color);
TNmColor FromQColor(const QColor& Color);
// "Window Text", "Aqua", or "#RRGGBB" for a colour without a name.
QString NmColorName(TNmColor Color);
// The colours a colour combo offers: the named RGB colours, then the system colours.
std::vector<TNmColor> NmStandardColors();
// A style sheet colour text ("#rrggbb").
QString CssColor(TNmColor Color);

}  // namespace numora

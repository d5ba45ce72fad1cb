#pragma once
// An icon drawn from an SVG file (or resource) at the size it is shown, when first shown:
// Qt's own SVG icons read and check the whole file as they are made, which the calculator's
// twenty buttons paid at start-up and again when drawn.

#include <QIcon>
#include <QString>

namespace numora {

QIcon NmSvgIcon(const QString& File);

}  // namespace numora

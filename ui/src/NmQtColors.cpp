#include "numora/ui/NmQtColors.h"

#include <QApplication>
#include <QPalette>
#include <array>

namespace numora {

namespace {

struct TSystemRole {
  const char* Name;
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
  QRgb Fixed;  // used where no palette role fits (0 = use the role)
};

// Indexed by system colour number.
constexpr std::array<TSystemRole, 31> SystemRoles{{
    {"Scroll Bar", QPalette::Active, QPalette::Mid, 0},
    {"Background", QPalette::Active, QPalette::Dark, 0},
    {"Active Caption", QPalette::Active, QPalette::Highlight, 0},
    {"Inactive Caption", QPalette::Active, QPalette::Window, qRgb(191, 205, 219)},
    {"Menu", QPalette::Active, QPalette::Window, 0},
    {"Window", QPalette::Active, QPalette::Base, 0},
    {"Window Frame", QPalette::Active, QPalette::Shadow, 0},
    {"Menu Text", QPalette::Active, QPalette::WindowText, 0},
    {"Window Text", QPalette::Active, QPalette::Text, 0},
    {"Caption Text", QPalette::Active, QPalette::HighlightedText, 0},
    {"Active Border", QPalette::Active, QPalette::Window, 0},
    {"Inactive Border", QPalette::Active, QPalette::Window, 0},
    {"Application Workspace", QPalette::Active, QPalette::Dark, 0},
    {"Highlight", QPalette::Active, QPalette::Highlight, 0},
    {"Highlight Text", QPalette::Active, QPalette::HighlightedText, 0},
    {"Button Face", QPalette::Active, QPalette::Button, 0},
    {"Button Shadow", QPalette::Active, QPalette::Dark, 0},
    {"Gray Text", QPalette::Active, QPalette::Window, qRgb(109, 109, 109)},
    {"Button Text", QPalette::Active, QPalette::ButtonText, 0},
    {"Inactive Caption Text", QPalette::Active, QPalette::Text, 0},
    {"Button Highlight", QPalette::Active, QPalette::Light, 0},
    {"3D Dark Shadow", QPalette::Active, QPalette::Shadow, 0},
    {"3D Light", QPalette::Active, QPalette::Window, qRgb(227, 227, 227)},
    {"Info Text", QPalette::Active, QPalette::ToolTipText, 0},
    {"Info Background", QPalette::Active, QPalette::ToolTipBase, 0},
    {"System Colour 25", QPalette::Active, QPalette::Window, 0},
    {"Hot Light", QPalette::Active, QPalette::Link, 0},
    {"Gradient Active Caption", QPalette::Active, QPalette::Highlight, 0},
    {"Gradient Inactive Caption", QPalette::Active, QPalette::Window, qRgb(215, 228, 242)},
    {"Menu Highlight", QPalette::Active, QPalette::Highlight, 0},
    {"Menu Bar", QPalette::Active, QPalette::Window, 0},
}};

struct TNamedColor {
  const char* Name;
  TNmColor Color;
};

constexpr std::array<TNamedColor, 18> NamedColors{{
    {"Black", clBlack},
    {"Maroon", clMaroon},
    {"Green", clGreen},
    {"Olive", clOlive},
    {"Navy", clNavy},
    {"Purple", clPurple},
    {"Teal", clTeal},
    {"Gray", clGray},
    {"Silver", clSilver},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},
    {"White", clWhite},
    {"Paper Green", clPaperGreen},
    {"Light Yellow", clFocusYellow},
}};

}  // namespace

QColor ToQColor(TNmColor Color) {
  if (IsNmSystemColor(Color)) {
    const unsigned Index = Color & 0xFFu;
    if (Index >= SystemRoles.size()) return QApplication::palette().color(QPalette::Window);
    const TSystemRole& R = SystemRoles[Index];
    if (R.Fixed != 0) return QColor(R.Fixed);
    return QApplication::palette().color(R.Group, R.Role);
  }
  return QColor(NmRed(Color), NmGreen(Color), NmBlue(Color));
}

TNmColor FromQColor(const QColor& Color) {
  return NmRGB(uint8_t(Color.red()), uint8_t(Color.green()), uint8_t(Color.blue()));
}

QString NmColorName(TNmColor Color) {
  if (IsNmSystemColor(Color)) {
    const unsigned Index = Color & 0xFFu;
    if (Index < SystemRoles.size()) return QString::fromLatin1(SystemRoles[Index].Name);
    return QStringLiteral("System Colour %1").arg(Index);
  }
  for (const TNamedColor& N : NamedColors)
    if (N.Color == Color) return QString::fromLatin1(N.Name);
  return ToQColor(Color).name().toUpper();
}

std::vector<TNmColor> NmStandardColors() {
  std::vector<TNmColor> Colors;
  for (const TNamedColor& N : NamedColors) Colors.push_back(N.Color);
  for (unsigned I = 0; I < SystemRoles.size(); ++I)
    if (I != 25) Colors.push_back(NmSystemColor(uint8_t(I)));
  return Colors;
}

QString CssColor(TNmColor Color) {
  return ToQColor(Color).name();
}

}  // namespace numora

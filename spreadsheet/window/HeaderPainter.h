#pragma once
// The look of the sheet's row and column headers: each header cell filled with a gradient
// of 256 bands (white to the button-shadow colour, reversed for the headers of the
// selection), framed in the button-shadow colour, its text 2 pixels lower; the corner cell
// in the button-face colour. Installed as the style of the view's headers and corner.

#include <QColor>
#include <QProxyStyle>
#include <QRect>

class QPainter;
class QTableView;

namespace numora {

// a * b / c rounded to the nearest integer, halves away from zero (the Windows MulDiv).
int MulDiv(int A, int B, int C);

// Fills R with 256 bands from From to To, top to bottom or left to right: band i covers
// start + MulDiv(i, length, 256) to start + MulDiv(i + 1, length, 256) and has, for each of
// red, green and blue, from + MulDiv(i, to - from, 255).
void GradientFill(QPainter& P, const QRect& R, const QColor& From, const QColor& To,
                  bool TopToBottom);

class HeaderPainter : public QProxyStyle {
  Q_OBJECT
 public:
  // Makes the painter the style of View's headers and corner button (owned by View).
  static void Install(QTableView& View);

  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* P,
                   const QWidget* Widget = nullptr) const override;

 private:
  HeaderPainter();
};

}  // namespace numora

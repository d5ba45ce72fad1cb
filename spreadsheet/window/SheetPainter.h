#pragma once
// Draws cells as the workbook styles them, for the sheet view and for printing alike:
// fills, texts through their number formats with their fonts, colours and alignment, and
// the grid lines and cell borders over them.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QPalette>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "numora/Workbook.h"

class QPainter;

namespace numora {

class SheetPainter {
 public:
  explicit SheetPainter(const QPalette& Palette) : FPalette(Palette) {}

  // A palette index of the workbook (the two system colours through the palette).
  QColor Color(int Index) const;
  // The cell font of a style.
  const QFont& Font(const sheet::CellStyle& Style);

  // Fill and text of one cell (or merged area) in R; Text replaces the cell's own shown
  // text when given (the edit bar's text while it is typed).
  void PaintCell(QPainter& P, const QRect& R, const sheet::Cell& C, const QString* Text = nullptr);

  // Grid lines (when Grid) and borders of the cells in the columns and rows given;
  // CellRect answers a cell's rectangle, empty for a hidden one.
  using TCellRect = std::function<QRect(int Col, int Row)>;
  void PaintLines(QPainter& P, sheet::Sheet& S, int FirstCol, int LastCol, int FirstRow,
                  int LastRow, const TCellRect& CellRect, bool Grid);

  QColor GridColor() const { return QColor(0xd4, 0xd4, 0xd4); }

  // Cells drawn so far (to measure what a repaint costs).
  long PaintedCells() const { return FPainted; }

 private:
  struct TFont {
    QFont Font;
    QFontMetricsF Metrics;
    QRawFont Raw;
    bool Ascii = false;  // Glyphs and Advances hold the characters 32 to 126
    std::array<quint32, 95> Glyphs{};
    std::array<double, 95> Advances{};
  };
  const TFont& CachedFont(const sheet::CellStyle& Style);
  const QColor& CachedColor(int Index);

  QPalette FPalette;
  std::unordered_map<std::string, TFont> FFonts;
  std::vector<QColor> FColors;
  long FPainted = 0;
};

}  // namespace numora

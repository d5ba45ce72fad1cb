#pragma once
// Draws cells as the workbook styles them, for the sheet view and for printing alike:
// fills, texts through their number formats with their fonts, colours and alignment, and
// the grid lines and cell borders over them. What is shown is the value: a number too wide
// for its cell is narrowed (General) or shown as "###", never cut; a text runs on into
// empty neighbours and is cut at the first cell that holds something.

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

#include "numora/sheet/Workbook.h"

class QPainter;

namespace numora {

class SheetPainter {
 public:
  explicit SheetPainter(const QPalette& Palette) : FPalette(Palette) {}

  // A palette index of the workbook (the two system colours through the palette).
  QColor Color(int Index) const;
  // The cell font of a style.
  const QFont& Font(const sheet::CellStyle& Style);
  // Texts drawn Scale times their size (the grid's zoom; 1 on paper).
  void SetScale(double Scale);
  double Scale() const { return FScale; }

  // Fill and text of one cell (or merged area) in R, the text kept inside R; Text replaces
  // the cell's own shown text when given (the edit bar's text while it is typed).
  void PaintCell(QPainter& P, const QRect& R, const sheet::Cell& C, const QString* Text = nullptr);

  // Where columns and rows lie: the start and size of each, size 0 when it is not shown
  // (hidden, or off the printed page).
  struct TSpan {
    int Start = 0;
    int Size = 0;
  };
  struct TGeometry {
    std::function<TSpan(int Col)> Column;
    std::function<TSpan(int Row)> Row;
    QRect CellRect(int Col, int Row) const;
    // A merged area's rectangle over its shown columns and rows (empty when none is).
    QRect AreaRect(const sheet::Rect& Area) const;
  };
  // Texts typed in the edit bar, shown in place of a cell's own (nullptr for none).
  using TPendingText = std::function<const QString*(int Col, int Row)>;

  // Fills and texts of the cells in the columns and rows given, merged areas once each;
  // texts of cells up to MinCol and MaxCol run into the columns given when the cells
  // between are empty.
  void PaintCells(QPainter& P, sheet::Sheet& S, const TGeometry& G, int FirstCol, int LastCol,
                  int FirstRow, int LastRow, int MinCol, int MaxCol,
                  const TPendingText& Pending = {});

  // Grid lines (when Grid) and borders of the cells in the columns and rows given; the grid
  // lines under texts that the last PaintCells ran over are left out.
  void PaintLines(QPainter& P, sheet::Sheet& S, int FirstCol, int LastCol, int FirstRow,
                  int LastRow, const TGeometry& G, bool Grid);

  // The width in pixels of a cell's whole shown text in its font (0 for an empty cell).
  int FullTextWidth(const sheet::Cell& C);
  // The text a cell shows in a box Width pixels wide: a number narrowed to fit or "###".
  QString ShownText(const sheet::Cell& C, int Width, int* FormatColor = nullptr);

  QColor GridColor() const { return QColor(0xd4, 0xd4, 0xd4); }

  // Files measure column widths in the digit zero of the workbook's default font: from now
  // on it is measured in the font as drawn here (a font missing here is drawn, and measured,
  // in its stand-in), as the peers do.
  static void MeasureFileWidthsWithScreenFonts();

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
  void PaintFill(QPainter& P, const QRect& R, const sheet::CellStyle& S);
  double TextWidth(const TFont& F, const QString& Text) const;
  // How a cell's text is placed: its text, font, colour and alignment.
  struct TShown {
    QString Text;
    sheet::CellStyle Style;
    int Color = 0;
    Qt::Alignment Align;
    bool Spills = false;  // a one-line text that may run into empty neighbours
  };
  // What a cell shows; false when it shows no text. Out.Style, the style as drawn (its
  // conditional format applied, worked out once), is set either way.
  bool Shown(const sheet::Cell& C, const QString* Pending, int Width, TShown& Out);
  QString ShownText(const sheet::Cell& C, const sheet::CellStyle& S, int Width, int* FormatColor);
  // Draws a shown text in R; Clip is where it may be drawn (R itself, or R widened over
  // empty neighbours).
  void PaintText(QPainter& P, const QRect& R, const QRect& Clip, const TShown& T);

  QPalette FPalette;
  std::unordered_map<std::string, TFont> FFonts;
  double FScale = 1.0;
  std::vector<QColor> FColors;
  long FPainted = 0;
  // Cells whose right grid line a running text covers.
  std::vector<std::pair<int, int>> FCovered;
};

}  // namespace numora

#include "SheetPainter.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace numora {

using namespace sheet;

namespace {

struct TLinePen {
  int Width;
  Qt::PenStyle Style;
  bool Double;
};

TLinePen PenOf(LineStyle S) {
  switch (S) {
    case LineStyle::Thin:
      return {1, Qt::SolidLine, false};
    case LineStyle::Medium:
      return {2, Qt::SolidLine, false};
    case LineStyle::Dashed:
      return {1, Qt::DashLine, false};
    case LineStyle::Dotted:
    case LineStyle::Hair:
      return {1, Qt::DotLine, false};
    case LineStyle::Thick:
      return {3, Qt::SolidLine, false};
    case LineStyle::Double:
      return {1, Qt::SolidLine, true};
    case LineStyle::MediumDashed:
      return {2, Qt::DashLine, false};
    case LineStyle::DashDot:
      return {1, Qt::DashDotLine, false};
    case LineStyle::MediumDashDot:
    case LineStyle::SlantedDashDot:
      return {2, Qt::DashDotLine, false};
    case LineStyle::DashDotDot:
      return {1, Qt::DashDotDotLine, false};
    case LineStyle::MediumDashDotDot:
      return {2, Qt::DashDotDotLine, false};
    case LineStyle::Default:
    case LineStyle::None:
      break;
  }
  return {0, Qt::NoPen, false};
}

}  // namespace

QColor SheetPainter::Color(int Index) const {
  if (Index == kColorWindowText) return FPalette.color(QPalette::Text);
  if (Index == kColorWindow) return FPalette.color(QPalette::Base);
  return QColor::fromRgb(PaletteRgb(Index));
}

const QColor& SheetPainter::CachedColor(int Index) {
  if (FColors.empty()) {
    for (int I = 0; I <= kColorWindow; ++I) FColors.push_back(Color(I));
  }
  return FColors[std::clamp(Index, 0, int(kColorWindow))];
}

const SheetPainter::TFont& SheetPainter::CachedFont(const CellStyle& Style) {
  std::string Key = Style.FontName;
  Key += char(Style.FontStyle);
  Key += std::to_string(Style.FontSize);
  auto It = FFonts.find(Key);
  if (It != FFonts.end()) return It->second;
  QFont F(QString::fromStdString(Style.FontName));
  // Cell sizes are pixels at 96 dpi: the font's size in those pixels keeps text and cells in
  // proportion on every screen and printer.
  F.setPixelSize(
      std::max(1, int(std::lround((Style.FontSize > 0 ? Style.FontSize : 10) * 96.0 / 72.0))));
  F.setBold(Style.FontStyle & fsBold);
  F.setItalic(Style.FontStyle & fsItalic);
  F.setUnderline(Style.FontStyle & fsUnderline);
  F.setStrikeOut(Style.FontStyle & fsStrikeOut);
  TFont& Made = FFonts.emplace(std::move(Key), TFont{F, QFontMetricsF(F), QRawFont::fromFont(F)})
                    .first->second;
  // Glyphs and advances of the printable ASCII characters, which most cells are made of:
  // drawn as glyph runs they need no text shaping.
  if (Made.Raw.isValid()) {
    QString Ascii;
    for (char16_t C = 32; C < 127; ++C) Ascii += QChar(C);
    const QList<quint32> Glyphs = Made.Raw.glyphIndexesForString(Ascii);
    const QList<QPointF> Advances = Made.Raw.advancesForGlyphIndexes(Glyphs);
    Made.Ascii = Glyphs.size() == 95 && Advances.size() == 95;
    for (int I = 0; Made.Ascii && I < 95; ++I) {
      Made.Glyphs[I] = Glyphs[I];
      Made.Advances[I] = Advances[I].x();
      Made.Ascii = Glyphs[I] != 0 || I == 0;
    }
  }
  return Made;
}

const QFont& SheetPainter::Font(const CellStyle& Style) {
  return CachedFont(Style).Font;
}

void SheetPainter::PaintCell(QPainter& P, const QRect& R, const Cell& C, const QString* Text) {
  ++FPainted;
  const CellStyle S = C.Style();
  if (S.Fill == fsSolid) {
    P.fillRect(R, CachedColor(S.BrushBackground));
  } else if (S.Fill != fsNone) {
    // Patterns: the pattern colour over the background, a mid-density dot pattern.
    P.fillRect(R, CachedColor(S.BrushBackground));
    P.fillRect(R, QBrush(CachedColor(S.BrushForeground), Qt::Dense5Pattern));
  }

  int FormatColor = -1;
  const QString Shown = Text ? *Text : QString::fromStdString(C.DisplayText(&FormatColor));
  if (Shown.isEmpty()) return;

  Qt::Alignment Align;
  switch (S.Align) {
    case HAlign::Left:
    case HAlign::Fill:
      Align = Qt::AlignLeft;
      break;
    case HAlign::Center:
      Align = Qt::AlignHCenter;
      break;
    case HAlign::Right:
      Align = Qt::AlignRight;
      break;
    case HAlign::Justify:
      Align = Qt::AlignJustify;
      break;
    case HAlign::General: {
      // Numbers to the right, texts to the left, booleans and errors centred.
      const bool Formulas = C.GetSheet().Book().ShowFormulas() && C.IsFormula();
      const ValueKind K = Text || Formulas ? ValueKind::Text : C.Value().Kind;
      Align = K == ValueKind::Text     ? Qt::AlignLeft
              : K == ValueKind::Number ? Qt::AlignRight
                                       : Qt::AlignHCenter;
      break;
    }
  }
  switch (S.VerticalAlign) {
    case VAlign::Top:
      Align |= Qt::AlignTop;
      break;
    case VAlign::Center:
    case VAlign::Justify:
      Align |= Qt::AlignVCenter;
      break;
    case VAlign::Bottom:
      Align |= Qt::AlignBottom;
      break;
  }
  const TFont& F = CachedFont(S);
  P.setFont(F.Font);
  P.setPen(CachedColor(FormatColor >= 0 ? FormatColor : S.FontColor));
  const QRectF Box(R.adjusted(2, 1, -3, -1));
  if (S.WordWrap || S.Align == HAlign::Justify) {
    P.save();
    P.setClipRect(R, Qt::IntersectClip);
    QTextOption Option(Align);
    Option.setWrapMode(QTextOption::WordWrap);
    P.drawText(Box, Shown, Option);
    P.restore();
    return;
  }
  // One line: placed by the font's metrics, clipped only when it does not fit.
  constexpr int kRun = 64;
  std::array<quint32, kRun> Glyphs;
  std::array<QPointF, kRun> Positions;
  bool Run = F.Ascii && Shown.size() <= kRun;
  double Width = 0;
  for (int I = 0; Run && I < Shown.size(); ++I) {
    const char16_t C = Shown[I].unicode();
    if (C < 32 || C > 126) {
      Run = false;
      break;
    }
    Glyphs[I] = F.Glyphs[C - 32];
    Positions[I] = QPointF(Width, 0);
    Width += F.Advances[C - 32];
  }
  if (!Run) Width = F.Metrics.horizontalAdvance(Shown);
  double X = Box.left();
  if (Align & Qt::AlignRight)
    X = Box.right() - Width;
  else if (Align & Qt::AlignHCenter)
    X = Box.left() + (Box.width() - Width) / 2;
  double Y = Box.bottom() - F.Metrics.descent();
  if (Align & Qt::AlignTop)
    Y = Box.top() + F.Metrics.ascent();
  else if (Align & Qt::AlignVCenter)
    Y = Box.top() + (Box.height() + F.Metrics.ascent() - F.Metrics.descent()) / 2;
  const bool Fits = Width <= Box.width() + 2 && F.Metrics.height() <= R.height();
  if (!Fits) {
    P.save();
    P.setClipRect(R, Qt::IntersectClip);
  }
  if (Run) {
    QGlyphRun Glyph;
    Glyph.setRawFont(F.Raw);
    Glyph.setRawData(Glyphs.data(), Positions.data(), int(Shown.size()));
    Glyph.setUnderline(S.FontStyle & fsUnderline);
    Glyph.setStrikeOut(S.FontStyle & fsStrikeOut);
    P.drawGlyphRun(QPointF(X, Y), Glyph);
  } else {
    P.drawText(QPointF(X, Y), Shown);
  }
  if (!Fits) P.restore();
}

void SheetPainter::PaintLines(QPainter& P, Sheet& S, int FirstCol, int LastCol, int FirstRow,
                              int LastRow, const TCellRect& CellRect, bool Grid) {
  // The fill and edges of each cell concerned, and of the column and row after them.
  const int Cols = LastCol - FirstCol + 2, Rows = LastRow - FirstRow + 2;
  struct TLines {
    bool Filled = false;
    std::array<Edge, 4> Edges{};
  };
  std::vector<TLines> Cells(size_t(Cols) * size_t(Rows));
  for (int C = 0; C < Cols; ++C)
    for (int R = 0; R < Rows; ++R) {
      const int Col = FirstCol + C, Row = FirstRow + R;
      if (Col >= kMaxColumns || Row >= kMaxRows) continue;
      const CellStyle St = S.GetCell(Col, Row).Style();
      Cells[size_t(C) * Rows + R] = TLines{St.Fill != fsNone, St.Edges};
    }
  auto At = [&](int Col, int Row) -> const TLines& {
    return Cells[size_t(Col - FirstCol) * Rows + (Row - FirstRow)];
  };
  const bool Merges = !S.MergedAreas().empty();

  // Grid lines: the right and bottom line of each cell, left out inside merged areas and
  // beside filled cells.
  if (Grid) {
    const QColor Line = GridColor();
    for (int Col = FirstCol; Col <= LastCol; ++Col) {
      for (int Row = FirstRow; Row <= LastRow; ++Row) {
        const QRect R = CellRect(Col, Row);
        if (R.isEmpty()) continue;
        const Rect Area = Merges ? S.MergedAreaAt(Col, Row) : sheet::CellRect(Col, Row);
        const bool Fill = At(Col, Row).Filled;
        if (Area.Right == Col && !(Fill || At(Col + 1, Row).Filled))
          P.fillRect(R.right(), R.top(), 1, R.height(), Line);
        if (Area.Bottom == Row && !(Fill || At(Col, Row + 1).Filled))
          P.fillRect(R.left(), R.bottom(), R.width(), 1, Line);
      }
    }
  }
  // Borders: a cell's left and top lines lie on the grid line before it, its right and
  // bottom lines on its own, so that an edge stored on either neighbour draws the same.
  // Solid lines are filled rectangles; the others are drawn with a pen.
  auto Line = [&](const Edge& E, int X, int Y, int Length, bool Vertical) {
    const TLinePen L = PenOf(E.Style);
    if (L.Style == Qt::NoPen) return;
    const QColor& Ink = CachedColor(E.Color);
    auto Solid = [&](int Offset, int Width) {
      if (Vertical)
        P.fillRect(X + Offset, Y, Width, Length, Ink);
      else
        P.fillRect(X, Y + Offset, Length, Width, Ink);
    };
    if (L.Double) {
      Solid(-1, 1);
      Solid(1, 1);
    } else if (L.Style == Qt::SolidLine) {
      Solid(-(L.Width - 1) / 2, L.Width);
    } else {
      P.setPen(QPen(Ink, L.Width, L.Style, Qt::FlatCap));
      if (Vertical)
        P.drawLine(X, Y, X, Y + Length - 1);
      else
        P.drawLine(X, Y, X + Length - 1, Y);
    }
  };
  for (int Col = FirstCol; Col <= LastCol; ++Col) {
    for (int Row = FirstRow; Row <= LastRow; ++Row) {
      const auto& E = At(Col, Row).Edges;
      if (E[esLeft].Style == LineStyle::Default && E[esTop].Style == LineStyle::Default &&
          E[esRight].Style == LineStyle::Default && E[esBottom].Style == LineStyle::Default)
        continue;
      const QRect R = CellRect(Col, Row);
      if (R.isEmpty()) continue;
      const int X0 = Col > 0 ? R.left() - 1 : R.left(), Y0 = Row > 0 ? R.top() - 1 : R.top();
      const int W = R.right() - X0 + 1, H = R.bottom() - Y0 + 1;
      Line(E[esLeft], X0, Y0, H, true);
      Line(E[esTop], X0, Y0, W, false);
      Line(E[esRight], R.right(), Y0, H, true);
      Line(E[esBottom], X0, R.bottom(), W, false);
    }
  }
}

}  // namespace numora

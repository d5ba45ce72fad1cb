#include "SheetPainter.h"

#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <cmath>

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

bool Filled(const CellStyle& S) {
  return S.Fill != fsNone;
}

}  // namespace

QColor SheetPainter::Color(int Index) const {
  if (Index == kColorWindowText) return FPalette.color(QPalette::Text);
  if (Index == kColorWindow) return FPalette.color(QPalette::Base);
  return QColor::fromRgb(PaletteRgb(Index));
}

const QFont& SheetPainter::Font(const CellStyle& Style) {
  const QString Key = QString::fromStdString(Style.FontName) + QLatin1Char('/') +
                      QString::number(Style.FontSize) + QLatin1Char('/') +
                      QString::number(Style.FontStyle);
  auto It = FFonts.find(Key);
  if (It != FFonts.end()) return *It;
  QFont F(QString::fromStdString(Style.FontName));
  // Cell sizes are pixels at 96 dpi: the font's size in those pixels keeps text and cells in
  // proportion on every screen and printer.
  F.setPixelSize(
      std::max(1, int(std::lround((Style.FontSize > 0 ? Style.FontSize : 10) * 96.0 / 72.0))));
  F.setBold(Style.FontStyle & fsBold);
  F.setItalic(Style.FontStyle & fsItalic);
  F.setUnderline(Style.FontStyle & fsUnderline);
  F.setStrikeOut(Style.FontStyle & fsStrikeOut);
  return *FFonts.insert(Key, F);
}

void SheetPainter::PaintCell(QPainter& P, const QRect& R, const Cell& C, const QString* Text) {
  const CellStyle S = C.Style();
  if (S.Fill == fsSolid) {
    P.fillRect(R, Color(S.BrushBackground));
  } else if (S.Fill != fsNone) {
    // Patterns: the pattern colour over the background, a mid-density dot pattern.
    P.fillRect(R, Color(S.BrushBackground));
    P.fillRect(R, QBrush(Color(S.BrushForeground), Qt::Dense5Pattern));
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
      const ValueKind K = Text ? ValueKind::Text : C.Value().Kind;
      const bool Formulas = C.GetSheet().Book().ShowFormulas() && C.IsFormula();
      Align = Formulas || K == ValueKind::Text ? Qt::AlignLeft
              : K == ValueKind::Number         ? Qt::AlignRight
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
  const bool Wrap = S.WordWrap || S.Align == HAlign::Justify;

  P.save();
  P.setClipRect(R, Qt::IntersectClip);
  P.setFont(Font(S));
  P.setPen(Color(FormatColor >= 0 ? FormatColor : S.FontColor));
  QTextOption Option(Align);
  Option.setWrapMode(Wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
  P.drawText(QRectF(R.adjusted(2, 1, -3, -1)), Shown, Option);
  P.restore();
}

void SheetPainter::PaintLines(QPainter& P, Sheet& S, int FirstCol, int LastCol, int FirstRow,
                              int LastRow, const TCellRect& CellRect, bool Grid) {
  P.save();
  // Grid lines: the right and bottom line of each cell, left out inside merged areas and
  // beside filled cells.
  if (Grid) {
    P.setPen(QPen(GridColor(), 1));
    for (int Col = FirstCol; Col <= LastCol; ++Col) {
      for (int Row = FirstRow; Row <= LastRow; ++Row) {
        const QRect R = CellRect(Col, Row);
        if (R.isEmpty()) continue;
        const CellStyle Style = S.GetCell(Col, Row).Style();
        const Rect Area = S.MergedAreaAt(Col, Row);
        const bool Fill = Filled(Style);
        if (Area.Right == Col &&
            !(Fill || (Col + 1 < kMaxColumns && Filled(S.GetCell(Col + 1, Row).Style()))))
          P.drawLine(R.right(), R.top(), R.right(), R.bottom());
        if (Area.Bottom == Row &&
            !(Fill || (Row + 1 < kMaxRows && Filled(S.GetCell(Col, Row + 1).Style()))))
          P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
      }
    }
  }
  // Borders: a cell's left and top lines lie on the grid line before it, its right and
  // bottom lines on its own, so that an edge stored on either neighbour draws the same.
  auto Line = [&](const Edge& E, QPoint A, QPoint B, bool Vertical) {
    const TLinePen L = PenOf(E.Style);
    if (L.Style == Qt::NoPen) return;
    QPen Pen(Color(E.Color), L.Width, L.Style, Qt::FlatCap);
    P.setPen(Pen);
    if (L.Double) {
      const QPoint D = Vertical ? QPoint(1, 0) : QPoint(0, 1);
      P.drawLine(A - D, B - D);
      P.drawLine(A + D, B + D);
    } else {
      P.drawLine(A, B);
    }
  };
  for (int Col = FirstCol; Col <= LastCol; ++Col) {
    for (int Row = FirstRow; Row <= LastRow; ++Row) {
      const QRect R = CellRect(Col, Row);
      if (R.isEmpty()) continue;
      const CellStyle Style = S.GetCell(Col, Row).Style();
      const auto& E = Style.Edges;
      if (E[esLeft].Style == LineStyle::Default && E[esTop].Style == LineStyle::Default &&
          E[esRight].Style == LineStyle::Default && E[esBottom].Style == LineStyle::Default)
        continue;
      const int X0 = Col > 0 ? R.left() - 1 : R.left(), Y0 = Row > 0 ? R.top() - 1 : R.top();
      Line(E[esLeft], QPoint(X0, Y0), QPoint(X0, R.bottom()), true);
      Line(E[esTop], QPoint(X0, Y0), QPoint(R.right(), Y0), false);
      Line(E[esRight], QPoint(R.right(), Y0), QPoint(R.right(), R.bottom()), true);
      Line(E[esBottom], QPoint(X0, R.bottom()), QPoint(R.right(), R.bottom()), false);
    }
  }
  P.restore();
}

}  // namespace numora

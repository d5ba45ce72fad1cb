#include "SheetHtml.h"

#include <QLocale>

#include "SheetPainter.h"

namespace numora {

using namespace sheet;

namespace {

const char* CssLine(LineStyle S) {
  switch (S) {
    case LineStyle::Default:
    case LineStyle::None:
      return nullptr;
    case LineStyle::Thin:
      return "1px solid";
    case LineStyle::Medium:
      return "2px solid";
    case LineStyle::Thick:
      return "3px solid";
    case LineStyle::Double:
      return "3px double";
    case LineStyle::Dotted:
    case LineStyle::Hair:
      return "1px dotted";
    case LineStyle::MediumDashed:
    case LineStyle::MediumDashDot:
    case LineStyle::MediumDashDotDot:
    case LineStyle::SlantedDashDot:
      return "2px dashed";
    default:
      return "1px dashed";
  }
}

QString Css(const CellStyle& S, const SheetPainter& P, int FormatColor, bool Number) {
  QStringList Parts;
  Parts << QStringLiteral("font-family:'%1'").arg(QString::fromStdString(S.FontName));
  Parts << QStringLiteral("font-size:%1pt").arg(S.FontPoints());
  if (S.FontStyle & fsBold) Parts << QStringLiteral("font-weight:bold");
  if (S.FontStyle & fsItalic) Parts << QStringLiteral("font-style:italic");
  QStringList Decoration;
  if (S.FontStyle & fsUnderline) Decoration << QStringLiteral("underline");
  if (S.FontStyle & fsStrikeOut) Decoration << QStringLiteral("line-through");
  if (!Decoration.isEmpty()) Parts << QStringLiteral("text-decoration:") + Decoration.join(' ');
  const int Ink = FormatColor >= 0 ? FormatColor : S.FontColor;
  if (Ink != kColorBlack && Ink != kColorWindowText)
    Parts << QStringLiteral("color:") + P.Color(Ink).name();
  if (S.Fill != fsNone) Parts << QStringLiteral("background:") + P.Color(S.BrushBackground).name();
  const char* Align = nullptr;
  switch (S.Align) {
    case HAlign::General:
      Align = Number ? "right" : nullptr;
      break;
    case HAlign::Left:
    case HAlign::Fill:
      Align = "left";
      break;
    case HAlign::Center:
      Align = "center";
      break;
    case HAlign::Right:
      Align = "right";
      break;
    case HAlign::Justify:
      Align = "justify";
      break;
  }
  if (Align) Parts << QStringLiteral("text-align:") + QLatin1String(Align);
  static const char* Sides[4] = {"left", "top", "right", "bottom"};
  for (int E = 0; E < 4; ++E)
    if (const char* Line = CssLine(S.Edges[E].Style))
      Parts << QStringLiteral("border-%1:%2 %3")
                   .arg(QLatin1String(Sides[E]), QLatin1String(Line),
                        P.Color(S.Edges[E].Color).name());
  return Parts.join(';');
}

}  // namespace

QString CellsAsHtml(Sheet& S, const Rect& Area, const SheetPainter& Painter) {
  QString Html = QStringLiteral(
      "<html><head><meta charset=\"utf-8\"></head><body>"
      "<table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" "
      "style=\"border-collapse:collapse\">");
  const QLocale C = QLocale::c();
  for (int Row = Area.Top; Row <= Area.Bottom; ++Row) {
    if (S.IsRowHidden(Row)) continue;
    Html += QStringLiteral("<tr>");
    for (int Col = Area.Left; Col <= Area.Right; ++Col) {
      if (S.IsColumnHidden(Col)) continue;
      const Rect Merge = S.MergedAreaAt(Col, Row);
      // Cells covered by a merged area are part of its first cell.
      if ((Merge.Left != Col || Merge.Top != Row) && !Merge.IsSingleCell()) continue;
      Cell Cl = S.GetCell(Col, Row);
      int FormatColor = -1;
      const QString Shown = QString::fromStdString(Cl.DisplayText(&FormatColor));
      const CellValue V = Cl.Value();
      const bool Number = V.Kind == ValueKind::Number;
      QString Td = QStringLiteral("<td");
      if (!Merge.IsSingleCell()) {
        if (Merge.Width() > 1)
          Td += QStringLiteral(" colspan=\"%1\"").arg(std::min(Merge.Right, Area.Right) - Col + 1);
        if (Merge.Height() > 1)
          Td +=
              QStringLiteral(" rowspan=\"%1\"").arg(std::min(Merge.Bottom, Area.Bottom) - Row + 1);
      }
      // LibreOffice reads the exact value from sdval; others read the shown text.
      if (Number) Td += QStringLiteral(" sdval=\"%1\"").arg(C.toString(V.Number, 'g', 17));
      Td += QStringLiteral(" style=\"%1\">").arg(Css(Cl.Style(), Painter, FormatColor, Number));
      Html += Td + Shown.toHtmlEscaped() + QStringLiteral("</td>");
    }
    Html += QStringLiteral("</tr>");
  }
  Html += QStringLiteral("</table></body></html>");
  return Html;
}

}  // namespace numora

#include "SheetPages.h"

#include <QDateTime>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <map>
#include <vector>

#include "SheetPainter.h"

namespace numora {

using namespace sheet;

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kFooterInches = 0.25;

constexpr TPrintStyle kStyles[] = {
    {"Portrait", 0.85, true, QPageLayout::Portrait},
    {"Landscape", 1.0, false, QPageLayout::Landscape},
};

// Paper is white with black ink whatever the screen's colours are.
QPalette PaperPalette() {
  QPalette Paper;
  Paper.setColor(QPalette::Text, Qt::black);
  Paper.setColor(QPalette::Base, Qt::white);
  return Paper;
}

}  // namespace

const TPrintStyle& PrintStyleNamed(const QString& Name) {
  for (const TPrintStyle& S : kStyles)
    if (Name == QLatin1String(S.Name)) return S;
  return kStyles[1];
}

void SetUpPage(QPagedPaintDevice& Device, const TPrintStyle& Style) {
  Device.setPageSize(QPageSize(QPageSize::Letter));
  Device.setPageOrientation(Style.Orientation);
  Device.setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
}

Rect PrintedArea(Sheet& S) {
  return Rect{0, 0, std::max(1, S.UsedColumns()) - 1, std::max(1, S.UsedRows()) - 1};
}

bool PrintSheetPages(QPagedPaintDevice& Device, Sheet& S, const Rect& Area,
                     const TPrintStyle& Style, int* PageCount) {
  QPainter P;
  if (!P.begin(&Device)) return false;
  const double Dpi = Device.logicalDpiX();
  const QRect Page = Device.pageLayout().paintRectPixels(int(Dpi));
  const double FooterHeight = kFooterInches * Dpi;
  const QRectF Body(0, 0, Page.width(), Page.height() - FooterHeight);

  // Column positions and widths in screen pixels.
  std::vector<int> Cols, Rows;
  int AreaWidth = 0;
  for (int C = Area.Left; C <= Area.Right; ++C)
    if (!S.IsColumnHidden(C)) {
      Cols.push_back(C);
      AreaWidth += S.ColumnWidth(C);
    }
  for (int R = Area.Top; R <= Area.Bottom; ++R)
    if (!S.IsRowHidden(R)) Rows.push_back(R);
  double Scale = Dpi / kScreenDpi * Style.Scale;
  // Scaled to fit: the print area's width on the page.
  if (AreaWidth > 0 && AreaWidth * Scale > Body.width()) Scale = Body.width() / AreaWidth;

  // Pages by rows.
  std::vector<std::pair<size_t, size_t>> Pages;  // [first, last) of Rows
  const double PageRows = Body.height() / Scale;
  for (size_t I = 0; I < Rows.size();) {
    size_t J = I;
    double H = 0;
    while (J < Rows.size() && (J == I || H + S.RowHeight(Rows[J]) <= PageRows))
      H += S.RowHeight(Rows[J++]);
    Pages.emplace_back(I, J);
    I = J;
  }
  if (Pages.empty()) Pages.emplace_back(0, 0);

  SheetPainter Painter(PaperPalette());
  const QDateTime Now = QDateTime::currentDateTime();
  const QLocale Locale;
  const QString Stamp = Style.WithTime ? Locale.toString(Now, QLocale::ShortFormat)
                                       : Locale.toString(Now.date(), QLocale::ShortFormat);
  // Column starts are the same on every page.
  std::map<int, SheetPainter::TSpan> X;
  int At = 0;
  for (int C : Cols) {
    X[C] = {At, S.ColumnWidth(C)};
    At += S.ColumnWidth(C);
  }
  for (size_t N = 0; N < Pages.size(); ++N) {
    if (N > 0) Device.newPage();
    const auto [First, Last] = Pages[N];
    std::map<int, SheetPainter::TSpan> Y;
    At = 0;
    for (size_t I = First; I < Last; ++I) {
      Y[Rows[I]] = {At, S.RowHeight(Rows[I])};
      At += S.RowHeight(Rows[I]);
    }
    SheetPainter::TGeometry G;
    G.Column = [&X](int C) {
      auto It = X.find(C);
      return It == X.end() ? SheetPainter::TSpan{} : It->second;
    };
    G.Row = [&Y](int R) {
      auto It = Y.find(R);
      return It == Y.end() ? SheetPainter::TSpan{} : It->second;
    };
    P.save();
    P.scale(Scale, Scale);
    if (Last > First && !Cols.empty()) {
      // Texts run on within the printed columns only.
      P.setClipRect(
          QRect(0, 0, At == 0 ? 1 : X.rbegin()->second.Start + X.rbegin()->second.Size, At));
      Painter.PaintCells(P, S, G, Cols.front(), Cols.back(), Rows[First], Rows[Last - 1], Area.Left,
                         Area.Right);
      Painter.PaintLines(P, S, Cols.front(), Cols.back(), Rows[First], Rows[Last - 1], G,
                         S.ShowGrid());
    }
    P.restore();

    // Footer: the right titles of the style, one line each.
    QFont Small = P.font();
    Small.setPointSizeF(8);
    P.setFont(Small);
    P.setPen(Qt::black);
    const QRectF Footer(0, Page.height() - FooterHeight, Page.width(), FooterHeight);
    P.drawText(
        Footer, Qt::AlignRight | Qt::AlignVCenter,
        Stamp + QLatin1Char('\n') + QStringLiteral(" Page %1 of %2").arg(N + 1).arg(Pages.size()));
  }
  P.end();
  if (PageCount) *PageCount = int(Pages.size());
  return true;
}

}  // namespace numora

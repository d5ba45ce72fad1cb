// Printing the active sheet through Qt Print Support: Letter, landscape, half-inch margins,
// scaled to fit the page width, the "Portrait" and "Landscape" styles with their footers,
// and a print area; cells are drawn as on screen (grid, borders, fonts and fills).

#include <QDateTime>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <map>

#include "SheetPainter.h"
#include "numora/SheetWindow.h"

namespace numora {

using namespace sheet;

namespace {

constexpr double kScreenDpi = 96.0;
constexpr double kFooterInches = 0.25;

struct TPrintStyle {
  const char* Name;
  double Scale;
  bool WithTime;  // the footer's first title: date and time, or the date alone
  QPageLayout::Orientation Orientation;
};

constexpr TPrintStyle kStyles[] = {
    {"Portrait", 0.85, true, QPageLayout::Portrait},
    {"Landscape", 1.0, false, QPageLayout::Landscape},
};

const TPrintStyle& StyleNamed(const QString& Name) {
  for (const TPrintStyle& S : kStyles)
    if (Name == QLatin1String(S.Name)) return S;
  return kStyles[1];
}

}  // namespace

QPrinter& SheetWindow::Printer() {
  if (!FPrinter) {
    FPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    FPrinter->setPageSize(QPageSize(QPageSize::Letter));
    FPrinter->setPageOrientation(StyleNamed(FPrintStyle).Orientation);
    FPrinter->setPageMargins(QMarginsF(0.5, 0.5, 0.5, 0.5), QPageLayout::Inch);
    FPrinter->setDocName(windowTitle());
  }
  return *FPrinter;
}

void SheetWindow::SetPrintStyle(const QString& Style) {
  FPrintStyle = QLatin1String(StyleNamed(Style).Name);
  if (FPrinter) FPrinter->setPageOrientation(StyleNamed(Style).Orientation);
}

void SheetWindow::SetPrintArea() {
  const Rect R = Selection();
  if (R.IsSingleCell() &&
      Prompts().Ask(TMessageKind::Warning, QStringLiteral("Numora Spreadsheet"),
                    QStringLiteral("You've selected a single cell for print area.\r\n\r\nIf "
                                   "this is correct, click OK.\r\nIf you selected single cell "
                                   "by mistake, click Cancel, select the cell you want to "
                                   "include, and then click Set Print Area again."),
                    pbOk | pbCancel) != pbOk)
    return;
  FPrintArea = R;
  FPrintAreaSheet = FBook->ActiveSheetIndex();
}

void SheetWindow::ClearPrintArea() {
  FPrintArea.reset();
}

void SheetWindow::PrintSheet(QPrinter& Device) {
  Sheet& S = FBook->ActiveSheet();
  Rect Area{0, 0, std::max(1, S.UsedColumns()) - 1, std::max(1, S.UsedRows()) - 1};
  if (FPrintArea && FPrintAreaSheet == FBook->ActiveSheetIndex()) Area = *FPrintArea;
  const TPrintStyle& Style = StyleNamed(FPrintStyle);

  QPainter P;
  if (!P.begin(&Device)) {
    ReportError(QStringLiteral("The printer could not be started."));
    return;
  }
  const QRect Page = Device.pageLayout().paintRectPixels(Device.resolution());
  const double Dpi = Device.resolution();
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
  if (AreaWidth * Scale > Body.width()) Scale = Body.width() / AreaWidth;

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

  SheetPainter Painter(palette());
  const QDateTime Now = QDateTime::currentDateTime();
  const QLocale Locale;
  const QString Stamp = Style.WithTime ? Locale.toString(Now, QLocale::ShortFormat)
                                       : Locale.toString(Now.date(), QLocale::ShortFormat);
  for (size_t N = 0; N < Pages.size(); ++N) {
    if (N > 0) Device.newPage();
    const auto [First, Last] = Pages[N];
    std::map<int, int> X, Y, W, H;
    int At = 0;
    for (int C : Cols) {
      X[C] = At;
      W[C] = S.ColumnWidth(C);
      At += W[C];
    }
    At = 0;
    for (size_t I = First; I < Last; ++I) {
      Y[Rows[I]] = At;
      H[Rows[I]] = S.RowHeight(Rows[I]);
      At += H[Rows[I]];
    }
    auto CellRect = [&](int C, int R) {
      if (!X.count(C) || !Y.count(R)) return QRect();
      return QRect(X[C], Y[R], W[C], H[R]);
    };
    P.save();
    P.scale(Scale, Scale);
    for (int C : Cols) {
      for (size_t I = First; I < Last; ++I) {
        const int R = Rows[I];
        const Rect Merge = S.MergedAreaAt(C, R);
        QRect Box = CellRect(C, R);
        if (!Merge.IsSingleCell()) {
          // A merged area is drawn once, from its first printed cell.
          const int Left = std::max(Merge.Left, Area.Left), Top = std::max(Merge.Top, Rows[First]);
          if (C != Left || R != Top) continue;
          for (int C2 = C + 1; C2 <= std::min(Merge.Right, Area.Right); ++C2)
            if (X.count(C2)) Box.setRight(X[C2] + W[C2] - 1);
          for (int R2 = R + 1; R2 <= Merge.Bottom; ++R2)
            if (Y.count(R2)) Box.setBottom(Y[R2] + H[R2] - 1);
        }
        Painter.PaintCell(P, Box, S.GetCell(Merge.Left, Merge.Top));
      }
    }
    if (Last > First)
      Painter.PaintLines(P, S, Cols.front(), Cols.back(), Rows[First], Rows[Last - 1], CellRect,
                         S.ShowGrid());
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
}

void SheetWindow::PrintPreview() {
  QPrintPreviewDialog Dialog(&Printer(), this);
  Dialog.setWindowTitle(QStringLiteral("Print Preview"));
  connect(&Dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* Device) { PrintSheet(*Device); });
  Dialog.exec();
}

void SheetWindow::PrintWithDialog() {
  QPrintDialog Dialog(&Printer(), this);
  if (Dialog.exec() == QDialog::Accepted) PrintSheet(Printer());
}

void SheetWindow::PageSetup() {
  QPageSetupDialog Dialog(&Printer(), this);
  Dialog.exec();
}

}  // namespace numora

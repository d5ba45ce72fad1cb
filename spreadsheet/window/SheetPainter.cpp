#include "SheetPainter.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "numora/sheet/NumberFormat.h"
#include "numora/xls/XlsWorkbook.h"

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

void SheetPainter::MeasureFileWidthsWithScreenFonts() {
  xls::SetDigitMeasure([](const std::string& Name, int Twips) {
    if (!QGuiApplication::instance()) return 0;  // no fonts to measure: the metrics table
    static std::map<std::pair<std::string, int>, int> Known;
    const auto Key = std::make_pair(Name, Twips);
    if (auto It = Known.find(Key); It != Known.end()) return It->second;
    // Measured large, where hinting is no matter, and scaled to the size in pixels at 96 dpi.
    QFont F(QString::fromStdString(Name));
    F.setPixelSize(1000);
    const double Advance = QFontMetricsF(F).horizontalAdvance(QLatin1Char('0'));
    const int Pixels = int(std::lround(Advance / 1000 * Twips / 15.0));
    Known[Key] = Pixels;
    return Pixels;
  });
}

const SheetPainter::TFont& SheetPainter::CachedFont(const CellStyle& Style) {
  std::string Key = Style.FontName;
  Key += char(Style.FontStyle);
  Key += std::to_string(Style.FontTwips);
  auto It = FFonts.find(Key);
  if (It != FFonts.end()) return It->second;
  QFont F(QString::fromStdString(Style.FontName));
  // Cell sizes are pixels at 96 dpi: the font's size in those pixels keeps text and cells in
  // proportion on every screen and printer.
  F.setPixelSize(std::max(
      1, int(std::lround((Style.FontTwips > 0 ? Style.FontPoints() : 10) * 96.0 / 72.0 * FScale))));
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

void SheetPainter::SetScale(double Scale) {
  if (Scale == FScale) return;
  FScale = Scale;
  FFonts.clear();
}

const QFont& SheetPainter::Font(const CellStyle& Style) {
  return CachedFont(Style).Font;
}

QRect SheetPainter::TGeometry::CellRect(int Col, int Row) const {
  const TSpan C = Column(Col), R = this->Row(Row);
  if (C.Size <= 0 || R.Size <= 0) return {};
  return QRect(C.Start, R.Start, C.Size, R.Size);
}

QRect SheetPainter::TGeometry::AreaRect(const Rect& Area) const {
  int Left = 0, Right = -1, Top = 0, Bottom = -1;
  for (int Col = Area.Left; Col <= Area.Right; ++Col) {
    const TSpan C = Column(Col);
    if (C.Size <= 0) continue;
    if (Right < Left) Left = C.Start;
    Right = C.Start + C.Size - 1;
  }
  for (int Row = Area.Top; Row <= Area.Bottom; ++Row) {
    const TSpan R = this->Row(Row);
    if (R.Size <= 0) continue;
    if (Bottom < Top) Top = R.Start;
    Bottom = R.Start + R.Size - 1;
  }
  if (Right < Left || Bottom < Top) return {};
  return QRect(QPoint(Left, Top), QPoint(Right, Bottom));
}

void SheetPainter::PaintFill(QPainter& P, const QRect& R, const CellStyle& S) {
  if (S.Fill == fsSolid) {
    P.fillRect(R, CachedColor(S.BrushBackground));
  } else if (S.Fill != fsNone) {
    // Patterns: the pattern colour over the background, a mid-density dot pattern.
    P.fillRect(R, CachedColor(S.BrushBackground));
    P.fillRect(R, QBrush(CachedColor(S.BrushForeground), Qt::Dense5Pattern));
  }
}

double SheetPainter::TextWidth(const TFont& F, const QString& Text) const {
  if (F.Ascii) {
    double Width = 0;
    for (const QChar Ch : Text) {
      const char16_t C = Ch.unicode();
      if (C < 32 || C > 126) return F.Metrics.horizontalAdvance(Text);
      Width += F.Advances[C - 32];
    }
    return Width;
  }
  return F.Metrics.horizontalAdvance(Text);
}

// The room a one-line text has in a cell Width pixels wide: 2 pixels before it, 1 after.
static int TextRoom(int Width) {
  return Width - 3;
}

bool SheetPainter::Shown(const Cell& C, const QString* Pending, int Width, TShown& Out) {
  Out.Style = C.ShownStyle();
  // A hyperlink's cells show their text as a link: blue, underlined.
  if (!C.GetSheet().Links().empty() && C.GetSheet().LinkAt(C.Column(), C.Row())) {
    constexpr std::uint8_t kLinkBlue = 4;  // the palette's pure blue
    Out.Style.FontStyle |= sheet::fsUnderline;
    Out.Style.FontColor = kLinkBlue;
  }
  const CellStyle& S = Out.Style;
  int FormatColor = -1;
  const bool Formulas = C.GetSheet().Book().ShowFormulas() && C.IsFormula();
  ValueKind Kind = ValueKind::Text;
  if (Pending) {
    Out.Text = *Pending;
  } else if (Formulas) {
    Out.Text = QString::fromStdString(C.DisplayText());
  } else {
    Kind = C.Value().Kind;
    if (Kind == ValueKind::Empty) return false;
    Out.Text = Kind == ValueKind::Number ? ShownText(C, S, Width, &FormatColor)
                                         : QString::fromStdString(C.DisplayText(&FormatColor));
  }
  if (Out.Text.isEmpty()) return false;
  Out.Color = FormatColor >= 0 ? FormatColor : S.FontColor;
  switch (S.Align) {
    case HAlign::Left:
    case HAlign::Fill:
      Out.Align = Qt::AlignLeft;
      break;
    case HAlign::Center:
      Out.Align = Qt::AlignHCenter;
      break;
    case HAlign::Right:
      Out.Align = Qt::AlignRight;
      break;
    case HAlign::Justify:
      Out.Align = Qt::AlignJustify;
      break;
    case HAlign::General:
      // Numbers to the right, texts to the left, booleans and errors centred.
      Out.Align = Kind == ValueKind::Text     ? Qt::AlignLeft
                  : Kind == ValueKind::Number ? Qt::AlignRight
                                              : Qt::AlignHCenter;
      break;
  }
  switch (S.VerticalAlign) {
    case VAlign::Top:
      Out.Align |= Qt::AlignTop;
      break;
    case VAlign::Center:
    case VAlign::Justify:
      Out.Align |= Qt::AlignVCenter;
      break;
    case VAlign::Bottom:
      Out.Align |= Qt::AlignBottom;
      break;
  }
  // Only texts run on: numbers fit their cell, booleans and errors stay in theirs.
  Out.Spills = Kind == ValueKind::Text && !S.WordWrap && S.Align != HAlign::Justify &&
               S.Align != HAlign::Fill;
  if (S.Align == HAlign::Fill && !S.WordWrap) {
    // Fill repeats the text as often as it fits whole.
    const double One = TextWidth(CachedFont(S), Out.Text);
    const int Times = One > 0 ? std::max(1, int(TextRoom(Width) / One)) : 1;
    Out.Text = Out.Text.repeated(std::min(Times, 4096));
  }
  return true;
}

int SheetPainter::FullTextWidth(const Cell& C) {
  const QString Text = QString::fromStdString(C.DisplayText());
  if (Text.isEmpty()) return 0;
  return int(std::ceil(TextWidth(CachedFont(C.ShownStyle()), Text)));
}

QString SheetPainter::ShownText(const Cell& C, int Width, int* FormatColor) {
  return ShownText(C, C.ShownStyle(), Width, FormatColor);
}

QString SheetPainter::ShownText(const Cell& C, const CellStyle& S, int Width, int* FormatColor) {
  const std::string Text = C.DisplayText(FormatColor);
  const CellValue V = C.Value();
  QString Shown = QString::fromStdString(Text);
  if (V.Kind != ValueKind::Number || (C.GetSheet().Book().ShowFormulas() && C.IsFormula()))
    return Shown;
  if (S.WordWrap) return Shown;
  const TFont& F = CachedFont(S);
  const double Room = TextRoom(Width);
  if (TextWidth(F, Shown) <= Room) return Shown;
  if (sheet::IsGeneralFormat(C.GetSheet().Book().Formats().Code(S.Format))) {
    const std::string Fitted = sheet::GeneralNumberTextFitting(V.Number, [&](const std::string& T) {
      return TextWidth(F, QString::fromStdString(T)) <= Room;
    });
    if (!Fitted.empty()) return QString::fromStdString(Fitted);
  }
  // A number that cannot be shown whole is shown as a row of "#" across its cell.
  const double Hash = F.Advances[size_t('#' - 32)] > 0 && F.Ascii
                          ? F.Advances[size_t('#' - 32)]
                          : F.Metrics.horizontalAdvance(QLatin1Char('#'));
  return QString(std::max(1, int(Room / std::max(1.0, Hash))), QLatin1Char('#'));
}

void SheetPainter::PaintText(QPainter& P, const QRect& R, const QRect& Clip, const TShown& T) {
  const CellStyle& S = T.Style;
  const TFont& F = CachedFont(S);
  P.setFont(F.Font);
  P.setPen(CachedColor(T.Color));
  const QRectF Box(R.adjusted(2, 1, -3, -1));
  if (S.WordWrap || S.Align == HAlign::Justify) {
    P.save();
    P.setClipRect(R, Qt::IntersectClip);
    QTextOption Option(T.Align);
    Option.setWrapMode(QTextOption::WordWrap);
    P.drawText(Box, T.Text, Option);
    P.restore();
    return;
  }
  // One line: placed by the font's metrics, clipped only when it does not fit.
  const QString& Text = T.Text;
  constexpr int kRun = 64;
  std::array<quint32, kRun> Glyphs;
  std::array<QPointF, kRun> Positions;
  // Underlined or struck-out texts are drawn as text: Qt draws a glyph run's lines at twice
  // its position (a stray line away from the text, none under it).
  bool Run = F.Ascii && Text.size() <= kRun && !(S.FontStyle & (fsUnderline | fsStrikeOut));
  double Width = 0;
  for (int I = 0; Run && I < Text.size(); ++I) {
    const char16_t C = Text[I].unicode();
    if (C < 32 || C > 126) {
      Run = false;
      break;
    }
    Glyphs[I] = F.Glyphs[C - 32];
    Positions[I] = QPointF(Width, 0);
    Width += F.Advances[C - 32];
  }
  if (!Run) Width = F.Metrics.horizontalAdvance(Text);
  double X = Box.left();
  if (T.Align & Qt::AlignRight)
    X = Box.right() - Width;
  else if (T.Align & Qt::AlignHCenter)
    X = Box.left() + (Box.width() - Width) / 2;
  double Y = Box.bottom() - F.Metrics.descent();
  if (T.Align & Qt::AlignTop)
    Y = Box.top() + F.Metrics.ascent();
  else if (T.Align & Qt::AlignVCenter)
    Y = Box.top() + (Box.height() + F.Metrics.ascent() - F.Metrics.descent()) / 2;
  const bool Fits =
      X >= Clip.left() && X + Width <= Clip.right() + 1 && F.Metrics.height() <= R.height();
  if (!Fits) {
    P.save();
    P.setClipRect(Clip, Qt::IntersectClip);
  }
  // A text cut by its clip draws only the characters that show, at least in part, so that
  // what paper holds (and a PDF's text) is what is seen.
  int From = 0, To = int(Text.size());
  if (!Fits && Text.size() <= 4096) {
    auto Start = [&](int I) {
      if (I >= int(Text.size())) return Width;
      return Run ? Positions[size_t(I)].x() : F.Metrics.horizontalAdvance(Text.left(I));
    };
    const double Left = Clip.left() - X, Right = Clip.right() + 1 - X;
    while (From < To && Start(From + 1) <= Left) ++From;
    while (To > From && Start(To - 1) >= Right) --To;
  }
  if (Run) {
    QGlyphRun Glyph;
    Glyph.setRawFont(F.Raw);
    Glyph.setRawData(Glyphs.data() + From, Positions.data() + From, To - From);
    Glyph.setUnderline(S.FontStyle & fsUnderline);
    Glyph.setStrikeOut(S.FontStyle & fsStrikeOut);
    P.drawGlyphRun(QPointF(X, Y), Glyph);
  } else if (From == 0 && To == int(Text.size())) {
    P.drawText(QPointF(X, Y), Text);
  } else if (To > From) {
    P.drawText(QPointF(X + F.Metrics.horizontalAdvance(Text.left(From)), Y),
               Text.mid(From, To - From));
  }
  if (!Fits) P.restore();
}

void SheetPainter::PaintCell(QPainter& P, const QRect& R, const Cell& C, const QString* Text) {
  ++FPainted;
  TShown T;
  if (!Shown(C, Text, R.width(), T)) {
    PaintFill(P, R, T.Style);
    return;
  }
  PaintFill(P, R, T.Style);
  PaintText(P, R, R, T);
}

void SheetPainter::PaintCells(QPainter& P, Sheet& S, const TGeometry& G, int FirstCol, int LastCol,
                              int FirstRow, int LastRow, int MinCol, int MaxCol,
                              const TPendingText& Pending) {
  FCovered.clear();
  const std::vector<Rect>& Merged = S.MergedAreas();
  const bool Merges = !Merged.empty();
  auto PendingAt = [&](int Col, int Row) { return Pending ? Pending(Col, Row) : nullptr; };
  auto InMerge = [&](int Col, int Row) {
    return Merges && !S.MergedAreaAt(Col, Row).IsSingleCell();
  };
  // A cell a text may run over: nothing in it, not typed into, not merged.
  auto Free = [&](int Col, int Row) {
    return S.GetCell(Col, Row).IsEmpty() && !PendingAt(Col, Row) && !InMerge(Col, Row);
  };
  struct TText {
    int Col;
    QRect R;
    TShown T;
  };
  std::vector<TText> Texts;
  for (int Row = FirstRow; Row <= LastRow; ++Row) {
    const TSpan RowSpan = G.Row(Row);
    if (RowSpan.Size <= 0) continue;
    Texts.clear();
    // Fills first, then the texts over them, so that a text running on is not painted over
    // by its neighbour's fill.
    for (int Col = FirstCol; Col <= LastCol; ++Col) {
      if (InMerge(Col, Row)) continue;
      const TSpan ColSpan = G.Column(Col);
      if (ColSpan.Size <= 0) continue;
      ++FPainted;
      const QRect R(ColSpan.Start, RowSpan.Start, ColSpan.Size, RowSpan.Size);
      const Cell C = S.GetCell(Col, Row);
      TText T{Col, R, {}};
      if (Shown(C, PendingAt(Col, Row), R.width(), T.T)) {
        PaintFill(P, R, T.T.Style);
        Texts.push_back(std::move(T));
      } else {
        PaintFill(P, R, T.T.Style);
      }
    }
    // Texts of cells beyond the columns given that may run into them: up to the first
    // cell on either side that holds something.
    auto Outside = [&](int Col) {
      const TSpan ColSpan = G.Column(Col);
      if (ColSpan.Size <= 0 || InMerge(Col, Row)) return;
      const QRect R(ColSpan.Start, RowSpan.Start, ColSpan.Size, RowSpan.Size);
      TText T{Col, R, {}};
      if (Shown(S.GetCell(Col, Row), PendingAt(Col, Row), R.width(), T.T) && T.T.Spills)
        Texts.push_back(std::move(T));
    };
    // Leftwards: only when the first cell given is free can a text from the left reach it.
    if (FirstCol > MinCol && Free(FirstCol, Row)) {
      int Col = FirstCol - 1;
      while (Col > MinCol && Free(Col, Row)) --Col;
      if (!Free(Col, Row)) Outside(Col);
    }
    if (LastCol < MaxCol && Free(LastCol, Row)) {
      int Col = LastCol + 1;
      while (Col < MaxCol && Free(Col, Row)) ++Col;
      if (!Free(Col, Row)) Outside(Col);
    }
    for (const TText& T : Texts) {
      QRect Clip = T.R;
      if (T.T.Spills) {
        const double Need = TextWidth(CachedFont(T.T.Style), T.T.Text) - TextRoom(T.R.width());
        if (Need > 0) {
          const bool ToLeft = T.T.Align & (Qt::AlignRight | Qt::AlignHCenter);
          const bool ToRight = !(T.T.Align & Qt::AlignRight);
          const double Each = (T.T.Align & Qt::AlignHCenter) ? Need / 2 : Need;
          double Got = 0;
          for (int Col = T.Col + 1; ToRight && Got < Each && Col <= MaxCol && Free(Col, Row);
               ++Col) {
            const TSpan Next = G.Column(Col);
            FCovered.emplace_back(Col - 1, Row);
            if (Next.Size <= 0) continue;
            Clip.setRight(Next.Start + Next.Size - 1);
            Got += Next.Size;
          }
          Got = 0;
          for (int Col = T.Col - 1; ToLeft && Got < Each && Col >= MinCol && Free(Col, Row);
               --Col) {
            const TSpan Before = G.Column(Col);
            FCovered.emplace_back(Col, Row);
            if (Before.Size <= 0) continue;
            Clip.setLeft(Before.Start);
            Got += Before.Size;
          }
        }
      }
      PaintText(P, T.R, Clip, T.T);
    }
  }
  // Merged areas once each, their text kept inside them.
  for (const Rect& M : Merged) {
    if (M.IsSingleCell() || M.Right < FirstCol || M.Left > LastCol || M.Bottom < FirstRow ||
        M.Top > LastRow)
      continue;
    const QRect R = G.AreaRect(M);
    if (!R.isEmpty()) {
      ++FPainted;
      PaintCell(P, R, S.GetCell(M.Left, M.Top), PendingAt(M.Left, M.Top));
    }
  }
  std::sort(FCovered.begin(), FCovered.end());
}

void SheetPainter::PaintLines(QPainter& P, Sheet& S, int FirstCol, int LastCol, int FirstRow,
                              int LastRow, const TGeometry& G, bool Grid) {
  auto CellRect = [&G](int Col, int Row) { return G.CellRect(Col, Row); };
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
      const CellStyle St = S.GetCell(Col, Row).ShownStyle();
      Cells[size_t(C) * Rows + R] = TLines{St.Fill != fsNone, St.Edges};
    }
  auto At = [&](int Col, int Row) -> const TLines& {
    return Cells[size_t(Col - FirstCol) * Rows + (Row - FirstRow)];
  };
  const bool Merges = !S.MergedAreas().empty();

  // Grid lines: the right and bottom line of each cell, left out inside merged areas, beside
  // filled cells and under texts running on.
  const bool Covered = !FCovered.empty();
  if (Grid) {
    const QColor Line = GridColor();
    for (int Col = FirstCol; Col <= LastCol; ++Col) {
      for (int Row = FirstRow; Row <= LastRow; ++Row) {
        const QRect R = CellRect(Col, Row);
        if (R.isEmpty()) continue;
        const Rect Area = Merges ? S.MergedAreaAt(Col, Row) : sheet::CellRect(Col, Row);
        const bool Fill = At(Col, Row).Filled;
        if (Area.Right == Col && !(Fill || At(Col + 1, Row).Filled) &&
            !(Covered &&
              std::binary_search(FCovered.begin(), FCovered.end(), std::pair<int, int>(Col, Row))))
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

// The plot window's pictures: the panel's pixels as PNG, BMP or JPEG by the name's
// extension, and the projected mesh as PDF or SVG.

#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <memory>
#include <vector>

#include "numora/plot/PlotView.h"
#include "numora/plot/PlotWindow.h"
#include "numora/ui/NmQtColors.h"

namespace numora {

namespace {

// The format a file name's extension asks for: PNG, JPEG, BMP, PDF or SVG. Any other
// name is saved as a bitmap, its extension replaced by ".bmp" (added when it has none).
QString SaveFormat(QString* FileName) {
  const QString Suffix = QFileInfo(*FileName).suffix().toLower();
  if (Suffix == QLatin1String("png")) return QStringLiteral("PNG");
  if (Suffix == QLatin1String("jpg") || Suffix == QLatin1String("jpeg"))
    return QStringLiteral("JPEG");
  if (Suffix == QLatin1String("pdf")) return QStringLiteral("PDF");
  if (Suffix == QLatin1String("svg")) return QStringLiteral("SVG");
  if (Suffix != QLatin1String("bmp")) {
    const int Slash = FileName->lastIndexOf(QLatin1Char('/'));
    const int Dot = FileName->lastIndexOf(QLatin1Char('.'));
    *FileName = (Dot > Slash ? FileName->left(Dot) : *FileName) + QStringLiteral(".bmp");
  }
  return QStringLiteral("BMP");
}

}  // namespace

QImage PlotWindow::Picture() {
  const QImage Shown = Panel->grabFramebuffer();
  return Shown.copy(0, 0, Shown.width() - 5, Shown.height() - 5)
      .convertToFormat(QImage::Format_RGB888);
}

void PlotWindow::SaveImage() {
  if (!FImageUpdated) {
    ShowMessage(TMessageKind::Information, QStringLiteral("Numora Pro"),
                QStringLiteral("You have to update the image first!"));
    return;
  }
  const QImage Image = Picture();
  ++FSaveCounter;
  // The format follows the name's extension; a bitmap unless the name says otherwise.
  QString Name = FPrompts.ChooseFile(
      TFileChoice::Save, QStringLiteral("Save graph as"),
      QStringLiteral(" BMP files (*.bmp);;PNG files (*.png);;JPEG files (*.jpg *.jpeg);;"
                     "PDF of the mesh (*.pdf);;SVG of the mesh (*.svg)"),
      QStringLiteral("bmp"), QStringLiteral("3DGraph%1").arg(FSaveCounter));
  const QString Format = Name.isEmpty() ? QString() : SaveFormat(&Name);
  // Asked about the name really written, which an unknown extension turns into ".bmp".
  if (Name.isEmpty() ||
      (QFileInfo::exists(Name) &&
       !FPrompts.Confirm(QStringLiteral("Save graph as"),
                         QStringLiteral("%1 already exists.\nDo you want to replace it?")
                             .arg(QFileInfo(Name).fileName())))) {
    --FSaveCounter;  // the same number is proposed next time
    return;
  }
  // The picture is the one shown when Save was pressed.
  bool Saved;
  if (Format == QLatin1String("PDF") || Format == QLatin1String("SVG")) {
    Saved = SaveProjectedMesh(Name, Format == QLatin1String("SVG"));
  } else {
    QSaveFile File(Name);
    Saved = File.open(QIODevice::WriteOnly) && Image.save(&File, Format.toLatin1().constData()) &&
            File.commit();
  }
  if (!Saved) {
    ShowMessage(TMessageKind::Error, QStringLiteral("Numora Pro"),
                QStringLiteral("The image could not be saved!"));
  }
}

QString PlotWindow::SavePictureAs(const QString& FileName) {
  QString Name = FileName;
  const QString Format = SaveFormat(&Name);
  if (Format == QLatin1String("PDF") || Format == QLatin1String("SVG"))
    return SaveProjectedMesh(Name, Format == QLatin1String("SVG")) ? Name : QString();
  // Written to a temporary file and renamed, so a failed save leaves the old file whole.
  QSaveFile File(Name);
  const QImage Image = Picture();
  if (File.open(QIODevice::WriteOnly) && Image.save(&File, Format.toLatin1().constData()) &&
      File.commit())
    return Name;
  return QString();
}

bool PlotWindow::SaveProjectedMesh(const QString& FileName, bool Svg) {
  if (!FHasMesh) return false;
  // The quads as the view shows them, projected onto the panel and painted from the
  // furthest to the nearest, so that the nearer cover the further.
  const QSize Size = Panel->size();
  const QMatrix4x4 Transform = Panel->Projection() * Panel->ModelView();
  TPlotArrays Arrays;
  PlotArrays(FMesh, Panel->Look().GraphColor, Panel->Look().Shading, Arrays);
  const size_t Vertices = Arrays.Positions.size() / 3;
  std::vector<QPointF> At(Vertices);
  std::vector<float> Depth(Vertices);
  std::vector<bool> Front(Vertices);
  for (size_t K = 0; K < Vertices; ++K) {
    const QVector4D C = Transform * QVector4D(Arrays.Positions[3 * K], Arrays.Positions[3 * K + 1],
                                              Arrays.Positions[3 * K + 2], 1);
    Front[K] = C.w() > 0;
    Depth[K] = C.w();
    if (Front[K])
      At[K] = {(C.x() / C.w() + 1) / 2 * Size.width(), (1 - C.y() / C.w()) / 2 * Size.height()};
  }
  std::vector<size_t> Quads;
  for (size_t Q = 0; Q + 3 < Arrays.Indices.size(); Q += 4) {
    bool Shown = true;
    for (size_t K = 0; K < 4; ++K) Shown = Shown && Front[Arrays.Indices[Q + K]];
    if (Shown) Quads.push_back(Q);
  }
  const auto QuadDepth = [&](size_t Q) {
    float D = 0;
    for (size_t K = 0; K < 4; ++K) D += Depth[Arrays.Indices[Q + K]];
    return D;
  };
  std::sort(Quads.begin(), Quads.end(),
            [&](size_t A, size_t B) { return QuadDepth(A) > QuadDepth(B); });

  QSaveFile File(FileName);
  if (!File.open(QIODevice::WriteOnly)) return false;
  std::unique_ptr<QPaintDevice> Device;
  if (Svg) {
    auto* Generator = new QSvgGenerator;
    Generator->setOutputDevice(&File);
    Generator->setSize(Size);
    Generator->setViewBox(QRect(QPoint(0, 0), Size));
    Generator->setTitle(QStringLiteral("3D plot of ") + FuncEdit->text());
    Device.reset(Generator);
  } else {
    auto* Writer = new QPdfWriter(&File);
    Writer->setPageSize(QPageSize(QSizeF(Size), QPageSize::Point));
    Writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    Writer->setResolution(72);
    Writer->setTitle(QStringLiteral("3D plot of ") + FuncEdit->text());
    Device.reset(Writer);
  }
  {
    QPainter P(Device.get());
    P.fillRect(QRect(QPoint(0, 0), Size), ToQColor(FBackgroundColor));
    const TPlotDrawMode Mode = Panel->Look().DrawMode;
    const bool Fill = Mode != TPlotDrawMode::Wireframe;
    for (size_t Q : Quads) {
      QPointF Corners[4];
      float R = 0, G = 0, B = 0;
      for (size_t K = 0; K < 4; ++K) {
        const uint32_t V = Arrays.Indices[Q + K];
        Corners[K] = At[V];
        R += Arrays.Colours[3 * V] / 4;
        G += Arrays.Colours[3 * V + 1] / 4;
        B += Arrays.Colours[3 * V + 2] / 4;
      }
      const QColor Colour = QColor::fromRgbF(std::clamp(R, 0.0f, 1.0f), std::clamp(G, 0.0f, 1.0f),
                                             std::clamp(B, 0.0f, 1.0f));
      P.setBrush(Fill ? QBrush(Colour) : QBrush(Qt::NoBrush));
      P.setPen(Mode == TPlotDrawMode::Filled ? QPen(Colour, 0)
               : Mode == TPlotDrawMode::Both ? QPen(QColor(25, 25, 25), 0)
                                             : QPen(Colour, 0));
      P.drawPolygon(Corners, 4);
    }
  }
  Device.reset();  // ends the document
  return File.commit();
}

}  // namespace numora

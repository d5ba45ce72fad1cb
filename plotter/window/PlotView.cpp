#include "numora/plot/PlotView.h"

#include <malloc.h>

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace numora {

namespace {

QColor FromFloats(float R, float G, float B) {
  return QColor::fromRgbF(R, G, B);
}

}  // namespace

PlotView::PlotView(QWidget* Parent) : QOpenGLWidget(Parent) {
  QSurfaceFormat Format = format();
  Format.setDepthBufferSize(24);  // the scene relies on depth testing
  setFormat(Format);
  setMouseTracking(false);
  // Takes the keyboard when clicked or tabbed to: arrows turn, + and - zoom, Home resets.
  setFocusPolicy(Qt::StrongFocus);
}

PlotView::~PlotView() {
  Release();
}

void PlotView::Release() {
  if (!context()) return;
  makeCurrent();
  FPositions.destroy();
  FColours.destroy();
  FIndices.destroy();
  FEdges.destroy();
  FVisibleBuffer.destroy();
  doneCurrent();
}

void PlotView::SetScene(const TPlotMesh* Mesh, const TPlotLook& Look) {
  if (Mesh != FMesh) FPicked.reset();
  FMesh = Mesh;
  FLook = Look;
  FDirty = true;
  update();
}

void PlotView::SetCulling(bool On) {
  FCulling = On;
  update();
}

void PlotView::SetClearColor(TPlotColor Color) {
  FClear[0] = (Color & 0xFF) / 255.0f;
  FClear[1] = ((Color >> 8) & 0xFF) / 255.0f;
  FClear[2] = ((Color >> 16) & 0xFF) / 255.0f;
}

void PlotView::SetPicked(std::optional<TPlotPoint> Point) {
  FPicked = Point;
  update();
}

void PlotView::ResetView() {
  View.Reset(HomeDistance);
  update();
}

QMatrix4x4 PlotView::Projection() const {
  QMatrix4x4 P;
  const float Aspect = height() > 0 ? static_cast<float>(width()) / height() : 1.0f;
  // Near and far follow the scene, so that a grid of any size stays whole in view.
  TPlotDepthRange Depth{0.1f, 500.0f};
  if (FMesh) Depth = PlotClipPlanes(*FMesh, View.Distance);
  P.perspective(45.0f, Aspect, Depth.Near, Depth.Far);
  return P;
}

QMatrix4x4 PlotView::ModelView() const {
  QMatrix4x4 M;
  M.translate(0, 0, View.Distance);
  M.rotate(View.AngleX, 1, 0, 0);
  M.rotate(-View.AngleZ, 0, 0, 1);
  // The formula's y runs along the scene's z away from the eye, so that x to the right, y
  // into the picture and the value up make a right-handed frame, as in any plot of z = f(x,
  // y): towards the eye the surface was drawn as its mirror image.
  M.scale(1, 1, -1);
  return M;
}

std::optional<TPlotPoint> PlotView::PointAt(QPointF P) const {
  if (!FMesh || width() <= 0 || height() <= 0) return std::nullopt;
  bool Invertible = false;
  const QMatrix4x4 Inverse = (Projection() * ModelView()).inverted(&Invertible);
  if (!Invertible) return std::nullopt;
  // The pixel's line of sight, from the near plane to the far one.
  const float NX = static_cast<float>(2 * P.x() / width() - 1);
  const float NY = static_cast<float>(1 - 2 * P.y() / height());
  const QVector3D Near = Inverse.map(QVector3D(NX, NY, -1));
  const QVector3D Far = Inverse.map(QVector3D(NX, NY, 1));
  const QVector3D Direction = Far - Near;
  return PlotPick(*FMesh, {Near.x(), Near.y(), Near.z()},
                  {Direction.x(), Direction.y(), Direction.z()});
}

void PlotView::initializeGL() {
  // A software renderer (Mesa's llvmpipe) allocates and frees megabytes of vertex memory at
  // every frame; the C library would map and unmap it each time and the kernel fault the
  // pages in again (a third of a frame at 201 x 201). Freed memory stays with the process.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  FGL = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context());
  if (!FGL) {
    qWarning("The 3D plot needs OpenGL 2.1 with its fixed-function pipeline.");
    return;
  }
  FGL->initializeOpenGLFunctions();
  FGL->glShadeModel(GL_SMOOTH);
  FGL->glClearDepth(1.0);
  FGL->glEnable(GL_DEPTH_TEST);
  FGL->glDepthFunc(GL_LESS);
  FGL->glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  for (QOpenGLBuffer* B : {&FPositions, &FColours, &FIndices, &FEdges}) {
    B->create();
    B->setUsagePattern(QOpenGLBuffer::StaticDraw);
  }
  FVisibleBuffer.create();
  FVisibleBuffer.setUsagePattern(QOpenGLBuffer::StreamDraw);
  FDirty = true;
}

void PlotView::resizeGL(int, int) {
  // The projection follows the panel's size at every drawing (Projection()).
}

// The arrays go to the vertex buffers once per change of the mesh or its look; turning
// and zooming only draw them again.
void PlotView::Upload() {
  FDirty = false;
  FIndexCount = 0;
  FEdgeCount = 0;
  FQuads.clear();
  FCullPositions.clear();
  FVisibleWidth = -1;
  if (!FMesh) return;
  PlotArrays(*FMesh, FLook.GraphColor, FLook.Shading, FArrays);
  FAxes = PlotAxes(*FMesh, FLook.GraphColor);
  FTicks = FLook.ShowAxis ? PlotAxisTicks(*FMesh, FLook.GraphColor) : TPlotTicks();
  FFlat = FArrays.Flat;
  const auto Fill = [](QOpenGLBuffer& B, const auto& Data) {
    B.bind();
    B.allocate(Data.data(), static_cast<int>(Data.size() * sizeof(Data[0])));
    B.release();
  };
  Fill(FPositions, FArrays.Positions);
  Fill(FColours, FArrays.Colours);
  // Filled quads are drawn as the two triangles a quad is drawn as, outlines as their four
  // edges; where a quad has one colour from its provoking corner, the outline is drawn as
  // the quad itself, since a line's provoking corner is its own end. Over a filled surface
  // the outlines are drawn in one colour, as edges.
  std::vector<uint32_t> Indices, Edges;
  // Where every corner has one vertex and one colour, the fill is drawn as strips: a third
  // of the indices for the renderer to go through.
  const size_t Points = static_cast<size_t>(FMesh->Columns()) * FMesh->Rows();
  const bool Strips = !FFlat && FArrays.Positions.size() == Points * 3;
  const auto Fill3 = [&] {
    if (Strips) {
      PlotStrips(*FMesh, 2048, Indices, FPieces);
      FPrimitive = GL_TRIANGLE_STRIP;
    } else {
      PlotTriangles(FArrays.Indices, Indices);
      FPrimitive = GL_TRIANGLES;
    }
  };
  switch (FLook.DrawMode) {
    case TPlotDrawMode::Filled:
      Fill3();
      break;
    case TPlotDrawMode::Both:
      Fill3();
      PlotEdges(FArrays.Indices, Edges);
      break;
    case TPlotDrawMode::Wireframe:
      if (!FFlat) {
        PlotEdges(FArrays.Indices, Indices);
        FPrimitive = GL_LINES;
      } else {
        Indices.swap(FArrays.Indices);
        FPrimitive = GL_QUADS;
      }
      break;
  }
  Fill(FIndices, Indices);
  FIndexCount = static_cast<int>(Indices.size());
  Fill(FEdges, Edges);
  FEdgeCount = static_cast<int>(Edges.size());
  FFillTriangles =
      FLook.DrawMode != TPlotDrawMode::Wireframe ? static_cast<int>(FArrays.Indices.size() / 2) : 0;
  // A fill is culled against the view at each drawing, from the positions and quads kept
  // here. (With several samples a pixel a triangle misses at its centre may still take
  // some of its colour.)
  if (FLook.DrawMode != TPlotDrawMode::Wireframe && context()->format().samples() <= 1) {
    FQuads.swap(FArrays.Indices);
    FCullPositions.swap(FArrays.Positions);
  }
  // The buffers hold them now.
  FArrays = TPlotArrays();
}

void PlotView::paintGL() {
  if (!FGL) return;
  ++FFrames;
  if (FDirty) Upload();
  const qreal Ratio = devicePixelRatioF();
  // The overlay's painter of the frame before may have left its own state behind.
  FGL->glUseProgram(0);
  FGL->glDisable(GL_BLEND);
  FGL->glDisable(GL_SCISSOR_TEST);
  FGL->glDisable(GL_STENCIL_TEST);
  FGL->glEnable(GL_DEPTH_TEST);
  FGL->glDepthMask(GL_TRUE);
  FGL->glViewport(0, 0, static_cast<int>(width() * Ratio), static_cast<int>(height() * Ratio));
  FGL->glClearColor(FClear[0], FClear[1], FClear[2], 1);
  FGL->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (FMesh) {
    FGL->glMatrixMode(GL_PROJECTION);
    FGL->glLoadMatrixf(Projection().constData());
    FGL->glMatrixMode(GL_MODELVIEW);
    FGL->glLoadMatrixf(ModelView().constData());
    FGL->glPolygonMode(GL_FRONT_AND_BACK, FPrimitive == GL_QUADS ? GL_LINE : GL_FILL);
    FGL->glEnableClientState(GL_VERTEX_ARRAY);
    FGL->glEnableClientState(GL_COLOR_ARRAY);
    if (FLook.ShowAxis) {
      FGL->glVertexPointer(3, GL_FLOAT, sizeof(TPlotVertex), &FAxes[0].X);
      FGL->glColorPointer(3, GL_FLOAT, sizeof(TPlotVertex), &FAxes[0].R);
      FGL->glDrawArrays(GL_LINES, 0, 6);
      if (!FTicks.Marks.empty()) {
        FGL->glVertexPointer(3, GL_FLOAT, sizeof(TPlotVertex), &FTicks.Marks[0].X);
        FGL->glColorPointer(3, GL_FLOAT, sizeof(TPlotVertex), &FTicks.Marks[0].R);
        FGL->glDrawArrays(GL_LINES, 0, static_cast<int>(FTicks.Marks.size()));
      }
    }
    if (FIndexCount > 0) {
      FPositions.bind();
      FGL->glVertexPointer(3, GL_FLOAT, 0, nullptr);
      FColours.bind();
      FGL->glColorPointer(3, GL_FLOAT, 0, nullptr);
      // Flat quads take the colour of their last corner, which the indices make the first.
      FGL->glShadeModel(FFlat ? GL_FLAT : GL_SMOOTH);
      // Lines over the fill are pushed back less than the fill, so that they show.
      if (FEdgeCount > 0) {
        FGL->glEnable(GL_POLYGON_OFFSET_FILL);
        FGL->glPolygonOffset(1, 1);
      }
      // Culling pays where a quad has fewer than about four pixels of the panel: with larger
      // ones most triangles cover a centre whenever the surface fills the panel, and the
      // test costs about what it saves. Drawn in pieces: the software renderer allocates its
      // vertex memory per call, and one call for the whole mesh made it fault fresh pages in
      // at every frame.
      const int ViewWidth = static_cast<int>(width() * Ratio),
                ViewHeight = static_cast<int>(height() * Ratio);
      FTrianglesDrawn = FFillTriangles;
      if (FCulling && FQuads.size() >= static_cast<size_t>(ViewWidth) * ViewHeight) {
        DrawCovering(ViewWidth, ViewHeight);
      } else if (FPrimitive == GL_TRIANGLE_STRIP) {
        FIndices.bind();
        for (size_t K = 0; K + 1 < FPieces.size(); ++K) {
          FGL->glDrawElements(
              GL_TRIANGLE_STRIP, static_cast<int>(FPieces[K + 1] - FPieces[K]), GL_UNSIGNED_INT,
              reinterpret_cast<const void*>(static_cast<uintptr_t>(FPieces[K]) * 4));
        }
      } else {
        FIndices.bind();
        const int Piece = FPrimitive == GL_TRIANGLES ? 6 * 2048 : 8 * 2048;
        for (int First = 0; First < FIndexCount; First += Piece) {
          FGL->glDrawElements(FPrimitive, std::min(Piece, FIndexCount - First), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(First) * 4));
        }
      }
      FGL->glDisable(GL_POLYGON_OFFSET_FILL);
      if (FEdgeCount > 0) {
        // One colour for the lines: dark over a light surface, light over a dark one.
        const uint32_t C = FLook.GraphColor;
        const float Light =
            (0.3f * (C & 0xFF) + 0.59f * ((C >> 8) & 0xFF) + 0.11f * ((C >> 16) & 0xFF)) / 255;
        const float Line = FLook.Shading.ByHeight || Light > 0.35f ? 0.1f : 0.9f;
        FGL->glDisableClientState(GL_COLOR_ARRAY);
        FGL->glColor3f(Line, Line, Line);
        FEdges.bind();
        for (int First = 0; First < FEdgeCount; First += 8 * 2048) {
          FGL->glDrawElements(GL_LINES, std::min(8 * 2048, FEdgeCount - First), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(First) * 4));
        }
        FGL->glEnableClientState(GL_COLOR_ARRAY);
      }
      FGL->glShadeModel(GL_SMOOTH);
      FIndices.release();
      FColours.release();
    }
    FGL->glDisableClientState(GL_COLOR_ARRAY);
    FGL->glDisableClientState(GL_VERTEX_ARRAY);
  }
  // Text and marks over the picture, only when there are some: a painter costs a frame.
  const bool Overlay = FMesh && (FLook.ShowAxis || FLook.Shading.ByHeight || FPicked);
  if (Overlay || hasFocus()) PaintOverlay();
}

// The fill's triangles that cover a pixel's centre in this view (computed again only when
// the view or the panel's size changed), as triangles.
void PlotView::DrawCovering(int Width, int Height) {
  std::array<float, 16> Transform;
  const QMatrix4x4 M = Projection() * ModelView();
  std::copy(M.constData(), M.constData() + 16, Transform.begin());
  FVisibleBuffer.bind();
  if (Transform != FVisibleFor || Width != FVisibleWidth || Height != FVisibleHeight) {
    FVisibleCount = static_cast<int>(
        PlotCoveringTriangles(FCullPositions, FQuads, Transform, Width, Height, FVisible, FScreen));
    FVisibleBuffer.allocate(FVisible.data(), FVisibleCount * static_cast<int>(sizeof(uint32_t)));
    FVisibleFor = Transform;
    FVisibleWidth = Width;
    FVisibleHeight = Height;
  }
  const int Count = FVisibleCount;
  FTrianglesDrawn = Count / 3;
  for (int First = 0; First < Count; First += 6 * 2048) {
    FGL->glDrawElements(GL_TRIANGLES, std::min(6 * 2048, Count - First), GL_UNSIGNED_INT,
                        reinterpret_cast<const void*>(static_cast<uintptr_t>(First) * 4));
  }
}

QPointF PlotView::Projected(const QMatrix4x4& Transform, float X, float Y, float Z,
                            bool* Visible) const {
  const QVector4D Clip = Transform * QVector4D(X, Y, Z, 1);
  *Visible = Clip.w() > 0 && std::fabs(Clip.z()) <= Clip.w();
  if (Clip.w() <= 0) return {};
  return {(Clip.x() / Clip.w() + 1) / 2 * width(), (1 - Clip.y() / Clip.w()) / 2 * height()};
}

void PlotView::PaintOverlay() {
  QPainter P(this);
  P.setRenderHint(QPainter::Antialiasing);
  QFont Small = font();
  Small.setPointSizeF(std::max(7.0, Small.pointSizeF() - 1));
  P.setFont(Small);
  const QFontMetrics Metrics(Small);
  const QMatrix4x4 Transform = Projection() * ModelView();
  if (FMesh && FLook.ShowAxis) {
    const TPlotVertex& A = FAxes[0];
    P.setPen(FromFloats(A.R, A.G, A.B));
    for (const TPlotLabel& L : FTicks.Labels) {
      bool Visible = false;
      const QPointF At = Projected(Transform, L.X, L.Y, L.Z, &Visible);
      if (!Visible) continue;
      const QString Text = QString::fromStdString(L.Text);
      // A value centred on its place; an axis's name above and right of the line's end.
      P.drawText(L.AxisName
                     ? At + QPointF(3, -4)
                     : At + QPointF(-Metrics.horizontalAdvance(Text) / 2.0, Metrics.ascent() / 2.0),
                 Text);
    }
  }
  if (FMesh && FPicked) {
    const TPlotGrid& G = FMesh->Grid();
    bool Visible = false;
    const QPointF At = Projected(Transform, static_cast<float>(G.XMin + FPicked->I * G.XStep),
                                 FMesh->At(FPicked->I, FPicked->J),
                                 static_cast<float>(G.YMin + FPicked->J * G.YStep), &Visible);
    if (Visible) {
      P.setPen(QPen(Qt::white, 3));
      P.drawEllipse(At, 5, 5);
      P.setPen(QPen(Qt::black, 1.5));
      P.drawEllipse(At, 5, 5);
    }
  }
  if (FMesh && FLook.Shading.ByHeight && FMesh->ZMin() <= FMesh->ZMax()) {
    // The colour scale: a bar at the right edge from the lowest value (bottom) to the
    // highest (top), with round values beside it.
    const double Low = FMesh->ZMin(), High = FMesh->ZMax();
    const std::vector<double> Ticks = PlotTicks(Low, High, 5);
    int TextWidth = 0;
    for (double V : Ticks)
      TextWidth =
          std::max(TextWidth, Metrics.horizontalAdvance(QString::fromStdString(PlotTickText(V))));
    const int Top = 12, Bottom = height() - 12, Bar = 10;
    const int Left = width() - 8 - TextWidth - 4 - Bar;
    if (Bottom - Top > 20 && Left > 0) {
      QLinearGradient Gradient(0, Bottom, 0, Top);
      for (int K = 0; K <= 16; ++K) {
        const std::array<float, 3> C = PlotPalette(K / 16.0f);
        Gradient.setColorAt(K / 16.0, FromFloats(C[0], C[1], C[2]));
      }
      const QRect Box(Left, Top, Bar, Bottom - Top);
      P.fillRect(Box, Gradient);
      const QColor Ink = (FClear[0] + FClear[1] + FClear[2]) / 3 > 0.5f ? Qt::black : Qt::white;
      P.setPen(Ink);
      P.drawRect(Box);
      for (double V : Ticks) {
        const double T = High > Low ? (V - Low) / (High - Low) : 0.5;
        const int Y = static_cast<int>(std::lround(Bottom - T * (Bottom - Top)));
        P.drawLine(Left + Bar, Y, Left + Bar + 3, Y);
        P.drawText(Left + Bar + 5, Y + Metrics.ascent() / 2,
                   QString::fromStdString(PlotTickText(V)));
      }
    }
  }
  if (hasFocus()) {
    // Where the keys go.
    P.setPen(QPen(palette().color(QPalette::Highlight), 2));
    P.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
}

void PlotView::mousePressEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  const TPlotView::TButton Button = Event->button() == Qt::LeftButton ? TPlotView::TButton::Left
                                    : Event->button() == Qt::RightButton
                                        ? TPlotView::TButton::Right
                                        : TPlotView::TButton::Other;
  FPressedLeft = Button == TPlotView::TButton::Left;
  View.Press(Button, P.x(), P.y());
}

void PlotView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  if (View.Move(P.x(), P.y())) update();
}

void PlotView::mouseReleaseEvent(QMouseEvent* Event) {
  // A left click that hardly moved picks the point under it rather than turning.
  const bool Click = FPressedLeft && Event->button() == Qt::LeftButton && View.Travel() <= 3;
  FPressedLeft = false;
  View.Release();
  if (!Click) return;
  const std::optional<TPlotPoint> Point = PointAt(Event->position());
  if (!Point) return;
  SetPicked(Point);
  emit PointPicked(Point->I, Point->J);
}

void PlotView::wheelEvent(QWheelEvent* Event) {
  // A notch is 120 eighths of a degree; finer wheels and touchpads zoom by parts of a step.
  const QPoint Delta = Event->angleDelta();
  const int Eighths = Delta.y() != 0 ? Delta.y() : Delta.x();
  if (Eighths == 0) {
    Event->ignore();
    return;
  }
  View.Zoom(Eighths / 120.0f);
  Event->accept();
  update();
}

void PlotView::keyPressEvent(QKeyEvent* Event) {
  const float Turn = TPlotView::DegreesPerKey;
  switch (Event->key()) {
    case Qt::Key_Left:
      View.Turn(0, -Turn);
      break;
    case Qt::Key_Right:
      View.Turn(0, Turn);
      break;
    case Qt::Key_Up:
      View.Turn(-Turn, 0);
      break;
    case Qt::Key_Down:
      View.Turn(Turn, 0);
      break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:  // + without Shift on most keyboards
      View.Zoom(1);
      break;
    case Qt::Key_Minus:
      View.Zoom(-1);
      break;
    case Qt::Key_Home:
      View.Reset(HomeDistance);
      break;
    default:
      QOpenGLWidget::keyPressEvent(Event);
      return;
  }
  Event->accept();
  update();
}

void PlotView::focusInEvent(QFocusEvent* Event) {
  QOpenGLWidget::focusInEvent(Event);
  update();
}

void PlotView::focusOutEvent(QFocusEvent* Event) {
  QOpenGLWidget::focusOutEvent(Event);
  update();
}

}  // namespace numora

#include "numora/PlotView.h"

#include <malloc.h>

#include <QMouseEvent>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <algorithm>
#include <cstdint>

namespace numora {

PlotView::PlotView(QWidget* Parent) : QOpenGLWidget(Parent) {
  QSurfaceFormat Format = format();
  Format.setDepthBufferSize(24);  // the scene relies on depth testing
  setFormat(Format);
  setMouseTracking(false);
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
  doneCurrent();
}

void PlotView::SetScene(const TPlotMesh* Mesh, const TPlotLook& Look) {
  FMesh = Mesh;
  FLook = Look;
  FDirty = true;
  update();
}

void PlotView::SetClearColor(TPlotColor Color) {
  FClear[0] = (Color & 0xFF) / 255.0f;
  FClear[1] = ((Color >> 8) & 0xFF) / 255.0f;
  FClear[2] = ((Color >> 16) & 0xFF) / 255.0f;
}

QMatrix4x4 PlotView::Projection() const {
  QMatrix4x4 P;
  const float Aspect = height() > 0 ? static_cast<float>(width()) / height() : 1.0f;
  P.perspective(45.0f, Aspect, 0.1f, 500.0f);
  return P;
}

QMatrix4x4 PlotView::ModelView() const {
  QMatrix4x4 M;
  M.translate(0, 0, View.Distance);
  M.rotate(View.AngleX, 1, 0, 0);
  M.rotate(-View.AngleZ, 0, 0, 1);
  return M;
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
  for (QOpenGLBuffer* B : {&FPositions, &FColours, &FIndices}) {
    B->create();
    B->setUsagePattern(QOpenGLBuffer::StaticDraw);
  }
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
  if (!FMesh) return;
  PlotArrays(*FMesh, FLook.GraphColor, FLook.Shading, FArrays);
  FAxes = PlotAxes(*FMesh, FLook.GraphColor);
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
  // the quad itself, since a line's provoking corner is its own end.
  std::vector<uint32_t> Indices;
  if (!FLook.Wireframe) {
    PlotTriangles(FArrays.Indices, Indices);
    FPrimitive = GL_TRIANGLES;
  } else if (!FFlat) {
    PlotEdges(FArrays.Indices, Indices);
    FPrimitive = GL_LINES;
  } else {
    Indices.swap(FArrays.Indices);
    FPrimitive = GL_QUADS;
  }
  Fill(FIndices, Indices);
  FIndexCount = static_cast<int>(Indices.size());
  // The buffers hold them now.
  FArrays = TPlotArrays();
}

void PlotView::paintGL() {
  if (!FGL) return;
  ++FFrames;
  if (FDirty) Upload();
  const qreal Ratio = devicePixelRatioF();
  FGL->glViewport(0, 0, static_cast<int>(width() * Ratio), static_cast<int>(height() * Ratio));
  FGL->glClearColor(FClear[0], FClear[1], FClear[2], 1);
  FGL->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!FMesh) return;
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
  }
  if (FIndexCount > 0) {
    FPositions.bind();
    FGL->glVertexPointer(3, GL_FLOAT, 0, nullptr);
    FColours.bind();
    FGL->glColorPointer(3, GL_FLOAT, 0, nullptr);
    FIndices.bind();
    // Flat quads take the colour of their last corner, which the indices make the first.
    FGL->glShadeModel(FFlat ? GL_FLAT : GL_SMOOTH);
    // In pieces: the software renderer allocates its vertex memory per call, and one call
    // for the whole mesh made it fault fresh pages in at every frame.
    const int Piece = FPrimitive == GL_TRIANGLES ? 6 * 2048 : 8 * 2048;
    for (int First = 0; First < FIndexCount; First += Piece) {
      FGL->glDrawElements(FPrimitive, std::min(Piece, FIndexCount - First), GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(static_cast<uintptr_t>(First) * 4));
    }
    FGL->glShadeModel(GL_SMOOTH);
    FIndices.release();
    FColours.release();
  }
  FGL->glDisableClientState(GL_COLOR_ARRAY);
  FGL->glDisableClientState(GL_VERTEX_ARRAY);
}

void PlotView::mousePressEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  const TPlotView::TButton Button = Event->button() == Qt::LeftButton ? TPlotView::TButton::Left
                                    : Event->button() == Qt::RightButton
                                        ? TPlotView::TButton::Right
                                        : TPlotView::TButton::Other;
  View.Press(Button, P.x(), P.y());
}

void PlotView::mouseMoveEvent(QMouseEvent* Event) {
  const QPoint P = Event->position().toPoint();
  if (View.Move(P.x(), P.y())) update();
}

void PlotView::mouseReleaseEvent(QMouseEvent*) {
  View.Release();
}

}  // namespace numora

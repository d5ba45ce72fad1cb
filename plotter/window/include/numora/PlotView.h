#pragma once
// The OpenGL surface of the plot window: draws the mesh as shaded quads from vertex
// buffers, with the axis lines, and turns (left button) and zooms (right button) the view.

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLWidget>

#include "numora/PlotScene.h"

class QOpenGLFunctions_2_1;

namespace numora {

struct TPlotLook {
  TPlotColor GraphColor = 0xC0C0C0;
  TPlotShading Shading;
  bool Wireframe = true;
  bool ShowAxis = false;
};

class PlotView : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit PlotView(QWidget* Parent = nullptr);
  ~PlotView() override;

  // The mesh to draw (owned by the window; null for none) and how. Takes the mesh's values
  // and the look into the vertex buffers at the next drawing.
  void SetScene(const TPlotMesh* Mesh, const TPlotLook& Look);
  const TPlotLook& Look() const { return FLook; }
  // The colour the panel is cleared with (0x00BBGGRR bytes); white until the first plot.
  void SetClearColor(TPlotColor Color);

  TPlotView View;
  // How many times the scene was drawn.
  int Frames() const { return FFrames; }

  // The perspective of the panel: 45 degrees high, from 0.1 to 500.
  QMatrix4x4 Projection() const;
  // The model-view of the current view: moved by Distance, turned by AngleX about x and by
  // -AngleZ about z.
  QMatrix4x4 ModelView() const;

 protected:
  void initializeGL() override;
  void resizeGL(int Width, int Height) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;

 private:
  void Upload();
  void Release();

  QOpenGLFunctions_2_1* FGL = nullptr;
  const TPlotMesh* FMesh = nullptr;
  TPlotLook FLook;
  float FClear[3] = {1, 1, 1};
  bool FDirty = false;
  TPlotArrays FArrays;
  std::array<TPlotVertex, 6> FAxes{};
  QOpenGLBuffer FPositions{QOpenGLBuffer::VertexBuffer}, FColours{QOpenGLBuffer::VertexBuffer},
      FIndices{QOpenGLBuffer::IndexBuffer};
  int FIndexCount = 0;
  unsigned FPrimitive = 0;  // GL_TRIANGLES, GL_LINES, or GL_QUADS outlined
  bool FFlat = false;
  int FFrames = 0;
};

}  // namespace numora

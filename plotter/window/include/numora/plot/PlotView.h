#pragma once
// The OpenGL surface of the plot window: draws the mesh as shaded quads from vertex
// buffers, with the axis lines and their ticks, and the colour scale when the surface is
// coloured by height. The left button turns the view, the right one and the wheel zoom it,
// the arrow keys turn it, + and - zoom and Home puts it back; a click on the surface picks
// the grid point under the pointer.

#include <QMatrix4x4>
#include <QOpenGLBuffer>
#include <QOpenGLWidget>
#include <array>
#include <optional>
#include <vector>

#include "numora/plot/PlotScene.h"

class QOpenGLFunctions_2_1;

namespace numora {

enum class TPlotDrawMode { Wireframe, Filled, Both };

struct TPlotLook {
  TPlotColor GraphColor = 0xC0C0C0;
  TPlotShading Shading;
  TPlotDrawMode DrawMode = TPlotDrawMode::Wireframe;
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
  // The distance Home and ResetView go back to: the grid's fitting distance.
  float HomeDistance = -3;
  void ResetView();
  // How many times the scene was drawn.
  int Frames() const { return FFrames; }
  // Whether a filled surface leaves out, at each drawing, the triangles that cover no
  // pixel's centre (on by default; the picture is the same either way).
  void SetCulling(bool On);
  // Triangles of the fill sent to the renderer at the last drawing.
  int TrianglesDrawn() const { return FTrianglesDrawn; }

  // The perspective of the panel: 45 degrees high, between near and far planes that hold
  // the whole scene at the current distance.
  QMatrix4x4 Projection() const;
  // The model-view of the current view: the scene's z (the formula's y) turned to point away
  // from the eye, then turned by -AngleZ about z and by AngleX about x, and moved by Distance.
  QMatrix4x4 ModelView() const;

  // The grid point drawn at the panel's pixel P, if any (see PlotPick).
  std::optional<TPlotPoint> PointAt(QPointF P) const;
  // The point marked as picked (none after a new scene).
  std::optional<TPlotPoint> Picked() const { return FPicked; }
  void SetPicked(std::optional<TPlotPoint> Point);

 signals:
  // A click (no drag) on the surface picked the grid point (I, J).
  void PointPicked(int I, int J);

 protected:
  void initializeGL() override;
  void resizeGL(int Width, int Height) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void wheelEvent(QWheelEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;
  void focusInEvent(QFocusEvent* Event) override;
  void focusOutEvent(QFocusEvent* Event) override;

 private:
  void Upload();
  void Release();
  void PaintOverlay();
  void DrawCovering(int Width, int Height);
  QPointF Projected(const QMatrix4x4& Transform, float X, float Y, float Z, bool* Visible) const;

  QOpenGLFunctions_2_1* FGL = nullptr;
  const TPlotMesh* FMesh = nullptr;
  TPlotLook FLook;
  float FClear[3] = {1, 1, 1};
  bool FDirty = false;
  TPlotArrays FArrays;
  std::array<TPlotVertex, 6> FAxes{};
  TPlotTicks FTicks;
  QOpenGLBuffer FPositions{QOpenGLBuffer::VertexBuffer}, FColours{QOpenGLBuffer::VertexBuffer},
      FIndices{QOpenGLBuffer::IndexBuffer}, FEdges{QOpenGLBuffer::IndexBuffer};
  int FIndexCount = 0, FEdgeCount = 0;
  // For culling: the vertices' positions and the quads, kept from the upload, and the
  // covering triangles of the last view drawn.
  bool FCulling = true;
  std::vector<float> FCullPositions;
  std::vector<int32_t> FScreen;
  std::vector<uint32_t> FQuads, FVisible;
  int FVisibleCount = 0;
  std::array<float, 16> FVisibleFor{};
  int FVisibleWidth = -1, FVisibleHeight = -1;
  QOpenGLBuffer FVisibleBuffer{QOpenGLBuffer::IndexBuffer};
  int FFillTriangles = 0, FTrianglesDrawn = 0;
  unsigned FPrimitive = 0;      // GL_TRIANGLE_STRIP, GL_TRIANGLES, GL_LINES, or GL_QUADS outlined
  std::vector<size_t> FPieces;  // where each strip call starts (and the end)
  bool FFlat = false;
  int FFrames = 0;
  std::optional<TPlotPoint> FPicked;
  bool FPressedLeft = false;
};

}  // namespace numora

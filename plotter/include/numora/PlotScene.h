#pragma once
// What the 3D plot draws, as data: the corners of the surface's quads with the colour each
// is drawn in, the three axis lines, and the view that the mouse turns and zooms.

#include <array>
#include <cstdint>
#include <vector>

#include "numora/PlotMesh.h"

namespace numora {

// A colour as the settings keep it, 0x00BBGGRR: red is the low byte.
using TPlotColor = uint32_t;

struct TPlotVertex {
  float X, Y, Z;  // the function value is Y, the vertical; the formula's y runs along Z
  float R, G, B;  // 0 .. 1
};

struct TPlotShading {
  bool Smooth = true;        // every corner takes its own shade
  bool HideShadows = false;  // the first corner keeps the colour before it (plain at first)
};

// The shade of a corner of value V for the colour byte C: (ZMax + V) * C / ZMax / 256,
// clamped to [0, 1] as the drawing does. Where ZMax is 0 the shade is undefined and the
// plain colour C / 255 is used.
float PlotShade(float ZMax, float V, uint8_t C);

// The quads of the surface in drawing order (columns i, then rows j), four corners each:
// (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). The colour of each corner is the one
// current when it is drawn: the graph colour at first, the shade of the first corner
// unless shadows are hidden, the shade of each other corner when shading is smooth.
void PlotSurface(const TPlotMesh& Mesh, TPlotColor GraphColor, TPlotShading Shading,
                 std::vector<TPlotVertex>& Corners);

// The same surface as arrays to draw from: one vertex per grid point (and, with both
// shading options on, one more per column for the first corner of its bottom quad) and four
// indices a quad, in the order of PlotSurface. Where every quad has one colour (Flat), the
// colour of a quad is that of its last index: the indices then start at the second corner.
struct TPlotArrays {
  std::vector<float> Positions;   // x, y, z of each vertex
  std::vector<float> Colours;     // red, green, blue of each vertex
  std::vector<uint32_t> Indices;  // four a quad
  bool Flat = false;
};
void PlotArrays(const TPlotMesh& Mesh, TPlotColor GraphColor, TPlotShading Shading,
                TPlotArrays& Arrays);

// The quads of QUADS (four indices each) as two triangles each, split along the diagonal
// from the second to the fourth corner so that the fourth, the colour of a flat quad,
// ends both: (a, b, d), (b, c, d).
void PlotTriangles(const std::vector<uint32_t>& Quads, std::vector<uint32_t>& Triangles);
// The outline of each quad as four lines, in the order and direction of its corners.
void PlotEdges(const std::vector<uint32_t>& Quads, std::vector<uint32_t>& Edges);

// The three axis lines through the middle of the grid and of the values, twice as long as
// the grid, in the graph colour with red and blue exchanged: six vertices, two a line.
std::array<TPlotVertex, 6> PlotAxes(const TPlotMesh& Mesh, TPlotColor GraphColor);

// The view: turned about x by AngleX and about z by -AngleZ degrees, then moved Distance
// along z. The left button turns it, the right one moves it nearer or further.
class TPlotView {
 public:
  enum class TButton { Left, Right, Other };
  enum class TDragMode { None, Rotating, Zooming };

  float AngleX = 0, AngleZ = 0, Distance = -3;

  void Press(TButton Button, int X, int Y);
  // True when the view changed and must be drawn again.
  bool Move(int X, int Y);
  void Release() { FDragMode = TDragMode::None; }
  TDragMode DragMode() const { return FDragMode; }

 private:
  TDragMode FDragMode = TDragMode::None;
  int FLastX = 0, FLastY = 0;
};

}  // namespace numora

#pragma once
// What the 3D plot draws, as data: the corners of the surface's quads with the colour each
// is drawn in, the three axis lines, and the view that the mouse turns and zooms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "numora/plot/PlotMesh.h"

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
  bool ByHeight = false;     // the colour scale's colour of each corner's height instead
};

// The colour of the colour scale at T in [0, 1] (lowest to highest value), as red, green
// and blue in [0, 1]: gnuplot's rainbow palette (rgbformulae 33, 13, 10), blue through
// green and yellow to red, which stands out on both a black and a white background.
std::array<float, 3> PlotPalette(float T);

// The shade of a corner of value V for the colour byte C: (ZMax + V) * C / ZMax / 256,
// clamped to [0, 1] as the drawing does. Where ZMax is 0 the shade is undefined and the
// plain colour C / 255 is used.
float PlotShade(float ZMax, float V, uint8_t C);

// The quads of the surface in drawing order (columns i, then rows j), four corners each:
// (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1). A quad with an undefined corner is left
// out: the surface has a gap there. The colour of each corner is the one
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
// The same triangles as one triangle strip per column of cells, where every corner has
// one vertex (no Flat colours, no extra vertices: the vertex of the point (I, J) is
// I * Rows + J): the strips of the columns, and the runs between gaps, are joined by
// degenerate triangles, which draw nothing. PIECES receives the index at which each group
// of about PIECEQUADS quads starts (a group starts with a strip of its own), and the size.
void PlotStrips(const TPlotMesh& Mesh, size_t PieceQuads, std::vector<uint32_t>& Strip,
                std::vector<size_t>& Pieces);
// The outline of each quad as four lines, in the order and direction of its corners.
void PlotEdges(const std::vector<uint32_t>& Quads, std::vector<uint32_t>& Edges);

// The triangles of QUADS (split as PlotTriangles splits them) that can colour a pixel of a
// WIDTH x HEIGHT viewport under TRANSFORM (column-major, from the vertices of POSITIONS, x,
// y, z each, to clip coordinates). A pixel takes a triangle's colour only where the
// triangle covers the pixel's centre, so a triangle that holds no centre of a pixel of the
// viewport draws nothing: a fine grid seen small is mostly such triangles. The test allows
// for rounding (it may keep a triangle that covers none, never the reverse), and a triangle
// with a corner at or behind the eye is kept for the renderer to clip. The indices fill
// the front of VISIBLE (grown as needed, never shrunk); returns how many. SCREEN is
// working space.
size_t PlotCoveringTriangles(const std::vector<float>& Positions,
                             const std::vector<uint32_t>& Quads,
                             const std::array<float, 16>& Transform, int Width, int Height,
                             std::vector<uint32_t>& Visible, std::vector<int32_t>& Screen);

// The three axis lines through the middle of the grid and of the values, twice as long as
// the grid, in the graph colour with red and blue exchanged: six vertices, two a line.
std::array<TPlotVertex, 6> PlotAxes(const TPlotMesh& Mesh, TPlotColor GraphColor);

// Round values for the ticks of an axis from LO to HI: multiples of 1, 2 or 5 times a power
// of ten, at most MAXCOUNT of them (at least 2 where LO < HI), inside [LO, HI]. One value
// where LO equals HI.
std::vector<double> PlotTicks(double Lo, double Hi, int MaxCount);
// A tick's value as written beside it: at most 6 significant digits, no "-0".
std::string PlotTickText(double Value);

struct TPlotLabel {
  float X, Y, Z;  // where it stands, in the scene's coordinates
  std::string Text;
  bool AxisName = false;  // written beside its point (a line's end) rather than on it
};

// The ticks of the three axis lines (on the parts of them over the grid and the values):
// short marks across each line, as line vertices in the axes' colour, and the labels of
// their values, with "x", "y" and "z" at the far end of each line.
struct TPlotTicks {
  std::vector<TPlotVertex> Marks;  // two a mark
  std::vector<TPlotLabel> Labels;
};
TPlotTicks PlotAxisTicks(const TPlotMesh& Mesh, TPlotColor GraphColor);

// The near and far planes that hold the whole scene (the surface and the axis lines) seen
// from DISTANCE: around the sphere about the origin that holds it, the near plane no
// closer than a ten-thousandth of the far one, for the depth buffer's sake.
struct TPlotDepthRange {
  float Near, Far;
};
TPlotDepthRange PlotClipPlanes(const TPlotMesh& Mesh, float Distance);

// The grid point that a ray from ORIGIN along DIRECTION (in the scene's coordinates) meets
// first on the drawn surface: the corner nearest to where it meets the nearest quad (split
// into the two triangles it is drawn as). None where it passes beside the surface or
// through a gap.
struct TPlotPoint {
  int I, J;
};
std::optional<TPlotPoint> PlotPick(const TPlotMesh& Mesh, const std::array<float, 3>& Origin,
                                   const std::array<float, 3>& Direction);

// The view: turned about x by AngleX and about z by -AngleZ degrees, then moved Distance
// along z. The left button turns it, the right one moves it nearer or further. Zooming
// scales the distance, so that a step of the wheel, a key or the mouse looks alike at any
// size of the grid.
class TPlotView {
 public:
  enum class TButton { Left, Right, Other };
  enum class TDragMode { None, Rotating, Zooming };

  // Degrees a pixel of left drag turns; pixels of right drag that double the distance;
  // degrees an arrow key turns; the factor a step of the wheel or a +/- key zooms by.
  static constexpr float DegreesPerPixel = 0.5f, PixelsPerDoubling = 100, DegreesPerKey = 5,
                         ZoomPerStep = 1.25f;

  float AngleX = 0, AngleZ = 0, Distance = -3;

  void Press(TButton Button, int X, int Y);
  // True when the view changed and must be drawn again.
  bool Move(int X, int Y);
  void Release() { FDragMode = TDragMode::None; }
  TDragMode DragMode() const { return FDragMode; }
  // Pixels the pointer travelled since the button went down (a click has few).
  int Travel() const { return FTravel; }

  // Turns by DX degrees about x and DZ about z.
  void Turn(float DX, float DZ);
  // Steps nearer (positive) or further (negative); fractions of a step for fine wheels.
  void Zoom(float Steps);
  // Back to the first view of a grid: straight on, from its fitting distance.
  void Reset(float FittingDistance);

 private:
  void ScaleDistance(float Factor);

  TDragMode FDragMode = TDragMode::None;
  int FLastX = 0, FLastY = 0, FTravel = 0;
};

}  // namespace numora

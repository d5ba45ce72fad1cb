// What the plot draws: the shade formula, the corners of the quads with their colours in
// each shading mode, the axis lines, and the view's mouse arithmetic.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "numora/plot/Express.h"
#include "numora/plot/PlotScene.h"

namespace numora {
namespace {

TEST(PlotShade, FollowsTheShadeFormulaClampedToOne) {
  struct Case {
    float ZMax, V;
    uint8_t C;
    float Expected;
  };
  for (const Case& c : {
           Case{2, 0, 192, 0.75f},          // (2 + 0) * 192 / 2 / 256
           Case{2, -1, 192, 0.375f},        // (2 - 1) * 192 / 2 / 256
           Case{2, 2, 128, 1.0f},           // (2 + 2) * 128 / 2 / 256 = 1
           Case{2, 2, 192, 1.0f},           // 1.5, clamped
           Case{2, -3, 192, 0.0f},          // -0.375, clamped
           Case{-2, -3, 64, 0.625f},        // (-2 - 3) * 64 / -2 / 256
           Case{4, 1, 100, 500.0f / 1024},  // (4 + 1) * 100 / 4 / 256
           Case{0, 5, 51, 0.2f},            // undefined: the plain colour 51 / 255
       }) {
    EXPECT_FLOAT_EQ(PlotShade(c.ZMax, c.V, c.C), c.Expected) << c.ZMax << " " << c.V;
  }
}

// A 3 x 3 grid from -1 to 1 of x + 2y: values -3 (at i = 0, j = 0) to 3 (at 2, 2).
TPlotMesh SmallMesh() {
  TExpress e;
  e.SetExpression("x+2*y");
  TPlotMesh mesh;
  mesh.Compute(*e.Code(), MakePlotGrid(1, "100", 1, "100"));
  return mesh;
}

constexpr TPlotColor Graph = 100 | (50 << 8) | (0 << 16);  // red 100, green 50, blue 0

// The corners of the four quads, in drawing order, with the value each corner's colour
// comes from (nothing: the plain graph colour).
struct ShadingCase {
  const char* Name;
  TPlotShading Shading;
  std::vector<std::optional<int>> ColourFrom;
};

class PlotSurfaceColours : public ::testing::TestWithParam<ShadingCase> {};

TEST_P(PlotSurfaceColours, FollowTheColourCurrentAtEachCorner) {
  const TPlotMesh mesh = SmallMesh();
  ASSERT_EQ(mesh.ZMax(), 3);
  std::vector<TPlotVertex> corners;
  PlotSurface(mesh, Graph, GetParam().Shading, corners);
  // Quads (0,0), (0,1), (1,0), (1,1); corners (i,j), (i+1,j), (i+1,j+1), (i,j+1).
  const int cornerI[] = {0, 1, 1, 0}, cornerJ[] = {0, 0, 1, 1};
  const int quadI[] = {0, 0, 1, 1}, quadJ[] = {0, 1, 0, 1};
  ASSERT_EQ(corners.size(), 16u);
  for (int k = 0; k < 16; ++k) {
    const int i = quadI[k / 4] + cornerI[k % 4], j = quadJ[k / 4] + cornerJ[k % 4];
    const TPlotVertex& v = corners[k];
    EXPECT_EQ(v.X, -1.0f + i);
    EXPECT_EQ(v.Y, -3.0f + i + 2 * j);
    EXPECT_EQ(v.Z, -1.0f + j);
    const std::optional<int> from = GetParam().ColourFrom[k];
    const float r = from ? (3 + *from) * 100 / 3.0f / 256 : 100 / 255.0f;
    const float g = from ? (3 + *from) * 50 / 3.0f / 256 : 50 / 255.0f;
    EXPECT_FLOAT_EQ(v.R, r) << GetParam().Name << " corner " << k;
    EXPECT_FLOAT_EQ(v.G, g) << GetParam().Name << " corner " << k;
    EXPECT_EQ(v.B, 0) << GetParam().Name << " corner " << k;
  }
}

const std::optional<int> Plain;

INSTANTIATE_TEST_SUITE_P(
    Modes, PlotSurfaceColours,
    ::testing::Values(
        // Every corner its own shade.
        ShadingCase{
            "smooth", {true, false}, {-3, -2, 0, -1, -1, 0, 2, 1, -2, -1, 1, 0, 0, 1, 3, 2}},
        // Each quad the shade of its first corner.
        ShadingCase{
            "flat", {false, false}, {-3, -3, -3, -3, -1, -1, -1, -1, -2, -2, -2, -2, 0, 0, 0, 0}},
        // One plain colour.
        ShadingCase{"hidden",
                    {false, true},
                    {Plain, Plain, Plain, Plain, Plain, Plain, Plain, Plain, Plain, Plain, Plain,
                     Plain, Plain, Plain, Plain, Plain}},
        // Both (only from a hand-edited settings file): the first corner keeps the colour
        // of the corner drawn before it.
        ShadingCase{
            "both", {true, true}, {Plain, -2, 0, -1, -1, 0, 2, 1, 1, -1, 1, 0, 0, 1, 3, 2}}),
    [](const auto& info) { return std::string(info.param.Name); });

// The arrays drawn from give every quad the corners and colours of the quads as listed,
// with the flat quads' colour taken from their last index.
TEST(PlotArrays, DrawTheSameQuadsAsTheListedCorners) {
  TExpress e;
  e.SetExpression("sin(3*x)*y+x^2");
  TPlotMesh mesh;
  mesh.Compute(*e.Code(), MakePlotGrid(2, "50", 1, "40"));  // 9 x 6 points
  ASSERT_EQ(mesh.Columns(), 9);
  for (const TPlotShading shading : {TPlotShading{true, false}, TPlotShading{false, false},
                                     TPlotShading{false, true}, TPlotShading{true, true}}) {
    std::vector<TPlotVertex> corners;
    PlotSurface(mesh, Graph, shading, corners);
    TPlotArrays arrays;
    PlotArrays(mesh, Graph, shading, arrays);
    ASSERT_EQ(arrays.Indices.size(), corners.size());
    EXPECT_EQ(arrays.Flat, !shading.Smooth && !shading.HideShadows);
    for (size_t q = 0; q < corners.size() / 4; ++q) {
      for (size_t k = 0; k < 4; ++k) {
        // Flat quads start at their second corner.
        const uint32_t index = arrays.Indices[4 * q + (arrays.Flat ? (k + 3) % 4 : k)];
        const uint32_t colour = arrays.Flat ? arrays.Indices[4 * q + 3] : index;
        const TPlotVertex& c = corners[4 * q + k];
        ASSERT_EQ(arrays.Positions[3 * index], c.X);
        ASSERT_EQ(arrays.Positions[3 * index + 1], c.Y);
        ASSERT_EQ(arrays.Positions[3 * index + 2], c.Z);
        ASSERT_EQ(arrays.Colours[3 * colour], c.R) << shading.Smooth << shading.HideShadows << q;
        ASSERT_EQ(arrays.Colours[3 * colour + 1], c.G);
        ASSERT_EQ(arrays.Colours[3 * colour + 2], c.B);
      }
    }
  }
}

TEST(PlotArrays, QuadsBecomeTwoTrianglesEndingAtTheFourthCornerAndFourEdges) {
  const std::vector<uint32_t> quads{0, 1, 2, 3, 7, 4, 9, 8};
  std::vector<uint32_t> triangles, edges;
  PlotTriangles(quads, triangles);
  PlotEdges(quads, edges);
  EXPECT_EQ(triangles, (std::vector<uint32_t>{0, 1, 3, 1, 2, 3, 7, 4, 8, 4, 9, 8}));
  EXPECT_EQ(edges, (std::vector<uint32_t>{0, 1, 1, 2, 2, 3, 3, 0, 7, 4, 4, 9, 9, 8, 8, 7}));
}

TEST(PlotSurface, AGridOfOneColumnHasNoQuads) {
  TExpress e;
  e.SetExpression("x+y");
  TPlotMesh mesh;
  mesh.Compute(*e.Code(), MakePlotGrid(0, "10", 1, "10"));
  std::vector<TPlotVertex> corners{{}};
  PlotSurface(mesh, Graph, {}, corners);
  EXPECT_TRUE(corners.empty());
  // The axes are still there, through the middle of the values.
  const auto axes = PlotAxes(mesh, Graph);
  EXPECT_EQ(axes[2].Y, 2 * mesh.ZMin());
  EXPECT_EQ(axes[3].Y, 2 * mesh.ZMax());
}

TEST(PlotAxes, RunTwiceTheGridThroughItsMiddleInTheExchangedColour) {
  const TPlotMesh mesh = SmallMesh();
  const auto axes = PlotAxes(mesh, 10 | (20 << 8) | (30 << 16));
  const float expected[6][3] = {{-2, 0, 0}, {2, 0, 0},  {0, -6, 0},
                                {0, 6, 0},  {0, 0, -2}, {0, 0, 2}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(axes[k].X, expected[k][0]) << k;
    EXPECT_EQ(axes[k].Y, expected[k][1]) << k;
    EXPECT_EQ(axes[k].Z, expected[k][2]) << k;
    EXPECT_FLOAT_EQ(axes[k].R, 30 / 255.0f);
    EXPECT_FLOAT_EQ(axes[k].G, 20 / 255.0f);
    EXPECT_FLOAT_EQ(axes[k].B, 10 / 255.0f);
  }
}

TEST(PlotView, LeftTurnsRightZoomsOthersDoNothing) {
  TPlotView view;
  EXPECT_FALSE(view.Move(10, 10));  // no button: nothing
  view.Press(TPlotView::TButton::Right, 50, 100);
  // 100 pixels down: twice as far, at any distance; 50 up: back by the square root of 2.
  EXPECT_TRUE(view.Move(60, 200));
  EXPECT_FLOAT_EQ(view.Distance, -6);
  view.Move(60, 150);
  EXPECT_FLOAT_EQ(view.Distance, -6 / std::sqrt(2.0f));
  EXPECT_EQ(view.AngleX, 0);
  view.Release();
  EXPECT_FALSE(view.Move(0, 0));

  view.Distance = -801;  // a grid of 200 either way: the same drag, the same share
  view.Press(TPlotView::TButton::Right, 0, 0);
  view.Move(0, 100);
  EXPECT_FLOAT_EQ(view.Distance, -1602);
  view.Release();

  view.Distance = -11;
  view.Press(TPlotView::TButton::Left, 100, 100);
  view.Move(110, 120);  // half a degree per pixel: 10 about x, 5 about z
  view.Move(107, 119);
  EXPECT_FLOAT_EQ(view.AngleX, 9.5f);
  EXPECT_FLOAT_EQ(view.AngleZ, 3.5f);
  EXPECT_FLOAT_EQ(view.Distance, -11);
  EXPECT_EQ(view.Travel(), 10 + 20 + 3 + 1);
  view.Release();

  view.Press(TPlotView::TButton::Other, 0, 0);
  EXPECT_EQ(view.DragMode(), TPlotView::TDragMode::None);
  EXPECT_FALSE(view.Move(40, 40));
}

TEST(PlotView, KeysAndWheelTurnZoomAndResetAlikeAtEveryDistance) {
  for (float start : {-5.0f, -801.0f, -8e6f}) {
    TPlotView view;
    view.Distance = start;
    view.Zoom(1);  // a step nearer: the distance divided by 1.25
    EXPECT_FLOAT_EQ(view.Distance, start / 1.25f);
    view.Zoom(-2);
    EXPECT_FLOAT_EQ(view.Distance, start * 1.25f);
    view.Zoom(0.5f);  // half a notch of a fine wheel
    EXPECT_FLOAT_EQ(view.Distance, start * std::sqrt(1.25f));
    view.Turn(5, -10);
    view.Turn(5, 0);
    EXPECT_EQ(view.AngleX, 10);
    EXPECT_EQ(view.AngleZ, -10);
    view.Reset(start);
    EXPECT_EQ(view.AngleX, 0);
    EXPECT_EQ(view.AngleZ, 0);
    EXPECT_EQ(view.Distance, start);
  }
  // However far the zoom goes, the view stays in front of the eye.
  TPlotView view;
  view.Zoom(1000);
  EXPECT_LT(view.Distance, 0);
  view.Zoom(-3000);
  EXPECT_LT(view.Distance, 0);
  EXPECT_TRUE(std::isfinite(view.Distance));
}

// A grid of x * y from -1 to 1 with a gap where 1/x is undefined (x = 0).
TPlotMesh MeshOf(const char* formula, int extent = 1, const char* step = "50") {
  TExpress e;
  e.SetExpression(formula);
  TPlotMesh mesh;
  mesh.Compute(*e.Code(), MakePlotGrid(extent, step, extent, step));
  return mesh;
}

TEST(PlotArrays, LeaveOutEveryQuadWithAnUndefinedCorner) {
  // 5 x 5 points at -1, -0.5, 0, 0.5, 1: the column x = 0 is undefined, and with it the 8
  // quads of the two columns of cells beside it; 8 of the 16 are left.
  const TPlotMesh mesh = MeshOf("y/x");
  ASSERT_EQ(mesh.Undefined(), 5);
  EXPECT_FALSE(mesh.Defined(2, 3));
  EXPECT_EQ(mesh.ZMax(), 2);  // at (-0.5, -1) and (0.5, 1)
  EXPECT_EQ(mesh.ZMin(), -2);
  for (TPlotShading shading : {TPlotShading{true, false, false}, TPlotShading{false, false, false},
                               TPlotShading{true, true, false}, TPlotShading{false, false, true}}) {
    TPlotArrays arrays;
    PlotArrays(mesh, Graph, shading, arrays);
    ASSERT_EQ(arrays.Indices.size(), 8u * 4);
    for (uint32_t index : arrays.Indices) {
      EXPECT_FALSE(std::isnan(arrays.Positions[index * 3 + 1]));
      for (int c = 0; c < 3; ++c) EXPECT_FALSE(std::isnan(arrays.Colours[index * 3 + c]));
    }
    std::vector<TPlotVertex> corners;
    PlotSurface(mesh, Graph, shading, corners);
    EXPECT_EQ(corners.size(), 8u * 4);
    for (const TPlotVertex& v : corners) EXPECT_NE(v.X, 0);
  }
}

TEST(PlotPalette, RunsFromBlueThroughGreenToRed) {
  // gnuplot's rgbformulae 33, 13, 10: |2t - 0.5|, sin(pi t), cos(pi t / 2), within [0, 1].
  struct Case {
    float T, R, G, B;
  };
  for (const Case& c : {Case{0, 0.5f, 0, 1}, Case{0.25f, 0, 0.70710678f, 0.92387953f},
                        Case{0.5f, 0.5f, 1, 0.70710678f}, Case{1, 1, 0, 0}, Case{-3, 0.5f, 0, 1},
                        Case{7, 1, 0, 0}}) {
    const std::array<float, 3> p = PlotPalette(c.T);
    EXPECT_NEAR(p[0], c.R, 1e-6) << c.T;
    EXPECT_NEAR(p[1], c.G, 1e-6) << c.T;
    EXPECT_NEAR(p[2], c.B, 1e-6) << c.T;
  }
  // Coloured by height, the lowest corner takes the palette's start, the highest its end.
  const TPlotMesh mesh = SmallMesh();  // x + 2y: -3 at (0, 0), 3 at (2, 2)
  TPlotArrays arrays;
  PlotArrays(mesh, Graph, TPlotShading{true, false, true}, arrays);
  EXPECT_FALSE(arrays.Flat);
  EXPECT_FLOAT_EQ(arrays.Colours[0], 0.5f);
  EXPECT_FLOAT_EQ(arrays.Colours[2], 1);
  const size_t top = (2 * 3 + 2) * 3;
  EXPECT_FLOAT_EQ(arrays.Colours[top], 1);
  EXPECT_NEAR(arrays.Colours[top + 2], 0, 1e-6);
}

TEST(PlotTicks, AreRoundValuesInsideTheRange) {
  struct Case {
    double Lo, Hi;
    int Max;
    std::vector<double> Ticks;
  };
  for (const Case& c : {
           Case{-1, 1, 5, {-1, -0.5, 0, 0.5, 1}},
           Case{-200, 200, 5, {-200, -100, 0, 100, 200}},
           Case{-2, 2, 5, {-2, -1, 0, 1, 2}},
           Case{0, 7, 5, {0, 2, 4, 6}},
           Case{-10, 10, 5, {-10, -5, 0, 5, 10}},
           Case{0.13, 0.91, 5, {0.2, 0.4, 0.6, 0.8}},
           Case{2, -2, 3, {-2, 0, 2}},         // either order
           Case{1.01, 1.02, 2, {1.01, 1.02}},  // narrower than a step inside: the ends
           Case{3, 3, 5, {3}},
       }) {
    const std::vector<double> t = PlotTicks(c.Lo, c.Hi, c.Max);
    ASSERT_EQ(t.size(), c.Ticks.size()) << c.Lo << " " << c.Hi;
    for (size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], c.Ticks[k], 1e-12) << c.Lo;
  }
  EXPECT_EQ(PlotTickText(-0.0), "0");
  EXPECT_EQ(PlotTickText(0.1 + 0.2), "0.3");
  EXPECT_EQ(PlotTickText(-200), "-200");
  EXPECT_EQ(PlotTickText(1234567), "1.23457e+06");
}

TEST(PlotAxisTicks, MarkEachAxisWithItsValuesAndName) {
  const TPlotMesh mesh = SmallMesh();  // x, y from -1 to 1; values -3 to 3
  const TPlotTicks t = PlotAxisTicks(mesh, Graph);
  std::vector<std::string> texts;
  for (const TPlotLabel& l : t.Labels) texts.push_back(l.Text);
  const std::vector<std::string> expected = {"-1", "-0.5", "0", "0.5", "1",  // x
                                             "-1", "-0.5", "0", "0.5", "1",  // y
                                             "-2", "0",    "2", "x",   "y", "z"};
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(t.Marks.size(), 2u * 13);
  // The x labels stand at their x, on the x line (height and depth of the middle).
  EXPECT_EQ(t.Labels[1].X, -0.5f);
  EXPECT_EQ(t.Labels[1].Z, 0);
  EXPECT_EQ(t.Labels[6].Z, -0.5f);  // y runs along the depth
  EXPECT_EQ(t.Labels[10].Y, -2);    // the values are the height
  EXPECT_EQ(t.Labels[13].X, 2);     // "x" at the far end of its line
}

TEST(PlotClipPlanes, HoldTheWholeSceneAtAnySize) {
  // The default grid from its fitting distance, and a grid 200 either way with values up to
  // 10 (sin(x/10)*10): the far plane lies beyond the furthest point of the scene, axes
  // included, and the near one before the nearest.
  for (int extent : {1, 200}) {
    const TPlotMesh mesh = MeshOf("sin(x/10)*10", extent, "1000");
    const float distance = mesh.Grid().FittingDistance();
    const TPlotDepthRange d = PlotClipPlanes(mesh, distance);
    const double eye = -distance;
    const double top = 2.0 * std::max(-mesh.ZMin(), mesh.ZMax());
    EXPECT_GT(top, extent == 1 ? 1.9 : 19.9);
    const double reach = std::sqrt(2.0 * (2 * extent) * (2 * extent) + top * top);
    EXPECT_GE(d.Far, eye + reach) << extent;
    EXPECT_LE(d.Near, std::max(eye - reach, d.Far * 1e-4)) << extent;
    EXPECT_GT(d.Near, 0);
    EXPECT_GE(d.Near, d.Far * 1e-4f * 0.999f);
  }
  // Zoomed in to inside the scene: the near plane comes close, still in front.
  const TPlotMesh mesh = MeshOf("x", 200, "1000");
  const TPlotDepthRange d = PlotClipPlanes(mesh, -2);
  EXPECT_GT(d.Near, 0);
  EXPECT_LT(d.Near, 0.1f);
  EXPECT_GT(d.Far, 2 + 400);
}

TEST(PlotPick, FindsTheGridPointUnderARayAndNothingThroughAGap) {
  // x + 2y on 5 x 5 points: a ray straight down at (0.4, -0.6) meets the quad between
  // x = 0 .. 0.5 and y = -1 .. -0.5 nearest to its corner (0.5, -0.5): i = 3, j = 1.
  const TPlotMesh mesh = MeshOf("x+2*y");
  std::optional<TPlotPoint> p = PlotPick(mesh, {0.4f, 50, -0.6f}, {0, -1, 0});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->I, 3);
  EXPECT_EQ(p->J, 1);
  // From below it meets the same point; beside the grid nothing.
  p = PlotPick(mesh, {0.4f, -50, -0.6f}, {0, 1, 0});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->I, 3);
  EXPECT_FALSE(PlotPick(mesh, {1.5f, 50, 0}, {0, -1, 0}));
  // A slanted ray from the front (as the view looks): the first surface met counts. The
  // surface at x = -1 .. 1 along the line z = 0.1: the ray from (0, 0, 10) towards
  // (0, 0, -10) meets x + 2y = 0 at (0, 0, 0): corner i = 2, j = 2.
  p = PlotPick(mesh, {0.05f, 0, 10}, {0, 0, -20});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->I, 2);
  EXPECT_EQ(p->J, 2);
  // Through the gap of y/x at x = 0: nothing there to pick.
  const TPlotMesh gap = MeshOf("y/x");
  EXPECT_FALSE(PlotPick(gap, {0.1f, 50, 0.2f}, {0, -1, 0}));
  EXPECT_TRUE(PlotPick(gap, {0.8f, 50, 0.2f}, {0, -1, 0}));
}

// The strips hold the triangles of the quads, no more (degenerate joins draw nothing), in
// pieces that each start a strip; gaps break the strips.
TEST(PlotStrips, HoldTheSameTrianglesAsTheQuads) {
  for (const char* formula : {"x*y", "y/x", "ln(x+y)"}) {
    const TPlotMesh mesh = MeshOf(formula, 1, "20");  // 11 x 11 points
    TPlotArrays arrays;
    PlotArrays(mesh, Graph, TPlotShading{true, false, false}, arrays);
    std::vector<uint32_t> triangles;
    PlotTriangles(arrays.Indices, triangles);
    std::multiset<std::set<uint32_t>> fromQuads, fromStrips;
    for (size_t k = 0; k + 2 < triangles.size(); k += 3)
      fromQuads.insert({triangles[k], triangles[k + 1], triangles[k + 2]});
    std::vector<uint32_t> strip;
    std::vector<size_t> pieces;
    PlotStrips(mesh, 7, strip, pieces);
    ASSERT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.front(), 0u);
    EXPECT_EQ(pieces.back(), strip.size());
    for (size_t p = 0; p + 1 < pieces.size(); ++p) {
      for (size_t k = pieces[p] + 2; k < pieces[p + 1]; ++k) {
        const std::set<uint32_t> t{strip[k - 2], strip[k - 1], strip[k]};
        if (t.size() == 3) fromStrips.insert(t);
      }
    }
    EXPECT_EQ(fromStrips, fromQuads) << formula;
    EXPECT_LT(strip.size(), triangles.size() / 2) << formula;
  }
}

// A perspective of 45 degrees (aspect W / H) after a turn about x by AX and about z by -AZ
// degrees and a move of D along z, column-major, worked out from the definitions.
std::array<float, 16> ViewTransform(double W, double H, double AX, double AZ, double D) {
  const double Pi = 3.14159265358979323846, F = 1 / std::tan(Pi / 8), Near = 0.1, Far = 100;
  const double CA = std::cos(AX * Pi / 180), SA = std::sin(AX * Pi / 180);
  const double CZ = std::cos(-AZ * Pi / 180), SZ = std::sin(-AZ * Pi / 180);
  // Model-view rows: x' = CZ x - SZ y; y' = CA (SZ x + CZ y) - SA z;
  // z' = SA (SZ x + CZ y) + CA z + D.
  const double MV[4][4] = {
      {CZ, -SZ, 0, 0}, {CA * SZ, CA * CZ, -SA, 0}, {SA * SZ, SA * CZ, CA, D}, {0, 0, 0, 1}};
  const double P[4][4] = {{F * H / W, 0, 0, 0},
                          {0, F, 0, 0},
                          {0, 0, (Far + Near) / (Near - Far), 2 * Far * Near / (Near - Far)},
                          {0, 0, -1, 0}};
  std::array<float, 16> M{};
  for (int R = 0; R < 4; ++R)
    for (int C = 0; C < 4; ++C) {
      double V = 0;
      for (int K = 0; K < 4; ++K) V += P[R][K] * MV[K][C];
      M[C * 4 + R] = static_cast<float>(V);
    }
  return M;
}

// Left out are only triangles that hold no pixel's centre, as found by testing every centre
// in their box against their three sides in double precision; those kept are the quads'
// triangles in their order; a fine grid seen small loses most of them, and triangles with a
// corner behind the eye stay.
TEST(PlotCoveringTriangles, LeaveOutOnlyTrianglesThatCoverNoPixelCentre) {
  struct Case {
    const char* Formula;
    const char* Step;
    int Width, Height;
    double AX, AZ, D;
    bool Fine;  // a grid much finer than the pixels
  };
  for (const Case& c : {
           Case{"x^3-y^3", "1", 120, 90, 30, 20, -5, true},
           Case{"cos(x+pi*sin(y))", "2", 64, 64, -70, 135, -4, true},
           Case{"y/x", "2", 100, 100, 50, -10, -5, true},  // gaps at x = 0
           Case{"x*y", "20", 300, 200, 10, 5, -3, false},
           Case{"x+y", "5", 200, 200, 80, 0, -0.5, false},  // the eye inside the grid
       }) {
    SCOPED_TRACE(c.Formula);
    const TPlotMesh mesh = MeshOf(c.Formula, 1, c.Step);
    TPlotArrays arrays;
    PlotArrays(mesh, Graph, TPlotShading{true, false, false}, arrays);
    std::vector<uint32_t> all;
    PlotTriangles(arrays.Indices, all);
    const std::array<float, 16> m = ViewTransform(c.Width, c.Height, c.AX, c.AZ, c.D);
    std::vector<uint32_t> kept;
    std::vector<int32_t> screen;
    kept.assign(3, 7);  // what was there before is no matter
    const size_t count =
        PlotCoveringTriangles(arrays.Positions, arrays.Indices, m, c.Width, c.Height, kept, screen);
    ASSERT_EQ(count % 3, 0u);
    ASSERT_LE(count, kept.size());
    // Window position of a vertex, or none at or behind the eye.
    const auto window = [&](uint32_t v) -> std::optional<std::array<double, 2>> {
      double clip[4];
      for (int r = 0; r < 4; ++r) {
        clip[r] = m[12 + r];
        for (int k = 0; k < 3; ++k) clip[r] += double(m[k * 4 + r]) * arrays.Positions[3 * v + k];
      }
      if (clip[3] <= 1e-6) return std::nullopt;
      return std::array<double, 2>{(clip[0] / clip[3] + 1) / 2 * c.Width,
                                   (clip[1] / clip[3] + 1) / 2 * c.Height};
    };
    size_t covering = 0, next = 0, behind = 0;
    for (size_t t = 0; t + 2 < all.size(); t += 3) {
      const bool isKept = next + 2 < count && kept[next] == all[t] &&
                          kept[next + 1] == all[t + 1] && kept[next + 2] == all[t + 2];
      if (isKept) next += 3;
      const auto a = window(all[t]), b = window(all[t + 1]), d = window(all[t + 2]);
      if (!a || !b || !d) {
        ++behind;
        EXPECT_TRUE(isKept) << "a triangle with a corner behind the eye, at " << t;
        continue;
      }
      const auto side = [](const std::array<double, 2>& f, const std::array<double, 2>& to,
                           double x, double y) {
        return (to[0] - f[0]) * (y - f[1]) - (to[1] - f[1]) * (x - f[0]);
      };
      bool covers = false;
      const int x0 = std::max(0, int(std::floor(std::min({(*a)[0], (*b)[0], (*d)[0]}))) - 1);
      const int x1 = std::min(c.Width - 1, int(std::ceil(std::max({(*a)[0], (*b)[0], (*d)[0]}))));
      const int y0 = std::max(0, int(std::floor(std::min({(*a)[1], (*b)[1], (*d)[1]}))) - 1);
      const int y1 = std::min(c.Height - 1, int(std::ceil(std::max({(*a)[1], (*b)[1], (*d)[1]}))));
      for (int y = y0; y <= y1 && !covers; ++y) {
        for (int x = x0; x <= x1 && !covers; ++x) {
          const double s0 = side(*a, *b, x + 0.5, y + 0.5), s1 = side(*b, *d, x + 0.5, y + 0.5),
                       s2 = side(*d, *a, x + 0.5, y + 0.5);
          covers = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
        }
      }
      covering += covers;
      EXPECT_TRUE(!covers || isKept) << "a triangle covering a centre left out, at " << t;
    }
    EXPECT_EQ(next, count) << "the kept triangles are the quads' triangles in their order";
    EXPECT_GE(count / 3, covering);
    // The margin keeps few that cover nothing.
    EXPECT_LE(count / 3, behind + covering + covering / 3 + 5);
    if (c.Fine) {
      EXPECT_LT(count / 3, all.size() / 3 / 2);
    }
    if (c.D > -1) {
      EXPECT_GT(behind, 0u);
    }
  }
}

}  // namespace
}  // namespace numora

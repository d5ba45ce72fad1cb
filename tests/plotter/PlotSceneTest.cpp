// What the plot draws: the shade formula, the corners of the quads with their colours in
// each shading mode, the axis lines, and the view's mouse arithmetic.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "numora/Express.h"
#include "numora/PlotScene.h"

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
  EXPECT_TRUE(view.Move(60, 130));  // 30 pixels down: 10 further away
  EXPECT_FLOAT_EQ(view.Distance, -13);
  view.Move(0, 124);  // 6 up: 2 nearer
  EXPECT_FLOAT_EQ(view.Distance, -11);
  EXPECT_EQ(view.AngleX, 0);
  view.Release();
  EXPECT_FALSE(view.Move(0, 0));

  view.Press(TPlotView::TButton::Left, 100, 100);
  view.Move(110, 120);  // half a degree per pixel: 10 about x, 5 about z
  view.Move(107, 119);
  EXPECT_FLOAT_EQ(view.AngleX, 9.5f);
  EXPECT_FLOAT_EQ(view.AngleZ, 3.5f);
  EXPECT_FLOAT_EQ(view.Distance, -11);
  view.Release();

  view.Press(TPlotView::TButton::Other, 0, 0);
  EXPECT_EQ(view.DragMode(), TPlotView::TDragMode::None);
  EXPECT_FALSE(view.Move(40, 40));
}

}  // namespace
}  // namespace numora

// A surface of sampled values (a block of a sheet) instead of a formula's: drawn at the
// samples' own x and y, gaps left out, the same shading, and what cannot be plotted refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "numora/plot/Express.h"
#include "numora/plot/PlotMesh.h"
#include "numora/plot/PlotScene.h"

namespace numora {
namespace {

const double Gap = std::numeric_limits<double>::quiet_NaN();

TEST(PlotSamples, DrawnAtTheirOwnCoordinatesWithGapsLeftOut) {
  TPlotMesh Mesh;
  // x 0, 1, 4 (uneven); y 10, 5 (falling); one gap at (1, 1).
  Mesh.SetSamples({0, 1, 4}, {10, 5}, {1, 2, 3, Gap, 5, 6});
  ASSERT_TRUE(Mesh.Sampled());
  EXPECT_EQ(Mesh.Columns(), 3);
  EXPECT_EQ(Mesh.Rows(), 2);
  EXPECT_EQ(Mesh.At(2, 1), 6.0f);
  EXPECT_FALSE(Mesh.Defined(1, 1));
  EXPECT_EQ(Mesh.Undefined(), 1);
  EXPECT_EQ(Mesh.ZMin(), 1.0f);
  EXPECT_EQ(Mesh.ZMax(), 6.0f);
  EXPECT_EQ(Mesh.X(2), 4.0L);
  EXPECT_EQ(Mesh.Y(1), 5.0L);

  std::vector<TPlotVertex> Corners;
  PlotSurface(Mesh, 0xFFFFFF, TPlotShading{}, Corners);
  // Both quads touch the gap at (1, 1): nothing is drawn.
  EXPECT_TRUE(Corners.empty());

  Mesh.SetSamples({0, 1, 4}, {10, 5}, {1, 2, 3, 4, 5, 6});
  PlotSurface(Mesh, 0xFFFFFF, TPlotShading{}, Corners);
  ASSERT_EQ(Corners.size(), 8u);
  // The second quad's corners: (1, 0), (2, 0), (2, 1), (1, 1) at x 1, 4 and y 10, 5.
  const float Expected[4][3] = {{1, 3, 10}, {4, 5, 10}, {4, 6, 5}, {1, 4, 5}};
  for (int K = 0; K < 4; ++K) {
    EXPECT_EQ(Corners[4 + K].X, Expected[K][0]) << K;
    EXPECT_EQ(Corners[4 + K].Y, Expected[K][1]) << K;
    EXPECT_EQ(Corners[4 + K].Z, Expected[K][2]) << K;
  }
  // Shaded as a formula's surface is: (ZMax + v) * C / ZMax / 256.
  EXPECT_FLOAT_EQ(Corners[4].R, PlotShade(6, 3, 255));

  // The axes stand over the samples' range.
  const auto Axes = PlotAxes(Mesh, 0xFFFFFF);
  EXPECT_EQ(Axes[0].X, 0.0f);
  EXPECT_EQ(Axes[1].X, 8.0f);
}

TEST(PlotSamples, RefusesWhatCannotBePlotted) {
  TPlotMesh Mesh;
  EXPECT_THROW(Mesh.SetSamples({1}, {1, 2}, {1, 2}), EPlotError);
  EXPECT_THROW(Mesh.SetSamples({1, 2}, {1, 2}, {1, 2, 3}), EPlotError);
  EXPECT_THROW(Mesh.SetSamples({1, 3, 2}, {1, 2}, {1, 2, 3, 4, 5, 6}), EPlotError);
  EXPECT_THROW(Mesh.SetSamples({1, 1}, {1, 2}, {1, 2, 3, 4}), EPlotError);
  EXPECT_THROW(Mesh.SetSamples({1, 2}, {1, 2}, {1, 2, 3, 1e300}), EPlotError);
  EXPECT_FALSE(Mesh.Sampled());
}

TEST(PlotSamples, AFormulaAfterSamplesIsOnItsOwnGridAgain) {
  TPlotMesh Mesh;
  Mesh.SetSamples({5, 6}, {7, 8}, {1, 2, 3, 4});
  TExpress Express;
  Express.SetExpression("x+y");
  const TPlotGrid Grid = MakePlotGrid(1, "100", 1, "100");
  ASSERT_FALSE(Mesh.Compute(*Express.Code(), Grid).has_value());
  EXPECT_FALSE(Mesh.Sampled());
  EXPECT_EQ(Mesh.X(0), -1.0L);
  EXPECT_EQ(Mesh.XAt(2), 1.0f);
  EXPECT_EQ(Mesh.At(2, 2), 2.0f);
}

}  // namespace
}  // namespace numora

// The plot's grid from the window's fields, and the formula's values on it: the extents,
// the refusals, the order of computation and what a fault leaves behind.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "numora/plot/Express.h"
#include "numora/plot/PlotMesh.h"

namespace numora {
namespace {

struct GridCase {
  int32_t MinX;
  const char* IncX;
  int32_t MinY;
  const char* IncY;
  float XMin, XMax, XStep;
  int NX, NY;
  float Distance;
};

class PlotGridFromFields : public ::testing::TestWithParam<GridCase> {};

TEST_P(PlotGridFromFields, GivesTheGridAndDistance) {
  const GridCase& c = GetParam();
  const TPlotGrid g = MakePlotGrid(c.MinX, c.IncX, c.MinY, c.IncY);
  EXPECT_EQ(g.XMin, c.XMin);
  EXPECT_EQ(g.XMax, c.XMax);
  EXPECT_EQ(g.XStep, c.XStep);
  EXPECT_EQ(g.YMin, -static_cast<float>(c.MinY));
  EXPECT_EQ(g.NX, c.NX);
  EXPECT_EQ(g.NY, c.NY);
  EXPECT_EQ(g.FittingDistance(), c.Distance);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PlotGridFromFields,
    ::testing::Values(
        // The default: 21 x 21 points from -1 to 1 in steps of 0.1, seen from 5 away.
        GridCase{1, "10", 1, "10", -1, 1, 0.1f, 20, 20, -5},
        // No extent: one column, no cells; the distance follows the other axis.
        GridCase{0, "10", 1, "10", 0, 0, 0.1f, 0, 20, -5},
        // A negative extent runs from x = 2 upwards; the larger extent is y's 2.
        GridCase{-2, "10", 1, "10", 2, -2, 0.1f, 40, 20, -5},
        // Steps are hundredths, read as decimal numbers, spaces around them ignored.
        GridCase{3, " 50 ", 1, "2.5", -3, 3, 0.5f, 12, 80, -13},
        // Exactly 4,000,000 points are allowed.
        GridCase{0, "10", 3999999, "200", 0, 0, 0.1f, 0, 3999999, -(2 * 7999998.0f + 1)}));

TEST(PlotGrid, RefusesStepsAndSizesThatCannotBePlotted) {
  struct Refused {
    int32_t MinX;
    const char* IncX;
    int32_t MinY;
    const char* IncY;
    const char* Message;
  };
  for (const Refused& c : {
           Refused{1, "0", 1, "10", "X step must be greater than 0 (it is 0)."},
           Refused{1, "10", 1, "-5", "Y step must be greater than 0 (it is -5)."},
           Refused{1, "1e-60", 1, "10", "X step must be greater than 0 (it is 1e-60)."},
           Refused{1, "abc", 1, "10", "X step: \"abc\" is not a number."},
           Refused{1, "", 1, "10", "X step: \"\" is not a number."},
           Refused{1, "10", 1, "1,5", "Y step: \"1,5\" is not a number."},
           Refused{0, "10", 4000000, "200",
                   "The grid of 1 x 4000001 points is too large: at most 4,000,000 points can "
                   "be plotted. Use a smaller range or a larger step."},
           Refused{2147483647, "1", 2147483647, "1",
                   "The grid of 429496739201 x 429496739201 points is too large: at most "
                   "4,000,000 points can be plotted. Use a smaller range or a larger step."},
       }) {
    try {
      MakePlotGrid(c.MinX, c.IncX, c.MinY, c.IncY);
      ADD_FAILURE() << c.IncX << " " << c.IncY << " was accepted";
    } catch (const EPlotError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
  // The step is read with the locale's decimal separator.
  EXPECT_EQ(MakePlotGrid(1, "10", 1, "2,5", ",").YStep, 0.025f);
}

std::unique_ptr<TExprCode> Compiled(const char* text) {
  TExpress e;
  e.SetExpression(text);
  return e.Code()->Clone();
}

TEST(PlotMesh, HoldsTheFormulaAtEveryPointAndItsRange) {
  const TPlotGrid g = MakePlotGrid(1, "10", 1, "10");
  auto code = Compiled("x^3-y^3");
  TPlotMesh mesh;
  EXPECT_EQ(mesh.Compute(*code, g), std::nullopt);
  ASSERT_EQ(mesh.Columns(), 21);
  ASSERT_EQ(mesh.Rows(), 21);
  // x and y as typed: XMin plus i times 10 hundredths, in long double (the middle is 0
  // exactly); the value is rounded to a float once.
  EXPECT_EQ(mesh.X(10), 0);
  EXPECT_EQ(mesh.Y(10), 0);
  EXPECT_EQ(mesh.X(13), -1 + 130 / 100.0L);
  float lo = 1e9f, hi = -1e9f;
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) {
      const long double x = -1 + i * 10 / 100.0L, y = -1 + j * 10 / 100.0L;
      const float expected = static_cast<float>(x * x * x - y * y * y);
      ASSERT_EQ(mesh.At(i, j), expected) << i << ", " << j;
      lo = std::min(lo, expected);
      hi = std::max(hi, expected);
    }
  }
  EXPECT_EQ(mesh.ZMin(), lo);
  EXPECT_EQ(mesh.ZMax(), hi);
  EXPECT_NEAR(hi, 2.0f, 1e-5);
  EXPECT_EQ(mesh.Computed(), 21 * 21);
}

TEST(PlotMesh, RangeStartsFromOneBillionBothWays) {
  // Values all above 1e9: the least stays at its starting 1e9.
  auto code = Compiled("2e9");
  TPlotMesh mesh;
  mesh.Compute(*code, MakePlotGrid(1, "100", 1, "100"));
  EXPECT_EQ(mesh.ZMin(), 1e9f);
  EXPECT_EQ(mesh.ZMax(), 2e9f);
}

// exp(100000) overflows the extended range, and the formula reaches it from x = 0.2 on:
// the fault comes at column 12, row 0.
TEST(PlotMesh, AFaultKeepsWhatWasComputedAndTheEarlierValuesBeyondIt) {
  for (int threads : {1, 2, 3, 8}) {
    TPlotMesh mesh;
    auto two = Compiled("2");
    mesh.Compute(*two, MakePlotGrid(1, "10", 1, "10"));  // 21 x 21 points of 2
    auto code = Compiled("exp(heav(x-0.15)*100000)-y");
    const auto fault = mesh.Compute(*code, MakePlotGrid(1, "10", 2, "10"), threads);
    ASSERT_EQ(fault, "Floating point overflow") << threads;
    ASSERT_EQ(mesh.Rows(), 41);
    EXPECT_EQ(mesh.Computed(), 12 * 41) << threads;
    for (int i = 0; i <= 20; ++i) {
      for (int j = 0; j <= 40; ++j) {
        float expected;
        if (i < 12)
          expected = static_cast<float>(1 - mesh.Y(j));
        else
          expected = j <= 20 ? 2.0f : 0.0f;  // the old grid's value, or 0 where it had none
        ASSERT_EQ(mesh.At(i, j), expected) << threads << ": " << i << ", " << j;
      }
    }
    // The range is that of the values computed now.
    EXPECT_EQ(mesh.ZMin(), -1.0f);
    EXPECT_EQ(mesh.ZMax(), 3.0f);
  }
}

TEST(PlotMesh, AValueBeyondASingleIsAFault) {
  auto code = Compiled("x*1e39");
  TPlotMesh mesh;
  // x runs -1, 0, 1: the first point already overflows a float.
  EXPECT_EQ(mesh.Compute(*code, MakePlotGrid(1, "100", 0, "10")), "Floating point overflow");
  EXPECT_EQ(mesh.Computed(), 0);
  EXPECT_EQ(mesh.ZMin(), 1e9f);
  EXPECT_EQ(mesh.ZMax(), -1e9f);
}

TEST(PlotMesh, ThreadsComputeTheSameValues) {
  const TPlotGrid g = MakePlotGrid(3, "3", 2, "2");
  auto one = Compiled("sin(x)*cos(y)-x^3+max(x,y)/(1+y^2)");
  auto many = Compiled("sin(x)*cos(y)-x^3+max(x,y)/(1+y^2)");
  TPlotMesh serial, parallel;
  serial.Compute(*one, g, 1);
  parallel.Compute(*many, g, 4);
  ASSERT_EQ(serial.Columns(), parallel.Columns());
  for (int i = 0; i < serial.Columns(); ++i)
    for (int j = 0; j < serial.Rows(); ++j) ASSERT_EQ(serial.At(i, j), parallel.At(i, j));
  EXPECT_EQ(serial.ZMin(), parallel.ZMin());
  EXPECT_EQ(serial.ZMax(), parallel.ZMax());
}

// A formula that draws random numbers draws them point after point in the grid's order,
// from the generator seeded when it was compiled, whatever the threads asked for.
TEST(PlotMesh, RandomFormulasDrawInTheGridsOrder) {
  auto code = Compiled("rm(0,1)+rn(3,1)");
  const auto replay = code->Clone();
  TPlotMesh mesh;
  const TPlotGrid g = MakePlotGrid(2, "2", 2, "2");
  mesh.Compute(*code, g, 4);
  for (int i = 0; i < mesh.Columns(); ++i)
    for (int j = 0; j < mesh.Rows(); ++j)
      ASSERT_EQ(mesh.At(i, j), static_cast<float>(replay->Evaluate(mesh.X(i), mesh.Y(j), 0)));
}

// Where the formula is undefined the mesh holds a gap (NaN), counted, and the range of the
// values leaves it out; the threads agree on it. ln(x*y) on 21 x 21 points from -1 to 1 is
// undefined wherever x*y <= 0: the 10 x 10 cells of the two quadrants where the signs differ
// plus the 41 points on the axes, 241 in all.
TEST(PlotMesh, UndefinedPointsAreCountedGapsOutsideTheRange) {
  const TPlotGrid g = MakePlotGrid(1, "10", 1, "10");
  for (int threads : {1, 3}) {
    auto code = Compiled("ln(x*y)");
    TPlotMesh mesh;
    EXPECT_EQ(mesh.Compute(*code, g, threads), std::nullopt);
    EXPECT_EQ(mesh.Undefined(), 2 * 10 * 10 + 41) << threads;
    EXPECT_EQ(mesh.Computed(), 21 * 21);
    EXPECT_FALSE(mesh.Defined(10, 3));  // x = 0
    EXPECT_FALSE(mesh.Defined(2, 15));  // x < 0 < y
    EXPECT_TRUE(std::isnan(mesh.At(2, 15)));
    ASSERT_TRUE(mesh.Defined(20, 20));
    EXPECT_EQ(mesh.At(20, 20), 0.0f);  // ln(1)
    // The least value is at the points nearest the axes, ln(0.1 * 0.1); the greatest ln(1).
    EXPECT_FLOAT_EQ(mesh.ZMin(), static_cast<float>(std::log(0.01L)));
    EXPECT_EQ(mesh.ZMax(), 0.0f);
  }
  // All undefined: the range keeps its starting values.
  auto code = Compiled("sqrt(-1-x*x)");
  TPlotMesh mesh;
  mesh.Compute(*code, g);
  EXPECT_EQ(mesh.Undefined(), 21 * 21);
  EXPECT_EQ(mesh.ZMin(), 1e9f);
  EXPECT_EQ(mesh.ZMax(), -1e9f);
}

}  // namespace
}  // namespace numora

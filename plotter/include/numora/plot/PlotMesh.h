#pragma once
// The grid of the 3D plot and the formula's values on it: z = f(x, y) at every point,
// kept as single-precision floats with the range of the values.

#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "numora/plot/ExprCode.h"

namespace numora {

// Grid settings that cannot be plotted; the message says which field and why.
class EPlotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPlotGrid {
  // The grid runs from XMin in NX steps of XStep (and likewise for y). XMin is -XMax, so
  // a negative extent runs the grid from a positive XMin upwards.
  float XMin = 0, XMax = 0, YMin = 0, YMax = 0, XStep = 0, YStep = 0;
  // The steps as typed, in hundredths: the points the formula is computed at are
  // XMin + I * XHundredths / 100, so that they are the typed values (the middle of -1 .. 1
  // in steps of 10 is x = 0 exactly, not the 1.5e-8 that ten float steps of 0.1 make).
  extended XHundredths = 0, YHundredths = 0;
  int NX = 0, NY = 0;  // cells along x and y: the grid has (NX + 1) x (NY + 1) points

  // The viewing distance that fits the grid: -(2 s + 1), s the larger extent.
  float FittingDistance() const;
};

inline constexpr int64_t MaxPlotPoints = 4'000'000;

// The grid of the extent fields (whole numbers) and the step fields (texts in hundredths,
// read as decimal numbers with DecimalSeparator). Raises EPlotError, before anything is
// allocated, for a step that is not a number, is 0 or negative, or a grid of more than
// MaxPlotPoints points.
TPlotGrid MakePlotGrid(int32_t MinX, std::string_view IncX, int32_t MinY, std::string_view IncY,
                       std::string_view DecimalSeparator = ".");

class TPlotMesh {
 public:
  // Sets the grid and computes the values of CODE on it, in the order of the columns
  // (x), each column bottom to top (y). Where the formula is undefined the value is NaN. An
  // arithmetic fault of the formula, or a value too large for a single-precision float, stops the
  // computation: the values already computed stay, the others keep what they held before (0 for
  // points new to the grid), and the fault's message is returned. Threads > 1 computes columns on
  // that many threads (0: one per processor); a formula that draws random numbers is computed on
  // one thread, in order, so that it draws as it would there.
  std::optional<std::string> Compute(TExprCode& Code, const TPlotGrid& Grid, int Threads = 1);

  // Takes values sampled elsewhere (a block of a sheet) in place of a formula's: XS gives
  // the x of each column and YS the y of each row, each strictly increasing or decreasing
  // (at least two of each), VALUES the z of each point column after column, NaN for a gap.
  // Raises EPlotError for sizes that do not match, too few or too many points, coordinates
  // out of order, or a value too large for a single-precision float.
  void SetSamples(std::vector<double> XS, std::vector<double> YS,
                  const std::vector<double>& Values);
  // Whether the values are samples rather than a formula's.
  bool Sampled() const { return !FXs.empty(); }

  const TPlotGrid& Grid() const { return FGrid; }
  int Columns() const { return FColumns; }  // NX + 1 once computed, else 0
  int Rows() const { return FRows; }        // NY + 1 once computed, else 0
  // The value at column I and row J; NaN where the formula is undefined (a gap).
  float At(int I, int J) const { return FValues[static_cast<size_t>(I) * FRows + J]; }
  bool Defined(int I, int J) const { return !std::isnan(At(I, J)); }
  // The least and the greatest value computed, starting from 1e9 and -1e9; undefined points
  // take no part.
  float ZMin() const { return FZMin; }
  float ZMax() const { return FZMax; }
  // Points computed by the last Compute (all of them unless a fault stopped it).
  int64_t Computed() const { return FComputed; }
  // Points of those where the formula is undefined (1/x at x = 0, ln(0), sqrt(-1), ...).
  int64_t Undefined() const { return FUndefined; }

  // The grid's x and y at column I and row J, as the formula receives them.
  extended X(int I) const {
    if (!FXs.empty()) return static_cast<extended>(FXs[static_cast<size_t>(I)]);
    return static_cast<extended>(FGrid.XMin) + static_cast<extended>(I) * FGrid.XHundredths / 100;
  }
  extended Y(int J) const {
    if (!FYs.empty()) return static_cast<extended>(FYs[static_cast<size_t>(J)]);
    return static_cast<extended>(FGrid.YMin) + static_cast<extended>(J) * FGrid.YHundredths / 100;
  }
  // Where column I and row J are drawn (the grid's even steps, or the samples' own x and y).
  float XAt(int I) const {
    return FXs.empty() ? FGrid.XMin + static_cast<float>(I) * FGrid.XStep
                       : static_cast<float>(FXs[static_cast<size_t>(I)]);
  }
  float YAt(int J) const {
    return FYs.empty() ? FGrid.YMin + static_cast<float>(J) * FGrid.YStep
                       : static_cast<float>(FYs[static_cast<size_t>(J)]);
  }

 private:
  void Resize(int Columns, int Rows);

  TPlotGrid FGrid;
  std::vector<double> FXs, FYs;  // the samples' coordinates; empty for a formula's grid
  std::vector<float> FValues;    // column after column
  int FColumns = 0, FRows = 0;
  float FZMin = 1e9f, FZMax = -1e9f;
  int64_t FComputed = 0;
  int64_t FUndefined = 0;
};

}  // namespace numora

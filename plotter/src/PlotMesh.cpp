#include "numora/plot/PlotMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "numora/plot/ExprRecogniser.h"

namespace numora {

namespace {

std::string_view Trimmed(std::string_view Text) {
  const size_t First = Text.find_first_not_of(" \t");
  if (First == std::string_view::npos) return {};
  return Text.substr(First, Text.find_last_not_of(" \t") - First + 1);
}

// One axis of the grid: the extent field gives Max, the step field the step.
struct TAxis {
  float Min, Max, Step;
  extended Hundredths, Cells;
};

TAxis ReadAxis(const char* Name, int32_t Extent, std::string_view StepText,
               std::string_view DecimalSeparator) {
  extended Hundredths = 0;
  const std::string_view Text = Trimmed(StepText);
  if (!ReadExprNumber(Text, DecimalSeparator, &Hundredths)) {
    throw EPlotError(std::string(Name) + " step: \"" + std::string(Text) + "\" is not a number.");
  }
  TAxis A;
  A.Max = static_cast<float>(Extent);
  A.Min = -A.Max;
  A.Step = static_cast<float>(Hundredths / 100);
  A.Hundredths = Hundredths;
  // A step of 0 (or one too small for a float) gives no grid at all, and a negative one
  // would run the grid away from the extent the user asked for.
  if (!(A.Step > 0)) {
    throw EPlotError(std::string(Name) + " step must be greater than 0 (it is " +
                     std::string(Text) + ").");
  }
  A.Cells = std::nearbyint(std::fabs((static_cast<extended>(A.Max) - A.Min) / A.Step));
  return A;
}

}  // namespace

float TPlotGrid::FittingDistance() const {
  const float SX = XMax - XMin, SY = YMax - YMin;
  const float S = SX >= SY ? SX : SY;
  return -(2 * S + 1);
}

TPlotGrid MakePlotGrid(int32_t MinX, std::string_view IncX, int32_t MinY, std::string_view IncY,
                       std::string_view DecimalSeparator) {
  const TAxis X = ReadAxis("X", MinX, IncX, DecimalSeparator);
  const TAxis Y = ReadAxis("Y", MinY, IncY, DecimalSeparator);
  const extended Points = (X.Cells + 1) * (Y.Cells + 1);
  if (!(Points <= MaxPlotPoints)) {
    const auto Count = [](extended Cells) {
      return Cells < 1e15L ? std::to_string(static_cast<int64_t>(Cells) + 1)
                           : std::string("over 10^15");
    };
    throw EPlotError("The grid of " + Count(X.Cells) + " x " + Count(Y.Cells) +
                     " points is too large: at most 4,000,000 points can be plotted. "
                     "Use a smaller range or a larger step.");
  }
  TPlotGrid G;
  G.XMin = X.Min;
  G.XMax = X.Max;
  G.XStep = X.Step;
  G.XHundredths = X.Hundredths;
  G.YHundredths = Y.Hundredths;
  G.YMin = Y.Min;
  G.YMax = Y.Max;
  G.YStep = Y.Step;
  G.NX = static_cast<int>(X.Cells);
  G.NY = static_cast<int>(Y.Cells);
  return G;
}

void TPlotMesh::Resize(int Columns, int Rows) {
  if (Columns == FColumns && Rows == FRows) return;
  // Values at indices the old grid had stay; new points start at 0.
  std::vector<float> Values(static_cast<size_t>(Columns) * Rows, 0.0f);
  for (int I = 0; I < std::min(Columns, FColumns); ++I) {
    for (int J = 0; J < std::min(Rows, FRows); ++J)
      Values[static_cast<size_t>(I) * Rows + J] = FValues[static_cast<size_t>(I) * FRows + J];
  }
  FValues = std::move(Values);
  FColumns = Columns;
  FRows = Rows;
}

namespace {

// Computes the columns [First, Last) of the grid into Out (indexed as the mesh), stopping
// at the first fault. Returns the index of the faulty point, or End when there was none.
struct TColumnRun {
  int64_t FaultAt;
  std::string Fault;
};

TColumnRun ComputeColumns(TExprCode& Code, const TPlotMesh& Mesh, const TPlotGrid& G, int First,
                          int Last, float* Out) {
  const int Rows = G.NY + 1;
  TColumnRun Run{static_cast<int64_t>(G.NX + 1) * Rows, {}};
  // The rows' y once, not a division at every point.
  std::vector<extended> Ys(static_cast<size_t>(Rows));
  for (int J = 0; J < Rows; ++J) Ys[J] = Mesh.Y(J);
  for (int I = First; I < Last; ++I) {
    const extended X = Mesh.X(I);
    float* Column = Out + static_cast<size_t>(I) * Rows;
    for (int J = 0; J < Rows; ++J) {
      extended V;
      try {
        V = Code.Evaluate(X, Ys[J], 0);
      } catch (const EMathError& Error) {
        Run.FaultAt = static_cast<int64_t>(I) * Rows + J;
        Run.Fault = Error.what();
        return Run;
      }
      if (Code.Undefined() != TExprUndefined::euNone) [[unlikely]] {
        // Left out of the surface: a gap, not the operations' stand-in value.
        Column[J] = std::numeric_limits<float>::quiet_NaN();
        continue;
      }
      const float F = static_cast<float>(V);
      if (!std::isfinite(F)) [[unlikely]] {
        Run.FaultAt = static_cast<int64_t>(I) * Rows + J;
        Run.Fault = std::isnan(F) ? "Invalid floating point operation" : "Floating point overflow";
        return Run;
      }
      Column[J] = F;
    }
  }
  return Run;
}

}  // namespace

std::optional<std::string> TPlotMesh::Compute(TExprCode& Code, const TPlotGrid& Grid, int Threads) {
  FGrid = Grid;
  FXs.clear();
  FYs.clear();
  FZMin = 1e9f;
  FZMax = -1e9f;
  Resize(Grid.NX + 1, Grid.NY + 1);
  const int64_t Points = static_cast<int64_t>(FColumns) * FRows;

  if (Threads == 0) Threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // Below a few thousand points a thread costs more than it saves.
  Threads = std::min<int64_t>({Threads, FColumns, Points / 4096 + 1});
  if (Code.DrawsRandom()) Threads = 1;

  TColumnRun Run;
  if (Threads <= 1) {
    Run = ComputeColumns(Code, *this, Grid, 0, FColumns, FValues.data());
  } else {
    // Each thread computes its own columns with its own copy of the code into a fresh
    // array; only the points before the first fault (in the single-thread order) are kept.
    std::vector<float> Fresh(FValues.size());
    std::vector<TColumnRun> Runs(Threads);
    std::vector<std::unique_ptr<TExprCode>> Copies;
    for (int T = 1; T < Threads; ++T) Copies.push_back(Code.Clone());
    {
      // Declared before the workers, whose destructors wait for them: the threads use it.
      const auto Part = [&](int T) { return static_cast<int>(int64_t(FColumns) * T / Threads); };
      std::vector<std::jthread> Workers;
      for (int T = 1; T < Threads; ++T) {
        Workers.emplace_back([&, T] {
          Runs[T] = ComputeColumns(*Copies[T - 1], *this, Grid, Part(T), Part(T + 1), Fresh.data());
        });
      }
      Runs[0] = ComputeColumns(Code, *this, Grid, 0, Part(1), Fresh.data());
    }
    Run = *std::min_element(Runs.begin(), Runs.end(), [](const TColumnRun& A, const TColumnRun& B) {
      return A.FaultAt < B.FaultAt;
    });
    std::copy(Fresh.begin(), Fresh.begin() + Run.FaultAt, FValues.begin());
  }

  FComputed = std::min(Run.FaultAt, Points);
  FUndefined = 0;
  for (int64_t K = 0; K < FComputed; ++K) {
    const float V = FValues[K];
    if (V != V) [[unlikely]] {
      ++FUndefined;
      continue;
    }
    FZMin = std::min(FZMin, V);
    FZMax = std::max(FZMax, V);
  }
  if (FComputed < Points) return Run.Fault;
  return std::nullopt;
}

namespace {

// Strictly increasing or strictly decreasing, and finite.
bool Ordered(const std::vector<double>& V) {
  for (double X : V)
    if (!std::isfinite(X)) return false;
  bool Up = true, Down = true;
  for (size_t K = 1; K < V.size(); ++K) {
    Up = Up && V[K] > V[K - 1];
    Down = Down && V[K] < V[K - 1];
  }
  return Up || Down;
}

}  // namespace

void TPlotMesh::SetSamples(std::vector<double> XS, std::vector<double> YS,
                           const std::vector<double>& Values) {
  if (XS.size() < 2 || YS.size() < 2)
    throw EPlotError("A surface needs at least two columns and two rows of values.");
  if (static_cast<double>(XS.size()) * static_cast<double>(YS.size()) > MaxPlotPoints)
    throw EPlotError("At most 4,000,000 points can be plotted.");
  if (Values.size() != XS.size() * YS.size())
    throw EPlotError("The values do not fill the grid of x and y.");
  if (!Ordered(XS) || !Ordered(YS))
    throw EPlotError("The x and the y values must each rise or fall steadily.");
  constexpr double Largest = std::numeric_limits<float>::max();
  for (double V : Values)
    if (std::isfinite(V) ? std::fabs(V) > Largest : !std::isnan(V))
      throw EPlotError("A value is too large to be plotted.");
  const int Columns = static_cast<int>(XS.size()), Rows = static_cast<int>(YS.size());
  TPlotGrid G;
  G.XMin = static_cast<float>(XS.front());
  G.XMax = static_cast<float>(XS.back());
  G.YMin = static_cast<float>(YS.front());
  G.YMax = static_cast<float>(YS.back());
  G.NX = Columns - 1;
  G.NY = Rows - 1;
  G.XStep = (G.XMax - G.XMin) / static_cast<float>(G.NX);
  G.YStep = (G.YMax - G.YMin) / static_cast<float>(G.NY);
  G.XHundredths = (static_cast<extended>(XS.back()) - XS.front()) * 100 / G.NX;
  G.YHundredths = (static_cast<extended>(YS.back()) - YS.front()) * 100 / G.NY;
  FGrid = G;
  FXs = std::move(XS);
  FYs = std::move(YS);
  FColumns = Columns;
  FRows = Rows;
  FValues.assign(Values.size(), 0.0f);
  FZMin = 1e9f;
  FZMax = -1e9f;
  FUndefined = 0;
  for (size_t K = 0; K < Values.size(); ++K) {
    const float V = static_cast<float>(Values[K]);
    FValues[K] = V;
    if (V != V) {
      ++FUndefined;
      continue;
    }
    FZMin = std::min(FZMin, V);
    FZMax = std::max(FZMax, V);
  }
  FComputed = static_cast<int64_t>(Values.size());
}

}  // namespace numora

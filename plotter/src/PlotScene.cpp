#include "numora/plot/PlotScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <thread>

#include "numora/engine/NmMath.h"

namespace numora {

namespace {

uint8_t Red(TPlotColor C) {
  return C & 0xFF;
}
uint8_t Green(TPlotColor C) {
  return (C >> 8) & 0xFF;
}
uint8_t Blue(TPlotColor C) {
  return (C >> 16) & 0xFF;
}

// Whether the quad with the lower corner (I, J) has all four corners defined.
bool QuadDefined(const TPlotMesh& Mesh, int I, int J) {
  return Mesh.Defined(I, J) && Mesh.Defined(I + 1, J) && Mesh.Defined(I + 1, J + 1) &&
         Mesh.Defined(I, J + 1);
}

// The range of the values, or 0 to 0 when none is defined.
void ValueRange(const TPlotMesh& Mesh, float* Low, float* High) {
  *Low = Mesh.ZMin() <= Mesh.ZMax() ? Mesh.ZMin() : 0;
  *High = Mesh.ZMin() <= Mesh.ZMax() ? Mesh.ZMax() : 0;
}

}  // namespace

std::array<float, 3> PlotPalette(float T) {
  T = std::clamp(T, 0.0f, 1.0f);
  constexpr float Pi = std::numbers::pi_v<float>;
  return {std::clamp(std::fabs(2 * T - 0.5f), 0.0f, 1.0f), std::clamp(std::sin(Pi * T), 0.0f, 1.0f),
          std::clamp(std::cos(Pi * T / 2), 0.0f, 1.0f)};
}

float PlotShade(float ZMax, float V, uint8_t C) {
  if (ZMax == 0) return C / 255.0f;
  const float Shade = static_cast<float>((static_cast<extended>(ZMax) + V) * C / ZMax / 256);
  return std::clamp(Shade, 0.0f, 1.0f);
}

void PlotSurface(const TPlotMesh& Mesh, TPlotColor GraphColor, TPlotShading Shading,
                 std::vector<TPlotVertex>& Corners) {
  Corners.clear();
  const int NX = Mesh.Columns() - 1, NY = Mesh.Rows() - 1;
  if (NX <= 0 || NY <= 0) return;
  Corners.resize(static_cast<size_t>(NX) * NY * 4);
  const TPlotVertex* const Start = Corners.data();
  const uint8_t R = Red(GraphColor), Gr = Green(GraphColor), B = Blue(GraphColor);
  const float ZMax = Mesh.ZMax();
  // The colour that is current as the corners are drawn one after the other.
  float CR = R / 255.0f, CG = Gr / 255.0f, CB = B / 255.0f;
  TPlotVertex* Out = Corners.data();
  const auto Corner = [&](int A, int Bj, bool Shaded) {
    const float V = Mesh.At(A, Bj);
    if (Shaded) {
      CR = PlotShade(ZMax, V, R);
      CG = PlotShade(ZMax, V, Gr);
      CB = PlotShade(ZMax, V, B);
    }
    *Out++ = {Mesh.XAt(A), V, Mesh.YAt(Bj), CR, CG, CB};
  };
  for (int I = 0; I < NX; ++I) {
    for (int J = 0; J < NY; ++J) {
      if (!QuadDefined(Mesh, I, J)) continue;
      Corner(I, J, !Shading.HideShadows);
      Corner(I + 1, J, Shading.Smooth);
      Corner(I + 1, J + 1, Shading.Smooth);
      Corner(I, J + 1, Shading.Smooth);
    }
  }
  Corners.resize(static_cast<size_t>(Out - Start));
}

void PlotArrays(const TPlotMesh& Mesh, TPlotColor GraphColor, TPlotShading Shading,
                TPlotArrays& Arrays) {
  Arrays.Positions.clear();
  Arrays.Colours.clear();
  Arrays.Indices.clear();
  Arrays.Flat = false;
  const int Columns = Mesh.Columns(), Rows = Mesh.Rows();
  const int NX = Columns - 1, NY = Rows - 1;
  if (NX <= 0 || NY <= 0) return;
  const uint8_t C[3] = {Red(GraphColor), Green(GraphColor), Blue(GraphColor)};
  const float ZMax = Mesh.ZMax();
  // Both options: the first corner of a quad keeps the colour of the corner drawn before
  // it. Within a column that is its own shade; at the bottom of a column it is the top of
  // the previous column (the plain colour for the very first quad): one extra vertex each.
  const bool ByHeight = Shading.ByHeight;
  const bool Both = !ByHeight && Shading.Smooth && Shading.HideShadows;
  float Low, High;
  ValueRange(Mesh, &Low, &High);
  const float Scale = High > Low ? 1 / (High - Low) : 0;
  const size_t Points = static_cast<size_t>(Columns) * Rows, Extra = Both ? NX : 0;
  Arrays.Positions.reserve((Points + Extra) * 3);
  Arrays.Colours.reserve((Points + Extra) * 3);
  const auto Add = [&](int I, int J, bool Shaded, float V) {
    Arrays.Positions.insert(Arrays.Positions.end(), {Mesh.XAt(I), Mesh.At(I, J), Mesh.YAt(J)});
    if (ByHeight) {
      const std::array<float, 3> P = PlotPalette((V - Low) * Scale);
      Arrays.Colours.insert(Arrays.Colours.end(), P.begin(), P.end());
      return;
    }
    for (uint8_t Byte : C)
      Arrays.Colours.push_back(Shaded ? PlotShade(ZMax, V, Byte) : Byte / 255.0f);
  };
  const bool Shaded = !Shading.HideShadows || Shading.Smooth;
  for (int I = 0; I < Columns; ++I)
    for (int J = 0; J < Rows; ++J) Add(I, J, Shaded, Mesh.At(I, J));
  // (The top of the previous column may be a gap: its quad then set no colour, and the
  // plain colour stands in.)
  for (size_t I = 0; I < Extra; ++I) {
    const bool Before = I > 0 && Mesh.Defined(static_cast<int>(I) - 1, NY);
    Add(static_cast<int>(I), 0, Before, Before ? Mesh.At(static_cast<int>(I) - 1, NY) : 0);
  }

  Arrays.Flat = ByHeight ? !Shading.Smooth : !Shading.Smooth && !Shading.HideShadows;
  Arrays.Indices.resize(static_cast<size_t>(NX) * NY * 4);
  uint32_t* Out = Arrays.Indices.data();
  const bool Gaps = Mesh.Undefined() > 0;
  for (int I = 0; I < NX; ++I) {
    for (int J = 0; J < NY; ++J) {
      if (Gaps && !QuadDefined(Mesh, I, J)) [[unlikely]]
        continue;
      const uint32_t C0 = static_cast<uint32_t>(I * Rows + J);
      const uint32_t First = Both && J == 0 ? static_cast<uint32_t>(Points + I) : C0;
      const uint32_t C1 = C0 + Rows, C2 = C0 + Rows + 1, C3 = C0 + 1;
      if (Arrays.Flat) {
        *Out++ = C1, *Out++ = C2, *Out++ = C3, *Out++ = First;
      } else {
        *Out++ = First, *Out++ = C1, *Out++ = C2, *Out++ = C3;
      }
    }
  }
  Arrays.Indices.resize(static_cast<size_t>(Out - Arrays.Indices.data()));
}

void PlotTriangles(const std::vector<uint32_t>& Quads, std::vector<uint32_t>& Triangles) {
  Triangles.resize(Quads.size() / 4 * 6);
  uint32_t* Out = Triangles.data();
  for (size_t Q = 0; Q + 3 < Quads.size(); Q += 4) {
    const uint32_t A = Quads[Q], B = Quads[Q + 1], C = Quads[Q + 2], D = Quads[Q + 3];
    *Out++ = A, *Out++ = B, *Out++ = D;
    *Out++ = B, *Out++ = C, *Out++ = D;
  }
}

void PlotStrips(const TPlotMesh& Mesh, size_t PieceQuads, std::vector<uint32_t>& Strip,
                std::vector<size_t>& Pieces) {
  Strip.clear();
  Pieces.clear();
  const int NX = Mesh.Columns() - 1, NY = Mesh.Rows() - 1;
  if (NX <= 0 || NY <= 0) return;
  const uint32_t Rows = static_cast<uint32_t>(Mesh.Rows());
  const bool Gaps = Mesh.Undefined() > 0;
  Strip.reserve(static_cast<size_t>(NX) * (2 * Rows + 4));
  size_t InPiece = PieceQuads;  // the first run starts a piece
  for (int I = 0; I < NX; ++I) {
    const uint32_t Left = static_cast<uint32_t>(I) * Rows, Right = Left + Rows;
    int J = 0;
    while (J < NY) {
      if (Gaps && !QuadDefined(Mesh, I, J)) {
        ++J;
        continue;
      }
      int End = J;  // the run of defined quads J .. End - 1
      while (End < NY && (!Gaps || QuadDefined(Mesh, I, End))) ++End;
      if (InPiece >= PieceQuads) {
        Pieces.push_back(Strip.size());
        InPiece = 0;
      } else {
        // A degenerate join from the strip before: its last vertex, then this run's first
        // twice, so that this run starts on an even place and keeps its turning.
        const uint32_t Last = Strip.back();
        Strip.push_back(Last);
        Strip.push_back(Left + J);
        if ((Strip.size() - Pieces.back()) % 2 != 0) Strip.push_back(Left + J);
      }
      // (i, j), (i + 1, j), (i, j + 1), (i + 1, j + 1), ...: the triangles (a, b, d) and
      // (b, d, c) of every quad, split along the diagonal from b to d.
      for (int K = J; K <= End; ++K) {
        Strip.push_back(Left + K);
        Strip.push_back(Right + K);
      }
      InPiece += End - J;
      J = End;
    }
  }
  Pieces.push_back(Strip.size());
}

void PlotEdges(const std::vector<uint32_t>& Quads, std::vector<uint32_t>& Edges) {
  Edges.resize(Quads.size() * 2);
  uint32_t* Out = Edges.data();
  for (size_t Q = 0; Q + 3 < Quads.size(); Q += 4) {
    for (size_t K = 0; K < 4; ++K) {
      *Out++ = Quads[Q + K];
      *Out++ = Quads[Q + (K + 1) % 4];
    }
  }
}

size_t PlotCoveringTriangles(const std::vector<float>& Positions,
                             const std::vector<uint32_t>& Quads,
                             const std::array<float, 16>& Transform, int Width, int Height,
                             std::vector<uint32_t>& Visible, std::vector<int32_t>& Screen) {
  // Window coordinates in 1/4096 of a pixel, moved by half a pixel so that the centre of
  // pixel (i, j) is at (4096 i, 4096 j).
  constexpr int Shift = 12;
  constexpr int32_t One = 1 << Shift, Behind = std::numeric_limits<int32_t>::min();
  // The renderer snaps corners to 1/256 of a pixel (half of that at most, 8 units here) and
  // computes in floats of its own: every test below allows 1/256 of a pixel.
  constexpr int64_t Margin = One / 256;
  const size_t Count = Positions.size() / 3;
  Screen.resize(Count * 2);
  const float* M = Transform.data();
  const float HalfW = 0.5f * static_cast<float>(Width * One),
              HalfH = 0.5f * static_cast<float>(Height * One);
  // Far outside the viewport a corner can be moved nearer without changing which centres
  // of the viewport its triangles hold; the products below then stay within 64 bits.
  static constexpr float Far = float(1 << 16) * One;
  const auto Fixed = [](float V) {
    V = V > Far ? Far : (V > -Far ? V : -Far);  // NaN too: no conversion of it to an integer
    // Rounded half away from 0 (the margin makes the tie rule of no matter).
    return static_cast<int32_t>(V + (V < 0 ? -0.5f : 0.5f));
  };
  const auto Project = [&](size_t Begin, size_t End) {
    for (size_t K = Begin; K < End; ++K) {
      const float X = Positions[3 * K], Y = Positions[3 * K + 1], Z = Positions[3 * K + 2];
      const float W = M[3] * X + M[7] * Y + M[11] * Z + M[15];
      const float CX = M[0] * X + M[4] * Y + M[8] * Z + M[12];
      const float CY = M[1] * X + M[5] * Y + M[9] * Z + M[13];
      // A corner at or behind the eye (or a point of a gap, whose W is NaN) keeps its
      // triangles.
      if (!(W > 1e-6f)) {
        Screen[2 * K] = Behind;
        Screen[2 * K + 1] = 0;
        continue;
      }
      const float R = 1 / W;
      Screen[2 * K] = Fixed((CX * R + 1) * HalfW - One / 2);
      Screen[2 * K + 1] = Fixed((CY * R + 1) * HalfH - One / 2);
    }
  };
  const int64_t LastX = Width - 1, LastY = Height - 1;
  struct TPoint {
    int64_t X, Y;
  };
  // The first and the last centre (as a multiple of One) from Lo to Hi, widened by the
  // margin; >> rounds down.
  const auto First = [](int64_t Lo) {
    return std::max((Lo - Margin + One - 1) >> Shift, int64_t(0));
  };
  const auto Last = [](int64_t Hi, int64_t Limit) {
    return std::min((Hi + Margin) >> Shift, Limit);
  };
  if (Visible.size() < Quads.size() / 4 * 6) Visible.resize(Quads.size() / 4 * 6);
  const auto Cull = [&](size_t Begin, size_t End, uint32_t* Out) {
    // A triangle can cover a pixel's centre where one lies in the viewport and inside its
    // three sides, each moved out by the margin times the lengths that a corner's rounding
    // scales. The centres tried are those in the box of the quad.
    for (size_t Q = 4 * Begin; Q < 4 * End; Q += 4) {
      const uint32_t IA = Quads[Q], IB = Quads[Q + 1], IC = Quads[Q + 2], ID = Quads[Q + 3];
      const TPoint A{Screen[2 * IA], Screen[2 * IA + 1]}, B{Screen[2 * IB], Screen[2 * IB + 1]},
          C{Screen[2 * IC], Screen[2 * IC + 1]}, D{Screen[2 * ID], Screen[2 * ID + 1]};
      bool First3 = false, Second3 = false;  // (A, B, D) and (B, C, D)
      if (A.X == Behind || B.X == Behind || C.X == Behind || D.X == Behind) [[unlikely]] {
        First3 = Second3 = true;
      } else {
        const auto Min = [](int64_t P, int64_t Q, int64_t R, int64_t S) {
          return std::min(std::min(P, Q), std::min(R, S));
        };
        const auto Max = [](int64_t P, int64_t Q, int64_t R, int64_t S) {
          return std::max(std::max(P, Q), std::max(R, S));
        };
        const int64_t X0 = First(Min(A.X, B.X, C.X, D.X)),
                      X1 = Last(Max(A.X, B.X, C.X, D.X), LastX);
        const int64_t Y0 = First(Min(A.Y, B.Y, C.Y, D.Y)),
                      Y1 = Last(Max(A.Y, B.Y, C.Y, D.Y), LastY);
        // Most quads of a fine grid hold no centre at all; a large one is kept untested.
        if (X0 > X1 || Y0 > Y1) continue;
        if ((X1 - X0 + 1) * (Y1 - Y0 + 1) > 16) {
          First3 = Second3 = true;
        }
        for (int64_t Y = Y0; Y <= Y1 && !(First3 && Second3); ++Y) {
          for (int64_t X = X0; X <= X1 && !(First3 && Second3); ++X) {
            const int64_t PX = X * One, PY = Y * One;
            // Whether the centre is on the left of F to T (Turn 1) or on its right (-1), give
            // or take the slack: the side is the same from either end, so the nearer end
            // scales the turn of the side.
            const auto Side = [&](TPoint F, TPoint T, int64_t* Slack) {
              const int64_t DX = T.X - F.X, DY = T.Y - F.Y, QX = PX - F.X, QY = PY - F.Y;
              const int64_t Reach =
                  std::min(std::abs(QX) + std::abs(QY), std::abs(PX - T.X) + std::abs(PY - T.Y));
              *Slack = Margin * (std::abs(DX) + std::abs(DY) + 2 * Reach + 4);
              return DX * QY - DY * QX;
            };
            int64_t TBD, TAB, TDA, TBC, TCD;
            const int64_t BD = Side(B, D, &TBD);
            // Inside for either turning of the corners; D to B is B to D reversed.
            if (!First3) {
              const int64_t AB = Side(A, B, &TAB), DA = Side(D, A, &TDA);
              First3 =
                  (AB >= -TAB && BD >= -TBD && DA >= -TDA) || (AB <= TAB && BD <= TBD && DA <= TDA);
            }
            if (!Second3) {
              const int64_t BC = Side(B, C, &TBC), CD = Side(C, D, &TCD);
              Second3 = (BC >= -TBC && CD >= -TCD && -BD >= -TBD) ||
                        (BC <= TBC && CD <= TCD && -BD <= TBD);
            }
          }
        }
      }
      if (First3) *Out++ = IA, *Out++ = IB, *Out++ = ID;
      if (Second3) *Out++ = IB, *Out++ = IC, *Out++ = ID;
    }
    return Out;
  };
  // A large grid on two threads (the renderer's own are idle until the triangles come):
  // each half of the quads into its own part of VISIBLE, the second part then moved down.
  const size_t QuadCount = Quads.size() / 4;
  if (QuadCount < 20000 || std::thread::hardware_concurrency() < 2) {
    Project(0, Count);
    return static_cast<size_t>(Cull(0, QuadCount, Visible.data()) - Visible.data());
  }
  {
    std::jthread Helper([&] { Project(Count / 2, Count); });
    Project(0, Count / 2);
  }
  const size_t Half = QuadCount / 2;
  uint32_t *FirstEnd, *SecondEnd;
  {
    std::jthread Helper([&] { SecondEnd = Cull(Half, QuadCount, Visible.data() + 6 * Half); });
    FirstEnd = Cull(0, Half, Visible.data());
  }
  const uint32_t* Out = std::copy(Visible.data() + 6 * Half, SecondEnd, FirstEnd);
  return static_cast<size_t>(Out - Visible.data());
}

std::array<TPlotVertex, 6> PlotAxes(const TPlotMesh& Mesh, TPlotColor GraphColor) {
  const TPlotGrid& G = Mesh.Grid();
  const float MX = (G.XMin + G.XMax) / 2, MY = (G.YMin + G.YMax) / 2,
              MZ = (Mesh.ZMin() + Mesh.ZMax()) / 2;
  // The bytes are given as blue, green, red: the graph colour with red and blue exchanged.
  const float R = Blue(GraphColor) / 255.0f, Gr = Green(GraphColor) / 255.0f,
              B = Red(GraphColor) / 255.0f;
  const auto V = [&](float X, float Y, float Z) { return TPlotVertex{X, Y, Z, R, Gr, B}; };
  return {V(2 * G.XMin, MZ, MY),      V(2 * G.XMax, MZ, MY), V(MX, 2 * Mesh.ZMin(), MY),
          V(MX, 2 * Mesh.ZMax(), MY), V(MX, MZ, 2 * G.YMin), V(MX, MZ, 2 * G.YMax)};
}

std::vector<double> PlotTicks(double Lo, double Hi, int MaxCount) {
  if (Lo > Hi) std::swap(Lo, Hi);
  if (!(Lo < Hi) || !std::isfinite(Hi - Lo) || MaxCount < 2) return {Lo};
  // The smallest round step that keeps the count within MaxCount.
  const double Rough = (Hi - Lo) / (MaxCount - 1);
  const double Power = std::pow(10.0, std::floor(std::log10(Rough)));
  double Step = Power * 10;
  for (double M : {1.0, 2.0, 5.0, 10.0}) {
    if (M * Power >= Rough * (1 - 1e-9)) {
      Step = M * Power;
      break;
    }
  }
  std::vector<double> Ticks;
  for (double K = std::ceil(Lo / Step - 1e-9); K * Step <= Hi + Step * 1e-9; ++K) {
    Ticks.push_back(K * Step);
    if (Ticks.size() > static_cast<size_t>(MaxCount)) break;
  }
  // A range narrower than one step inside it still gets its two ends.
  if (Ticks.size() < 2) Ticks = {Lo, Hi};
  return Ticks;
}

std::string PlotTickText(double Value) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.6g", Value);
  std::string S = Text;
  if (S == "-0") S = "0";
  return S;
}

TPlotTicks PlotAxisTicks(const TPlotMesh& Mesh, TPlotColor GraphColor) {
  TPlotTicks T;
  const std::array<TPlotVertex, 6> Axes = PlotAxes(Mesh, GraphColor);
  const TPlotGrid& G = Mesh.Grid();
  float ZLow, ZHigh;
  ValueRange(Mesh, &ZLow, &ZHigh);
  const float MX = Axes[2].X, MZ = Axes[0].Y, MY = Axes[0].Z;
  // Marks a fiftieth of the scene long, across each line.
  const float Size =
      std::max({std::fabs(G.XMax - G.XMin), std::fabs(G.YMax - G.YMin), ZHigh - ZLow, 1e-6f});
  const float Mark = Size / 50;
  const auto Line = [&](float X1, float Y1, float Z1, float X2, float Y2, float Z2) {
    TPlotVertex A = Axes[0], B = Axes[0];
    A.X = X1, A.Y = Y1, A.Z = Z1, B.X = X2, B.Y = Y2, B.Z = Z2;
    T.Marks.push_back(A);
    T.Marks.push_back(B);
  };
  const auto Label = [&](float X, float Y, float Z, std::string Text) {
    T.Labels.push_back({X, Y, Z, std::move(Text), false});
  };
  for (double V : PlotTicks(std::min(G.XMin, G.XMax), std::max(G.XMin, G.XMax), 5)) {
    const float X = static_cast<float>(V);
    Line(X, MZ - Mark, MY, X, MZ + Mark, MY);
    Label(X, MZ - 2 * Mark, MY, PlotTickText(V));
  }
  for (double V : PlotTicks(std::min(G.YMin, G.YMax), std::max(G.YMin, G.YMax), 5)) {
    const float Y = static_cast<float>(V);
    Line(MX, MZ - Mark, Y, MX, MZ + Mark, Y);
    Label(MX, MZ - 2 * Mark, Y, PlotTickText(V));
  }
  for (double V : PlotTicks(ZLow, ZHigh, 5)) {
    const float Z = static_cast<float>(V);
    Line(MX - Mark, Z, MY, MX + Mark, Z, MY);
    Label(MX + 2 * Mark, Z, MY, PlotTickText(V));
  }
  for (const auto& [End, Name] : {std::pair{1, "x"}, {5, "y"}, {3, "z"}})
    T.Labels.push_back({Axes[End].X, Axes[End].Y, Axes[End].Z, Name, true});
  return T;
}

TPlotDepthRange PlotClipPlanes(const TPlotMesh& Mesh, float Distance) {
  const TPlotGrid& G = Mesh.Grid();
  float ZLow, ZHigh;
  ValueRange(Mesh, &ZLow, &ZHigh);
  // The axis lines reach twice as far as the grid and the values.
  const double X = 2.0 * std::max(std::fabs(G.XMin), std::fabs(G.XMax));
  const double Y = 2.0 * std::max(std::fabs(G.YMin), std::fabs(G.YMax));
  const double Z = 2.0 * std::max(std::fabs(ZLow), std::fabs(ZHigh));
  const double Radius = std::sqrt(X * X + Y * Y + Z * Z) * 1.01 + 1e-3;
  const double Eye = std::fabs(static_cast<double>(Distance));
  const double Far = Eye + Radius;
  const double Near = std::max((Eye - Radius) * 0.99, Far * 1e-4);
  return {static_cast<float>(Near), static_cast<float>(Far)};
}

std::optional<TPlotPoint> PlotPick(const TPlotMesh& Mesh, const std::array<float, 3>& Origin,
                                   const std::array<float, 3>& Direction) {
  const int NX = Mesh.Columns() - 1, NY = Mesh.Rows() - 1;
  if (NX <= 0 || NY <= 0) return std::nullopt;
  const TPlotGrid& G = Mesh.Grid();
  using V3 = std::array<double, 3>;
  const auto Corner = [&](int I, int J) -> V3 {
    if (Mesh.Sampled())
      return {static_cast<double>(Mesh.X(I)), Mesh.At(I, J), static_cast<double>(Mesh.Y(J))};
    return {G.XMin + static_cast<double>(I) * G.XStep, Mesh.At(I, J),
            G.YMin + static_cast<double>(J) * G.YStep};
  };
  const V3 O{Origin[0], Origin[1], Origin[2]}, D{Direction[0], Direction[1], Direction[2]};
  const auto Sub = [](const V3& A, const V3& B) -> V3 {
    return {A[0] - B[0], A[1] - B[1], A[2] - B[2]};
  };
  const auto Cross = [](const V3& A, const V3& B) -> V3 {
    return {A[1] * B[2] - A[2] * B[1], A[2] * B[0] - A[0] * B[2], A[0] * B[1] - A[1] * B[0]};
  };
  const auto Dot = [](const V3& A, const V3& B) { return A[0] * B[0] + A[1] * B[1] + A[2] * B[2]; };
  // Where the ray meets the triangle A, B, C: the distance along it, or infinity.
  const auto Meet = [&](const V3& A, const V3& B, const V3& C) {
    const V3 E1 = Sub(B, A), E2 = Sub(C, A), P = Cross(D, E2);
    const double Det = Dot(E1, P);
    if (std::fabs(Det) < 1e-30) return std::numeric_limits<double>::infinity();
    const V3 S = Sub(O, A);
    const double U = Dot(S, P) / Det;
    if (U < 0 || U > 1) return std::numeric_limits<double>::infinity();
    const V3 Q = Cross(S, E1);
    const double W = Dot(D, Q) / Det;
    if (W < 0 || U + W > 1) return std::numeric_limits<double>::infinity();
    const double T = Dot(E2, Q) / Det;
    return T >= 0 ? T : std::numeric_limits<double>::infinity();
  };
  double Best = std::numeric_limits<double>::infinity();
  int BestI = -1, BestJ = -1;
  for (int I = 0; I < NX; ++I) {
    for (int J = 0; J < NY; ++J) {
      if (!QuadDefined(Mesh, I, J)) continue;
      const V3 A = Corner(I, J), B = Corner(I + 1, J), C = Corner(I + 1, J + 1),
               Dd = Corner(I, J + 1);
      // The two triangles the quad is drawn as: (a, b, d) and (b, c, d).
      const double T = std::min(Meet(A, B, Dd), Meet(B, C, Dd));
      if (T < Best) {
        Best = T;
        BestI = I;
        BestJ = J;
      }
    }
  }
  if (BestI < 0) return std::nullopt;
  const V3 Hit{O[0] + Best * D[0], O[1] + Best * D[1], O[2] + Best * D[2]};
  TPlotPoint Nearest{BestI, BestJ};
  double NearestSquare = std::numeric_limits<double>::infinity();
  for (int DI = 0; DI <= 1; ++DI) {
    for (int DJ = 0; DJ <= 1; ++DJ) {
      const V3 C = Sub(Corner(BestI + DI, BestJ + DJ), Hit);
      if (Dot(C, C) < NearestSquare) {
        NearestSquare = Dot(C, C);
        Nearest = {BestI + DI, BestJ + DJ};
      }
    }
  }
  return Nearest;
}

void TPlotView::Turn(float DX, float DZ) {
  AngleX += DX;
  AngleZ += DZ;
}

void TPlotView::ScaleDistance(float Factor) {
  // Never so near that the scene's depth range collapses, nor so far that it is lost.
  const float Magnitude = std::clamp(std::fabs(Distance) * Factor, 1e-3f, 1e12f);
  Distance = Distance < 0 ? -Magnitude : Magnitude;
}

void TPlotView::Zoom(float Steps) {
  ScaleDistance(std::pow(ZoomPerStep, -Steps));
}

void TPlotView::Reset(float FittingDistance) {
  AngleX = 0;
  AngleZ = 0;
  Distance = FittingDistance;
}

void TPlotView::Press(TButton Button, int X, int Y) {
  FTravel = 0;
  if (Button == TButton::Left) {
    FDragMode = TDragMode::Rotating;
    FLastX = X;
    FLastY = Y;
  } else if (Button == TButton::Right) {
    FDragMode = TDragMode::Zooming;
    FLastX = X;
    FLastY = Y;
  }
}

bool TPlotView::Move(int X, int Y) {
  if (FDragMode != TDragMode::None) FTravel += std::abs(X - FLastX) + std::abs(Y - FLastY);
  switch (FDragMode) {
    case TDragMode::Rotating:
      AngleX += (Y - FLastY) * DegreesPerPixel;
      AngleZ += (X - FLastX) * DegreesPerPixel;
      FLastX = X;
      FLastY = Y;
      return true;
    case TDragMode::Zooming:
      // Dragging down moves the surface away, dragging up brings it nearer: by the same
      // share of the distance whatever the size of the grid.
      ScaleDistance(std::exp2((Y - FLastY) / PixelsPerDoubling));
      FLastX = X;
      FLastY = Y;
      return true;
    case TDragMode::None:
      break;
  }
  return false;
}

}  // namespace numora

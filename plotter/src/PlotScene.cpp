#include "numora/PlotScene.h"

#include <algorithm>

#include "numora/NmMath.h"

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

}  // namespace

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
  const TPlotGrid& G = Mesh.Grid();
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
    *Out++ = {static_cast<float>(G.XMin + A * G.XStep),
              V,
              static_cast<float>(G.YMin + Bj * G.YStep),
              CR,
              CG,
              CB};
  };
  for (int I = 0; I < NX; ++I) {
    for (int J = 0; J < NY; ++J) {
      Corner(I, J, !Shading.HideShadows);
      Corner(I + 1, J, Shading.Smooth);
      Corner(I + 1, J + 1, Shading.Smooth);
      Corner(I, J + 1, Shading.Smooth);
    }
  }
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
  const TPlotGrid& G = Mesh.Grid();
  const uint8_t C[3] = {Red(GraphColor), Green(GraphColor), Blue(GraphColor)};
  const float ZMax = Mesh.ZMax();
  // Both options: the first corner of a quad keeps the colour of the corner drawn before
  // it. Within a column that is its own shade; at the bottom of a column it is the top of
  // the previous column (the plain colour for the very first quad): one extra vertex each.
  const bool Both = Shading.Smooth && Shading.HideShadows;
  const size_t Points = static_cast<size_t>(Columns) * Rows, Extra = Both ? NX : 0;
  Arrays.Positions.reserve((Points + Extra) * 3);
  Arrays.Colours.reserve((Points + Extra) * 3);
  const auto Add = [&](int I, int J, bool Shaded, float V) {
    Arrays.Positions.insert(Arrays.Positions.end(),
                            {static_cast<float>(G.XMin + I * G.XStep), Mesh.At(I, J),
                             static_cast<float>(G.YMin + J * G.YStep)});
    for (uint8_t Byte : C)
      Arrays.Colours.push_back(Shaded ? PlotShade(ZMax, V, Byte) : Byte / 255.0f);
  };
  const bool Shaded = !Shading.HideShadows || Shading.Smooth;
  for (int I = 0; I < Columns; ++I)
    for (int J = 0; J < Rows; ++J) Add(I, J, Shaded, Mesh.At(I, J));
  for (size_t I = 0; I < Extra; ++I)
    Add(static_cast<int>(I), 0, I > 0, I > 0 ? Mesh.At(static_cast<int>(I) - 1, NY) : 0);

  Arrays.Flat = !Shading.Smooth && !Shading.HideShadows;
  Arrays.Indices.resize(static_cast<size_t>(NX) * NY * 4);
  uint32_t* Out = Arrays.Indices.data();
  for (int I = 0; I < NX; ++I) {
    for (int J = 0; J < NY; ++J) {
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

void TPlotView::Press(TButton Button, int X, int Y) {
  if (Button == TButton::Left) {
    FDragMode = TDragMode::Rotating;
    FLastX = X;
    FLastY = Y;
  } else if (Button == TButton::Right) {
    FDragMode = TDragMode::Zooming;
    FLastY = Y;
  }
}

bool TPlotView::Move(int X, int Y) {
  switch (FDragMode) {
    case TDragMode::Rotating:
      AngleX = static_cast<float>(AngleX + (Y - FLastY) / 2.0L);
      AngleZ = static_cast<float>(AngleZ + (X - FLastX) / 2.0L);
      FLastX = X;
      FLastY = Y;
      return true;
    case TDragMode::Zooming:
      // Dragging down moves the surface away, dragging up brings it nearer.
      Distance = static_cast<float>(Distance - (Y - FLastY) / 3.0L);
      FLastY = Y;
      return true;
    case TDragMode::None:
      break;
  }
  return false;
}

}  // namespace numora

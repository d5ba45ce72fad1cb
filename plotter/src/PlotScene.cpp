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

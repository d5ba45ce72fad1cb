#include "numora/settings/CalcOptions.h"

#include <algorithm>

namespace numora {
namespace {

int FontSize(int Size) {
  return std::clamp(Size, 4, 72);
}

}  // namespace

TNmCalcOptions PlainCalcOptions() {
  TNmCalcOptions O;
  O.FieldFocusColor = clWindow;
  O.FieldHotColor = clWindow;
  O.ValueDisplayColor = clBtnFace;
  O.MemoryDisplayColor = clBtnFace;
  O.MemoryDisplayFontColor = clWindowText;
  O.BackPanelColor = clBtnFace;
  O.PaperColor = clWindow;
  O.PaperFontColor = clWindowText;
  O.Engine.UseThousandsSep = false;
  return O;
}

TNmCalcOptions ReadCalcOptions(TNmStoreCtrl& S) {
  TNmStoreBatch Batch(S);
  const TNmCalcOptions D;
  TNmCalcOptions O;
  O.Initial = S.ReadBool("Initial", D.Initial);
  O.PaperVisible = S.ReadBool("Paper Visible", D.PaperVisible);
  O.Engine.Radians = S.ReadBool("Radians", D.Engine.Radians);
  const int Decimals = S.ReadInteger("Decimals", D.Engine.Decimals);
  // The decimals spin offers 0 to 10.
  O.Engine.Decimals = Decimals >= 0 && Decimals <= 10 ? uint8_t(Decimals) : D.Engine.Decimals;
  O.Engine.Memory = S.ReadExtended("Memory", 0);
  O.Engine.UseMemoryHistory = S.ReadBool("UseMemoryHistory", D.Engine.UseMemoryHistory);
  O.Engine.UseThousandsSep = S.ReadBool("UseThousandsSep", D.Engine.UseThousandsSep);
  O.Engine.UseLakhFormatting = S.ReadBool("UseLakhFormatting", D.Engine.UseLakhFormatting);
  O.ValueDisplayColor = S.ReadColor("ValueDisplayColor", D.ValueDisplayColor);
  O.ValueDisplayFontColor = S.ReadColor("ValueDisplayFontColor", D.ValueDisplayFontColor);
  O.MemoryDisplayColor = S.ReadColor("MemoryDisplayColor", D.MemoryDisplayColor);
  O.MemoryDisplayFontColor = S.ReadColor("MemoryDisplayFontColor", D.MemoryDisplayFontColor);
  O.BackPanelColor = S.ReadColor("BackPanelColor", D.BackPanelColor);
  O.FocusColor = S.ReadColor("FocusColor", D.FocusColor);
  O.DisplayFontName = S.ReadString("DispFont", D.DisplayFontName);
  O.DisplayFontSize = FontSize(S.ReadInteger("DispFontSize", D.DisplayFontSize));
  O.PaperColor = S.ReadColor("PaperColor", D.PaperColor);
  O.PaperFontColor = S.ReadColor("PaperFontColor", D.PaperFontColor);
  O.PaperFontName = S.ReadString("PaperFont", O.DisplayFontName);
  O.PaperFontSize = FontSize(S.ReadInteger("PaperFontSize", O.DisplayFontSize - 2));
  O.HintState = S.ReadInteger("Hint State", D.HintState);
  O.HintPause = S.ReadInteger("Hint Pause", D.HintPause);
  O.HintHidePause = S.ReadInteger("Hint Hide Pause", D.HintHidePause);
  O.HintShortPause = S.ReadInteger("Hint Short Pause", D.HintShortPause);
  O.Engine.UsePrefix = S.ReadBool("UsePrefix", D.Engine.UsePrefix);
  // A missing position is told apart from any real one.
  constexpr int32_t Missing = INT32_MIN;
  if (const int32_t X = S.ReadInteger("PosLeft", Missing); X != Missing) O.PosLeft = X;
  if (const int32_t Y = S.ReadInteger("PosTop", Missing); Y != Missing) O.PosTop = Y;
  O.ZoomPercent = std::clamp(S.ReadInteger("Zoom", D.ZoomPercent), 50, 300);
  return O;
}

void WriteCalcOptions(TNmStoreCtrl& S, const TNmCalcOptions& O) {
  TNmStoreBatch Batch(S);
  S.WriteBool("Initial", O.Initial);
  S.WriteBool("Paper Visible", O.PaperVisible);
  S.WriteBool("Radians", O.Engine.Radians);
  S.WriteInteger("Decimals", O.Engine.Decimals);
  S.WriteExtended("Memory", O.Engine.Memory);
  S.WriteBool("UseMemoryHistory", O.Engine.UseMemoryHistory);
  S.WriteBool("UseThousandsSep", O.Engine.UseThousandsSep);
  S.WriteBool("UseLakhFormatting", O.Engine.UseLakhFormatting);
  S.WriteColor("ValueDisplayColor", O.ValueDisplayColor);
  S.WriteColor("ValueDisplayFontColor", O.ValueDisplayFontColor);
  S.WriteColor("MemoryDisplayColor", O.MemoryDisplayColor);
  S.WriteColor("MemoryDisplayFontColor", O.MemoryDisplayFontColor);
  S.WriteColor("BackPanelColor", O.BackPanelColor);
  S.WriteColor("FocusColor", O.FocusColor);
  S.WriteString("DispFont", O.DisplayFontName);
  S.WriteInteger("DispFontSize", O.DisplayFontSize);
  S.WriteColor("PaperColor", O.PaperColor);
  S.WriteColor("PaperFontColor", O.PaperFontColor);
  S.WriteString("PaperFont", O.PaperFontName);
  S.WriteInteger("PaperFontSize", O.PaperFontSize);
  S.WriteInteger("Hint State", O.HintState);
  S.WriteInteger("Hint Pause", O.HintPause);
  S.WriteInteger("Hint Hide Pause", O.HintHidePause);
  S.WriteInteger("Hint Short Pause", O.HintShortPause);
  S.WriteBool("UsePrefix", O.Engine.UsePrefix);
  if (O.PosLeft) S.WriteInteger("PosLeft", *O.PosLeft);
  if (O.PosTop) S.WriteInteger("PosTop", *O.PosTop);
  S.WriteInteger("Zoom", O.ZoomPercent);
}

}  // namespace numora

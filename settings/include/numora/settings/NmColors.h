#pragma once
// Colours as the settings file keeps them: 0x00BBGGRR for an RGB colour, 0xFF0000nn for
// system colour nn (drawn with the nearest palette role by the windows).

#include <cstdint>

namespace numora {

using TNmColor = uint32_t;

inline constexpr TNmColor NmSystemColor(uint8_t Index) {
  return 0xFF000000u | Index;
}
inline constexpr bool IsNmSystemColor(TNmColor C) {
  return (C & 0xFF000000u) == 0xFF000000u;
}
inline constexpr TNmColor NmRGB(uint8_t R, uint8_t G, uint8_t B) {
  return TNmColor(R) | (TNmColor(G) << 8) | (TNmColor(B) << 16);
}
inline constexpr uint8_t NmRed(TNmColor C) {
  return uint8_t(C & 0xFF);
}
inline constexpr uint8_t NmGreen(TNmColor C) {
  return uint8_t((C >> 8) & 0xFF);
}
inline constexpr uint8_t NmBlue(TNmColor C) {
  return uint8_t((C >> 16) & 0xFF);
}

// System colours.
inline constexpr TNmColor clScrollBar = NmSystemColor(0);
inline constexpr TNmColor clBackground = NmSystemColor(1);
inline constexpr TNmColor clActiveCaption = NmSystemColor(2);
inline constexpr TNmColor clInactiveCaption = NmSystemColor(3);
inline constexpr TNmColor clMenu = NmSystemColor(4);
inline constexpr TNmColor clWindow = NmSystemColor(5);
inline constexpr TNmColor clWindowFrame = NmSystemColor(6);
inline constexpr TNmColor clMenuText = NmSystemColor(7);
inline constexpr TNmColor clWindowText = NmSystemColor(8);
inline constexpr TNmColor clCaptionText = NmSystemColor(9);
inline constexpr TNmColor clActiveBorder = NmSystemColor(10);
inline constexpr TNmColor clInactiveBorder = NmSystemColor(11);
inline constexpr TNmColor clAppWorkSpace = NmSystemColor(12);
inline constexpr TNmColor clHighlight = NmSystemColor(13);
inline constexpr TNmColor clHighlightText = NmSystemColor(14);
inline constexpr TNmColor clBtnFace = NmSystemColor(15);
inline constexpr TNmColor clBtnShadow = NmSystemColor(16);
inline constexpr TNmColor clGrayText = NmSystemColor(17);
inline constexpr TNmColor clBtnText = NmSystemColor(18);
inline constexpr TNmColor clInactiveCaptionText = NmSystemColor(19);
inline constexpr TNmColor clBtnHighlight = NmSystemColor(20);
inline constexpr TNmColor cl3DDkShadow = NmSystemColor(21);
inline constexpr TNmColor cl3DLight = NmSystemColor(22);
inline constexpr TNmColor clInfoText = NmSystemColor(23);
inline constexpr TNmColor clInfoBk = NmSystemColor(24);

// RGB colours.
inline constexpr TNmColor clBlack = NmRGB(0, 0, 0);
inline constexpr TNmColor clMaroon = NmRGB(128, 0, 0);
inline constexpr TNmColor clGreen = NmRGB(0, 128, 0);
inline constexpr TNmColor clOlive = NmRGB(128, 128, 0);
inline constexpr TNmColor clNavy = NmRGB(0, 0, 128);
inline constexpr TNmColor clPurple = NmRGB(128, 0, 128);
inline constexpr TNmColor clTeal = NmRGB(0, 128, 128);
inline constexpr TNmColor clGray = NmRGB(128, 128, 128);
inline constexpr TNmColor clSilver = NmRGB(192, 192, 192);
inline constexpr TNmColor clRed = NmRGB(255, 0, 0);
inline constexpr TNmColor clLime = NmRGB(0, 255, 0);
inline constexpr TNmColor clYellow = NmRGB(255, 255, 0);
inline constexpr TNmColor clBlue = NmRGB(0, 0, 255);
inline constexpr TNmColor clFuchsia = NmRGB(255, 0, 255);
inline constexpr TNmColor clAqua = NmRGB(0, 255, 255);
inline constexpr TNmColor clWhite = NmRGB(255, 255, 255);

// The calculator's own shades: the paper's light green and the focus light yellow.
inline constexpr TNmColor clPaperGreen = 8454016;   // RGB(128, 255, 128)
inline constexpr TNmColor clFocusYellow = 8454143;  // RGB(255, 255, 128)

}  // namespace numora

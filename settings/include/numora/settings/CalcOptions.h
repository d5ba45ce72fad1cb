#pragma once
// The calculator's options with their defaults, in one place: read and written through
// the settings store (the keys of the section "Defaults"), offered by the options dialog
// (its "Original" scheme is the defaults), and given to the engine at start.

#include <optional>
#include <string>

#include "numora/engine/NmCalcKeys.h"
#include "numora/settings/NmColors.h"
#include "numora/settings/NmStoreCtrl.h"

namespace numora {

struct TNmCalcOptions {
  bool Initial = true;  // no settings were kept yet: the first run
  bool PaperVisible = true;
  TNmEngineSettings Engine;

  TNmColor ValueDisplayColor = cl3DLight;
  TNmColor ValueDisplayFontColor = clWindowText;
  TNmColor MemoryDisplayColor = cl3DLight;
  TNmColor MemoryDisplayFontColor = clHighlight;
  TNmColor BackPanelColor = clGrayText;
  TNmColor PaperColor = clPaperGreen;
  TNmColor PaperFontColor = clInfoText;
  // The hover colour of the options dialog's number fields.
  TNmColor FocusColor = clAqua;
  // The focus and hover colours of every dialog's entry fields (the shared look).
  TNmColor FieldFocusColor = clFocusYellow;
  TNmColor FieldHotColor = clAqua;

  std::string DisplayFontName = "Arial";
  int DisplayFontSize = 10;
  std::string PaperFontName = "Arial";
  int PaperFontSize = 8;

  int HintState = 1;  // 0: no tool tips
  int HintPause = 500;
  int HintHidePause = 2500;
  int HintShortPause = 50;

  std::optional<int> PosLeft, PosTop;  // where the window was; none on a first run
  int ZoomPercent = 100;               // 50 to 300; 100 is the layout at its natural size
};

// The options dialog's "Plain" scheme: system colours throughout.
TNmCalcOptions PlainCalcOptions();

// Every key of the calculator, a missing or unreadable one giving its default. Decimals
// outside 0 to 10 give 2; font sizes are held to 4 to 72; the paper's font defaults to
// the display's, two points smaller.
TNmCalcOptions ReadCalcOptions(TNmStoreCtrl& Store);
// Writes every key in the file's order.
void WriteCalcOptions(TNmStoreCtrl& Store, const TNmCalcOptions& Options);

}  // namespace numora

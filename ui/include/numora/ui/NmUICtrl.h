#pragma once
// The shared look of the dialogs' entry fields, combo boxes and check boxes: a border,
// a focus colour and a hot (mouse-over) colour, applied through a style sheet to every
// linked control, which follows at once when a colour changes.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

#include "numora/settings/NmColors.h"

namespace numora {

struct TNmColorSet {
  TNmColor BorderColor = clHighlight;
  TNmColor FocusColor = clFocusYellow;
  TNmColor HotColor = clAqua;
};

class TNmUICtrl : public QObject {
  Q_OBJECT
 public:
  explicit TNmUICtrl(QObject* Parent = nullptr);

  const TNmColorSet& ColorSet() const { return FColors; }
  void SetColorSet(const TNmColorSet& Colors);
  TNmColor FocusColor() const { return FColors.FocusColor; }
  TNmColor HotColor() const { return FColors.HotColor; }
  void SetFocusColor(TNmColor Color);
  void SetHotColor(TNmColor Color);

  QString NullText = QStringLiteral("<empty>");
  bool AllowBlank = false;

  // Takes the look now and follows later changes.
  void Link(QWidget* Control);
  // The style sheet of a linked control, for inspection.
  QString StyleSheet() const;

 private:
  void Apply();
  TNmColorSet FColors;
  std::vector<QPointer<QWidget>> FLinked;
};

}  // namespace numora

#pragma once
// The 3D plot window: compiles the formula z = f(x, y), computes it over a grid centred on
// the origin and draws it as a shaded surface that the mouse turns and zooms; the equation
// editor, the colours, the grid fields and saving the picture as a bitmap. Created for each
// opening; its settings are read when it is created and written when it is destroyed.

#include <QDialog>
#include <QImage>
#include <QString>

#include "numora/NmColors.h"
#include "numora/PlotMesh.h"

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace numora {

class DataModule;
class PlotView;

class PlotWindow : public QDialog {
  Q_OBJECT
 public:
  explicit PlotWindow(DataModule& Data, QWidget* Parent = nullptr);
  ~PlotWindow() override;

  PlotView* Panel;
  QLineEdit* FuncEdit;
  QPushButton *UpdateBtn, *EditBtn, *SaveBtn, *ExitBtn;
  QCheckBox *SmoothCheck, *WireframeCheck, *HideShadowsCheck, *ShowAxisCheck;
  QAbstractButton *GraphColorBox, *BackgroundColorBox;
  QSpinBox *MinXSpin, *IncXSpin, *MinYSpin, *IncYSpin;

  // Compiles the formula, computes the mesh and draws it. False when an error stopped it
  // (the formula does not compile, the grid cannot be plotted) and was shown to the user;
  // an empty formula does nothing.
  bool UpdateImage();
  // Opens the equation editor; afterwards the plot is computed again.
  void EditEquation();
  // Saves the picture as a bitmap through the save dialog.
  void SaveImage();
  // Picks the graph or background colour through the colour dialog.
  void PickGraphColor();
  void PickBackgroundColor();

  const TPlotMesh& Mesh() const { return FMesh; }
  bool ImageUpdated() const { return FImageUpdated; }
  int SaveCounter() const { return FSaveCounter; }
  TNmColor GraphColor() const { return FGraphColor; }
  TNmColor BackgroundColor() const { return FBackgroundColor; }

  // The picture as shown, cut by 5 pixels right and bottom, as it is saved.
  QImage Picture();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  void GetVars();
  void StoreVars();
  void ComputeMesh(TExprCode& Code);
  void DrawScene();
  void ShowStandardError(const QString& Message);
  void ShowMessage(const QString& Title, const QString& Message, int Icon);

  DataModule& FData;
  TPlotMesh FMesh;
  bool FHasMesh = false;
  TNmColor FGraphColor = 0, FBackgroundColor = 0;
  int32_t FInterval = 10;
  bool FImageUpdated = false;
  int FSaveCounter = 0;
};

}  // namespace numora

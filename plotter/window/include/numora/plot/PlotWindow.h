#pragma once
// The 3D plot window: compiles the formula z = f(x, y), computes it over a grid centred on
// the origin and draws it as a shaded surface that the mouse, the wheel and the keys turn
// and zoom; the equation editor, the colours, the grid fields, saving the picture (PNG,
// BMP, JPEG, or the projected mesh as PDF or SVG), and a picked point's z sent to the
// calculator. Created for each opening; its settings are read when it is created and
// written when it is destroyed. It draws the remembered formula as soon as it opens.

#include <QDialog>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "numora/plot/PlotMesh.h"
#include "numora/plot/PlotScene.h"
#include "numora/settings/NmColors.h"
#include "numora/ui/UserPrompts.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace numora {

class DataModule;
class ICalcLink;
class PlotView;
class TExpress;

class PlotWindow : public QDialog {
  Q_OBJECT
 public:
  PlotWindow(DataModule& Data, UserPrompts& Prompts, QWidget* Parent = nullptr);
  // With the calculator's link, a picked point's z can be entered in the calculator.
  PlotWindow(DataModule& Data, ICalcLink& Calc, UserPrompts& Prompts, QWidget* Parent = nullptr);
  ~PlotWindow() override;

  PlotView* Panel;
  QLineEdit* FuncEdit;
  QPushButton *UpdateBtn, *EditBtn, *SaveBtn, *ExitBtn, *ResetViewBtn, *SendBtn;
  QCheckBox *SmoothCheck, *HideShadowsCheck, *ShowAxisCheck, *ByHeightCheck;
  QComboBox* DrawModeCombo;  // "Wireframe", "Filled", "Both"
  QAbstractButton *GraphColorBox, *BackgroundColorBox;
  QSpinBox *MinXSpin, *IncXSpin, *MinYSpin, *IncYSpin;
  QLabel *XRangeLabel, *YRangeLabel;  // the grid the fields make, in the units typed
  QLabel* InfoLabel;                  // undefined points, the picked point

  // Compiles the formula, computes the mesh and draws it. False when an error stopped it
  // (the formula does not compile, the grid cannot be plotted) and was shown to the user;
  // an empty formula does nothing.
  bool UpdateImage();
  // Draws sampled values (a block of a sheet) as the surface in place of the formula's: X
  // for each column, Y for each row, Z column after column (NaN for a gap); TITLE names
  // them ("Sheet1!B2:F9"). False when they cannot be plotted (told to the user). Update
  // draws the formula again.
  bool ShowSamples(std::vector<double> X, std::vector<double> Y, const std::vector<double>& Z,
                   const QString& Title);
  // What the surface shown is: the formula, or the title of the samples.
  QString ShownTitle() const { return FShownTitle; }

  // Opens the equation editor; afterwards the plot is computed again.
  void EditEquation();
  // Saves the picture through the save dialog, in the format of the name's extension.
  void SaveImage();
  // Saves the picture (or the projected mesh, for ".pdf" and ".svg") as FILENAME in the
  // format its extension names: ".png", ".jpg" or ".jpeg", ".bmp"; any other name gets
  // ".bmp" in place of its extension. Returns the name written, or an empty text when
  // writing failed.
  QString SavePictureAs(const QString& FileName);
  // Picks the graph or background colour through the colour dialog.
  void PickGraphColor();
  void PickBackgroundColor();
  // Shows the grid point (I, J) with its x, y and z; -1 for none.
  void ShowPoint(int I, int J);
  // Enters the shown point's z in the calculator, with a tape line saying where it is from.
  void SendToCalculator();

  const TPlotMesh& Mesh() const { return FMesh; }
  bool ImageUpdated() const { return FImageUpdated; }
  int SaveCounter() const { return FSaveCounter; }
  TNmColor GraphColor() const { return FGraphColor; }
  TNmColor BackgroundColor() const { return FBackgroundColor; }
  // The shown point's z: the formula at its x and y, in full precision.
  std::optional<extended> PointZ() const { return FPointZ; }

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
  void ShowRanges();
  void ShowInfo();
  void ShowStandardError(const QString& Message);
  void ShowMessage(TMessageKind Kind, const QString& Title, const QString& Message);
  bool SaveProjectedMesh(const QString& FileName, bool Svg);

  DataModule& FData;
  UserPrompts& FPrompts;
  ICalcLink* FCalc = nullptr;
  TPlotMesh FMesh;
  bool FHasMesh = false;
  // The formula of the mesh shown, compiled, to value a picked point in full precision.
  std::unique_ptr<TExpress> FShown;
  QString FShownTitle;
  std::optional<TPlotPoint> FPoint;
  std::optional<extended> FPointZ;
  TNmColor FGraphColor = 0, FBackgroundColor = 0;
  int32_t FInterval = 10;
  bool FImageUpdated = false;
  int FSaveCounter = 0;
  // While the window opens, errors are told in the information line, not in message boxes.
  bool FOpening = false;
  QString FOpeningError;
};

}  // namespace numora

#pragma once
// The main calculator window: the value and memory displays, the clock, eight rows of
// buttons over one calculation engine, and the paper trail panel above them.

#include <QLabel>
#include <QSpinBox>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "numora/NmCalcEngine.h"
#include "numora/NmColors.h"

class QMenu;
class QPrinter;
class QTimer;

namespace numora {

class TNmCalcDM;
class TNmPaperList;
class TNmCalcForm;

// The tool windows opened from the calculator's buttons. Their subsystems register an
// opener (an empty one withdraws it); a tool without one shows its button disabled.
enum class TNmTool { Conversion, Fraction, HomeLoan, Plot, Spreadsheet };
using TNmToolOpener = std::function<void(TNmCalcForm& Calc)>;
void RegisterNmTool(TNmTool Tool, TNmToolOpener Opener);

class TNmCalcForm : public QWidget {
  Q_OBJECT
 public:
  // The settings come from DM's store, the tape file from DM's data folder.
  explicit TNmCalcForm(TNmCalcDM& DM, QWidget* Parent = nullptr);
  ~TNmCalcForm() override;

  std::shared_ptr<INmCalcEngine> Engine;
  bool OperatorPending = false;
  bool PaperVisible = true;
  bool InitialRun = true;
  bool FirstRun = false;  // "Initial" was set at this start
  QPoint SavedPos;        // the position the settings ask for

  // Settings of the window kept in the settings file.
  QString DisplayFontName = QStringLiteral("Arial");
  int DisplayFontSize = 10;
  int HintState = 1;
  int HintPause = 500;
  int HintHidePause = 2500;
  int HintShortPause = 50;
  TNmColor SavedFocusColor = clAqua;

  // A screen height to use in place of the real one (tests); 0 asks the screen.
  static int ScreenHeightOverride;

  void AddPaperLine(const QString& Text);
  void ArrangeWindow();
  void ApplyDisplayFont();
  void ApplyHintSettings();
  void UpdateValueColor();
  void RestoreOperand();
  // Writes the settings and the tape; runs once, however the program ends.
  void SaveState();
  // Enables the buttons of the tools that have registered.
  void UpdateToolButtons();

  const QString& TapeFile() const { return FTapeFile; }
  TNmCalcDM& DM() { return FDM; }

  // Colours of the displays and panels as the settings file keeps them.
  TNmColor ValueDisplayColor = cl3DLight, ValueDisplayFontColor = clWindowText;
  TNmColor MemoryDisplayColor = cl3DLight, MemoryDisplayFontColor = clHighlight;
  TNmColor BackPanelColor = clGrayText;
  TNmColor PaperColor = clPaperGreen, PaperFontColor = clInfoText;
  void ApplyColors();

  // Controls.
  QWidget* CalcPanel;
  QWidget* PaperPanel;
  QWidget* MainPanel;
  TNmPaperList* LB;
  QLabel* ValueDisplay;
  QLabel* DOZTimeStatusLabel1;
  QLabel* MemoryDisplay;
  QSpinBox* DPSpin;
  QMenu* PopupMenu1;
  QMenu* PopupMenu2;
  QToolButton *ClearPaperBtn, *CopySelBtn, *CopyAllBtn, *LMDSpeedButton2, *LMDSpeedButton4,
      *LMDSpeedButton1;
  QToolButton *CopyBtn, *PasteBtn, *PaperBtn, *LMDSpeedButton6, *AboutBtn, *OptionsBtn;
  QToolButton *SinBtn, *CosBtn, *TanBtn, *PercentBtn, *RadBtn, *InvBtn, *HypBtn, *LMDSpeedButton7;
  QToolButton *PowerBtn, *SquareBtn, *SqRootBtn, *InverseBtn, *LogBtn, *LNBtn, *Log2Btn, *fxBtn;
  QToolButton *SevenBtn, *EightBtn, *NineBtn, *MultiplyBtn, *AllClearBtn, *MemoryClearBtn,
      *LMDSpeedButton3;
  QToolButton *FourBtn, *FiveBtn, *SixBtn, *DivideBtn, *ClearBtn, *MemoryAddBtn, *LMDSpeedButton5;
  QToolButton *OneBtn, *TwoBtn, *ThreeBtn, *AddBtn, *PiButton, *MemorySubtractBtn, *LMDButton1;
  QToolButton *ZeroBtn, *PointBtn, *ChangeSignBtn, *SubtractBtn, *EBtn, *MemoryRecall,
      *LMDSpeedButton8;
  QToolButton *LeftBracketBtn, *RightBracketBtn, *BackSpaceBtn, *EqualsBtn, *CopyMemoryBtn,
      *LMDSpeedButton9;

  // Handlers that other windows and tests call.
  void ClearPaperBtnClick();
  void CopySelBtnClick();
  void CopyAllBtnClick();
  void PasteFromTrailClick();
  void AddCommentClick();
  void PrintClick();
  void DeleteCurrentEntryClick();
  void OptionsBtnClick();
  void FxClick(int Tag);
  void HelpClick();
  void ShowAboutBox();
  // Prints the tape as the job "Numora PaperTrail" on a chosen printer.
  void PrintTape(QPrinter& Printer) const;
  // The tape as print text, each line followed by CR LF.
  QString TapeText() const;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QToolButton* MakeButton(const char* Name, int X, int Y, int W, int H, const QString& Caption,
                          const QString& Hint, int Kind);
  void BuildMainPanel();
  void BuildPaperPanel();
  void ConnectButtons();
  void HookEngine();
  void ReadSettings();
  void WriteSettings();
  void LoadTape();
  void SaveTape();
  void OperatorClick(void (INmCalcEngine::*Op)());
  void Hint(QWidget* Control, const QString& Text);
  void SetDisplayCaption(QLabel* Label, const std::string& Text);
  void UpdateClock();
  void AppMinimize();
  void AppRestore();
  void OpenTool(TNmTool Tool);
  QToolButton* ToolButton(TNmTool Tool) const;

  TNmCalcDM& FDM;
  QString FTapeFile;
  bool FTapeUnreadable = false;
  bool FStateSaved = false;
  QTimer* FClock;
  std::vector<std::pair<QWidget*, QString>> FHints;
  QWidget* FHelpWindow = nullptr;
};

// The running program's main window.
extern TNmCalcForm* DOZCalcForm;

}  // namespace numora

#pragma once
// The calculator window: the value and memory displays, the clock, eight rows of buttons
// over one calculation engine, and the paper tape above them. Tools reach it through its
// narrow link (ICalcLink); the program's entry hands it an opener for each tool.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "numora/calc/CalcLink.h"
#include "numora/calc/CalcTools.h"
#include "numora/calc/TapeKeys.h"
#include "numora/calc/TapeReplay.h"
#include "numora/calc/TapeSaver.h"
#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmCalcKeys.h"
#include "numora/settings/CalcOptions.h"
#include "numora/ui/UserPrompts.h"

class QAction;
class QLabel;
class QMenuBar;
class QMenu;
class QPrinter;
class QSpinBox;
class QTimer;
class QToolButton;

namespace numora {

class DataModule;
class TapeList;

class CalcWindow : public QWidget {
  Q_OBJECT
 public:
  // The settings come from Data's store, the tape file from Data's folder; failures are told
  // through Prompts.
  CalcWindow(DataModule& Data, UserPrompts& Prompts, QWidget* Parent = nullptr);
  ~CalcWindow() override;

  // What tools may ask of the calculator.
  ICalcLink& Link();

  // Opens Tool from its button; an empty opener disables the button.
  void SetToolOpener(TNmTool Tool, std::function<void()> Opener);

  // Hands the tape to the spreadsheet ("Send Tape to Spreadsheet"); none disables it.
  using TTapeSender = std::function<void(const QStringList& Lines, int Decimals, bool Grouping)>;
  void SetTapeSender(TTapeSender Sender);

  // Asked before the calculator closes (which ends the program): false keeps it open.
  void SetCloseGuard(std::function<bool()> Guard) { FCloseGuard = std::move(Guard); }

  // Writes the settings and the tape, and waits until they are on disk. A failure is told
  // to the user once, naming the file and the reason; nothing is lost (the tape stays in
  // the list). Between calls, each change is written a moment after it was made.
  void SaveState();

  // A binary operator waits for its second operand.
  bool OperatorPending() const { return FKeyboard->OperatorPending(); }

  // A screen height to use in place of the real one (tests); 0 asks the screen.
  static int ScreenHeightOverride;

  // Writes the tape to File: a CSV table when its name ends in ".csv", else plain text
  // ("Save Tape As..." after its file dialog). A failure is told to the user.
  bool SaveTapeTo(const QString& File);

  // Prints the tape as the job "Numora PaperTrail".
  void PrintTape(QPrinter& Printer) const;

 protected:
  void keyPressEvent(QKeyEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;
  void moveEvent(QMoveEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  class TLink;

  // Layout (CalcWindowLayout.cpp).
  void BuildTapePanel();
  void BuildMainPanel();
  QToolButton* AddButton(QWidget* Panel, const struct TButtonSpec& Spec);
  void Hint(QWidget* Control, const QString& Text);
  void ArrangeWindow();
  int ScreenRoom() const;  // the screen's available height
  int Zoomed(double Pixels) const;
  void SetZoom(int Percent);
  void ApplyColors();
  void ApplyDisplayFont();
  void ApplyHintSettings();
  void UpdateValueColor();
  void UpdateClock();
  QToolButton* Button(const char* Name) const;
  QToolButton* ToolButton(TNmTool Tool) const;

  // Menu bar and keyboard order (CalcWindowMenus.cpp).
  void BuildMenuBar();
  QAction* AddCommand(QMenu* Menu, const QString& Caption, const QString& Keys, bool Register,
                      std::function<void()> Run);
  void SetKeyboardOrder();
  void ShowAngleUnit();

  // Wiring and keys (CalcWindow.cpp).
  void ConnectButtons();
  void HookEngine();
  void ShowModifiers();
  // A short message in the clock's place, until the next key.
  void ShowMessage(const QString& Text);
  void ClearMessage();
  void PressKey(const TNmCalcKey& Key);
  void PressKey(const char* Name);
  void PressKeyOrButton(const TNmCalcKey& Key);
  // Keeps the keys the last key pressed with the lines it wrote.
  void StoreKeys();
  void ShowFunctionsMenu();
  void OpenTool(TNmTool Tool);
  void CopyToClipboard(const QString& Text);
  void PasteValue();
  void AppMinimize();
  void AppRestore();
  void ShowAboutBox();
  void ShowHelp();

  // The tape (CalcWindowTape.cpp).
  void AddTapeLine(const QString& Text);
  void ClearTape();
  // The clear button: clears, or brings back the tape it just cleared.
  void ClearOrRestoreTape();
  void RestoreClearedTape();
  void OfferRestore(bool Offered);
  void CopyTapeLine();
  void CopyTape();
  void PasteFromTape();
  // A double-click on the tape: changes an operand line, pastes from any other.
  void TapeLineDoubleClicked();
  // Changing a number on the tape (F2, double-click): the field over the selected line,
  // then its calculation and those after it recalculated; Undo puts the lines back.
  void EditTapeLine();
  void ChangeTapeLine(int Row, const QString& Text);
  void UndoTapeChange();
  // Puts a block of lines into the tape (with their keys and marks); the other marks go.
  void PutTapeBlock(const TNmTapeBlock& Block);
  void OfferUndoChange(bool Offered);
  // The calculator goes on from the recalculated result when the change was in the
  // calculation it is in.
  void FollowTapeChange(const TNmTapeBlock& Block);
  void DeleteTapeLine();
  void AddComment();
  void PrintTapeWithDialog();
  void SaveTapeAs();
  QString TapeText() const;
  void LoadTape();
  bool SaveTape();
  // Keeps the files current from here on: every change is written a moment later.
  void KeepSaving();
  void ScheduleSave();
  void SaveChanges();
  void TapeChanged();
  // The tape's lines as they are to be kept, its oldest calculations dropped at the cap.
  void TapeToKeep(std::vector<std::string>& Lines, std::vector<std::string>& Keys);

  // Options (CalcWindowOptions.cpp).
  void ReadSettings();
  TNmCalcOptions CurrentOptions() const;
  void ApplyOptions(const TNmCalcOptions& Options);
  bool WriteSettings();
  void ShowOptionsDialog();
  // A failure as a warning through the prompts.
  void ReportFailure(const QString& Title, const QString& Message);
  void ReportSaveError(bool& Reported, const QString& File, const QString& Reason);

  DataModule& FData;
  UserPrompts& FPrompts;
  std::shared_ptr<INmCalcEngine> FEngine;
  std::unique_ptr<TLink> FLink;
  TNmCalcOptions FOptions;                     // as read, then as the user changed them
  std::unique_ptr<TNmCalcKeyboard> FKeyboard;  // presses keys, and keeps them with the lines
  QString FTapeFile;
  bool FTapeUnreadable = false;
  std::unique_ptr<TNmTapeSaver> FTapeSaver;
  std::vector<std::string> FTapeLines;  // the list's lines in UTF-8, kept along with it
  std::vector<std::string> FTapeKeys;   // and the keys kept with them
  QTimer* FSaveTimer = nullptr;
  bool FTapeChanged = false;
  bool FTapeCapTold = false;  // the cap is told once a run
  bool FEditingTape = false;  // the window itself rewrites the list: no user change
  QStringList FClearedTape;   // what the last clear took, while it can be restored
  QStringList FClearedKeys;
  QAction* FRestoreAction = nullptr;
  std::vector<TNmTapeBlock> FTapeUndo;  // what each change of a number replaced
  QAction* FUndoChangeAction = nullptr;
  bool FClosing = false;
  bool FMessageShown = false;
  bool FArranging = false;
  bool FSettingsErrorShown = false, FTapeErrorShown = false;
  std::map<TNmTool, std::function<void()>> FToolOpeners;
  TTapeSender FTapeSender;
  std::function<bool()> FCloseGuard;
  QAction* FSendTapeAction = nullptr;
  std::vector<std::pair<QWidget*, QString>> FHints;
  std::map<QString, QToolButton*> FButtons;  // by object name

  QWidget* FCalcPanel;
  QWidget* FTapePanel;
  QWidget* FMainPanel;
  TapeList* FTapeList;
  QLabel* FValueDisplay;
  QLabel* FClockLabel;
  QLabel* FMemoryDisplay;
  QSpinBox* FDecimalsSpin;
  QMenu* FTapeMenu;
  QMenuBar* FMenuBar = nullptr;
  std::map<QString, QAction*> FToolActions;  // by the tool button's name
  QMenu* FFunctionsMenu;
  QTimer* FClock;
  QWidget* FHelpWindow = nullptr;
};

}  // namespace numora

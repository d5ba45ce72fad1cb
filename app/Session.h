#pragma once
// The program's session: what the windows of one run share and show. It owns the settings
// store (through the data module), the spreadsheet's document with its recovery copy, and
// the prompts every question to the user goes through. Windows are views of it: the
// spreadsheet window is made the first time it is needed.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "SheetRecovery.h"
#include "numora/sheet/SheetDocument.h"
#include "numora/sheet/SheetWindow.h"
#include "numora/ui/DataModule.h"
#include "numora/ui/UserPrompts.h"

namespace numora {

class Session : public QObject {
  Q_OBJECT
 public:
  // DataFolder holds the settings, the tape, Default.xls and the recovery copy.
  Session(const QString& DataFolder, UserPrompts& Prompts, QObject* Parent = nullptr);
  ~Session() override;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  DataModule& Data() { return *FData; }
  UserPrompts& Prompts() { return FPrompts; }
  SheetDocument& Document() { return *FDocument; }
  SheetRecovery& Recovery() { return *FRecovery; }

  // The calculator window: the spreadsheet window's parent, which it stands beside.
  void SetCalculatorWindow(QWidget* CalcWindow);
  // The spreadsheet window, made on first use.
  SheetWindow& Sheet();
  bool HasSheetWindow() const { return FSheet != nullptr; }
  // Runs on the spreadsheet window when it is made (the tools hand it their openers).
  void SetSheetSetUp(std::function<void(SheetWindow&)> SetUp) { FSheetSetUp = std::move(SetUp); }
  void ShowSheet();

  // After the calculator is on the screen: offers to restore a recovery copy a crash left,
  // then opens Workbook, or else loads Default.xls. Changes are copied from then on.
  void Start(const QString& Workbook, int RecoveryInterval = SheetRecovery::kInterval);
  // Opens File in the spreadsheet window (from the command line or a second start),
  // asking first about unsaved changes.
  bool OpenWorkbook(const QString& File);

  // Whether the program may end now: unsaved changes to a workbook's file are saved or
  // dropped as the user answers, the scratch workbook is kept in Default.xls. False when
  // the user cancelled; then nothing changed.
  bool MayQuit();
  // As the program ends. The scratch workbook goes to Default.xls when modified, and the
  // recovery copy is removed. When Clean is false (the program was told to end by a
  // signal: nobody can be asked or shown anything), or Default.xls cannot be written,
  // unsaved changes are copied now instead and the next start offers them.
  void Finish(bool Clean);

 private:
  UserPrompts& FPrompts;
  std::unique_ptr<DataModule> FData;
  std::unique_ptr<SheetDocument> FDocument;
  std::unique_ptr<SheetRecovery> FRecovery;
  QWidget* FCalcWindow = nullptr;
  // A child of the calculator window when there is one (which may delete it first).
  QPointer<SheetWindow> FSheet;
  std::function<void(SheetWindow&)> FSheetSetUp;
  bool FFinished = false;
};

}  // namespace numora

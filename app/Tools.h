#pragma once
// The tool windows of the program: each is created here with what it needs (the shared
// data module and the calculator's narrow link), and opened through the opener handed to
// the calculator window.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "numora/CalcLink.h"
#include "numora/CalcTools.h"
#include "numora/DataModule.h"

namespace numora {

class Tools {
 public:
  // The tools that live from start to end are created now, hidden.
  Tools(DataModule& Data, ICalcLink& Calc, QWidget* CalcWindow);
  ~Tools();
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

  // This build has a window for Tool.
  static bool Built(TNmTool Tool);

  // Opens the tool; empty when this build has no window for it.
  std::function<void()> Opener(TNmTool Tool);
  // The tape as a new sheet of the spreadsheet, which is then shown.
  void SendTapeToSheet(const QStringList& Lines, int Decimals, bool Grouping);

  // Opens a workbook in the spreadsheet tool; false (with a message on standard error)
  // when there is no spreadsheet tool.
  bool OpenWorkbook(const QString& FileName);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace numora

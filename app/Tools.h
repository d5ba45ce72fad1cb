#pragma once
// The tool windows of the program: each is created here with what it needs (the session's
// data module, document and prompts, and the calculator's narrow link), and opened through
// the opener handed to the calculator window.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

#include "numora/calc/CalcLink.h"
#include "numora/calc/CalcTools.h"

namespace numora {

class Session;

class Tools {
 public:
  // The conversion window lives from start to end and is created now, hidden; the
  // spreadsheet window is the session's.
  Tools(Session& Session, ICalcLink& Calc, QWidget* CalcWindow);
  ~Tools();
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

  // Opens the tool.
  std::function<void()> Opener(TNmTool Tool);
  // The tape as a new sheet of the spreadsheet, which is then shown.
  void SendTapeToSheet(const QStringList& Lines, int Decimals, bool Grouping);

 private:
  struct TState;
  std::unique_ptr<TState> FState;
};

}  // namespace numora

#include "numora/calc/TapeSaver.h"

#include "numora/calc/TapeFile.h"

namespace numora {

TNmTapeSaver::TNmTapeSaver(std::filesystem::path File, TWritten Written)
    : FFile(std::move(File)), FWritten(std::move(Written)) {}

TNmTapeSaver::~TNmTapeSaver() {
  {
    std::lock_guard Lock(FMutex);
    FStopping = true;
  }
  FChanged.notify_all();
  if (FThread.joinable()) FThread.join();
}

void TNmTapeSaver::Save(std::vector<std::string> Lines, std::vector<std::string> Keys) {
  {
    std::lock_guard Lock(FMutex);
    FPending = TTape{std::move(Lines), std::move(Keys)};
    if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
  }
  FChanged.notify_all();
}

std::string TNmTapeSaver::Flush() {
  std::unique_lock Lock(FMutex);
  FChanged.wait(Lock, [this] { return !FPending && !FWriting; });
  return FLastError;
}

void TNmTapeSaver::Run() {
  std::unique_lock Lock(FMutex);
  for (;;) {
    // Stopping still writes what waits.
    FChanged.wait(Lock, [this] { return FPending || FStopping; });
    if (!FPending) return;
    TTape Tape = std::move(*FPending);
    FPending.reset();
    FWriting = true;
    Lock.unlock();
    std::string Error = SaveTapeFile(FFile, Tape.Lines, Tape.Keys);
    if (FWritten) FWritten(Error);
    Lock.lock();
    FWriting = false;
    FLastError = std::move(Error);
    FChanged.notify_all();
  }
}

}  // namespace numora

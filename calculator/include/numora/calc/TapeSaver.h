#pragma once
// Keeps the tape file current during a run: each request hands over the tape as it is now
// and returns at once; a thread of its own writes it (atomically, or removes a blank tape's
// file), so that typing never waits for the disk. Requests that come faster than the disk
// are coalesced: the newest tape wins.

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace numora {

class TNmTapeSaver {
 public:
  // Written is called on the saving thread after each write, with its error text (empty
  // on success).
  using TWritten = std::function<void(const std::string& Error)>;
  explicit TNmTapeSaver(std::filesystem::path File, TWritten Written = {});
  // Writes what is still waiting.
  ~TNmTapeSaver();
  TNmTapeSaver(const TNmTapeSaver&) = delete;
  TNmTapeSaver& operator=(const TNmTapeSaver&) = delete;

  // The lines with the keys kept with them (none, or one per line).
  void Save(std::vector<std::string> Lines, std::vector<std::string> Keys = {});
  // Waits until every tape handed over is written; the error of the last write, or empty.
  std::string Flush();

 private:
  void Run();

  const std::filesystem::path FFile;
  const TWritten FWritten;
  std::mutex FMutex;
  std::condition_variable FChanged;
  struct TTape {
    std::vector<std::string> Lines, Keys;
  };
  std::optional<TTape> FPending;
  bool FWriting = false;
  bool FStopping = false;
  std::string FLastError;
  std::thread FThread;  // started with the first request
};

}  // namespace numora

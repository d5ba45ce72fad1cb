// numora-cli: the terminal face of Numora Pro's libraries.

#include <charconv>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "CliCommand.h"

namespace numora::cli {

namespace {
std::map<std::string, CommandInfo>& Registry() {
  static std::map<std::string, CommandInfo> commands;
  return commands;
}

int PrintUsage(std::FILE* to) {
  std::fprintf(to,
               "usage: numora-cli COMMAND [ARGS...]\n       numora-cli --version\n\ncommands:\n");
  for (const auto& [name, info] : Registry()) std::fprintf(to, "  %s\n", info.usage);
  return to == stdout ? 0 : 2;
}
}  // namespace

bool RegisterCommand(const CommandInfo& info) {
  return Registry().emplace(info.name, info).second;
}

int Fail(const std::string& Message) {
  std::fprintf(stderr, "%s\n", Message.c_str());
  return 1;
}

std::string FullDigits(long double X) {
  char Buf[64];
  std::snprintf(Buf, sizeof Buf, "%.21Lg", X);
  return Buf;
}

std::optional<uint32_t> ReadWholeNumber(std::string_view S, uint32_t Max) {
  // Unsigned from_chars takes digits only: no sign, no blanks, no empty text.
  uint32_t N = 0;
  const auto [End, Error] = std::from_chars(S.data(), S.data() + S.size(), N);
  if (Error != std::errc() || End != S.data() + S.size() || N > Max) return std::nullopt;
  return N;
}

}  // namespace numora::cli

int main(int argc, char** argv) {
  using namespace numora::cli;
  if (argc < 2) return PrintUsage(stderr);
  const std::string name = argv[1];
  if (name == "help" || name == "--help" || name == "-h") return PrintUsage(stdout);
  if (name == "--version") {
    std::printf("numora-cli %s\n", NUMORA_VERSION);
    return 0;
  }
  auto it = Registry().find(name);
  if (it == Registry().end()) {
    std::fprintf(stderr, "numora-cli: unknown command '%s'\n", name.c_str());
    return PrintUsage(stderr);
  }
  return it->second.run(std::vector<std::string>(argv + 2, argv + argc));
}

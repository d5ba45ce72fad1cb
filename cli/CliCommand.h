#pragma once
// numora-cli subcommands register themselves here, one source file each, so that every
// subsystem adds its own without touching the others.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace numora::cli {

// Receives the arguments after the subcommand's name; returns the process exit status.
using CommandFn = int (*)(const std::vector<std::string>& args);

struct CommandInfo {
  const char* name;
  const char* usage;  // one line, shown by `numora-cli help`
  CommandFn run;
};

bool RegisterCommand(const CommandInfo& info);

// Shared by the subcommands for their arguments and failures.
// Prints Message on standard error; returns the failure status 1.
int Fail(const std::string& Message);
// S as a whole number from 0 to Max in plain decimal digits, or nothing.
std::optional<uint32_t> ReadWholeNumber(std::string_view S, uint32_t Max);
// X with 21 significant digits (printf's %.21Lg): enough to tell every extended value apart.
std::string FullDigits(long double X);

}  // namespace numora::cli

#define NUMORA_CLI_COMMAND(ident, name, usage, fn)  \
  static const bool numora_cli_registered_##ident = \
      ::numora::cli::RegisterCommand({name, usage, fn})

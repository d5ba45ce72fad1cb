#pragma once
// numora-cli subcommands register themselves here, one source file each, so that every
// subsystem adds its own without touching the others.

#include <string>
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

}  // namespace numora::cli

#define NUMORA_CLI_COMMAND(ident, name, usage, fn)  \
  static const bool numora_cli_registered_##ident = \
      ::numora::cli::RegisterCommand({name, usage, fn})

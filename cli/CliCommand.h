#pragma once
// numora-cli subcommands register themselves here, one source file each, so that every
// subsystem adds its own without touching the others. Each declares its arguments and
// options on a CLI11 subcommand; the help texts are generated from those declarations.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace numora::cli {

// Runs a parsed subcommand; returns the process exit status.
using CommandRun = std::function<int()>;
// Adds a subcommand to Parent (the program, or a command with verbs such as `xls`).
using CommandSetup = void (*)(CLI::App& Parent);

struct CommandInfo {
  const char* name;
  CommandSetup setup;
};

bool RegisterCommand(const CommandInfo& info);

// A subcommand NAME of Parent. Usage is its synopsis without "numora-cli " (the line
// `numora-cli help` lists and its own help starts with); Summary says what it does;
// UsageStatus is the exit status when its arguments cannot be taken. Arguments it does
// not know are kept for the program to refuse in one voice.
CLI::App& AddCommand(CLI::App& Parent, const char* Name, const char* Usage, const char* Summary,
                     int UsageStatus);
// What runs when Command is the one named on the command line.
void OnRun(CLI::App& Command, CommandRun Run);
// A value option (NAME VALUE or NAME=VALUE) read as text, the last one given winning: the
// commands check values themselves, with their own messages.
void AddText(CLI::App& Command, const char* Name, const char* ValueName,
             std::optional<std::string>& Value, const char* Help, bool Required = false);
// A positional argument read as text.
void AddArgument(CLI::App& Command, const char* Name, std::optional<std::string>& Value,
                 const char* Help, bool Required);
// Any number of positional arguments read as text, in order.
void AddArguments(CLI::App& Command, const char* Name, std::vector<std::string>& Values,
                  const char* Help);
// Word as the command line gave it (words that begin with a dash are marked while parsing,
// so that they are read as arguments rather than as unknown options).
std::string Unmarked(std::string Word);

// Shared by the subcommands for their arguments and failures.
// Prints Message on standard error; returns the failure status 1.
int Fail(const std::string& Message);
// S as a whole number from 0 to Max in plain decimal digits, or nothing.
std::optional<uint32_t> ReadWholeNumber(std::string_view S, uint32_t Max);
// X with 21 significant digits (printf's %.21Lg): enough to tell every extended value apart.
std::string FullDigits(long double X);

}  // namespace numora::cli

#define NUMORA_CLI_COMMAND(ident, name, setup) \
  static const bool numora_cli_registered_##ident = ::numora::cli::RegisterCommand({name, setup})

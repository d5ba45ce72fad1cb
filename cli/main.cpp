// numora-cli: the terminal face of Numora Pro's libraries.

#include <CLI/CLI.hpp>
#include <algorithm>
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

// What the program knows of each command besides CLI11's declarations.
struct CommandText {
  std::string usage;
  int usageStatus = 2;
  CommandRun run;
};

std::map<const CLI::App*, CommandText>& Commands() {
  static std::map<const CLI::App*, CommandText> commands;
  return commands;
}

constexpr const char* ProgramUsage = "COMMAND [ARGS...]\n       numora-cli --version";

// "numora-cli xls check" for the verb check of xls.
std::string CommandPath(const CLI::App& Command) {
  if (!Command.get_parent()) return Command.get_name();
  return CommandPath(*Command.get_parent()) + " " + Command.get_name();
}

// Help with the synopses as `numora-cli help` has always listed them: a usage line, then
// under "commands:" one synopsis a line (what the bash completion reads), each with its
// summary below.
// Text wrapped at 79 columns, every line after Indent.
std::string Wrapped(const std::string& Text, std::size_t Indent) {
  std::string Out, Line;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    std::size_t End = Text.find(' ', Start);
    if (End == std::string::npos) End = Text.size();
    const std::string Word = Text.substr(Start, End - Start);
    if (!Line.empty() && Indent + Line.size() + 1 + Word.size() > 79) {
      Out += std::string(Indent, ' ') + Line + "\n";
      Line.clear();
    }
    Line += (Line.empty() ? "" : " ") + Word;
    Start = End + 1;
  }
  if (!Line.empty()) Out += std::string(Indent, ' ') + Line + "\n";
  return Out;
}

class HelpFormatter : public CLI::Formatter {
 public:
  // The usage first, then what the command does.
  std::string make_description(const CLI::App*) const override { return ""; }

  std::string make_usage(const CLI::App* App, std::string) const override {
    std::string Out = "usage: numora-cli " + Commands().at(App).usage + "\n";
    if (!App->get_description().empty()) Out += "\n" + Wrapped(App->get_description(), 0);
    return Out;
  }

  std::string make_subcommands(const CLI::App* App, CLI::AppFormatMode) const override {
    std::string Out;
    for (const CLI::App* Sub : App->get_subcommands({})) {
      if (Sub->get_group().empty()) continue;  // hidden
      if (Out.empty()) Out = "\ncommands:\n";
      Out += "  " + Commands().at(Sub).usage + "\n";
      Out += Wrapped(Sub->get_description(), 6);
    }
    return Out;
  }
};

// The command named last on the command line (a verb of xls rather than xls).
CLI::App& Innermost(CLI::App& App) {
  CLI::App* Command = &App;
  for (std::vector<CLI::App*> Subs; !(Subs = Command->get_subcommands()).empty();)
    Command = Subs.front();
  return *Command;
}

std::string HelpOf(const CLI::App& Command) {
  // App::help() would describe the command named on the line (`help` itself).
  return Command.get_formatter()->make_help(&Command, Command.get_name(),
                                            CLI::AppFormatMode::Normal);
}

// Why Command cannot take its arguments, then its synopsis; returns its failure status.
int UsageError(const CLI::App& Command, const std::string& Reason) {
  const CommandText& Text = Commands().at(&Command);
  if (!Reason.empty())
    std::fprintf(stderr, "%s: %s\n", CommandPath(Command).c_str(), Reason.c_str());
  std::fprintf(stderr, "usage: numora-cli %s\n", Text.usage.c_str());
  return Text.usageStatus;
}

// A word such as "-x", "-5" or "-(x+y)": CLI11 reads a dash and a letter or sign as a short
// option, but this program's only short options are -h and -v. Such words reach CLI11 behind
// a mark no command line holds, as arguments or option values, and the mark is taken off
// where each value is stored (Unmarked).
constexpr char DashMark = '\x1f';

bool LooksLikeShortOption(const std::string& Word) {
  return Word.size() > 1 && Word[0] == '-' && Word[1] != '-' && Word != "-h" && Word != "-v";
}

std::vector<std::string> Marked(std::vector<std::string> Args) {
  for (std::string& Word : Args) {
    if (Word == "--") break;  // after it every word is an argument already
    if (LooksLikeShortOption(Word)) Word.insert(Word.begin(), DashMark);
  }
  return Args;
}

// CLI11's parse failures in this program's words.
std::string Reason(const CLI::ParseError& Error) {
  std::string What = Error.what();
  std::erase(What, DashMark);
  // "--decimals: 1 required TEXT missing": an option at the end without its value.
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&Error) &&
      What.find(" required ") != std::string::npos && What.ends_with(" missing"))
    return What.substr(0, What.find(": ")) + " needs a value";
  return What;
}

// The arguments no command took, in order ("--" only ends the options).
std::vector<std::string> Unexpected(const CLI::App& App) {
  std::vector<std::string> Out;
  for (const std::string& Arg : App.remaining(true))
    if (Arg != "--") Out.push_back(Unmarked(Arg));
  return Out;
}

// Sets the program up and runs the command line Args (without the program's name).
int RunProgram(const std::vector<std::string>& Args) {
  CLI::App Program(
      "Numora Pro's calculation libraries from a terminal: the calculator engine, "
      "unit conversion, mixed fractions, home loans, the 3D plotter's formulas and "
      "Excel 97 workbooks.",
      "numora-cli");
  Program.formatter(std::make_shared<HelpFormatter>());
  bool Version = false;
  Program.allow_extras();
  Program.require_subcommand(0, 1);
  Program.add_flag("--version", Version, "Prints the version and ends");
  Commands()[&Program] = {ProgramUsage, 2, {}};
  for (const auto& [name, info] : Registry()) info.setup(Program);

  // `help [COMMAND]`: the same as --help, of the program or of one command.
  std::optional<std::string> Topic;
  CLI::App& Help = AddCommand(Program, "help", "help [COMMAND]", "", 2);
  Help.group("");  // --help's twin: named in the man page, not among the commands
  AddArgument(Help, "COMMAND", Topic, "the command to describe", false);
  OnRun(Help, [&] {
    if (!Topic) {
      std::fputs(HelpOf(Program).c_str(), stdout);
      return 0;
    }
    if (!Registry().count(*Topic)) {
      std::fprintf(stderr, "numora-cli: unknown command '%s'\n", Topic->c_str());
      return 2;
    }
    std::fputs(HelpOf(*Program.get_subcommand(*Topic)).c_str(), stdout);
    return 0;
  });

  std::optional<std::string> Failure;  // why the line cannot be taken
  try {
    const std::vector<std::string> Words = Marked(Args);
    Program.parse(std::vector<std::string>(Words.rbegin(), Words.rend()));  // as CLI11 takes them
  } catch (const CLI::CallForHelp& Help) {
    return Program.exit(Help);
  } catch (const CLI::ParseError& Error) {
    Failure = Reason(Error);
  }
  CLI::App& Command = Innermost(Program);
  const std::vector<std::string> Extra = Unexpected(Program);
  if (Failure) return UsageError(Command, *Failure);
  if (&Command == &Program) {
    if (Version && Extra.empty()) {
      std::printf("numora-cli %s\n", NUMORA_VERSION);
      return 0;
    }
    if (!Extra.empty())
      std::fprintf(stderr, "numora-cli: unknown command '%s'\n", Extra[0].c_str());
    std::fputs(HelpOf(Program).c_str(), stderr);
    return 2;
  }
  const CommandText& Text = Commands().at(&Command);
  if (!Text.run) {
    // A command of verbs (xls) without one it knows.
    return UsageError(Command,
                      Extra.empty() ? std::string() : "unknown command '" + Extra[0] + "'");
  }
  if (!Extra.empty()) return UsageError(Command, "unexpected argument '" + Extra[0] + "'");
  return Text.run();
}

}  // namespace

bool RegisterCommand(const CommandInfo& info) {
  return Registry().emplace(info.name, info).second;
}

CLI::App& AddCommand(CLI::App& Parent, const char* Name, const char* Usage, const char* Summary,
                     int UsageStatus) {
  CLI::App& Command = *Parent.add_subcommand(Name, Summary);
  Command.allow_extras();
  // One verb a command line: a later word that names another command is an argument.
  Command.require_subcommand(0, 1);
  Commands()[&Command] = {Usage, UsageStatus, {}};
  return Command;
}

void OnRun(CLI::App& Command, CommandRun Run) {
  Commands().at(&Command).run = std::move(Run);
}

void AddText(CLI::App& Command, const char* Name, const char* ValueName,
             std::optional<std::string>& Value, const char* Help, bool Required) {
  Command
      .add_option_function<std::string>(
          Name, [&Value](const std::string& V) { Value = Unmarked(V); }, Help)
      ->option_text(ValueName)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->required(Required);
}

void AddArgument(CLI::App& Command, const char* Name, std::optional<std::string>& Value,
                 const char* Help, bool Required) {
  Command
      .add_option_function<std::string>(
          Name, [&Value](const std::string& V) { Value = Unmarked(V); }, Help)
      ->required(Required);
}

void AddArguments(CLI::App& Command, const char* Name, std::vector<std::string>& Values,
                  const char* Help) {
  Command
      .add_option_function<std::vector<std::string>>(
          Name,
          [&Values](const std::vector<std::string>& Words) {
            Values.clear();
            for (const std::string& Word : Words) Values.push_back(Unmarked(Word));
          },
          Help)
      ->type_name("");
}

std::string Unmarked(std::string Word) {
  if (!Word.empty() && Word.front() == DashMark) Word.erase(Word.begin());
  return Word;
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
  return numora::cli::RunProgram(std::vector<std::string>(argv + 1, argv + argc));
}

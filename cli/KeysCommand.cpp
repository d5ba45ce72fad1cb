// numora-cli keys: drives one calculation engine, set up as the calculator window sets it up
// on a first run, with key tokens given as arguments or read line by line from stdin.

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmCalcKeys.h"
#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace numora::cli {
namespace {

std::optional<uint8_t> ReadByte(std::string_view S) {
  if (const auto N = ReadWholeNumber(S, UINT8_MAX)) return static_cast<uint8_t>(*N);
  return std::nullopt;
}

using TArgumentAction = void (*)(INmCalcEngine& Engine, std::string_view Argument);

// Keys of the command line alone, each written as a prefix and its argument.
struct TArgumentToken {
  const char* Prefix;
  TArgumentAction Run;
  bool (*GoodArgument)(std::string_view);
};

const TArgumentToken ArgumentTokens[] = {
    {"dec:", [](INmCalcEngine& E, std::string_view A) { E.SetDecimals(*ReadByte(A)); },
     [](std::string_view A) { return ReadByte(A).has_value(); }},
    {"value:", [](INmCalcEngine& E, std::string_view A) { E.EnterValue(ParseValue(A)); },
     [](std::string_view) { return true; }},
    {"text:", [](INmCalcEngine& E, std::string_view A) { E.EnterValueText(A); },
     [](std::string_view) { return true; }},
};

// A calculator key, or a command-line key with its argument.
struct TKeyStep {
  const TNmCalcKey* Key = nullptr;
  TArgumentAction RunWithArgument = nullptr;
  std::string Argument;

  void Run(INmCalcEngine& Engine) const {
    if (Key)
      Key->Run(Engine);
    else
      RunWithArgument(Engine, Argument);
  }
};

// Turns one token into steps; false when it is unknown or its argument is bad. A number
// such as 12.5 or 1E-3 is typed character by character.
bool AddSteps(std::string_view Token, std::vector<TKeyStep>& Steps) {
  if (const TNmCalcKey* Key = FindNmCalcKey(Token)) {
    Steps.push_back({Key, nullptr, {}});
    return true;
  }
  for (const TArgumentToken& Key : ArgumentTokens) {
    const std::string_view Prefix = Key.Prefix;
    if (Token.substr(0, Prefix.size()) == Prefix) {
      const std::string_view Argument = Token.substr(Prefix.size());
      if (!Key.GoodArgument(Argument)) return false;
      Steps.push_back({nullptr, Key.Run, std::string(Argument)});
      return true;
    }
  }
  if (Token.find_first_of("0123456789") == std::string_view::npos ||
      Token.find_first_not_of("0123456789.,E+-") != std::string_view::npos)
    return false;
  for (char Ch : Token) Steps.push_back({FindNmCalcKey(std::string_view(&Ch, 1)), nullptr, {}});
  return true;
}

// Reads the steps of all tokens, or names the first bad one on stderr.
bool ReadSteps(const std::vector<std::string>& Tokens, std::vector<TKeyStep>& Steps) {
  for (const std::string& Token : Tokens) {
    if (!AddSteps(Token, Steps)) {
      std::fprintf(stderr, "numora-cli keys: unknown key '%s'\n", Token.c_str());
      return false;
    }
  }
  return true;
}

struct TKeysOptions {
  TNmEngineSettings Engine;  // the calculator's first-run settings unless options say else
  int Decimals = TNmEngineSettings().Decimals;  // beyond the window's 0 to 10
  bool Degrees = false;
  bool UseGradians = false;
  bool StripZeros = false;
  bool Json = false;
  TNmSeparators Separators;
};

// One character of UTF-8 that cannot be mistaken for part of a number.
bool GoodSeparator(const std::string& S) {
  if (S.empty() || S.find_first_of("0123456789Ee+-") != std::string::npos) return false;
  const unsigned char Lead = static_cast<unsigned char>(S[0]);
  const size_t Length = Lead < 0x80    ? 1
                        : Lead >= 0xF0 ? 4
                        : Lead >= 0xE0 ? 3
                        : Lead >= 0xC0 ? 2
                                       : 0;
  if (Length != S.size()) return false;
  for (size_t I = 1; I < S.size(); ++I)
    if ((static_cast<unsigned char>(S[I]) & 0xC0) != 0x80) return false;
  return true;
}

int OptionError(const std::string& Message) {
  std::fprintf(stderr, "numora-cli keys: %s\n", Message.c_str());
  return 2;
}

// The options as given, before they are checked.
struct TKeysArgs {
  TKeysOptions Options;
  std::optional<std::string> Decimals, DecimalSep, ThousandsSep;
  std::vector<std::string> Keys;
};

// Checks the options' values into Args.Options; false after saying what is wrong.
bool ReadOptions(TKeysArgs& Args) {
  TKeysOptions& Options = Args.Options;
  if (Args.Decimals) {
    const auto N = ReadByte(*Args.Decimals);
    if (!N) return OptionError("--decimals needs a number from 0 to 255"), false;
    Options.Decimals = *N;
  }
  const std::pair<const char*, const std::optional<std::string>*> Separators[] = {
      {"--decimal-sep", &Args.DecimalSep}, {"--thousands-sep", &Args.ThousandsSep}};
  for (const auto& [Name, Value] : Separators) {
    if (!*Value) continue;
    if (!GoodSeparator(**Value))
      return OptionError(std::string(Name) + " needs one character that is not a digit, sign or E"),
             false;
    (Value == &Args.DecimalSep ? Options.Separators.Decimal : Options.Separators.Thousands) =
        **Value;
  }
  if (Options.Separators.Decimal == Options.Separators.Thousands)
    return OptionError("the decimal and thousands separators must differ"), false;
  return true;
}

class TKeysSession {
 public:
  explicit TKeysSession(const TKeysOptions& Options)
      : Options(Options), Engine(CreateCalcEngine()) {
    // The window's start-up: its handlers, then the engine started with its settings.
    Engine->SetOnTrailAdd([this](INmCalcEngine& E) { Tape.push_back(E.GetLastTrailLine()); });
    TNmEngineSettings Settings = Options.Engine;
    Settings.Radians = !Options.Degrees;
    StartCalcEngine(*Engine, Settings);
    // Options beyond what the window offers.
    Engine->SetDecimals(static_cast<uint8_t>(Options.Decimals));
    Engine->SetUseGradians(Options.UseGradians);
    Engine->SetStripTrailingZeros(Options.StripZeros);
  }

  void Perform(const std::vector<TKeyStep>& Steps) {
    for (const TKeyStep& Step : Steps) Step.Run(*Engine);
  }

  void Print() const {
    if (!Options.Json) {
      std::printf("%s\n", Engine->GetDisplay().c_str());
    } else {
      JsonWriter Json;
      Json.BeginObject();
      Json.Key("display").String(Engine->GetDisplay());
      Json.Key("memory").String(Engine->GetMemoryText());
      Json.Key("error").String(Engine->GetErrorMessage());
      Json.Key("angle").String(Engine->GetAngleModeText());
      Json.Key("inverse").Bool(Engine->GetInverse());
      Json.Key("hyperbolic").Bool(Engine->GetHyperbolic());
      Json.Key("tape").BeginArray();
      for (const std::string& Line : Tape) Json.String(Line);
      Json.EndArray();
      Json.Key("trail").BeginArray();
      for (int32_t I = 0; I < Engine->GetTrailCount(); ++I)
        Json.String(Engine->GetTrailLine(static_cast<uint16_t>(I)));
      Json.EndArray();
      Json.EndObject();
      std::printf("%s\n", Json.str().c_str());
    }
    std::fflush(stdout);
  }

 private:
  TKeysOptions Options;
  std::shared_ptr<INmCalcEngine> Engine;
  std::vector<std::string> Tape;
};

int RunKeys(TKeysArgs& Args) {
  if (!ReadOptions(Args)) return 2;
  const TKeysOptions& Options = Args.Options;
  const TNmSeparators Separators = Options.Separators;
  SetLocaleHook([Separators] { return Separators; });
  TKeysSession Session(Options);

  if (!Args.Keys.empty()) {
    std::vector<TKeyStep> Steps;
    if (!ReadSteps(Args.Keys, Steps)) return 2;
    Session.Perform(Steps);
    Session.Print();
    return 0;
  }

  // Interactive: one line of keys at a time; a line with an unknown key is skipped whole.
  if (isatty(STDIN_FILENO))
    std::fprintf(stderr,
                 "Numora Pro keys: type keys separated by blanks (12 + 3 =), Ctrl-D ends.\n");
  std::string Line;
  while (std::getline(std::cin, Line)) {
    std::istringstream In(Line);
    std::vector<std::string> Tokens;
    for (std::string Token; In >> Token;) Tokens.push_back(Token);
    std::vector<TKeyStep> Steps;
    if (!ReadSteps(Tokens, Steps)) continue;
    Session.Perform(Steps);
    Session.Print();
  }
  return 0;
}

// Options stand in front of the keys: from the first key on every word is a key, so that
// "-", "+/-" or a key that looks like an option is pressed, never read as an option (a key
// may also follow "--"). A word such as "-" or "-5" is never an option.
void SetUp(CLI::App& Parent) {
  CLI::App& Command = AddCommand(
      Parent, "keys",
      "keys [--decimals N] [--immediate] [--degrees] [--gradians] [--no-grouping] [--lakh] "
      "[--no-memory-history] [--strip-zeros] [--decimal-sep C] [--thousands-sep C] [--json] "
      "[KEY ...]",
      "Presses the calculator's keys and prints the display after the last one; without keys, "
      "reads them line by line from standard input and prints the display after each line.",
      2);
  Command.positionals_at_end();
  static TKeysArgs Args;
  TKeysOptions& O = Args.Options;
  AddText(Command, "--decimals", "N", Args.Decimals, "the decimals shown, 0 to 255 (default 2)");
  Command.add_flag_function(
      "--immediate", [](std::int64_t) { Args.Options.Engine.UsePrefix = false; },
      "functions act on the value shown (sqrt after 9) instead of the value typed next");
  Command.add_flag("--degrees", O.Degrees, "angles in degrees (default radians)");
  Command.add_flag("--gradians", O.UseGradians, "the angle key offers gradians too");
  Command.add_flag_function(
      "--no-grouping", [](std::int64_t) { Args.Options.Engine.UseThousandsSep = false; },
      "no thousands separators");
  Command.add_flag_function(
      "--lakh", [](std::int64_t) { Args.Options.Engine.UseLakhFormatting = true; },
      "group as lakhs and crores (1,23,45,678)");
  Command.add_flag_function(
      "--no-memory-history", [](std::int64_t) { Args.Options.Engine.UseMemoryHistory = false; },
      "memory keys leave no line on the tape");
  Command.add_flag("--strip-zeros", O.StripZeros, "no trailing zeros after the decimal point");
  AddText(Command, "--decimal-sep", "C", Args.DecimalSep, "the decimal separator (default .)");
  AddText(Command, "--thousands-sep", "C", Args.ThousandsSep,
          "the thousands separator (default ,)");
  Command.add_flag("--json", O.Json, "the whole state as JSON: display, memory, tape, trail...");
  AddArguments(Command, "KEY", Args.Keys,
               "a number (typed digit by digit), an operator, a function, a constant or a "
               "memory key; dec:N sets the decimals, value:X and text:T enter a value");
  OnRun(Command, [] { return RunKeys(Args); });
}

}  // namespace

NUMORA_CLI_COMMAND(keys, "keys", SetUp);

}  // namespace numora::cli

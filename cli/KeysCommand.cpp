// numora-cli keys: drives one calculation engine, set up as the calculator window sets it up
// on a first run, with key tokens given as arguments or read line by line from stdin.

#include <unistd.h>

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
#include "numora/NmCalcEngine.h"
#include "numora/NmCalcKeys.h"
#include "numora/NmLocale.h"
#include "numora/NmNumText.h"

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

// Reads the options in front of the keys; returns the index of the first key, or -1.
int ReadOptions(const std::vector<std::string>& Args, TKeysOptions& Options) {
  struct TFlag {
    const char* Name;
    bool TKeysOptions::*Field;
    bool Value;
  };
  static const TFlag Flags[] = {
      {"--degrees", &TKeysOptions::Degrees, true},
      {"--gradians", &TKeysOptions::UseGradians, true},
      {"--strip-zeros", &TKeysOptions::StripZeros, true},
      {"--json", &TKeysOptions::Json, true},
  };
  size_t I = 0;
  for (; I < Args.size() && Args[I].rfind("--", 0) == 0; ++I) {
    const std::string& Arg = Args[I];
    bool Known = false;
    for (const TFlag& Flag : Flags) {
      if (Arg == Flag.Name) {
        Options.*Flag.Field = Flag.Value;
        Known = true;
      }
    }
    struct TEngineFlag {
      const char* Name;
      bool TNmEngineSettings::*Field;
      bool Value;
    };
    static const TEngineFlag EngineFlags[] = {
        {"--immediate", &TNmEngineSettings::UsePrefix, false},
        {"--no-grouping", &TNmEngineSettings::UseThousandsSep, false},
        {"--lakh", &TNmEngineSettings::UseLakhFormatting, true},
        {"--no-memory-history", &TNmEngineSettings::UseMemoryHistory, false},
    };
    for (const TEngineFlag& Flag : EngineFlags) {
      if (Arg == Flag.Name) {
        Options.Engine.*Flag.Field = Flag.Value;
        Known = true;
      }
    }
    if (Known) continue;
    if (Arg != "--decimals" && Arg != "--decimal-sep" && Arg != "--thousands-sep")
      return OptionError("unknown option '" + Arg + "'"), -1;
    if (I + 1 >= Args.size()) return OptionError(Arg + " needs a value"), -1;
    const std::string& Value = Args[++I];
    if (Arg == "--decimals") {
      const auto N = ReadByte(Value);
      if (!N) return OptionError("--decimals needs a number from 0 to 255"), -1;
      Options.Decimals = *N;
    } else if (!GoodSeparator(Value)) {
      return OptionError(Arg + " needs one character that is not a digit, sign or E"), -1;
    } else {
      (Arg == "--decimal-sep" ? Options.Separators.Decimal : Options.Separators.Thousands) = Value;
    }
  }
  if (Options.Separators.Decimal == Options.Separators.Thousands)
    return OptionError("the decimal and thousands separators must differ"), -1;
  return static_cast<int>(I);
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

int RunKeys(const std::vector<std::string>& Args) {
  TKeysOptions Options;
  const int First = ReadOptions(Args, Options);
  if (First < 0) return 2;
  const TNmSeparators Separators = Options.Separators;
  SetLocaleHook([Separators] { return Separators; });
  TKeysSession Session(Options);

  if (static_cast<size_t>(First) < Args.size()) {
    std::vector<TKeyStep> Steps;
    if (!ReadSteps({Args.begin() + First, Args.end()}, Steps)) return 2;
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

}  // namespace

NUMORA_CLI_COMMAND(keys, "keys",
                   "keys [--decimals N] [--immediate] [--degrees] [--gradians] [--no-grouping] "
                   "[--lakh] [--no-memory-history] [--strip-zeros] [--decimal-sep C] "
                   "[--thousands-sep C] [--json] [KEY ...]",
                   RunKeys);

}  // namespace numora::cli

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
#include "numora/NmLocale.h"
#include "numora/NmNumText.h"

namespace numora::cli {
namespace {

using TKeyAction = void (*)(INmCalcEngine& Engine, std::string_view Argument);

std::optional<uint8_t> ReadByte(std::string_view S) {
  if (const auto N = ReadWholeNumber(S, UINT8_MAX)) return static_cast<uint8_t>(*N);
  return std::nullopt;
}

bool AnyArgument(std::string_view) {
  return true;
}
bool ByteArgument(std::string_view S) {
  return ReadByte(S).has_value();
}

template <uint8_t D>
void Digit(INmCalcEngine& E, std::string_view) {
  E.EnterDigit(D);
}

template <void (INmCalcEngine::*Operation)()>
void Call(INmCalcEngine& E, std::string_view) {
  (E.*Operation)();
}

struct TKeyToken {
  const char* Name;  // for a token with an argument, the prefix before it
  TKeyAction Run;
  bool (*TakesArgument)(std::string_view) = nullptr;  // checks the argument when there is one
};

// Every key token and the engine operation it performs.
const TKeyToken KeyTokens[] = {
    {"0", Digit<0>},
    {"1", Digit<1>},
    {"2", Digit<2>},
    {"3", Digit<3>},
    {"4", Digit<4>},
    {"5", Digit<5>},
    {"6", Digit<6>},
    {"7", Digit<7>},
    {"8", Digit<8>},
    {"9", Digit<9>},
    {".", Call<&INmCalcEngine::EnterPoint>},
    {",", Call<&INmCalcEngine::EnterThousandSeparator>},
    {"E", Call<&INmCalcEngine::EnterExponent>},
    {"+", Call<&INmCalcEngine::Add>},
    {"-", Call<&INmCalcEngine::Subtract>},
    {"*", Call<&INmCalcEngine::Multiply>},
    {"/", Call<&INmCalcEngine::Divide>},
    {"^", Call<&INmCalcEngine::Power>},
    {"%", Call<&INmCalcEngine::Percent>},
    {"(", Call<&INmCalcEngine::OpenBracket>},
    {")", Call<&INmCalcEngine::CloseBracket>},
    {"=", Call<&INmCalcEngine::Equals>},
    {"+/-", Call<&INmCalcEngine::ChangeSign>},
    {"BS", Call<&INmCalcEngine::Backspace>},
    {"C", Call<&INmCalcEngine::Clear>},
    {"AC",
     [](INmCalcEngine& E, std::string_view) {
       // As the window's button does: the tape shows where the calculation restarted.
       E.AllClear();
       E.AddTrailSeparator();
     }},
    {"inv", Call<&INmCalcEngine::ToggleInverse>},
    {"hyp", Call<&INmCalcEngine::ToggleHyperbolic>},
    {"rad", Call<&INmCalcEngine::ToggleAngleMode>},
    {"sin", Call<&INmCalcEngine::Sin>},
    {"cos", Call<&INmCalcEngine::Cos>},
    {"tan", Call<&INmCalcEngine::Tan>},
    {"log", Call<&INmCalcEngine::Log>},
    {"ln", Call<&INmCalcEngine::Ln>},
    {"log2", Call<&INmCalcEngine::Log2>},
    {"sqrt", Call<&INmCalcEngine::SquareRoot>},
    {"x^2", Call<&INmCalcEngine::Square>},
    {"1/x", Call<&INmCalcEngine::Reciprocal>},
    {"abs", Call<&INmCalcEngine::AbsValue>},
    {"floor", Call<&INmCalcEngine::Floor>},
    {"ceil", Call<&INmCalcEngine::Ceiling>},
    {"sign", Call<&INmCalcEngine::Sign>},
    {"gamma", Call<&INmCalcEngine::Gamma>},
    {"lngamma", Call<&INmCalcEngine::LnGamma>},
    {"round", [](INmCalcEngine& E, std::string_view) { E.Round(0); }},
    {"pi", Call<&INmCalcEngine::EnterPi>},
    {"e", Call<&INmCalcEngine::EnterE>},
    {"euler", Call<&INmCalcEngine::EnterEulerGamma>},
    {"c", Call<&INmCalcEngine::EnterSpeedOfLight>},
    {"g", Call<&INmCalcEngine::EnterGravity>},
    {"rand", Call<&INmCalcEngine::EnterRandom>},
    {"MC", Call<&INmCalcEngine::MemoryClear>},
    {"M+", Call<&INmCalcEngine::MemoryAdd>},
    {"M-", Call<&INmCalcEngine::MemorySubtract>},
    {"MR", Call<&INmCalcEngine::MemoryRecall>},
    {"dec:", [](INmCalcEngine& E, std::string_view A) { E.SetDecimals(*ReadByte(A)); },
     ByteArgument},
    {"value:", [](INmCalcEngine& E, std::string_view A) { E.EnterValue(ParseValue(A)); },
     AnyArgument},
    {"text:", [](INmCalcEngine& E, std::string_view A) { E.EnterValueText(A); }, AnyArgument},
};

struct TKeyStep {
  TKeyAction Run;
  std::string Argument;
};

const TKeyToken* FindToken(std::string_view Name) {
  for (const TKeyToken& Token : KeyTokens)
    if (!Token.TakesArgument && Name == Token.Name) return &Token;
  return nullptr;
}

// Turns one token into steps; false when it is unknown or its argument is bad. A number
// such as 12.5 or 1E-3 is typed character by character.
bool AddSteps(std::string_view Token, std::vector<TKeyStep>& Steps) {
  if (const TKeyToken* Key = FindToken(Token)) {
    Steps.push_back({Key->Run, {}});
    return true;
  }
  for (const TKeyToken& Key : KeyTokens) {
    const std::string_view Prefix = Key.Name;
    if (Key.TakesArgument && Token.substr(0, Prefix.size()) == Prefix) {
      const std::string_view Argument = Token.substr(Prefix.size());
      if (!Key.TakesArgument(Argument)) return false;
      Steps.push_back({Key.Run, std::string(Argument)});
      return true;
    }
  }
  if (Token.find_first_of("0123456789") == std::string_view::npos ||
      Token.find_first_not_of("0123456789.,E+-") != std::string_view::npos)
    return false;
  for (char Ch : Token) Steps.push_back({FindToken(std::string_view(&Ch, 1))->Run, {}});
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
  int Decimals = 2;
  bool Prefix = true;
  bool Degrees = false;
  bool UseGradians = false;
  bool Grouping = true;
  bool Lakh = false;
  bool MemoryHistory = true;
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
      {"--immediate", &TKeysOptions::Prefix, false},
      {"--degrees", &TKeysOptions::Degrees, true},
      {"--gradians", &TKeysOptions::UseGradians, true},
      {"--no-grouping", &TKeysOptions::Grouping, false},
      {"--lakh", &TKeysOptions::Lakh, true},
      {"--no-memory-history", &TKeysOptions::MemoryHistory, false},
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
    // The window's start-up: a clean engine, then its handlers, then its settings.
    Engine->AllClear();
    Engine->SetUseGradians(false);
    Engine->SetAutoScientific(false);
    Engine->SetScientificDisplay(false);
    Engine->SetOnTrailAdd([this](INmCalcEngine& E) { Tape.push_back(E.GetLastTrailLine()); });
    Engine->SetDecimals(static_cast<uint8_t>(Options.Decimals));
    Engine->SetAngleMode(Options.Degrees ? amDegrees : amRadians);
    Engine->SetUseGradians(Options.UseGradians);
    Engine->SetUsePrefix(Options.Prefix);
    Engine->SetUseMemoryHistory(Options.MemoryHistory);
    Engine->SetUseThousandsSep(Options.Grouping);
    Engine->SetUseLakhFormatting(Options.Lakh);
    Engine->SetStripTrailingZeros(Options.StripZeros);
  }

  void Perform(const std::vector<TKeyStep>& Steps) {
    for (const TKeyStep& Step : Steps) Step.Run(*Engine, Step.Argument);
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

#include "numora/calc/TapeKeys.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "numora/engine/NmNumText.h"

namespace numora {

std::string TapeLineOfTrail(std::string_view Line) {
  return Line == "%" ? std::string("% of") : std::string(Line);
}

std::string ExactValueText(extended X) {
  char Buf[64];
  const auto Result = std::to_chars(Buf, Buf + sizeof Buf, X);
  return std::string(Buf, Result.ptr);
}

std::optional<extended> ReadExactValueText(std::string_view Text) {
  extended X = 0;
  const char* End = Text.data() + Text.size();
  const auto Result = std::from_chars(Text.data(), End, X);
  if (Result.ec != std::errc() || Result.ptr != End) return std::nullopt;
  return X;
}

// "d2a1p1t1l0h1m0": decimals, radians, prefix functions, thousands separators, lakh
// grouping, memory history, then the memory's exact value.
std::string SettingsKeyText(const TNmEngineSettings& S) {
  std::string Text = "d" + std::to_string(S.Decimals);
  Text += S.Radians ? "a1" : "a0";
  Text += S.UsePrefix ? "p1" : "p0";
  Text += S.UseThousandsSep ? "t1" : "t0";
  Text += S.UseLakhFormatting ? "l1" : "l0";
  Text += S.UseMemoryHistory ? "h1" : "h0";
  return Text + "m" + ExactValueText(S.Memory);
}

std::optional<TNmEngineSettings> ReadSettingsKeyText(std::string_view Text) {
  TNmEngineSettings S;
  if (!Text.starts_with('d')) return std::nullopt;
  Text.remove_prefix(1);
  unsigned Decimals = 0;
  const auto Read = std::from_chars(Text.data(), Text.data() + Text.size(), Decimals);
  if (Read.ec != std::errc() || Decimals > 10) return std::nullopt;
  S.Decimals = uint8_t(Decimals);
  Text.remove_prefix(size_t(Read.ptr - Text.data()));
  for (auto [Letter, Field] : {std::pair{'a', &S.Radians},
                               {'p', &S.UsePrefix},
                               {'t', &S.UseThousandsSep},
                               {'l', &S.UseLakhFormatting},
                               {'h', &S.UseMemoryHistory}}) {
    if (Text.size() < 2 || Text[0] != Letter || (Text[1] != '0' && Text[1] != '1'))
      return std::nullopt;
    *Field = Text[1] == '1';
    Text.remove_prefix(2);
  }
  if (!Text.starts_with('m')) return std::nullopt;
  const std::optional<extended> Memory = ReadExactValueText(Text.substr(1));
  if (!Memory) return std::nullopt;
  S.Memory = *Memory;
  return S;
}

std::vector<std::string> SplitTapeKeys(std::string_view Keys) {
  std::vector<std::string> Result;
  size_t At = 0;
  while (At < Keys.size()) {
    size_t End = Keys.find(' ', At);
    if (End == std::string_view::npos) End = Keys.size();
    if (End > At) Result.emplace_back(Keys.substr(At, End - At));
    At = End + 1;
  }
  return Result;
}

std::string JoinTapeKeys(const std::vector<std::string>& Keys) {
  std::string Text;
  for (const std::string& Key : Keys) {
    if (!Text.empty()) Text += ' ';
    Text += Key;
  }
  return Text;
}

bool IsEntryKey(std::string_view Key) {
  if (Key.size() == 1 && Key[0] >= '0' && Key[0] <= '9') return true;
  for (std::string_view K : {".", "k.", ",", "E", "+/-", "BS", "C"})
    if (Key == K) return true;
  return false;
}

TNmCalcKeyboard::TNmCalcKeyboard(INmCalcEngine& Engine) : FEngine(Engine) {}

void TNmCalcKeyboard::SetTape(std::function<size_t()> Count,
                              std::function<std::string(size_t)> Line) {
  FTapeCount = std::move(Count);
  FTapeLine = std::move(Line);
}

template <typename F>
void TNmCalcKeyboard::Keyed(std::string Token, F&& Work) {
  // The settings the calculation starts from, and any change made between two keys, go
  // with the keys: a replay must format and compute as the user saw it.
  const std::string Settings = SettingsKeyText(EngineSettingsOf(FEngine));
  if (FChainStart)
    FPending.push_back("|" + Settings);
  else if (Settings != FSettings)
    FPending.push_back("!" + Settings);
  FChainStart = false;
  FPending.push_back(std::move(Token));
  FInKey = true;
  FFirstLine = true;
  Work();
  FInKey = false;
  FSettings = SettingsKeyText(EngineSettingsOf(FEngine));
}

void TNmCalcKeyboard::Press(const TNmCalcKey& Key) {
  const size_t KeysBefore = FKeys.size();
  Keyed(std::string(Key.Name), [&] {
    switch (Key.Pending) {
      case TNmPendingRule::Keep:
        Key.Run(FEngine);
        break;
      case TNmPendingRule::Clear:
        Key.Run(FEngine);
        FOperatorPending = false;
        break;
      case TNmPendingRule::Operator:
        // A minus right after an operator is the sign of the next operand ("3 * - 2"): the
        // engine reads it so as long as nothing is entered in between.
        if (FOperatorPending && Key.Name == "-") {
          Key.Run(FEngine);
          FOperatorPending = false;
          break;
        }
        if (FOperatorPending) RestoreOperand();
        {
          // A "+" or "-" that signs the next entry ("sqrt + 9" in prefix mode) writes no
          // operator line and leaves nothing pending.
          const uint64_t Lines = FLinesAdded;
          Key.Run(FEngine);
          FOperatorPending = FLinesAdded > Lines;
        }
        break;
      case TNmPendingRule::Equals:
        // An operator with nothing after it is the engine's to settle.
        Key.Run(FEngine);
        FOperatorPending = false;
        break;
    }
  });
  // A random number is kept as the value drawn: typed again, it must be the same.
  if (Key.Name == "rand" && FKeys.size() > KeysBefore) {
    std::vector<std::string> Keys = SplitTapeKeys(FKeys[KeysBefore]);
    if (!Keys.empty() && Keys.back() == "rand") {
      Keys.back() = "#" + ExactValueText(FEngine.GetCurrentValue());
      FKeys[KeysBefore] = JoinTapeKeys(Keys);
    }
  }
  // An all clear ends the calculation: what follows starts afresh.
  if (Key.Name == "AC") Break();
}

void TNmCalcKeyboard::PressKeypadPoint() {
  Keyed("k.", [this] { FEngine.EnterPoint(); });
}

void TNmCalcKeyboard::EnterValue(extended X) {
  Keyed("#" + ExactValueText(X), [&] {
    FEngine.EnterValue(X);
    FOperatorPending = false;
  });
}

void TNmCalcKeyboard::Break() {
  FChainStart = true;
  FPending.clear();
  FOperatorPending = false;
}

void TNmCalcKeyboard::ContinueFrom(const TNmCalcKeyboard& Other) {
  FOperatorPending = Other.FOperatorPending;
  FChainStart = Other.FChainStart;
  FSettings = Other.FSettings;
  FPending.clear();
}

void TNmCalcKeyboard::RestoreOperand() {
  const size_t Count = FTapeCount ? FTapeCount() : 0;
  if (Count == 0) return;
  // With a single line there is no line above the last one to re-enter.
  if (Count >= 2) FEngine.EnterValue(ParseValue(FTapeLine(Count - 2)));
  FOperatorPending = false;
}

void TNmCalcKeyboard::LineAdded() {
  ++FLinesAdded;
  if (!FInKey) {
    FKeys.emplace_back();  // the engine was driven around the keyboard
    return;
  }
  if (!FFirstLine) {
    FKeys.emplace_back(TapeKeysContinued);
    return;
  }
  FFirstLine = false;
  std::string Keys = JoinTapeKeys(FPending);
  FPending.clear();
  if (FEngine.GetLastTrailLineIsEntry()) Keys += " " + std::string(TapeEntryMark);
  FKeys.push_back(std::move(Keys));
}

std::vector<std::string> TNmCalcKeyboard::TakeKeys() {
  return std::exchange(FKeys, {});
}

}  // namespace numora

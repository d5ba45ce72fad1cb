#include "numora/calc/TapeReplay.h"

#include <algorithm>

#include "numora/calc/TapeFile.h"
#include "numora/calc/TapeKeys.h"
#include "numora/engine/NmLocale.h"

namespace numora {
namespace {

bool StartsCalculation(const std::string& Keys) {
  return Keys.starts_with('|');
}

// One key's lines on the tape: the keys, the lines they wrote, then the window's own lines
// that followed.
struct TPress {
  size_t FirstLine = 0;
  std::vector<std::string> Keys;
  std::vector<std::string> Lines;
  std::vector<std::string> Notes;
};

struct TCalculation {
  size_t First = 0, End = 0;  // lines [First, End) of the tape
  std::vector<TPress> Presses;
};

// The calculation Line belongs to; nothing when no kept keys lead to it.
std::optional<TCalculation> CalculationOf(const std::vector<std::string>& Lines,
                                          const std::vector<std::string>& Keys, size_t Line) {
  size_t First = Line + 1;
  while (First > 0 && !StartsCalculation(Keys[First - 1])) --First;
  if (First == 0) return std::nullopt;
  TCalculation C;
  C.First = First - 1;
  C.End = C.First + 1;
  while (C.End < Lines.size() && !StartsCalculation(Keys[C.End])) ++C.End;
  for (size_t I = C.First; I < C.End; ++I) {
    if (Keys[I] == TapeKeysContinued) {
      C.Presses.back().Lines.push_back(Lines[I]);
    } else if (Keys[I].empty()) {
      C.Presses.back().Notes.push_back(Lines[I]);
    } else {
      TPress P;
      P.FirstLine = I;
      P.Keys = SplitTapeKeys(Keys[I]);
      P.Lines.push_back(Lines[I]);
      C.Presses.push_back(std::move(P));
    }
  }
  return C;
}

struct TRun {
  bool BadKeys = false;
  std::vector<std::vector<std::string>> Lines, Keys;  // per press
  std::string Failure;
};

std::optional<TNmEngineSettings> StartSettings(const std::vector<std::string>& Keys) {
  if (Keys.empty() || !StartsCalculation(Keys[0])) return std::nullopt;
  return ReadSettingsKeyText(std::string_view(Keys[0]).substr(1));
}

// Presses one line's keys; false when they cannot be read.
bool TypeKeys(INmCalcEngine& Engine, TNmCalcKeyboard& Keyboard,
              const std::vector<std::string>& Keys) {
  for (const std::string& Key : Keys) {
    if (StartsCalculation(Key) || Key == TapeEntryMark) continue;
    if (Key.starts_with('!')) {
      const std::optional<TNmEngineSettings> S = ReadSettingsKeyText(Key.substr(1));
      if (!S) return false;
      ApplyEngineSettings(Engine, *S);
    } else if (Key.starts_with('#')) {
      const std::optional<extended> X = ReadExactValueText(Key.substr(1));
      if (!X) return false;
      Keyboard.EnterValue(*X);
    } else if (Key == "k.") {
      Keyboard.PressKeypadPoint();
    } else if (const TNmCalcKey* K = FindNmCalcKey(Key)) {
      Keyboard.Press(*K);
    } else {
      return false;
    }
  }
  return true;
}

// Types the presses again on a new engine; the tape before them is what an operator right
// after another reads its operand from.
TRun Run(const std::vector<std::string>& Before, size_t BeforeCount,
         const std::vector<TPress>& Presses) {
  TRun R;
  const std::optional<TNmEngineSettings> Start =
      Presses.empty() ? std::nullopt : StartSettings(Presses[0].Keys);
  if (!Start) {
    R.BadKeys = true;
    return R;
  }
  std::shared_ptr<INmCalcEngine> Engine = CreateCalcEngine();
  StartCalcEngine(*Engine, *Start);
  TNmCalcKeyboard Keyboard(*Engine);
  std::vector<std::string> Out;
  Keyboard.SetTape([&] { return BeforeCount + Out.size(); },
                   [&](size_t I) { return I < BeforeCount ? Before[I] : Out[I - BeforeCount]; });
  Engine->SetOnTrailAdd([&](INmCalcEngine& E) {
    Keyboard.LineAdded();
    Out.push_back(TapeLineOfTrail(E.GetLastTrailLine()));
  });
  Engine->SetOnError([&](INmCalcEngine& E) {
    if (R.Failure.empty()) R.Failure = E.GetErrorMessage();
  });
  for (const TPress& P : Presses) {
    const size_t From = Out.size();
    if (!TypeKeys(*Engine, Keyboard, P.Keys)) {
      R.BadKeys = true;
      return R;
    }
    R.Lines.emplace_back(Out.begin() + std::ptrdiff_t(From), Out.end());
    R.Keys.push_back(Keyboard.TakeKeys());
    Out.insert(Out.end(), P.Notes.begin(), P.Notes.end());
  }
  return R;
}

// The keys of the press with the typed entry replaced by the keys of another number; the
// modifiers and settings among them stay in their places.
std::vector<std::string> WithEntry(const std::vector<std::string>& Keys,
                                   const std::vector<std::string>& Entry) {
  std::vector<std::string> Result;
  if (Keys.size() < 2 || Keys.back() != TapeEntryMark) return Keys;
  const size_t Writer = Keys.size() - 2;  // the key that committed the entry
  bool Inserted = false;
  for (size_t I = 0; I < Writer; ++I) {
    // Before the key that wrote the line, a "+" or "-" wrote none: it signed the entry.
    if (IsEntryKey(Keys[I]) || Keys[I] == "+" || Keys[I] == "-") {
      if (!Inserted) Result.insert(Result.end(), Entry.begin(), Entry.end());
      Inserted = true;
    } else {
      Result.push_back(Keys[I]);
    }
  }
  if (!Inserted) Result.insert(Result.end(), Entry.begin(), Entry.end());
  Result.push_back(Keys[Writer]);
  Result.emplace_back(TapeEntryMark);
  return Result;
}

// Which of a key's new lines differ from its old ones: those outside the longest run of
// lines both share in order (a failure adds its error line, and the "=" after it is no
// change).
std::vector<bool> ChangedLines(const std::vector<std::string>& Old,
                               const std::vector<std::string>& New) {
  const size_t M = Old.size(), N = New.size();
  std::vector<std::vector<size_t>> Common(M + 1, std::vector<size_t>(N + 1, 0));
  for (size_t I = M; I-- > 0;)
    for (size_t J = N; J-- > 0;)
      Common[I][J] = Old[I] == New[J] ? Common[I + 1][J + 1] + 1
                                      : std::max(Common[I + 1][J], Common[I][J + 1]);
  std::vector<bool> Changed(N, true);
  for (size_t I = 0, J = 0; I < M && J < N;) {
    if (Old[I] == New[J]) {
      Changed[J] = false;
      ++I, ++J;
    } else if (Common[I + 1][J] >= Common[I][J + 1]) {
      ++I;
    } else {
      ++J;
    }
  }
  return Changed;
}

}  // namespace

std::optional<std::vector<std::string>> EntryKeysOf(std::string_view Text) {
  const std::optional<std::string> Plain = PlainTapeNumber(Text);
  if (!Plain) return std::nullopt;
  const std::string Decimal = DecimalSeparator();
  std::string_view S = *Plain;
  std::vector<std::string> Keys;
  bool Negative = false;
  if (S.starts_with('+') || S.starts_with('-')) Negative = S[0] == '-', S.remove_prefix(1);
  auto Digits = [&] {
    bool NonZero = false;
    while (!S.empty() && S[0] >= '0' && S[0] <= '9') {
      NonZero = NonZero || S[0] != '0';
      Keys.emplace_back(1, S[0]);
      S.remove_prefix(1);
    }
    return NonZero;
  };
  Digits();
  if (!Decimal.empty() && S.starts_with(Decimal)) {
    Keys.emplace_back(".");
    S.remove_prefix(Decimal.size());
    Digits();
  }
  if (Negative) Keys.emplace_back("+/-");
  if (S.starts_with('e') || S.starts_with('E')) {
    S.remove_prefix(1);
    bool NegativeExponent = false;
    if (S.starts_with('+') || S.starts_with('-'))
      NegativeExponent = S[0] == '-', S.remove_prefix(1);
    Keys.emplace_back("E");
    // An exponent of zero has no sign to change.
    if (Digits() && NegativeExponent) Keys.emplace_back("+/-");
  }
  return Keys;
}

bool IsReplayableTapeLine(const std::vector<std::string>& Lines,
                          const std::vector<std::string>& Keys, size_t Line) {
  if (Line >= Lines.size() || Keys.size() != Lines.size()) return false;
  const std::vector<std::string> LineKeys = SplitTapeKeys(Keys[Line]);
  if (LineKeys.size() < 2 || LineKeys.back() != TapeEntryMark) return false;
  const std::optional<TCalculation> C = CalculationOf(Lines, Keys, Line);
  if (!C) return false;
  // Finished: an "=" of the same calculation follows it.
  for (size_t I = Line + 1; I < C->End; ++I)
    if (Lines[I] == "=" && Keys[I] == TapeKeysContinued) return true;
  return false;
}

TNmTapeReplay ReplayTapeEdit(const std::vector<std::string>& Lines,
                             const std::vector<std::string>& Keys, size_t Line,
                             std::string_view NewValue) {
  TNmTapeReplay Result;
  if (!IsReplayableTapeLine(Lines, Keys, Line)) {
    Result.Refused = "Only a number typed into a finished calculation can be changed";
    return Result;
  }
  const std::optional<std::vector<std::string>> Entry = EntryKeysOf(NewValue);
  if (!Entry) {
    Result.Refused = "Not a number";
    return Result;
  }
  TCalculation C = *CalculationOf(Lines, Keys, Line);
  // Typed again as it was, the calculation must give the tape's own lines: otherwise lines
  // of it were deleted or the keys do not belong to it, and a replay would guess.
  const TRun Before = Run(Lines, C.First, C.Presses);
  bool Same = !Before.BadKeys && Before.Lines.size() == C.Presses.size();
  for (size_t P = 0; Same && P < C.Presses.size(); ++P)
    Same = Before.Lines[P] == C.Presses[P].Lines;
  if (!Same) {
    Result.Refused = "The tape was changed here since it was typed; it cannot be recalculated";
    return Result;
  }
  std::vector<TPress> Edited = C.Presses;
  size_t EditedPress = 0;
  for (size_t P = 0; P < Edited.size(); ++P)
    if (Edited[P].FirstLine == Line) EditedPress = P;
  Edited[EditedPress].Keys = WithEntry(Edited[EditedPress].Keys, *Entry);
  const TRun After = Run(Lines, C.First, Edited);
  if (After.BadKeys) {
    Result.Refused = "The calculation cannot be recalculated";
    return Result;
  }
  TNmTapeBlock& B = Result.Block;
  B.First = C.First;
  B.Count = C.End - C.First;
  for (size_t P = 0; P < Edited.size(); ++P) {
    const std::vector<std::string>& Old = C.Presses[P].Lines;
    const std::vector<std::string>& New = After.Lines[P];
    const std::vector<bool> Changed = ChangedLines(Old, New);
    for (size_t I = 0; I < New.size(); ++I) {
      B.Lines.push_back(New[I]);
      B.Keys.push_back(After.Keys[P][I]);
      B.Changed.push_back(Changed[I]);
    }
    for (const std::string& Note : C.Presses[P].Notes) {
      B.Lines.push_back(Note);
      B.Keys.emplace_back();
      B.Changed.push_back(false);
    }
  }
  Result.Failure = After.Failure;
  return Result;
}

bool TypeCalculationKeys(INmCalcEngine& Engine, TNmCalcKeyboard& Keyboard,
                         const std::vector<std::string>& Keys) {
  std::vector<std::string> Presses;
  for (const std::string& K : Keys)
    if (!K.empty() && K != TapeKeysContinued) Presses.push_back(K);
  const std::optional<TNmEngineSettings> Start =
      Presses.empty() ? std::nullopt : StartSettings(SplitTapeKeys(Presses[0]));
  if (!Start) return false;
  StartCalcEngine(Engine, *Start);
  Keyboard.Break();
  for (const std::string& P : Presses)
    if (!TypeKeys(Engine, Keyboard, SplitTapeKeys(P))) return false;
  return true;
}

TNmTapeBlock ApplyTapeBlock(std::vector<std::string>& Lines, std::vector<std::string>& Keys,
                            const TNmTapeBlock& Block) {
  TNmTapeBlock Undo;
  Undo.First = Block.First;
  Undo.Count = Block.Lines.size();
  const auto From = std::ptrdiff_t(Block.First), To = std::ptrdiff_t(Block.First + Block.Count);
  Undo.Lines.assign(Lines.begin() + From, Lines.begin() + To);
  Undo.Keys.assign(Keys.begin() + From, Keys.begin() + To);
  Undo.Changed.assign(Undo.Lines.size(), false);
  Lines.erase(Lines.begin() + From, Lines.begin() + To);
  Lines.insert(Lines.begin() + From, Block.Lines.begin(), Block.Lines.end());
  Keys.erase(Keys.begin() + From, Keys.begin() + To);
  Keys.insert(Keys.begin() + From, Block.Keys.begin(), Block.Keys.end());
  return Undo;
}

}  // namespace numora

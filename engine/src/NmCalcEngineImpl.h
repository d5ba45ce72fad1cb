#pragma once
// TNmCalcEngine: the one implementation of INmCalcEngine. Entry, operators, brackets,
// evaluation and the trail live in NmCalcEngine.cpp; functions, constants, memory and the
// angle unit in NmCalcEngineFunctions.cpp.

#include <string>
#include <vector>

#include "numora/engine/NmCalcEngine.h"
#include "numora/engine/NmNumText.h"

namespace numora {

// The process-wide pseudo-random generator.
void SeedRandomGenerator(uint64_t Seed);
extended NextRandomValue();  // uniform in [0, 1)

// The trail name of a prefix function's code ("sqrt" for Q), empty for no such code.
std::string FunctionCodeName(char Code);

// A computed value as the calculator may go on with it: an infinity or a NaN fails with
// its reason instead.
extended CheckedResult(extended R);

// The function keys, trigonometric and logarithmic ones first; each has a prefix code per
// combination of modifiers.
enum TNmEngineFunction {
  efSin,
  efCos,
  efTan,
  efLog,
  efLn,
  efLog2,
  efSquareRoot,
  efAbs,
  efFloor,
  efCeiling,
  efSign,
  efGamma,
  efLnGamma
};

class TNmCalcEngine final : public INmCalcEngine {
 public:
  TNmCalcEngine();

  std::string GetDisplay() const override { return DisplayText; }
  extended GetCurrentValue() const override;
  std::string GetErrorMessage() const override { return ErrorMessage; }
  void EnterDigit(uint8_t Digit) override;
  void EnterPoint() override;
  void EnterThousandSeparator() override;
  void EnterValueText(std::string_view S) override;
  void EnterValue(extended X) override;
  void Backspace() override;
  void EnterPi() override;
  void EnterE() override;
  void EnterEulerGamma() override;
  void EnterSpeedOfLight() override;
  void EnterGravity() override;
  void EnterRandom() override;
  void OpenBracket() override;
  void CloseBracket() override;
  void Evaluate() override;
  void Equals() override;
  void Add() override { BinaryOperator('+'); }
  void Subtract() override { BinaryOperator('-'); }
  void Multiply() override { BinaryOperator('*'); }
  void Divide() override { BinaryOperator('/'); }
  void Square() override;
  void Reciprocal() override;
  void SquareRoot() override;
  void Power() override;
  void ChangeSign() override;
  void Log() override { Function(efLog); }
  void Ln() override { Function(efLn); }
  void Sin() override { Function(efSin); }
  void Cos() override { Function(efCos); }
  void Tan() override { Function(efTan); }
  void ToggleInverse() override;
  void Percent() override;
  void ToggleHyperbolic() override;
  void Log2() override { Function(efLog2); }
  void EnterExponent() override;
  void AbsValue() override { Function(efAbs); }
  void Floor() override { Function(efFloor); }
  void Ceiling() override { Function(efCeiling); }
  void Sign() override { Function(efSign); }
  void Round(int32_t Places) override;
  void Gamma() override { Function(efGamma); }
  void LnGamma() override { Function(efLnGamma); }
  void AllClear() override;
  void Clear() override;
  void MemoryClear() override;
  void MemoryAdd() override;
  void MemorySubtract() override;
  void MemoryRecall() override;
  void SetMemory(extended X) override;
  std::string GetMemoryText() const override { return Format(Memory); }
  extended GetMemory() const override { return Memory; }
  void SetAngleMode(uint8_t Mode) override;
  uint8_t GetAngleMode() const override { return AngleMode; }
  void ToggleAngleMode() override;
  std::string GetAngleModeText() const override;
  void SetUseGradians(bool Value) override { UseGradians = Value; }
  bool GetUseGradians() const override { return UseGradians; }
  void SetDecimals(uint8_t Value) override;
  uint8_t GetDecimals() const override { return Options.Decimals; }

  void SetUseThousandsSep(bool Value) override { Options.UseThousandsSep = Value; }
  bool GetUseThousandsSep() const override { return Options.UseThousandsSep; }
  void SetUseLakhFormatting(bool Value) override { Options.UseLakhFormatting = Value; }
  bool GetUseLakhFormatting() const override { return Options.UseLakhFormatting; }
  void SetStripTrailingZeros(bool Value) override { Options.StripTrailingZeros = Value; }
  bool GetStripTrailingZeros() const override { return Options.StripTrailingZeros; }
  void SetUsePrefix(bool Value) override { UsePrefix = Value; }
  bool GetUsePrefix() const override { return UsePrefix; }
  void SetUseMemoryHistory(bool Value) override { UseMemoryHistory = Value; }
  bool GetUseMemoryHistory() const override { return UseMemoryHistory; }
  extended GetLargeLimit() const override { return Options.LargeLimit; }
  extended GetSmallLimit() const override { return Options.SmallLimit; }
  bool GetAutoScientific() const override { return Options.AutoScientific; }
  bool GetScientificDisplay() const override { return Options.ScientificDisplay; }
  void SetLargeLimit(extended Value) override { Options.LargeLimit = Value; }
  void SetSmallLimit(extended Value) override { Options.SmallLimit = Value; }
  void SetAutoScientific(bool Value) override { Options.AutoScientific = Value; }
  void SetScientificDisplay(bool Value) override { Options.ScientificDisplay = Value; }

  void ClearTrail() override;
  void ResetTrailCursor() override { TrailCursor = -1; }
  std::string NextTrailLine() override;
  std::string GetTrailLine(uint16_t Index) const override;
  std::string GetLastTrailLine() const override;
  int32_t GetTrailCount() const override { return static_cast<int32_t>(Trail.size()); }
  int32_t GetTrailCursor() const override { return TrailCursor; }
  void SetTrailCursor(int32_t Value) override { TrailCursor = Value; }
  void AddTrailSeparator() override;
  bool GetLastTrailLineIsEntry() const override { return LastLineIsEntry; }

  uint8_t GetMaxDisplayLength() const override { return Options.MaxDisplayLength; }
  void SetMaxDisplayLength(uint8_t Value) override { Options.MaxDisplayLength = Value; }
  bool GetHyperbolic() const override { return Hyperbolic; }
  bool GetInverse() const override { return Inverse; }

  TNmNotifyEvent GetOnFlagsCleared() const override { return OnFlagsCleared; }
  void SetOnFlagsCleared(TNmNotifyEvent H) override { OnFlagsCleared = std::move(H); }
  TNmNotifyEvent GetOnFlagSet() const override { return OnFlagSet; }
  void SetOnFlagSet(TNmNotifyEvent H) override { OnFlagSet = std::move(H); }
  TNmNotifyEvent GetOnTrailAdd() const override { return OnTrailAdd; }
  void SetOnTrailAdd(TNmNotifyEvent H) override { OnTrailAdd = std::move(H); }
  TNmNotifyEvent GetOnDisplayChange() const override { return OnDisplayChange; }
  void SetOnDisplayChange(TNmNotifyEvent H) override { OnDisplayChange = std::move(H); }
  TNmNotifyEvent GetOnError() const override { return OnError; }
  void SetOnError(TNmNotifyEvent H) override { OnError = std::move(H); }
  TNmNotifyEvent GetOnMemoryChange() const override { return OnMemoryChange; }
  void SetOnMemoryChange(TNmNotifyEvent H) override { OnMemoryChange = std::move(H); }
  TNmNotifyEvent GetOnDecimalsChange() const override { return OnDecimalsChange; }
  void SetOnDecimalsChange(TNmNotifyEvent H) override { OnDecimalsChange = std::move(H); }
  TNmNotifyEvent GetOnAngleModeChange() const override { return OnAngleModeChange; }
  void SetOnAngleModeChange(TNmNotifyEvent H) override { OnAngleModeChange = std::move(H); }

 private:
  // Shared helpers.
  void Fire(const TNmNotifyEvent& Event);
  std::string Format(extended X) const;
  void SetDisplay(std::string S);
  void ShowTopOrZero();
  void PushValue(extended X);
  void PushOperator(char Code);
  void ResetFlags();
  void AddTrailLine(std::string S, bool Entry = false);
  void AddTrailValue(extended X) { AddTrailLine(Format(X)); }
  // The typed entry's value X written to the trail.
  void AddTrailEntry(extended X) { AddTrailLine(Format(X), true); }
  void CommitEntry();
  void EnterChar(char Ch);
  void BinaryOperator(char Op);
  void ReduceOnce();
  void ApplyBinary(char Code);
  void ApplyFunctionCode(char Code);
  void ReduceWithoutOperand(char Code, int32_t Base);
  extended ReadEntry() const;
  void MemoryTrailLine();
  void MemoryAccumulate(extended Factor, const char* Line);
  void EnterConstant(extended K);

  // Runs Work; if it throws, the calculation is reset into the error state.
  template <typename F>
  void Guarded(F&& Work);
  void Fail(const std::string& Message);

  // Functions (NmCalcEngineFunctions.cpp).
  void Function(TNmEngineFunction F);
  bool PushPrefixFunction(TNmEngineFunction F);
  extended TakeArgument();
  void ShowResult(extended Result);
  extended Compute(TNmEngineFunction F, bool Inv, bool Hyp, extended X) const;
  extended ComputeRaw(TNmEngineFunction F, bool Inv, bool Hyp, extended X) const;
  TNmAngleUnit AngleUnit() const;
  extended FromRadians(extended X) const;

  std::string EntryText;
  std::string DisplayText;
  std::string ErrorMessage;
  char LastKey = ' ';
  uint8_t AngleMode = amRadians;
  bool Inverse = false;
  bool Hyperbolic = false;
  extended Memory = 0;
  int32_t ValueTop = -1;
  TNmFloatVector ValueStack;
  int32_t OpTop = -1;
  std::vector<char> OpStack;
  // Beside each stacked operator, ValueTop when it was pushed: an operator whose value stack
  // has not grown above that mark has nothing after it.
  std::vector<int32_t> OpBase;
  TNmDisplayOptions Options;  // scientific display, limits, decimals, grouping, length
  bool UsePrefix = false;
  bool UseMemoryHistory = false;
  std::vector<std::string> Trail;
  int32_t TrailCursor = -1;
  bool LastLineIsEntry = false;
  bool UseGradians = false;

  TNmNotifyEvent OnFlagsCleared;
  TNmNotifyEvent OnFlagSet;
  TNmNotifyEvent OnTrailAdd;
  TNmNotifyEvent OnDisplayChange;
  TNmNotifyEvent OnError;
  TNmNotifyEvent OnMemoryChange;
  TNmNotifyEvent OnDecimalsChange;
  TNmNotifyEvent OnAngleModeChange;
};

template <typename F>
void TNmCalcEngine::Guarded(F&& Work) {
  try {
    Work();
  } catch (const std::exception& E) {
    Fail(E.what());
  } catch (...) {
    Fail("Error");
  }
}

}  // namespace numora

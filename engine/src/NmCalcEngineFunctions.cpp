// The engine's functions (immediate or prefix), constants, memory register and angle unit.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

#include "NmCalcEngineImpl.h"

namespace numora {

namespace {

// One row per function variant: the modifiers that select it, the code pushed in prefix
// mode and the name written to the trail.
struct TNmFunctionRow {
  TNmEngineFunction Function;
  bool Inv;
  bool Hyp;
  char Code;
  const char* Name;
};

// Functions up to the tangent have hyperbolic variants; up to the square root, inverse ones.
constexpr TNmEngineFunction LastHyperbolic = efTan;
constexpr TNmEngineFunction LastInverse = efSquareRoot;

const TNmFunctionRow FunctionRows[] = {
    {efSin, false, false, 'S', "sin"},         {efSin, true, false, 's', "arcsin"},
    {efSin, false, true, 'R', "sinh"},         {efSin, true, true, 'r', "arsinh"},
    {efCos, false, false, 'C', "cos"},         {efCos, true, false, 'c', "arccos"},
    {efCos, false, true, 'D', "cosh"},         {efCos, true, true, 'd', "arcosh"},
    {efTan, false, false, 'T', "tan"},         {efTan, true, false, 't', "arctan"},
    {efTan, false, true, 'U', "tanh"},         {efTan, true, true, 'u', "artanh"},
    {efLog, false, false, 'L', "log"},         {efLog, true, false, 'l', "10^x"},
    {efLn, false, false, 'N', "ln"},           {efLn, true, false, 'n', "e^x"},
    {efLog2, false, false, 'W', "log2"},       {efLog2, true, false, 'w', "2^x"},
    {efSquareRoot, false, false, 'Q', "sqrt"}, {efSquareRoot, true, false, 'q', "x^2"},
    {efAbs, false, false, 'a', "abs"},         {efFloor, false, false, 'f', "floor"},
    {efCeiling, false, false, 'i', "ceiling"}, {efSign, false, false, 'g', "sign"},
    {efGamma, false, false, 'G', "gamma"},     {efLnGamma, false, false, 'A', "ln gamma"},
};

const TNmFunctionRow& RowFor(TNmEngineFunction F, bool Inv, bool Hyp) {
  Inv = Inv && F <= LastInverse;
  Hyp = Hyp && F <= LastHyperbolic;
  for (const TNmFunctionRow& Row : FunctionRows)
    if (Row.Function == F && Row.Inv == Inv && Row.Hyp == Hyp) return Row;
  return FunctionRows[0];  // not reached: every combination has a row
}

const TNmFunctionRow* RowForCode(char Code) {
  for (const TNmFunctionRow& Row : FunctionRows)
    if (Row.Code == Code) return &Row;
  return nullptr;
}

const extended EValue = 2.71828182845904523536028747135266250L;
const extended EulerGammaValue = 0.57721566490153286060651209008240243L;
const extended SpeedOfLight = 299792458.0L;
const extended Gravity = 9.80665L;

std::mt19937_64& RandomGenerator() {
  static std::mt19937_64 Generator;
  return Generator;
}

}  // namespace

std::string FunctionCodeName(char Code) {
  const TNmFunctionRow* Row = RowForCode(Code);
  return Row ? Row->Name : "";
}

extended CheckedResult(extended R) {
  if (std::isnan(R)) throw std::runtime_error("Result undefined");
  if (std::isinf(R)) throw std::runtime_error("Result too large");
  return R;
}

void SeedRandomGenerator(uint64_t Seed) {
  RandomGenerator().seed(Seed);
}

extended NextRandomValue() {
  // 64 random bits fit the extended significand exactly, so the result stays below 1.
  return std::ldexp(static_cast<extended>(RandomGenerator()()), -64);
}

// ---- angle unit ----

TNmAngleUnit TNmCalcEngine::AngleUnit() const {
  if (AngleMode == amRadians) return auRadians;
  return AngleMode == amGradians ? auGrads : auDegrees;
}

extended TNmCalcEngine::FromRadians(extended X) const {
  if (AngleMode == amRadians) return X;
  return AngleMode == amGradians ? RadToGrad(X) : RadToDeg(X);
}

void TNmCalcEngine::SetAngleMode(uint8_t Mode) {
  if (Mode == AngleMode) return;
  AngleMode = Mode;
  Fire(OnAngleModeChange);
}

std::string TNmCalcEngine::GetAngleModeText() const {
  switch (AngleMode) {
    case amRadians:
      return "rad";
    case amGradians:
      return "gra";
    default:
      return "deg";
  }
}

void TNmCalcEngine::ToggleAngleMode() {
  if (AngleMode == amDegrees)
    AngleMode = amRadians;
  else if (AngleMode == amRadians)
    AngleMode = UseGradians ? amGradians : amDegrees;
  else
    AngleMode = amDegrees;
  AddTrailLine(GetAngleModeText());
  Fire(OnAngleModeChange);
}

// ---- modifiers ----

void TNmCalcEngine::ToggleInverse() {
  Inverse = !Inverse;
  Fire(Inverse ? OnFlagSet : OnFlagsCleared);
}

void TNmCalcEngine::ToggleHyperbolic() {
  Hyperbolic = !Hyperbolic;
  Fire(Hyperbolic ? OnFlagSet : OnFlagsCleared);
}

// ---- functions ----

extended TNmCalcEngine::Compute(TNmEngineFunction F, bool Inv, bool Hyp, extended X) const {
  return CheckedResult(ComputeRaw(F, Inv, Hyp, X));
}

extended TNmCalcEngine::ComputeRaw(TNmEngineFunction F, bool Inv, bool Hyp, extended X) const {
  switch (F) {
    case efSin:
      if (Hyp) return Inv ? ArcSinh(X) : Sinh(X);
      if (Inv) return FromRadians(ArcSin(X));
      return SinOfAngle(X, AngleUnit());
    case efCos:
      if (Hyp) return Inv ? ArcCosh(X) : Cosh(X);
      if (Inv) return FromRadians(ArcCos(X));
      return CosOfAngle(X, AngleUnit());
    case efTan:
      if (Hyp) return Inv ? ArcTanh(X) : Tanh(X);
      if (Inv) return FromRadians(std::atan(X));
      return TanOfAngle(X, AngleUnit());
    case efLog:
      return Inv ? numora::Power(10, X) : Log10(X);
    case efLn:
      if (Inv) return std::exp(X);
      if (X == 0) throw EMathError("Logarithm of Zero");
      if (X < 0) throw EMathError("Logarithm of Negative");
      return std::log(X);
    case efLog2:
      return Inv ? Pow2(X) : numora::Log2(X);
    case efSquareRoot:
      if (Inv) return X * X;
      if (X < 0) throw EMathError("Square Root of Negative");
      return std::sqrt(X);
    case efAbs:
      return std::fabs(X);
    case efFloor:
      return numora::Floor(X);
    case efCeiling:
      return numora::Ceiling(X);
    case efSign:
      return numora::Sign(X);
    case efGamma:
      return numora::Gamma(X);
    case efLnGamma:
      return numora::LnGamma(X);
  }
  return X;
}

void TNmCalcEngine::ApplyFunctionCode(char Code) {
  const TNmFunctionRow* Row = RowForCode(Code);
  if (Row == nullptr || ValueTop < 0) {  // not reached: the reduction checks first
    // A function with nothing to work on is dropped.
    ResetFlags();
    return;
  }
  // The code adds its own modifiers to those already set; it never clears one.
  Inverse = Inverse || Row->Inv;
  Hyperbolic = Hyperbolic || Row->Hyp;
  ValueStack[ValueTop] = Compute(Row->Function, Inverse, Hyperbolic, ValueStack[ValueTop]);
  ResetFlags();
}

extended TNmCalcEngine::TakeArgument() {
  if (!EntryText.empty()) {
    const extended X = ReadEntry();
    AddTrailEntry(X);
    return X;
  }
  return ValueTop >= 0 ? ValueStack[ValueTop] : 0;
}

void TNmCalcEngine::ShowResult(extended Result) {
  SetDisplay(Format(Result));
  EntryText.clear();
  PushValue(Result);
}

// Prefix mode: records the function as a pending operator; its argument comes later.
bool TNmCalcEngine::PushPrefixFunction(TNmEngineFunction F) {
  if (!UsePrefix) return false;
  const TNmFunctionRow& Row = RowFor(F, Inverse, Hyperbolic);
  EntryText.clear();
  PushOperator(Row.Code);
  AddTrailLine(Row.Name);
  // The trigonometric and logarithmic keys leave the modifiers for the next function key.
  if (F > efLog2) ResetFlags();
  ShowTopOrZero();
  // A sign typed next belongs to the function's argument.
  LastKey = Row.Code;
  return true;
}

void TNmCalcEngine::Function(TNmEngineFunction F) {
  if (PushPrefixFunction(F)) return;
  const TNmFunctionRow& Row = RowFor(F, Inverse, Hyperbolic);
  const bool TrigOrLog = F <= efLog2;
  Guarded([&] {
    const extended X = TakeArgument();
    const extended R = Compute(F, Row.Inv, Row.Hyp, X);
    if (TrigOrLog) AddTrailLine(Row.Name);
    ShowResult(R);
  });
  // The other functions name themselves on the trail even after a failure.
  if (!TrigOrLog) AddTrailLine(Row.Name);
  ResetFlags();
  LastKey = ' ';
}

void TNmCalcEngine::SquareRoot() {
  if (PushPrefixFunction(efSquareRoot)) return;
  if (Inverse) {
    ResetFlags();
    Square();
    return;
  }
  Guarded([&] {
    const extended X = TakeArgument();
    if (X < 0) AddTrailLine("sqrt");
    ShowResult(Compute(efSquareRoot, false, false, X));
    AddTrailLine("sqrt");
  });
  ResetFlags();
  LastKey = ' ';
}

void TNmCalcEngine::Square() {
  if (Inverse) {
    ResetFlags();
    SquareRoot();
    return;
  }
  Guarded([&] {
    const extended X = TakeArgument();
    ShowResult(CheckedResult(X * X));
  });
  AddTrailLine("x^2");
  ResetFlags();
  LastKey = ' ';
}

void TNmCalcEngine::Reciprocal() {
  ResetFlags();
  Guarded([&] {
    const bool Nothing = EntryText.empty() && ValueTop < 0;
    const extended X = TakeArgument();
    if (Nothing || X == 0) throw std::runtime_error("Division by Zero");
    ShowResult(CheckedResult(1 / X));
  });
  AddTrailLine("1/x");
  LastKey = ' ';
}

void TNmCalcEngine::Round(int32_t Places) {
  ResetFlags();
  Guarded([&] {
    const extended X = TakeArgument();
    const int32_t P = std::clamp<int32_t>(Places, std::numeric_limits<int8_t>::min(),
                                          std::numeric_limits<int8_t>::max());
    ShowResult(RoundToPlaces(static_cast<int8_t>(P), X));
  });
  AddTrailLine(Places == 0 ? std::string("round") : "round " + IntegerText(Places));
  LastKey = ' ';
}

// ---- constants ----

void TNmCalcEngine::EnterConstant(extended K) {
  SetDisplay(Format(K));
  AddTrailLine(DisplayText);
  EntryText.clear();
  PushValue(K);
  LastKey = ' ';
}

void TNmCalcEngine::EnterPi() {
  EnterConstant(numora::Pi);
}
void TNmCalcEngine::EnterE() {
  EnterConstant(EValue);
}
void TNmCalcEngine::EnterEulerGamma() {
  EnterConstant(EulerGammaValue);
}
void TNmCalcEngine::EnterSpeedOfLight() {
  EnterConstant(SpeedOfLight);
}
void TNmCalcEngine::EnterGravity() {
  EnterConstant(Gravity);
}

void TNmCalcEngine::EnterRandom() {
  // Every press re-seeds from the clock.
  const auto Now = std::chrono::system_clock::now().time_since_epoch();
  SeedRandomGenerator(
      static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Now).count()));
  EnterConstant(NextRandomValue());
}

// ---- memory ----

void TNmCalcEngine::MemoryTrailLine() {
  if (UseMemoryHistory) AddTrailLine("[M: " + Format(Memory) + " ]");
}

void TNmCalcEngine::MemoryClear() {
  Memory = 0;
  ResetFlags();
  AddTrailLine("MC");
  MemoryTrailLine();
  Fire(OnMemoryChange);
}

void TNmCalcEngine::MemoryAccumulate(extended Factor, const char* Line) {
  // Completes the pending calculation first; after a failure there is nothing to add.
  Evaluate();
  if (ValueTop >= 0) {
    const extended Sum = Memory + Factor * ValueStack[ValueTop];
    // A memory beyond the range keeps its old value and says why.
    if (std::isfinite(Sum))
      Memory = Sum;
    else
      Fail("Result too large");
  }
  ResetFlags();
  AddTrailLine(Line);
  MemoryTrailLine();
  Fire(OnMemoryChange);
}

void TNmCalcEngine::MemoryAdd() {
  MemoryAccumulate(1, "M+");
}
void TNmCalcEngine::MemorySubtract() {
  MemoryAccumulate(-1, "M-");
}

void TNmCalcEngine::MemoryRecall() {
  SetDisplay(Format(Memory));
  EntryText.clear();
  PushValue(Memory);
  ResetFlags();
  AddTrailLine("MR");
  MemoryTrailLine();
  // The recalled value is finished: a sign key next is an operator.
  LastKey = ' ';
}

void TNmCalcEngine::SetMemory(extended X) {
  Memory = X;
  Fire(OnMemoryChange);
}

}  // namespace numora

#pragma once
// The calculator's brain: a keystroke-driven state machine with an operand stack, an
// operator stack with precedence and brackets, prefix or immediate functions, a memory
// register, an angle unit, two one-shot modifiers and a paper-trail buffer. It has no user
// interface: callers press keys through INmCalcEngine and are told of changes through
// eight synchronous events. Every failure of an operation is caught inside and turned into
// the error state ("Error!"); nothing ever escapes to the caller.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "numora/engine/NmMath.h"

namespace numora {

// A growable array of extended: the engine's operand stack.
using TNmFloatVector = std::vector<extended>;

// Values of AngleMode.
enum TNmAngleMode : uint8_t { amDegrees = 0, amRadians = 1, amGradians = 2 };

class INmCalcEngine;

// A parameterless notification; the engine passes itself as the sender. Handlers run
// synchronously inside the operation that fires them and should only read the engine.
using TNmNotifyEvent = std::function<void(INmCalcEngine& Sender)>;

// The engine as its callers see it: the display, the keys, the memory, the settings; texts are
// UTF-8 and are returned by value.
class INmCalcEngine {
 public:
  virtual ~INmCalcEngine() = default;

  virtual std::string GetDisplay() const = 0;
  virtual extended GetCurrentValue() const = 0;
  virtual std::string GetErrorMessage() const = 0;
  virtual void EnterDigit(uint8_t Digit) = 0;
  virtual void EnterPoint() = 0;
  virtual void EnterThousandSeparator() = 0;
  virtual void EnterValueText(std::string_view S) = 0;
  virtual void EnterValue(extended X) = 0;
  virtual void Backspace() = 0;
  virtual void EnterPi() = 0;
  virtual void EnterE() = 0;
  virtual void EnterEulerGamma() = 0;
  virtual void EnterSpeedOfLight() = 0;
  virtual void EnterGravity() = 0;
  virtual void EnterRandom() = 0;
  virtual void OpenBracket() = 0;
  virtual void CloseBracket() = 0;
  virtual void Evaluate() = 0;
  virtual void Equals() = 0;
  virtual void Add() = 0;
  virtual void Subtract() = 0;
  virtual void Multiply() = 0;
  virtual void Divide() = 0;
  virtual void Square() = 0;
  virtual void Reciprocal() = 0;
  virtual void SquareRoot() = 0;
  virtual void Power() = 0;
  virtual void ChangeSign() = 0;
  virtual void Log() = 0;
  virtual void Ln() = 0;
  virtual void Sin() = 0;
  virtual void Cos() = 0;
  virtual void Tan() = 0;
  virtual void ToggleInverse() = 0;
  virtual void Percent() = 0;
  virtual void ToggleHyperbolic() = 0;
  virtual void Log2() = 0;
  virtual void EnterExponent() = 0;
  virtual void AbsValue() = 0;
  virtual void Floor() = 0;
  virtual void Ceiling() = 0;
  virtual void Sign() = 0;
  virtual void Round(int32_t Places) = 0;
  virtual void Gamma() = 0;
  virtual void LnGamma() = 0;
  virtual void AllClear() = 0;
  virtual void Clear() = 0;
  virtual void MemoryClear() = 0;
  virtual void MemoryAdd() = 0;
  virtual void MemorySubtract() = 0;
  virtual void MemoryRecall() = 0;
  virtual void SetMemory(extended X) = 0;
  virtual std::string GetMemoryText() const = 0;
  virtual extended GetMemory() const = 0;
  virtual void SetAngleMode(uint8_t Mode) = 0;
  virtual uint8_t GetAngleMode() const = 0;
  virtual void ToggleAngleMode() = 0;
  virtual std::string GetAngleModeText() const = 0;
  virtual void SetUseGradians(bool Value) = 0;
  virtual bool GetUseGradians() const = 0;
  virtual void SetDecimals(uint8_t Value) = 0;
  virtual uint8_t GetDecimals() const = 0;

  // Options: the setters only store; the new value applies at the next formatting.
  virtual void SetUseThousandsSep(bool Value) = 0;
  virtual bool GetUseThousandsSep() const = 0;
  virtual void SetUseLakhFormatting(bool Value) = 0;
  virtual bool GetUseLakhFormatting() const = 0;
  virtual void SetStripTrailingZeros(bool Value) = 0;
  virtual bool GetStripTrailingZeros() const = 0;
  virtual void SetUsePrefix(bool Value) = 0;
  virtual bool GetUsePrefix() const = 0;
  virtual void SetUseMemoryHistory(bool Value) = 0;
  virtual bool GetUseMemoryHistory() const = 0;
  virtual extended GetLargeLimit() const = 0;
  virtual extended GetSmallLimit() const = 0;
  virtual bool GetAutoScientific() const = 0;
  virtual bool GetScientificDisplay() const = 0;
  virtual void SetLargeLimit(extended Value) = 0;
  virtual void SetSmallLimit(extended Value) = 0;
  virtual void SetAutoScientific(bool Value) = 0;
  virtual void SetScientificDisplay(bool Value) = 0;

  // The paper-trail buffer. Out-of-range reads give an empty text.
  virtual void ClearTrail() = 0;
  virtual void ResetTrailCursor() = 0;
  virtual std::string NextTrailLine() = 0;
  virtual std::string GetTrailLine(uint16_t Index) const = 0;
  virtual std::string GetLastTrailLine() const = 0;
  virtual int32_t GetTrailCount() const = 0;
  virtual int32_t GetTrailCursor() const = 0;
  virtual void SetTrailCursor(int32_t Value) = 0;
  virtual void AddTrailSeparator() = 0;
  // The newest trail line is the value of the entry the user typed, written as it was
  // committed (an operand of the calculation), not a result, a constant or a pasted value.
  virtual bool GetLastTrailLineIsEntry() const = 0;

  virtual uint8_t GetMaxDisplayLength() const = 0;
  virtual void SetMaxDisplayLength(uint8_t Value) = 0;
  virtual bool GetHyperbolic() const = 0;
  virtual bool GetInverse() const = 0;

  // The eight events; an unassigned (empty) handler is simply not called.
  virtual TNmNotifyEvent GetOnFlagsCleared() const = 0;
  virtual void SetOnFlagsCleared(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnFlagSet() const = 0;
  virtual void SetOnFlagSet(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnTrailAdd() const = 0;
  virtual void SetOnTrailAdd(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnDisplayChange() const = 0;
  virtual void SetOnDisplayChange(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnError() const = 0;
  virtual void SetOnError(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnMemoryChange() const = 0;
  virtual void SetOnMemoryChange(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnDecimalsChange() const = 0;
  virtual void SetOnDecimalsChange(TNmNotifyEvent Handler) = 0;
  virtual TNmNotifyEvent GetOnAngleModeChange() const = 0;
  virtual void SetOnAngleModeChange(TNmNotifyEvent Handler) = 0;
};

// Creates a TNmCalcEngine in its initial state (display "0", 4 decimals, radians, prefix
// mode off) and seeds the process-wide random generator with today's day number. The
// engine lives as long as the last reference to it.
std::shared_ptr<INmCalcEngine> CreateCalcEngine();

}  // namespace numora

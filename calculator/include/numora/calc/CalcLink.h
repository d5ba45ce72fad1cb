#pragma once
// All a tool window may ask of the calculator: its current value, to take a value and to add
// a line to the tape. The program's entry hands each tool the calculator window's link and
// the calculator window as the tool's parent widget (which it is placed beside); tests hand
// a recorder.

#include <string_view>

#include "numora/engine/NmMath.h"

namespace numora {

class ICalcLink {
 public:
  virtual ~ICalcLink() = default;
  virtual extended CurrentValue() const = 0;
  // Makes Value the current value (and writes it to the tape); a pending operator then
  // takes it as its operand.
  virtual void EnterValue(extended Value) = 0;
  virtual void AddTapeLine(std::string_view Line) = 0;
};

}  // namespace numora

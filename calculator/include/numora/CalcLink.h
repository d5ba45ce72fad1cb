#pragma once
// All a tool window may ask of the calculator: its current value, to take a value, to add
// a line to the tape, and where its window stands (to place a tool beside it). The
// program's entry hands each tool the calculator window's link; tests hand a recorder.

#include <string_view>

#include "numora/NmMath.h"

namespace numora {

struct TNmScreenRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

class ICalcLink {
 public:
  virtual ~ICalcLink() = default;
  virtual extended CurrentValue() const = 0;
  // Makes Value the current value (and writes it to the tape); a pending operator then
  // takes it as its operand.
  virtual void EnterValue(extended Value) = 0;
  virtual void AddTapeLine(std::string_view Line) = 0;
  // The calculator window's frame on the screen, title bar included.
  virtual TNmScreenRect WindowRect() const = 0;
};

}  // namespace numora

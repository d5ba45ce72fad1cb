#pragma once
// The calculator as a tool window sees it, for tests: records what the tool asks of it.

#include <string>
#include <vector>

#include "numora/calc/CalcLink.h"

namespace numora::test {

class CalcLinkRecorder : public ICalcLink {
 public:
  extended Value = 0;             // the current value the tool reads
  std::vector<extended> Entered;  // every EnterValue, in order
  std::vector<std::string> Tape;  // every AddTapeLine, in order

  extended CurrentValue() const override { return Value; }
  void EnterValue(extended X) override {
    Entered.push_back(X);
    Value = X;
  }
  void AddTapeLine(std::string_view Line) override { Tape.emplace_back(Line); }
};

}  // namespace numora::test

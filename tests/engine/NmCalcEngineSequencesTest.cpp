// The key sequences of NmKeySequenceCases.h run on the engine: the display each ends on
// and every trail line it reports.

#include <string>
#include <vector>

#include "NmCalcEngineHarness.h"
#include "NmKeySequenceCases.h"

namespace numora::test {
namespace {

class KeySequenceTest : public CalcEngineTest, public ::testing::WithParamInterface<TKeyCase> {};

TEST_P(KeySequenceTest, DisplayAndTape) {
  const TKeyCase& Case = GetParam();
  const std::string Setup = Case.Setup;
  Engine->SetUsePrefix(Setup.find("prefix") != std::string::npos);
  Engine->SetUseMemoryHistory(Setup.find("memhist") != std::string::npos);
  if (Setup.find("deg") != std::string::npos) Engine->SetAngleMode(amDegrees);
  if (Setup.find("grad") != std::string::npos) Engine->SetAngleMode(amGradians);
  Recorder.Reset();
  Keys(Case.Keys);
  EXPECT_EQ(Display(), Case.Display);
  EXPECT_EQ(Recorder.Tape, Case.Tape);
  EXPECT_EQ(Engine->GetErrorMessage(), Case.Message);
}

INSTANTIATE_TEST_SUITE_P(Operator, KeySequenceTest, ::testing::ValuesIn(OperatorCases));
INSTANTIATE_TEST_SUITE_P(Error, KeySequenceTest, ::testing::ValuesIn(ErrorCases));
INSTANTIATE_TEST_SUITE_P(Entry, KeySequenceTest, ::testing::ValuesIn(EntryCases));
INSTANTIATE_TEST_SUITE_P(Function, KeySequenceTest, ::testing::ValuesIn(FunctionCases));
INSTANTIATE_TEST_SUITE_P(Memory, KeySequenceTest, ::testing::ValuesIn(MemoryCases));
INSTANTIATE_TEST_SUITE_P(DeskRule, KeySequenceTest, ::testing::ValuesIn(DeskRuleCases));

}  // namespace
}  // namespace numora::test

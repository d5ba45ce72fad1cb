// Key sequences a user would type, each with the display it must end on and every trail
// line the engine reports on the way (what the window's paper trail receives).

#include <string>
#include <vector>

#include "NmCalcEngineHarness.h"

namespace numora::test {
namespace {

const std::string ERR = ErrorLine;

struct TKeyCase {
  const char* Setup;  // words: prefix, deg, grad, memhist
  const char* Keys;
  const char* Display;
  std::vector<std::string> Tape;
};

std::ostream& operator<<(std::ostream& Out, const TKeyCase& Case) {
  return Out << "[" << Case.Setup << "] " << Case.Keys;
}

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
}

const TKeyCase OperatorCases[] = {
    {"", "2 + 3 * 4 =", "14.00", {"2.00", "+", "3.00", "*", "4.00", "=", "14.00"}},
    {"", "( 2 + 3 ) * 4 =", "20.00", {"(", "2.00", "+", "3.00", ")", "*", "4.00", "=", "20.00"}},
    {"", "2 ^ 3 ^ 2 =", "64.00", {"2.00", "x ^ y", "3.00", "x ^ y", "2.00", "=", "64.00"}},
    {"", "200 % 15 =", "30.00", {"200.00", "%", "15.00", "=", "30.00"}},
    {"", "2 * 3 + 4 =", "10.00", {"2.00", "*", "3.00", "+", "4.00", "=", "10.00"}},
    {"", "2 ^ 3 * 2 =", "16.00", {"2.00", "x ^ y", "3.00", "*", "2.00", "=", "16.00"}},
    {"", "100 + 50 % 10 =", "105.00", {"100.00", "+", "50.00", "%", "10.00", "=", "105.00"}},
    {"", "12 + 3 * 2 =", "18.00", {"12.00", "+", "3.00", "*", "2.00", "=", "18.00"}},
    {"", "8 inv ^ 3 =", "2.00", {"8.00", "x ^ 1/y", "3.00", "=", "2.00"}},
    {"", "- 5 * 2 =", "-10.00", {"-5.00", "*", "2.00", "=", "-10.00"}},
    {"", "3 * - 2 =", "-6.00", {"3.00", "*", "-2.00", "=", "-6.00"}},
    {"", "2 + 3 - 1 =", "4.00", {"2.00", "+", "3.00", "-", "1.00", "=", "4.00"}},
    {"", "2 + 3 -", "5.00", {"2.00", "+", "3.00", "-"}},
    {"", "5 ( 2 )", "2.00", {"(", "2.00", ")"}},
    {"", "- ( 2 + 3 ) =", "-5.00", {"-1.00", "*", "(", "2.00", "+", "3.00", ")", "=", "-5.00"}},
    {"",
     "( ( ( 1 + 2 ) * 3 ) - 4 ) * 2 =",
     "10.00",
     {"(", "(", "(", "1.00", "+", "2.00", ")", "*", "3.00", ")", "-", "4.00", ")", "*", "2.00", "=",
      "10.00"}},
    {"", "2 + 3 ) * 4 =", "20.00", {"2.00", "+", "3.00", ")", "*", "4.00", "=", "20.00"}},
    {"", "( 2 + 3 =", "5.00", {"(", "2.00", "+", "3.00", "=", "5.00"}},
    {"", "2 = + 3 =", "5.00", {"2.00", "=", "2.00", "+", "3.00", "=", "5.00"}},
    {"", "2 = 3 + 4 =", "7.00", {"2.00", "=", "2.00", "3.00", "+", "4.00", "=", "7.00"}},
    {"", "5 = C =", "5.00", {"5.00", "=", "5.00", "=", "5.00"}},
    {"", "2 + 3 C 4 =", "6.00", {"2.00", "+", "4.00", "=", "6.00"}},
    // An operator without its second operand goes; the operand stays.
    {"", "5 + =", "5.00", {"5.00", "+", "=", "5.00"}},
    {"", "50 % =", "50.00", {"50.00", "%", "=", "50.00"}},
    {"", "200 + 15 % =", "30.00", {"200.00", "+", "15.00", "%", "=", "30.00"}},
    // The kept result goes on like any other.
    {"", "5 + = + 3 =", "8.00", {"5.00", "+", "=", "5.00", "+", "3.00", "=", "8.00"}},
    {"", "1 , 2 3 4 . 5 =", "1,234.50", {"1,234.50", "=", "1,234.50"}},
};
INSTANTIATE_TEST_SUITE_P(Operators, KeySequenceTest, ::testing::ValuesIn(OperatorCases));

const TKeyCase ErrorCases[] = {
    {"", "8 / 0 =", "Error!", {"8.00", "/", "0.00", ERR, "=", "Error!"}},
    {"", "8 / 0 = =", "Error!", {"8.00", "/", "0.00", ERR, "=", "Error!", "=", "Error!"}},
    {"", "8 / 0 +", "0", {"8.00", "/", "0.00", ERR, "+"}},
    {"", "8 / 0 ) ", "0", {"8.00", "/", "0.00", ERR, ")"}},
    {"", "8 / 0 = C", "0", {"8.00", "/", "0.00", ERR, "=", "Error!"}},
    {"", "8 / 0 = 7", "7", {"8.00", "/", "0.00", ERR, "=", "Error!"}},
    {"",
     "8 / 0 = 7 + 1 =",
     "8.00",
     {"8.00", "/", "0.00", ERR, "=", "Error!", "7.00", "+", "1.00", "=", "8.00"}},
    {"", "0 1/x", "Error!", {"0.00", ERR, "1/x"}},
    {"", "1/x", "Error!", {ERR, "1/x"}},
    {"", "- 4 sqrt", "Error!", {"-4.00", "sqrt", ERR}},
    {"", "2 inv sin", "Error!", {"2.00", ERR}},
    {"", "0 log", "Error!", {"0.00", ERR}},
    {"", "0 gamma", "Error!", {"0.00", ERR, "gamma"}},
    {"prefix", "sqrt - 4 =", "Error!", {"sqrt", "-4.00", ERR, "=", "Error!"}},
    {"", "8 / 0 M+", "Error!", {"8.00", "/", "0.00", ERR, "M+"}},
};
INSTANTIATE_TEST_SUITE_P(Errors, KeySequenceTest, ::testing::ValuesIn(ErrorCases));

// Entries as typed: the display shows the text itself, nothing reaches the trail.
const TKeyCase EntryCases[] = {
    {"", "- -", "", {}},
    {"", "+ -", "", {}},
    {"", "- +", "-", {}},
    {"", "0 0 7", "7", {}},
    {"", "- 0 5", "-05", {}},
    {"", "1 . .", "1.", {}},
    {"", ".", "0.", {}},
    {"", "1 . 5 E - 3", "1.5E-3", {}},
    {"", "1 . 5 E E 3", "1.5E3", {}},
    {"", "1 . 5 E 3 +/-", "1.5E-3", {}},
    {"", "1 . 5 E 3 +/- +/-", "1.5E3", {}},
    {"", "1 . 5 E +/-", "1.5E-", {}},
    {"", "0 +/-", "-", {}},
    {"", "5 +/-", "-5", {}},
    {"", "5 +/- +/-", "5", {}},
    {"", "1 2 BS", "1", {}},
    {"", "1 BS", "", {}},
    {"", ", 1 , 2", "1,2", {}},
    {"", "5 = +/-", "-5.00", {"5.00", "=", "5.00", "+/-"}},
    {"", "5 = +/- =", "-5.00", {"5.00", "=", "5.00", "+/-", "=", "-5.00"}},
    {"", "5 = BS", "5.00", {"5.00", "=", "5.00"}},
};
INSTANTIATE_TEST_SUITE_P(Entry, KeySequenceTest, ::testing::ValuesIn(EntryCases));

const TKeyCase FunctionCases[] = {
    {"", "0 cos", "1.00", {"0.00", "cos"}},
    {"deg", "90 sin", "1.00", {"90.00", "sin"}},
    {"deg", "0.5 inv cos", "60.00", {"0.50", "arccos"}},
    {"deg", "1 inv tan", "45.00", {"1.00", "arctan"}},
    {"deg", "45 tan", "1.00", {"45.00", "tan"}},
    {"grad", "100 sin", "1.00", {"100.00", "sin"}},
    // Whole right angles are exact: no "-0.00", and tan at its poles is refused.
    {"deg", "180 sin", "0.00", {"180.00", "sin"}},
    {"deg", "90 cos", "0.00", {"90.00", "cos"}},
    {"grad", "400 sin", "0.00", {"400.00", "sin"}},
    {"deg", "90 tan", "Error!", {"90.00", ERR}},
    {"grad", "1 inv sin", "100.00", {"1.00", "arcsin"}},
    {"", "1 hyp sin", "1.18", {"1.00", "sinh"}},
    {"", "1 hyp inv sin", "0.88", {"1.00", "arsinh"}},
    {"", "5 + 10 log =", "6.00", {"5.00", "+", "10.00", "log", "=", "6.00"}},
    {"", "2 inv log", "100.00", {"2.00", "10^x"}},
    {"", "2 inv ln", "7.39", {"2.00", "e^x"}},
    {"", "8 log2", "3.00", {"8.00", "log2"}},
    {"", "3 inv log2", "8.00", {"3.00", "2^x"}},
    {"", "0 ln", "-INF", {"0.00", "ln"}},
    {"", "- 1 ln", "NAN", {"-1.00", "ln"}},  // the library's NaN here has no sign bit
    {"", "9 + sqrt =", "12.00", {"9.00", "+", "sqrt", "=", "12.00"}},
    {"", "2 = sqrt", "1.41", {"2.00", "=", "2.00", "sqrt"}},
    {"", "2 = sqrt =", "1.41", {"2.00", "=", "2.00", "sqrt", "=", "1.41"}},
    {"", "3 inv sqrt", "9.00", {"3.00", "x^2"}},
    {"", "9 inv x^2", "3.00", {"9.00", "sqrt"}},
    {"", "3 x^2", "9.00", {"3.00", "x^2"}},
    {"", "4 1/x", "0.25", {"4.00", "1/x"}},
    {"", "2.5 round", "2.00", {"2.50", "round"}},
    {"", "3.5 round", "4.00", {"3.50", "round"}},
    {"", "- 2.5 round", "-2.00", {"-2.50", "round"}},
    {"", "2.51 round", "3.00", {"2.51", "round"}},
    {"", "- 2.5 abs", "2.50", {"-2.50", "abs"}},
    {"", "- 2.5 floor", "-3.00", {"-2.50", "floor"}},
    {"", "- 2.5 ceil", "-2.00", {"-2.50", "ceiling"}},
    {"", "- 2.5 sign", "-1.00", {"-2.50", "sign"}},
    {"", "5 gamma", "24.00", {"5.00", "gamma"}},
    {"", "3 lngamma", "0.69", {"3.00", "ln gamma"}},
    {"prefix deg", "sin 30 =", "0.50", {"sin", "30.00", "=", "0.50"}},
    {"prefix deg", "5 sin 30 =", "0.50", {"sin", "30.00", "=", "0.50"}},
    {"prefix deg",
     "sin ( 30 + 60 ) =",
     "1.00",
     {"sin", "(", "30.00", "+", "60.00", ")", "=", "1.00"}},
    {"prefix deg", "inv sin 1 =", "90.00", {"arcsin", "1.00", "=", "90.00"}},
    {"prefix", "inv sin cos 0.9 =", "0.47", {"arcsin", "arccos", "0.90", "=", "0.47"}},
    {"prefix", "5 + log 10 =", "6.00", {"5.00", "+", "log", "10.00", "=", "6.00"}},
    {"prefix", "2 * sqrt 9 + 1 =", "7.00", {"2.00", "*", "sqrt", "9.00", "+", "1.00", "=", "7.00"}},
    {"prefix", "inv sqrt 3 =", "9.00", {"x^2", "3.00", "=", "9.00"}},
    {"prefix", "hyp cos 0 =", "1.00", {"cosh", "0.00", "=", "1.00"}},
    {"prefix", "gamma 5 =", "24.00", {"gamma", "5.00", "=", "24.00"}},
    {"prefix", "sin =", "0", {"sin", "=", "0"}},
    {"prefix", "3 x^2", "9.00", {"3.00", "x^2"}},
    {"prefix", "2.5 round", "2.00", {"2.50", "round"}},
    {"prefix deg", "2 = sin - 30 =", "-0.50", {"2.00", "=", "2.00", "sin", "-30.00", "=", "-0.50"}},
    {"", "pi", "3.14", {"3.14"}},
    {"", "e", "2.72", {"2.72"}},
    {"", "c", "299,792,458.00", {"299,792,458.00"}},
    {"", "2 * g =", "19.61", {"2.00", "*", "9.81", "=", "19.61"}},
};
INSTANTIATE_TEST_SUITE_P(Functions, KeySequenceTest, ::testing::ValuesIn(FunctionCases));

const TKeyCase MemoryCases[] = {
    {"", "2 + 3 M+", "5.00", {"2.00", "+", "3.00", "M+"}},
    {"memhist", "MC", "0", {"MC", "[M: 0.00 ]"}},
    {"memhist",
     "2 + 3 M+ MR",
     "5.00",
     {"2.00", "+", "3.00", "M+", "[M: 5.00 ]", "MR", "[M: 5.00 ]"}},
    {"memhist", "4 M- 1 M-", "1.00", {"4.00", "M-", "[M: -4.00 ]", "1.00", "M-", "[M: -5.00 ]"}},
    {"",
     "10 M+ AC 3 + MR - 2 =",
     "11.00",
     {"10.00", "M+", "- - - - - - - - - - -", "3.00", "+", "MR", "-", "2.00", "=", "11.00"}},
    {"", "7 M+ MC MR", "0.00", {"7.00", "M+", "MC", "MR"}},
};
INSTANTIATE_TEST_SUITE_P(Memory, KeySequenceTest, ::testing::ValuesIn(MemoryCases));

}  // namespace
}  // namespace numora::test

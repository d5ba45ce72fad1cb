#pragma once
// Key sequences a user would type, each with the display it must end on, every trail line
// the engine reports on the way (what the window's paper trail receives) and, after a
// failure, the reason it gives. The engine's test runs them on the engine, the calculator
// window's test through the window's keys: both must end the same way.

#include <ostream>
#include <string>
#include <vector>

namespace numora::test {

inline const std::string ERR = "- - - - ERROR - - - -";

struct TKeyCase {
  const char* Setup;  // words: prefix, deg, grad, memhist
  const char* Keys;
  const char* Display;
  std::vector<std::string> Tape;
  const char* Message = "";  // the error message at the end, if any
};

inline std::ostream& operator<<(std::ostream& Out, const TKeyCase& Case) {
  return Out << "[" << Case.Setup << "] " << Case.Keys;
}

inline const std::vector<TKeyCase> OperatorCases = {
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
    // An operator without its second operand goes, and the tape says so; the operand stays.
    {"", "5 + =", "5.00", {"5.00", "+", "+ dropped: no operand", "=", "5.00"}},
    // The kept result goes on like any other.
    {"",
     "5 + = + 3 =",
     "8.00",
     {"5.00", "+", "+ dropped: no operand", "=", "5.00", "+", "3.00", "=", "8.00"}},
    {"", "1 , 2 3 4 . 5 =", "1,234.50", {"1,234.50", "=", "1,234.50"}},
};

inline const std::vector<TKeyCase> ErrorCases = {
    {"", "8 / 0 =", "Error!", {"8.00", "/", "0.00", ERR, "=", "Error!"}, "Division by Zero"},
    {"",
     "8 / 0 = =",
     "Error!",
     {"8.00", "/", "0.00", ERR, "=", "Error!", "=", "Error!"},
     "Division by Zero"},
    {"", "8 / 0 +", "0", {"8.00", "/", "0.00", ERR, "+"}, "Division by Zero"},
    {"", "8 / 0 ) ", "0", {"8.00", "/", "0.00", ERR, ")"}, "Division by Zero"},
    {"", "8 / 0 = C", "0", {"8.00", "/", "0.00", ERR, "=", "Error!"}, "Division by Zero"},
    {"", "8 / 0 = 7", "7", {"8.00", "/", "0.00", ERR, "=", "Error!"}, "Division by Zero"},
    {"",
     "8 / 0 = 7 + 1 =",
     "8.00",
     {"8.00", "/", "0.00", ERR, "=", "Error!", "7.00", "+", "1.00", "=", "8.00"},
     "Division by Zero"},
    {"", "0 1/x", "Error!", {"0.00", ERR, "1/x"}, "Division by Zero"},
    {"", "1/x", "Error!", {ERR, "1/x"}, "Division by Zero"},
    {"", "- 4 sqrt", "Error!", {"-4.00", "sqrt", ERR}, "Square Root of Negative"},
    {"", "2 inv sin", "Error!", {"2.00", ERR}, "Value must be <= 1"},
    {"", "0 log", "Error!", {"0.00", ERR}, "Value must be > 0"},
    {"", "0 gamma", "Error!", {"0.00", ERR, "gamma"}, "Not defined for that value"},
    {"prefix",
     "sqrt - 4 =",
     "Error!",
     {"sqrt", "-4.00", ERR, "=", "Error!"},
     "Square Root of Negative"},
    {"", "8 / 0 M+", "Error!", {"8.00", "/", "0.00", ERR, "M+"}, "Division by Zero"},
};

inline const std::vector<TKeyCase> EntryCases = {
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

inline const std::vector<TKeyCase> FunctionCases = {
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
    {"deg", "90 tan", "Error!", {"90.00", ERR}, "Not defined for that value"},
    {"grad", "1 inv sin", "100.00", {"1.00", "arcsin"}},
    {"", "1 hyp sin", "1.18", {"1.00", "sinh"}},
    {"", "1 hyp inv sin", "0.88", {"1.00", "arsinh"}},
    {"", "5 + 10 log =", "6.00", {"5.00", "+", "10.00", "log", "=", "6.00"}},
    {"", "2 inv log", "100.00", {"2.00", "10^x"}},
    {"", "2 inv ln", "7.39", {"2.00", "e^x"}},
    {"", "8 log2", "3.00", {"8.00", "log2"}},
    {"", "3 inv log2", "8.00", {"3.00", "2^x"}},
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
    {"prefix", "sin =", "0", {"sin", "sin dropped: no operand", "=", "0"}},
    {"prefix", "3 x^2", "9.00", {"3.00", "x^2"}},
    {"prefix", "2.5 round", "2.00", {"2.50", "round"}},
    {"prefix deg", "2 = sin - 30 =", "-0.50", {"2.00", "=", "2.00", "sin", "-30.00", "=", "-0.50"}},
    {"", "pi", "3.14", {"3.14"}},
    {"", "e", "2.72", {"2.72"}},
    {"", "c", "299,792,458.00", {"299,792,458.00"}},
    {"", "2 * g =", "19.61", {"2.00", "*", "9.81", "=", "19.61"}},
};

inline const std::vector<TKeyCase> MemoryCases = {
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

// One rule for an operator with nothing after it before "=" or ")": a percent works as
// on a desk calculator, any other operator is dropped and the tape says so; and nothing of
// a finished calculation goes into the next one. Results beyond the range, and entries,
// never go on as INF or NAN: they stop with their reason.
inline const std::vector<TKeyCase> DeskRuleCases = {
    {"", "200 + 15 % =", "230.00", {"200.00", "+", "15.00", "%", "30.00", "=", "230.00"}},
    {"", "200 - 15 % =", "170.00", {"200.00", "-", "15.00", "%", "30.00", "=", "170.00"}},
    {"", "200 * 15 % =", "30.00", {"200.00", "*", "15.00", "%", "0.15", "=", "30.00"}},
    {"", "200 / 50 % =", "400.00", {"200.00", "/", "50.00", "%", "0.50", "=", "400.00"}},
    {"", "50 % =", "0.50", {"50.00", "%", "0.50", "=", "0.50"}},
    {"", "15 % 200 =", "30.00", {"15.00", "%", "200.00", "=", "30.00"}},
    {"", "10 - 5 % =", "9.50", {"10.00", "-", "5.00", "%", "0.50", "=", "9.50"}},
    // After an error a "+" has no left operand: the percent is of nothing, a plain percent.
    {"",
     "5 / 0 + 8 % =",
     "0.08",
     {"5.00", "/", "0.00", ERR, "+", "8.00", "%", "0.08", "+ dropped: no operand", "=", "0.08"},
     "Division by Zero"},
    {"",
     "200 + 15 % + 10 =",
     "240.00",
     {"200.00", "+", "15.00", "%", "30.00", "+", "10.00", "=", "240.00"}},
    {"",
     "( 200 + 10 % ) * 2 =",
     "440.00",
     {"(", "200.00", "+", "10.00", "%", "20.00", ")", "*", "2.00", "=", "440.00"}},
    {"",
     "5 + 3 ^ =",
     "8.00",
     {"5.00", "+", "3.00", "x ^ y", "x ^ y dropped: no operand", "=", "8.00"}},
    {"", "5 + 3 * =", "8.00", {"5.00", "+", "3.00", "*", "* dropped: no operand", "=", "8.00"}},
    {"", "5 + 3 / =", "8.00", {"5.00", "+", "3.00", "/", "/ dropped: no operand", "=", "8.00"}},
    {"",
     "( 5 + ) * 2 =",
     "10.00",
     {"(", "5.00", "+", "+ dropped: no operand", ")", "*", "2.00", "=", "10.00"}},
    {"",
     "1 + 1 = 200 + 15 % =",
     "230.00",
     {"1.00", "+", "1.00", "=", "2.00", "200.00", "+", "15.00", "%", "30.00", "=", "230.00"}},
    {"",
     "1 + 1 = 7 * =",
     "7.00",
     {"1.00", "+", "1.00", "=", "2.00", "7.00", "*", "* dropped: no operand", "=", "7.00"}},
    {"prefix",
     "5 + sqrt =",
     "5.00",
     {"5.00", "+", "sqrt", "sqrt dropped: no operand", "+ dropped: no operand", "=", "5.00"}},
    // Signs typed one after another never pile up in front of the entry.
    {"prefix", "sqrt + + + + 9 =", "3.00", {"sqrt", "9.00", "=", "3.00"}},
    {"prefix", "sqrt + + + +", "+", {"sqrt"}},
    {"prefix",
     "sqrt - - - 9 =",
     "Error!",
     {"sqrt", "-9.00", ERR, "=", "Error!"},
     "Square Root of Negative"},
    {"", "1 E 5 0 0 0 =", "Error!", {ERR, "=", "Error!"}, "Number out of range"},
    {"", "2 + 1 E 5 0 0 0 =", "Error!", {"2.00", "+", ERR, "=", "Error!"}, "Number out of range"},
    {"", "1 E 5 0 0 0 sqrt", "Error!", {ERR}, "Number out of range"},
    {"",
     "10 ^ 5000 =",
     "Error!",
     {"10.00", "x ^ y", "5,000.00", ERR, "=", "Error!"},
     "Result too large"},
    {"",
     "1 E 4 9 0 0 * 1 E 4 9 0 0 =",
     "Error!",
     {"1E4900", "*", "1E4900", ERR, "=", "Error!"},
     "Result too large"},
    {"", "0 ln", "Error!", {"0.00", ERR}, "Logarithm of Zero"},
    {"", "- 1 ln", "Error!", {"-1.00", ERR}, "Logarithm of Negative"},
    {"prefix", "ln 0 =", "Error!", {"ln", "0.00", ERR, "=", "Error!"}, "Logarithm of Zero"},
    {"", "20000 inv ln", "Error!", {"20,000.00", ERR}, "Result too large"},
    {"", "2000 gamma", "Error!", {"2,000.00", ERR, "gamma"}, "Result too large"},
    {"", "1 E 3 0 0 0 x^2", "Error!", {"1E3000", ERR, "x^2"}, "Result too large"},
    {"", "1 E - 5 0 0 0 =", "Error!", {ERR, "=", "Error!"}, "Number out of range"},
};

// Every table, for a driver that runs them all.
inline const std::vector<const std::vector<TKeyCase>*> AllKeyCases = {
    &OperatorCases, &ErrorCases, &EntryCases, &FunctionCases, &MemoryCases, &DeskRuleCases};

}  // namespace numora::test

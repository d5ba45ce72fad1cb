// The formula language as a user writes it: what compiles, what it means, what fails.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "numora/engine/NmLocale.h"
#include "numora/plot/Express.h"

namespace numora {
namespace {

constexpr extended Pi = std::numbers::pi_v<extended>;

extended Eval(const std::string& text, extended x = 0, extended y = 0, extended z = 0) {
  TExpress e;
  e.SetExpression(text);
  return e.Evaluate(x, y, z);
}

struct ValueCase {
  const char* Text;
  extended X, Y, Z;
  extended Expected;
};

class ExpressValue : public ::testing::TestWithParam<ValueCase> {};

// Expected values are long double expressions worked out by hand from the meaning of
// each operation, so every one is exact to the last bit.
TEST_P(ExpressValue, MatchesHandComputedValue) {
  const ValueCase& c = GetParam();
  const extended v = Eval(c.Text, c.X, c.Y, c.Z);
  if (std::isnan(c.Expected)) {
    EXPECT_TRUE(std::isnan(v)) << c.Text;
  } else {
    EXPECT_EQ(v, c.Expected) << c.Text << " gave " << static_cast<double>(v);
  }
}

// Read at run time, so that the expected values use the same mathematical library as the
// code under test rather than the compiler's own constant folding.
extended L(extended v) {
  volatile extended opaque = v;
  return opaque;
}
const extended x7 = L(1.7L), y7 = L(-0.3L);

INSTANTIATE_TEST_SUITE_P(
    Leaves, ExpressValue,
    ::testing::Values(ValueCase{"x", 3, 0, 0, 3}, ValueCase{"2", 5, 6, 7, 2},
                      ValueCase{"pi", 0, 0, 0, Pi}, ValueCase{"Pi", 0, 0, 0, Pi},
                      ValueCase{"e", 0, 0, 0, 1}, ValueCase{"z", 1, 2, 3, 3},
                      ValueCase{"2e", 0, 0, 0, 2}, ValueCase{"1e-3", 0, 0, 0, 0.001L},
                      ValueCase{".", 0, 0, 0, 0}, ValueCase{"-2", 0, 0, 0, -2},
                      ValueCase{"+2", 0, 0, 0, 2}, ValueCase{"1.5E+2", 0, 0, 0, 150},
                      ValueCase{" x  +  1 ", 2, 0, 0, 3}, ValueCase{"((((y))))", 0, 4, 0, 4}));

INSTANTIATE_TEST_SUITE_P(
    OperatorsAndPriorities, ExpressValue,
    ::testing::Values(ValueCase{"x-y-z", 10, 3, 2, 5}, ValueCase{"2^3^2", 0, 0, 0, 64},
                      ValueCase{"x+y*z", 1, 2, 3, 7}, ValueCase{"x/y/z", 12, 3, 2, 2},
                      ValueCase{"-2^2", 0, 0, 0, 4}, ValueCase{"-x^2", 2, 0, 0, -4},
                      ValueCase{"-x*y", 2, 3, 0, -6}, ValueCase{"x*-2", 3, 0, 0, -6},
                      ValueCase{"x--2", 1, 0, 0, 3}, ValueCase{"--2", 0, 0, 0, 2},
                      ValueCase{"-x+y", 2, 5, 0, 3}, ValueCase{"-(x+y)", 2, 5, 0, -7},
                      ValueCase{"x*y^2", 2, 3, 0, 18}, ValueCase{"(x+y)*z", 1, 2, 3, 9},
                      ValueCase{"1e-3+x", 1, 0, 0, 1.001L}, ValueCase{"x+1e-3", 1, 0, 0, 1.001L},
                      ValueCase{"a+b*c-d/e^f", 0, 0, 0, 1}, ValueCase{"1/0", 0, 0, 0, 0},
                      ValueCase{"x/y", 1, 0, 0, 0}, ValueCase{"x/y", 1.7L, 3, 0, 1.7L / 3}));

INSTANTIATE_TEST_SUITE_P(
    Powers, ExpressValue,
    ::testing::Values(ValueCase{"x^2", -3, 0, 0, 9}, ValueCase{"x^2.0", -3, 0, 0, 9},
                      ValueCase{"x^(2)", -3, 0, 0, 0}, ValueCase{"x^3", x7, 0, 0, x7* x7* x7},
                      ValueCase{"x^4", x7, 0, 0, x7* x7* x7* x7}, ValueCase{"x^-1", 0, 0, 0, 0},
                      ValueCase{"x^-1", 4, 0, 0, 0.25L}, ValueCase{"x^0", 0, 0, 0, 1},
                      ValueCase{"x^-0", 5, 0, 0, 1}, ValueCase{"x^5", 2, 0, 0, 32},
                      ValueCase{"x^-3", -2, 0, 0, -0.125L}, ValueCase{"x^1", x7, 0, 0, x7},
                      ValueCase{"x^0.5", -4, 0, 0, 0},
                      ValueCase{"x^0.5", 4, 0, 0, std::exp(0.5L * std::log(L(4.0L)))},
                      ValueCase{"x^y", x7, y7, 0, std::exp(y7* std::log(x7))},
                      ValueCase{"x^pi", 2, 0, 0, std::exp(Pi* std::log(L(2.0L)))},
                      ValueCase{"x^1e20", 1, 0, 0, 1}, ValueCase{"x^1e20", -1, 0, 0, 1},
                      ValueCase{"x^-1e20", 0.5L, 0, 0, 0},
                      ValueCase{"x^9223372036854775807", -1, 0, 0, -1},
                      ValueCase{"(-x)^2", 3, 0, 0, 9}));

INSTANTIATE_TEST_SUITE_P(
    FunctionsOfOneArgument, ExpressValue,
    ::testing::Values(
        ValueCase{"cos(x)", x7, 0, 0, std::cos(x7)}, ValueCase{"sin(x)", x7, 0, 0, std::sin(x7)},
        ValueCase{"exp(x)", x7, 0, 0, std::exp(x7)}, ValueCase{"ln(x)", x7, 0, 0, std::log(x7)},
        ValueCase{"ln(0)", 0, 0, 0, 0}, ValueCase{"ln(-x)", 2, 0, 0, 0},
        ValueCase{"arctan(x)", x7, 0, 0, std::atan(x7)},
        ValueCase{"sqrt(x)", x7, 0, 0, std::sqrt(x7)}, ValueCase{"sqrt(-1)", 0, 0, 0, 0},
        ValueCase{"abs(x)", -x7, 0, 0, x7}, ValueCase{"heav(x)", 0, 0, 0, 1},
        ValueCase{"heav(x)", -1e-30L, 0, 0, 0},
        ValueCase{"ph(x)", 7, 0, 0, (7 / 2.0L / Pi - 1) * 2 * Pi},
        ValueCase{"ph(x)", 4 * Pi, 0, 0, 0},
        ValueCase{"ph(x)", -7, 0, 0, (-7 / 2.0L / Pi + 1) * 2 * Pi},
        ValueCase{"sinh(x)", x7, 0, 0, (std::exp(x7) - std::exp(-x7)) / 2},
        ValueCase{"cosh(x)", x7, 0, 0, (std::exp(x7) + std::exp(-x7)) / 2},
        ValueCase{"tanh(x)", x7, 0, 0,
                  (std::exp(x7) - std::exp(-x7)) / (std::exp(x7) + std::exp(-x7))},
        ValueCase{"fr(x)", -x7, 0, 0, -x7 + 1}, ValueCase{"fr(x)", 2.25L, 0, 0, 0.25L},
        ValueCase{"tan(x)", x7, 0, 0, std::sin(x7) / std::cos(x7)}, ValueCase{"tan(0)", 0, 0, 0, 0},
        ValueCase{"arcsin(x)", y7, 0, 0, std::atan(y7 / std::sqrt(1 - y7 * y7))},
        ValueCase{"arcsin(1)", 0, 0, 0, Pi / 2}, ValueCase{"arcsin(-1)", 0, 0, 0, -Pi / 2},
        ValueCase{"arcsin(2)", 0, 0, 0, 0},
        ValueCase{"arccos(x)", 0.6L, 0, 0, std::atan(std::sqrt(1 - L(0.6L) * L(0.6L)) / L(0.6L))},
        ValueCase{"arccos(x)", -0.6L, 0, 0,
                  std::atan(std::sqrt(1 - L(0.6L) * L(0.6L)) / L(-0.6L)) + Pi},
        ValueCase{"arccos(0)", 0, 0, 0, Pi / 2}, ValueCase{"arccos(-1)", 0, 0, 0, Pi},
        ValueCase{"arccos(x)", 1.5L, 0, 0, 0},
        ValueCase{"sinh(x)-sin(x)", 1, 0, 0,
                  (std::exp(L(1.0L)) - std::exp(L(-1.0L))) / 2 - std::sin(L(1.0L))}));

INSTANTIATE_TEST_SUITE_P(
    FunctionsOfTwoArguments, ExpressValue,
    ::testing::Values(
        ValueCase{"max(x,y)", 2, 5, 0, 5}, ValueCase{"max(x,y)", 5, 2, 0, 5},
        ValueCase{"min(x,y)", 2, 5, 0, 2}, ValueCase{"min(x,y)", 5, 2, 0, 2},
        ValueCase{"max(min(x,y),2)", 1, 5, 0, 2}, ValueCase{"max(min(x,y),2)", 7, 5, 0, 5},
        ValueCase{"arg(0,-1)", 0, 0, 0, Pi / 2}, ValueCase{"arg(x,y)", 2, 1, 0, std::atan(L(0.5L))},
        ValueCase{"arg(x,y)", -2, 1, 0, std::atan(L(-0.5L)) + Pi},
        ValueCase{"arg(x,y)", -2, -1, 0, std::atan(L(0.5L)) - Pi},
        ValueCase{"arg(x,y)", -2, 0, 0, std::atan(-0.0L) - Pi}, ValueCase{"r(x,y)", 3, 4, 0, 5},
        ValueCase{"r(x,y)", x7, y7, 0, std::sqrt(x7* x7 + y7 * y7)},
        ValueCase{"lt(x,y)", 1, 2, 0, 1}, ValueCase{"lt(x,y)", 2, 2, 0, 0},
        ValueCase{"le(x,y)", 2, 2, 0, 1}, ValueCase{"le(x,y)", 3, 2, 0, 0},
        ValueCase{"eq(x,y)", 2, 2, 0, 1}, ValueCase{"eq(x,y)", 2, 3, 0, 0},
        ValueCase{"ne(x,y)", 2, 2, 0, 0}, ValueCase{"ne(x,y)", 2, 3, 0, 1},
        ValueCase{"eq(0.1+0.2,0.3)", 0, 0, 0, 0.1L + 0.2L == 0.3L ? 1 : 0},
        ValueCase{"rm(x,0)", 3, 0, 0, 3}, ValueCase{"rn(1,0)", 0, 0, 0, 1},
        ValueCase{"rn(0,0)", 0, 0, 0, 1}, ValueCase{"rn(2,5)", 0, 0, 0, 0},
        ValueCase{"rn(65537,65536)", 0, 0, 0, 1}, ValueCase{"rn(1,-65536)", 0, 0, 0, 1}));

// The transcendental formula of the plot window's examples, against the same formula
// written out in long double.
TEST(Express, ComposedFormulasAgreeWithTheirLongDoubleForm) {
  TExpress e;
  e.SetExpression("cos(x+pi*sin(y))");
  TExpress f;
  f.SetExpression("x^3-y^3+2*x*y-exp(-(x^2+y^2))/(1+abs(x))");
  for (int i = 0; i <= 20; ++i) {
    for (int j = 0; j <= 20; ++j) {
      const extended x = -1 + i * 0.1L, y = -1 + j * 0.1L;
      EXPECT_EQ(e.Evaluate(x, y, 0), std::cos(x + Pi * std::sin(y)));
      EXPECT_EQ(f.Evaluate(x, y, 0), x * x * x - y * y * y + 2 * x * y -
                                         std::exp(-(x * x + y * y)) / (1 + std::fabs(x)));
    }
  }
}

TEST(Express, SyntaxErrorsRaiseInvalidSyntax) {
  for (const char* text :
       {"",      "   ",    "x*-y",   "x+-y",    "2x",       "2pi",    "sin x", "(x", "x)",
        "()",    "Sin(x)", "PI",     "x y",     "--x",      "-",      "+",     "x+", "*x",
        "sin(x", "sin()",  "min(x)", "min(x,)", "max(,y)",  "1e5000", "x^",    "w",  "1.2.3",
        "x**y",  "sinh",   "f(x)",   "x=1",     "r(x,y,z)", "(x)(y)"}) {
    TExpress e;
    try {
      e.SetExpression(text);
      ADD_FAILURE() << "'" << text << "' compiled";
    } catch (const EExpressError& error) {
      EXPECT_STREQ(error.what(), " Invalid syntax !") << text;
    }
    EXPECT_TRUE(e.CompileFailed());
    EXPECT_EQ(e.Evaluate(5, 6, 7), 1);
  }
}

TEST(Express, FailedCompilationKeepsTheOldTextAndDropsTheCode) {
  TExpress e;
  EXPECT_EQ(e.Expression(), "x");
  EXPECT_EQ(e.Evaluate(3, 4, 5), 1);  // nothing compiled yet
  e.SetExpression("x*y");
  EXPECT_EQ(e.Evaluate(3, 4, 5), 12);
  EXPECT_FALSE(e.CompileFailed());
  EXPECT_THROW(e.SetExpression("x*"), EExpressError);
  EXPECT_EQ(e.Expression(), "x*y");
  EXPECT_TRUE(e.CompileFailed());
  EXPECT_EQ(e.Evaluate(3, 4, 5), 1);
  e.SetExpression("x+y");
  EXPECT_FALSE(e.CompileFailed());
  EXPECT_EQ(e.Evaluate(3, 4, 5), 7);
}

TEST(Express, TextsBeyondTheBufferAreRefused) {
  TExpress e;
  std::string text = "x" + std::string(254, ' ');
  e.SetExpression(text);  // 255 characters, spaces included
  EXPECT_EQ(e.Evaluate(2, 0, 0), 2);
  EXPECT_THROW(e.SetExpression(text + " "), EExpressError);
}

TEST(Express, ListsAndParameterValuesAreTakenWhenTheTextIsSet) {
  TExpress e;
  e.VariableList = "uvwxyz";  // only the first three letters are kept
  e.ParameterList = "pq";
  e.ParameterValues = {10, 20, 1, 1, 1, 1};
  EXPECT_EQ(std::string_view(e.VariableList), "uvw");
  e.SetExpression("u+2*v+4*w+p*q");
  EXPECT_EQ(e.Evaluate(1, 2, 3), 1 + 4 + 12 + 200);
  e.VariableList = "abc";  // no effect on the code already made
  e.ParameterValues[0] = 0;
  EXPECT_EQ(e.Evaluate(1, 2, 3), 217);
  EXPECT_THROW(e.SetExpression("x"), EExpressError);
  EXPECT_THROW(e.SetExpression("u"), EExpressError);
  e.SetExpression("a*b+c");
  EXPECT_EQ(e.Evaluate(1, 2, 3), 5);
}

TEST(Express, NumbersUseTheLocaleDecimalSeparator) {
  SetLocaleHook([] { return TNmSeparators{",", "."}; });
  TExpress e;
  e.SetExpression("x*1,5");
  EXPECT_EQ(e.Evaluate(2, 0, 0), 3);
  e.SetExpression("max(1,5,2)");  // the first comma splits: 1 and 5,2
  EXPECT_EQ(e.Evaluate(0, 0, 0), 5.2L);
  EXPECT_THROW(e.SetExpression("1.5"), EExpressError);
  SetLocaleHook({});
  e.SetExpression("1.5");
  EXPECT_EQ(e.Evaluate(0, 0, 0), 1.5L);
}

std::string NestedSums(int plusSigns) {
  std::string text = "1";
  for (int i = 0; i < plusSigns; ++i) text = "1+(" + text + ")";
  return text;
}

TEST(Express, ThirtyLevelsCompileAndThirtyOneDoNot) {
  TExpress e;
  e.SetExpression(NestedSums(30));
  EXPECT_EQ(e.Code()->StepCount(), 30);
  EXPECT_EQ(e.Evaluate(0, 0, 0), 31);
  EXPECT_THROW(e.SetExpression(NestedSums(31)), EExpressError);
}

// Thirteen (or twelve) groups of four operations each, all four levels below a balanced
// tree of sums: 52 operations on one level are too many, 48 are not. VALUE receives the
// formula's value at x = 2, where each group is -16.
std::string WideLevel(int groups, extended* value) {
  const std::string group = "-x*x^2+-x*x^2";
  std::function<std::string(int, int, extended*)> join = [&](int count, int depth,
                                                             extended* v) -> std::string {
    if (depth == 0) {
      *v = -16;
      return group;
    }
    if (count == 1) {
      const std::string inner = join(1, depth - 1, v);
      *v = std::fabs(*v);
      return "abs(" + inner + ")";
    }
    const int half = (count + 1) / 2;
    extended left = 0, right = 0;
    const std::string text =
        "(" + join(half, depth - 1, &left) + ")+(" + join(count - half, depth - 1, &right) + ")";
    *v = left + right;
    return text;
  };
  return join(groups, 4, value);
}

TEST(Express, FiftyStepsALevelAtMost) {
  TExpress e;
  extended expected = 0, unused = 0;
  const std::string ok = WideLevel(12, &expected), tooWide = WideLevel(13, &unused);
  ASSERT_LE(tooWide.size(), 255u);
  e.SetExpression(ok);
  int deepest = 0;
  for (const TExprStep& s : e.Code()->Steps()) deepest += s.Level == 7;
  EXPECT_EQ(deepest, 48);
  EXPECT_EQ(e.Evaluate(2, 0, 0), expected);
  EXPECT_THROW(e.SetExpression(tooWide), EExpressError);
}

// The formula has no value where an operation leaves its domain: the operations still give
// their stand-in (0 for 1/0, as ExpressValue shows), and the code tells why; the next
// evaluation starts afresh.
TEST(Express, UndefinedPointsAreToldApartFromTheirStandInValue) {
  struct Case {
    const char* Text;
    extended X;
    TExprUndefined Why;
  };
  using enum TExprUndefined;
  for (const Case& c : {
           Case{"1/x", 0, euDivisionByZero},
           Case{"1/x", 2, euNone},
           Case{"x^-1", 0, euDivisionByZero},
           Case{"x^0", 0, euNone},  // 1 by definition
           Case{"ln(x)", 0, euLogOfNonPositive},
           Case{"ln(x)", -3, euLogOfNonPositive},
           Case{"sqrt(x)", -1, euSqrtOfNegative},
           Case{"sqrt(x)", 0, euNone},
           Case{"x^0.5", -4, euPowerOfNonPositive},
           Case{"x^0.5", 0, euNone},
           Case{"x^(0-1)", 0, euPowerOfNonPositive},
           Case{"x^(2)", -3, euPowerOfNonPositive},
           Case{"arcsin(x)", 2, euArcSinOutside},
           Case{"arcsin(x)", 1, euNone},
           Case{"arccos(x)", -1.5L, euArcCosOutside},
           Case{"arccos(x)", 0, euNone},
           // Inside any other operation the whole formula is undefined, also where the
           // operation would hide it; the first reason met is kept.
           Case{"min(1/x,2)", 0, euDivisionByZero},
           Case{"heav(ln(x))", 0, euLogOfNonPositive},
           Case{"sqrt(x)+1/x", -1, euSqrtOfNegative},
           Case{"sqrt(x)+1/x", 0, euDivisionByZero},
           Case{"1/0", 5, euDivisionByZero},
       }) {
    TExpress e;
    e.SetExpression(c.Text);
    e.Evaluate(c.X, 0, 0);
    EXPECT_EQ(e.Code()->Undefined(), c.Why) << c.Text << " at " << static_cast<double>(c.X);
    e.Evaluate(0.25L, 0, 0);  // every case is defined there but 1/0
    EXPECT_EQ(e.Code()->Undefined(), std::string(c.Text) == "1/0" ? euDivisionByZero : euNone)
        << c.Text;
  }
  EXPECT_STREQ(ExprUndefinedText(euDivisionByZero), "division by zero");
  EXPECT_STREQ(ExprUndefinedText(euSqrtOfNegative), "square root of a negative number");
}

}  // namespace
}  // namespace numora

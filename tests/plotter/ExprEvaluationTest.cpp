// The compiled form: the order and levels of its steps, the folded walk, evaluation
// faults and the random functions.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "numora/plot/ExprRecogniser.h"
#include "numora/plot/Express.h"

namespace numora {
namespace {

std::vector<TExprOp> Ops(const TExprCode& code) {
  std::vector<TExprOp> ops;
  for (const TExprStep& s : code.Steps()) ops.push_back(s.OpCode);
  return ops;
}

TEST(ExprCode, StepsRunDeepestLevelFirstInWalkOrder) {
  using enum TExprOp;
  TExpress e;
  e.SetExpression("x*y+sin(z)-exp(x/2)");
  const TExprCode& code = *e.Code();
  EXPECT_EQ(code.StepCount(), 6);
  EXPECT_EQ(Ops(code),
            (std::vector<TExprOp>{eoMultiply, eoSin, eoDivide, eoAdd, eoExp, eoSubtract}));
  std::vector<int> levels;
  for (const TExprStep& s : code.Steps()) levels.push_back(s.Level);
  EXPECT_EQ(levels, (std::vector<int>{3, 3, 3, 2, 2, 1}));
  // Each operand is computed before the step that reads it.
  for (size_t i = 0; i < code.Steps().size(); ++i)
    for (size_t j = i; j < code.Steps().size(); ++j) {
      EXPECT_NE(code.Steps()[i].First, code.Steps()[j].Result);
      EXPECT_NE(code.Steps()[i].Second, code.Steps()[j].Result);
    }
}

TEST(ExprCode, LiteralExponentsChooseTheirRoutine) {
  using enum TExprOp;
  TExpress e;
  e.SetExpression("x^2+x^3.0*x^4-x^5+x^(2)+x^2.5+x^pi+x^-1");
  EXPECT_EQ(Ops(*e.Code()), (std::vector<TExprOp>{eoCube, eoFourth, eoSquare, eoMultiply, eoAdd,
                                                  eoIntPower, eoSubtract, eoPower, eoAdd, eoPower,
                                                  eoAdd, eoPower, eoAdd, eoIntPower, eoAdd}));
}

TEST(ExprCode, ALeafIsOneStepThatPassesItsCellOn) {
  TExpress e;
  e.SetExpression("y");
  const TExprCode& code = *e.Code();
  EXPECT_EQ(code.StepCount(), 0);
  ASSERT_EQ(code.Steps().size(), 1u);
  EXPECT_EQ(code.Steps()[0].OpCode, TExprOp::eoPass);
  EXPECT_EQ(code.Steps()[0].Result, e.Code()->VariableCell(1));
  EXPECT_EQ(e.Evaluate(1, -7.5L, 3), -7.5L);
}

// Folding moves negations and literal powers into the steps that use them; it must not
// change a single bit of any result.
TEST(ExprCode, FoldedWalkGivesExactlyTheValuesOfTheStepList) {
  const char* formulas[] = {
      "x^3-y^3",
      "-x^2*(-y^4)+(-x)^2/y^3",
      "cos(x+pi*sin(y))",
      "sin(-x)+exp(x^2)-ln(y^4)*sqrt(-y)",
      "max(-x,y^2)+r(x^3,-y)+arg(-x,y)",
      "x^3*y^2-x^2*y^3+4*x*y-(x^4+y^4)/(1+x^2*y^2)+abs(x^3-y)",
      "2^3^2+x^-3+(x*y)^5+x^y",
  };
  for (const char* f : formulas) {
    TExpress e;
    e.SetExpression(f);
    EXPECT_LE(e.Code()->RunSteps().size(), e.Code()->Steps().size());
    for (int i = -10; i <= 10; ++i) {
      for (int j = -10; j <= 10; ++j) {
        const extended x = i * 0.13L, y = j * 0.17L + 0.01L;
        const extended folded = e.Evaluate(x, y, 0);
        const extended plain = e.Code()->EvaluateUnfolded(x, y, 0);
        EXPECT_TRUE(folded == plain || (std::isnan(folded) && std::isnan(plain)))
            << f << " at " << static_cast<double>(x) << ", " << static_cast<double>(y);
      }
    }
  }
  TExpress p;
  p.SetExpression("x^3-y^3");
  EXPECT_EQ(p.Code()->RunSteps().size(), 1u);
}

struct FaultCase {
  const char* Text;
  extended X, Y;
};

// Random formulas of every operation, folded or not, faulting or not: both walks must
// agree on the value, or both raise.
std::string RandomFormula(std::mt19937& random, int depth) {
  static const char* leaves[] = {"x", "y", "z", "a", "2", "0", "-3", "0.5", "pi", "1e3"};
  static const char* binary[] = {"+", "-", "*", "/", "^"};
  static const char* powers[] = {"^2", "^3", "^4", "^-1", "^5", "^0", "^0.5"};
  const int choice = depth <= 0 ? 0 : static_cast<int>(random() % 6);
  switch (choice) {
    case 0:
      return leaves[random() % 10];
    case 1:
      return "(" + RandomFormula(random, depth - 1) + binary[random() % 5] +
             RandomFormula(random, depth - 1) + ")";
    case 2:
      return "(" + RandomFormula(random, depth - 1) + ")" + powers[random() % 7];
    case 3:
      return "(-(" + RandomFormula(random, depth - 1) + "))";
    case 4: {
      const auto& names = ExprFunctions1;
      return std::string(names[random() % names.size()]) + "(" + RandomFormula(random, depth - 1) +
             ")";
    }
    default: {
      static const char* names[] = {"min", "max", "arg", "r", "lt", "le", "eq", "ne"};
      return std::string(names[random() % 8]) + "(" + RandomFormula(random, depth - 1) + "," +
             RandomFormula(random, depth - 1) + ")";
    }
  }
}

TEST(ExprCode, FoldedWalkAgreesWithTheStepListOnGeneratedFormulas) {
  std::mt19937 random(2024);
  int faults = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = RandomFormula(random, 1 + static_cast<int>(random() % 5));
    TExpress e;
    ASSERT_NO_THROW(e.SetExpression(text)) << text;
    for (int k = 0; k < 4; ++k) {
      const extended x = static_cast<extended>(static_cast<int>(random() % 4001) - 2000) / 100;
      const extended y = static_cast<extended>(static_cast<int>(random() % 4001) - 2000) / 100;
      std::string folded, plain;
      extended a = 0, b = 0;
      try {
        a = e.Evaluate(x, y, 0.25L);
      } catch (const EMathError& error) {
        folded = error.what();
      }
      try {
        b = e.Code()->EvaluateUnfolded(x, y, 0.25L);
      } catch (const EMathError& error) {
        plain = error.what();
      }
      ASSERT_EQ(folded, plain) << text << " at " << static_cast<double>(x) << ", "
                               << static_cast<double>(y);
      faults += !folded.empty();
      if (folded.empty()) {
        ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << text;
      }
    }
  }
  EXPECT_GT(faults, 0) << "some generated formulas should overflow";
}

// Overflows, also those whose infinity a later operation turns back into a number.
TEST(ExprCode, OverflowIsRaisedAsAnError) {
  for (const FaultCase& c : std::initializer_list<FaultCase>{
           {"exp(x)", 100000, 0},
           {"1/exp(x)", 100000, 0},
           {"x^2", 1e3000L, 0},
           {"x^200", 1e30L, 0},
           {"tanh(x)", 100000, 0},
           {"x*x*x*x", 1e2000L, 0},
           {"1/x^4", 1e2000L, 0},
           {"y-1/x^4", 1e2000L, 0},
           {"arctan(x^2)", 1e3000L, 0},
           {"heav(-x^3)", 1e2000L, 0},
           {"x^-5", 1e1000L, 0},
           {"x^y", 1e-4000L, 1e4931L},
           {"arg(x,y)", 1e-4000L, 1e4000L},
           {"arccos(x)", 1e-4940L, 0},
           {"lt(x*y,1)", 1e4000L, 1e4000L},
           {"min(exp(x),1)", 100000, 0},
           {"sqrt(-exp(x))", 100000, 0},
           {"ln(-x^2)", 1e3000L, 0},
       }) {
    TExpress e;
    e.SetExpression(c.Text);
    try {
      e.Evaluate(c.X, c.Y, 0);
      ADD_FAILURE() << c.Text << " did not fail";
    } catch (const EMathError& error) {
      EXPECT_STREQ(error.what(), "Floating point overflow") << c.Text;
    }
    // The next evaluation starts clean.
    EXPECT_TRUE(std::isfinite(e.Evaluate(0.5L, 0.5L, 0))) << c.Text;
  }
}

// Literal exponents beyond 2^64 are even whole numbers; the values follow from the
// definition: |x| < 1 vanishes, (1 - 2^-64)^1e4930 = exp(-1e4930 / 2^64) is 0 too.
TEST(ExprCode, HugeLiteralExponentsGiveTheirLimits) {
  struct Case {
    const char* Text;
    extended X;
    extended Value;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"x^1e4930", 0.5L, 0},
           {"x^1e4930", -0.5L, 0},
           {"x^1e4930", 1, 1},
           {"x^1e4930", -1, 1},
           {"x^1e4930", 0, 0},
           {"x^1e4930", 1 - 0x1p-64L, 0},
           {"x^-1e4930", 0, 0},
       }) {
    TExpress e;
    e.SetExpression(c.Text);
    EXPECT_EQ(e.Evaluate(c.X, 0, 0), c.Value) << c.Text << " at " << static_cast<double>(c.X);
  }
  TExpress e;
  e.SetExpression("x^1e4930");
  EXPECT_THROW(e.Evaluate(1 + 0x1p-63L, 0, 0), EMathError);  // grows beyond the range
  EXPECT_THROW(e.Evaluate(-2, 0, 0), EMathError);
}

TEST(ExprCode, InfinitiesPassedInAreNoFault) {
  const extended inf = std::numeric_limits<extended>::infinity();
  TExpress e;
  e.SetExpression("x+1");
  EXPECT_EQ(e.Evaluate(inf, 0, 0), inf);
  e.SetExpression("arctan(x)");
  EXPECT_EQ(e.Evaluate(inf, 0, 0), std::atan(inf));
  e.SetExpression("x-x");
  EXPECT_THROW(e.Evaluate(inf, 0, 0), EMathError);  // inf - inf is an invalid operation
}

TEST(ExprCode, GuardedOperationsAndEarlierFaultsRaiseNothing) {
  volatile extended huge = 1e4000L;
  volatile extended overflowed = huge * huge;  // leaves the overflow flag set
  EXPECT_TRUE(std::isinf(overflowed));
  TExpress e;
  e.SetExpression("1/x+ln(x)+sqrt(x)+x^-1+tan(y)+arcsin(2)+arccos(-2)+x^0.5+exp(-100000)");
  EXPECT_EQ(e.Evaluate(0, 0, 0), 0);
  EXPECT_EQ(e.Evaluate(-1, 0, 0), -1 + 0 + 0 + -1 + 0 + 0 + 0 + 0 + 0);
}

TEST(ExprCode, RandomFunctionsDrawFreshValues) {
  TExpress e;
  e.SetExpression("rm(5,2)");
  const int n = 20000;
  long double sum = 0, squares = 0;
  for (int i = 0; i < n; ++i) {
    const extended v = e.Evaluate(0, 0, 0);
    sum += v;
    squares += v * v;
  }
  const long double mean = sum / n, deviation = std::sqrt(squares / n - mean * mean);
  EXPECT_NEAR(mean, 5, 0.06);
  EXPECT_NEAR(deviation, 2, 0.06);

  e.SetExpression("rn(4,1)");
  int ones = 0;
  for (int i = 0; i < n; ++i) ones += e.Evaluate(0, 0, 0) == 1;
  EXPECT_NEAR(ones / static_cast<double>(n), 0.25, 0.015);
}

// One formula's hidden overflow is its own: another formula evaluated at the same time on
// another thread neither clears it nor sees it. (While the routines shared one flag, the
// other thread's watched walks reset it, and the overflowing formula now and then
// returned a number; the steps after the hidden overflow widen that window.)
TEST(ExprCode, FormulasOnTwoThreadsKeepTheirOwnFaults) {
  TExpress overflowing, passing;
  overflowing.SetExpression("1/exp(x)+sin(y)+cos(y)+sin(y)+cos(y)+sin(y)+cos(y)");
  passing.SetExpression("1/x");  // an infinity passed in: watched walks, never a fault
  const extended inf = std::numeric_limits<extended>::infinity();
  constexpr int Rounds = 100000;
  int missed = 0, wrong = 0;
  std::thread other([&] {
    for (int i = 0; i < Rounds; ++i) wrong += passing.Evaluate(inf, 0, 0) != 0;
  });
  for (int i = 0; i < Rounds; ++i) {
    try {
      overflowing.Evaluate(100000, 0, 0);
      ++missed;
    } catch (const EMathError&) {
    }
  }
  other.join();
  EXPECT_EQ(missed, 0);
  EXPECT_EQ(wrong, 0);
}

TEST(ExprCode, ACloneHasCellsOfItsOwn) {
  TExpress e;
  e.SetExpression("sin(x)*cos(y)-x^3+max(x,y)/(1+y^2)");
  const std::unique_ptr<TExprCode> copy = e.Code()->Clone();
  e.SetExpression("x");  // the original is gone: the copy must not point into it
  TExpress fresh;
  fresh.SetExpression("sin(x)*cos(y)-x^3+max(x,y)/(1+y^2)");
  for (extended x : {-1.5L, 0.0L, 0.25L, 2.0L}) {
    for (extended y : {-2.0L, 0.5L, 3.0L}) {
      EXPECT_EQ(copy->Evaluate(x, y, 0), fresh.Evaluate(x, y, 0));
      EXPECT_EQ(copy->EvaluateUnfolded(x, y, 0), fresh.Evaluate(x, y, 0));
    }
  }
  EXPECT_EQ(copy->Text(), "sin(x)*cos(y)-x^3+max(x,y)/(1+y^2)");
  EXPECT_FALSE(copy->DrawsRandom());
  EXPECT_THROW(copy->Evaluate(1e4000L, 0, 0), EMathError);
}

TEST(ExprCode, ACloneDrawsTheSameRandomSequenceOnItsOwn) {
  TExpress e;
  e.SetExpression("rm(0,1)+rn(10,3)");
  ASSERT_TRUE(e.Code()->DrawsRandom());
  const std::unique_ptr<TExprCode> copy = e.Code()->Clone();
  std::vector<extended> original, copied;
  for (int i = 0; i < 50; ++i) original.push_back(e.Evaluate(0, 0, 0));
  for (int i = 0; i < 50; ++i) copied.push_back(copy->Evaluate(0, 0, 0));
  EXPECT_EQ(original, copied);
}

}  // namespace
}  // namespace numora

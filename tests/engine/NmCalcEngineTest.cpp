// The engine's events, state, trail buffer, options and locale handling, and its
// robustness against odd calls.

#include <random>
#include <string>
#include <vector>

#include "NmCalcEngineHarness.h"
#include "numora/engine/NmLocale.h"
#include "numora/engine/NmNumText.h"

namespace numora::test {
namespace {

using Lines = std::vector<std::string>;

TEST_F(CalcEngineTest, FailedDivisionFiresEventsInOrder) {
  Keys("8 / 0 =");
  EXPECT_EQ(Recorder.Events,
            (Lines{"display 8", "trail 8.00", "display 8.00", "trail /", "display 0", "trail 0.00",
                   "display 0", "display Error!", "trail " + std::string(ErrorLine),
                   "error Division by Zero", "trail =", "trail Error!"}));
  EXPECT_EQ(Engine->GetErrorMessage(), "Division by Zero");
  // The error empties the buffer; the tape kept everything.
  EXPECT_EQ(TrailBuffer(), (Lines{ErrorLine, "=", "Error!"}));
  EXPECT_EQ(Engine->GetCurrentValue(), 0);
  Keys("AC");
  EXPECT_EQ(Engine->GetErrorMessage(), "");
  EXPECT_EQ(Display(), "0");
  // AC empties the buffer and marks on the tape where the calculation restarted.
  EXPECT_EQ(TrailBuffer(), (Lines{"- - - - - - - - - - -"}));
}

TEST_F(CalcEngineTest, ModifierFlagsFireOnlyOnChange) {
  Keys("inv 5");
  EXPECT_EQ(Recorder.Events, (Lines{"flag-set", "display 5", "flags-cleared"}));
  Recorder.Reset();
  Keys("6 inv inv hyp");
  EXPECT_EQ(Recorder.Events, (Lines{"display 56", "flag-set", "flags-cleared", "flag-set"}));
  EXPECT_TRUE(Engine->GetHyperbolic());
  EXPECT_FALSE(Engine->GetInverse());
}

TEST_F(CalcEngineTest, PrefixTrigonometricKeysKeepTheModifiers) {
  Engine->SetUsePrefix(true);
  Keys("inv hyp sin");
  EXPECT_TRUE(Engine->GetInverse());
  EXPECT_TRUE(Engine->GetHyperbolic());
  Keys("1");  // typing clears them; the pending code remembers its variant
  EXPECT_FALSE(Engine->GetInverse());
  Keys("=");
  EXPECT_EQ(Display(), "0.88");  // arsinh 1
  // Functions without modifiers take them away at once.
  Keys("inv abs");
  EXPECT_FALSE(Engine->GetInverse());
}

TEST_F(CalcEngineTest, DecimalsChangeReformatsTheEntryButKeepsIt) {
  Engine->SetDecimals(2);
  EXPECT_TRUE(Recorder.Events.empty());
  Keys("1 . 5");
  Recorder.Reset();
  Engine->SetDecimals(4);
  EXPECT_EQ(Recorder.Events, (Lines{"display 1.5000", "decimals 4"}));
  EXPECT_EQ(Engine->GetDecimals(), 4);
  Keys("2");
  EXPECT_EQ(Display(), "1.52");
  Keys("=");
  EXPECT_EQ(Display(), "1.5200");
}

TEST_F(CalcEngineTest, AngleUnitEventsAndToggle) {
  Engine->SetAngleMode(amRadians);
  EXPECT_TRUE(Recorder.Events.empty());
  Engine->SetAngleMode(amDegrees);
  EXPECT_EQ(Recorder.Events, (Lines{"angle deg"}));
  Recorder.Reset();
  Keys("rad rad");
  EXPECT_EQ(Recorder.Events, (Lines{"trail rad", "angle rad", "trail deg", "angle deg"}));
  Engine->SetUseGradians(true);
  Recorder.Reset();
  Keys("rad rad rad");
  EXPECT_EQ(Recorder.Tape, (Lines{"rad", "gra", "deg"}));
  EXPECT_EQ(Engine->GetAngleMode(), amDegrees);
  Engine->SetAngleMode(7);  // an unknown unit reads and converts as degrees
  EXPECT_EQ(Engine->GetAngleModeText(), "deg");
  Keys("90 sin");
  EXPECT_EQ(Display(), "1.00");
  Keys("rad");
  EXPECT_EQ(Engine->GetAngleMode(), amDegrees);
}

TEST_F(CalcEngineTest, MemoryEventsAndText) {
  Engine->SetMemory(12);
  EXPECT_EQ(Recorder.Events, (Lines{"memory 12.00"}));
  EXPECT_EQ(Engine->GetMemory(), 12);
  Recorder.Reset();
  Keys("MR");  // recall fires no memory event
  EXPECT_EQ(Recorder.Events, (Lines{"display 12.00", "trail MR"}));
  Recorder.Reset();
  Keys("3 M+");
  EXPECT_EQ(Engine->GetMemoryText(), "15.00");
  EXPECT_EQ(Recorder.Events.back(), "memory 15.00");
  Keys("MC");
  EXPECT_EQ(Engine->GetMemory(), 0);
}

TEST_F(CalcEngineTest, TrailBufferCursor) {
  EXPECT_EQ(Engine->NextTrailLine(), "");
  EXPECT_EQ(Engine->GetLastTrailLine(), "");
  EXPECT_EQ(Engine->GetTrailLine(0), "");
  Keys("1 + 2 =");
  Engine->AddTrailSeparator();
  ASSERT_EQ(TrailBuffer(), (Lines{"1.00", "+", "2.00", "=", "3.00", "- - - - - - - - - - -"}));
  EXPECT_EQ(Engine->GetLastTrailLine(), "- - - - - - - - - - -");
  EXPECT_EQ(Engine->GetTrailLine(65535), "");
  Lines Read;
  for (std::string L = Engine->NextTrailLine(); !L.empty(); L = Engine->NextTrailLine())
    Read.push_back(L);
  EXPECT_EQ(Read, TrailBuffer());
  EXPECT_EQ(Engine->GetTrailCursor(), 5);
  EXPECT_EQ(Engine->NextTrailLine(), "");
  EXPECT_EQ(Engine->GetTrailCursor(), 5);  // stays on the last line
  Engine->ResetTrailCursor();
  EXPECT_EQ(Engine->NextTrailLine(), "1.00");
  Engine->SetTrailCursor(-9);
  EXPECT_EQ(Engine->NextTrailLine(), "1.00");
  Engine->SetTrailCursor(1000);
  EXPECT_EQ(Engine->NextTrailLine(), "");
  Engine->ClearTrail();
  EXPECT_EQ(Engine->GetTrailCount(), 0);
  EXPECT_EQ(Engine->GetTrailCursor(), -1);
  EXPECT_EQ(Display(), "3.00");  // the buffer alone is cleared
}

TEST_F(CalcEngineTest, CurrentValueComesFromEntryThenTopOperand) {
  EXPECT_EQ(Engine->GetCurrentValue(), 0);
  Keys("7 +");
  EXPECT_EQ(Engine->GetCurrentValue(), 7);
  Keys("2 . 5");
  EXPECT_EQ(Engine->GetCurrentValue(), 2.5L);
  Keys("C");
  EXPECT_EQ(Engine->GetCurrentValue(), 7);
  Keys("AC - 0 5");
  EXPECT_EQ(Engine->GetCurrentValue(), -5);
}

TEST_F(CalcEngineTest, ValuesFromOutside) {
  Engine->EnterValue(1234.5L);
  EXPECT_EQ(Display(), "1,234.50");
  EXPECT_EQ(Recorder.Tape, (Lines{"1,234.50"}));
  Keys("- 1 =");  // a delivered value is finished: "-" is an operator
  EXPECT_EQ(Display(), "1,233.50");
  Recorder.Reset();
  Engine->EnterValueText("12.5%");
  EXPECT_EQ(Display(), "12.50");
  EXPECT_TRUE(Recorder.Tape.empty());
  Engine->EnterValueText("abc");
  EXPECT_EQ(Display(), "0.00");
  EXPECT_EQ(Engine->GetCurrentValue(), 0);
}

// Only the value of a typed entry, as it is committed, is told apart as an operand line.
TEST_F(CalcEngineTest, TheEntryLineIsToldApartFromOtherNumbers) {
  std::vector<std::pair<std::string, bool>> Seen;
  Engine->SetOnTrailAdd([&](INmCalcEngine& E) {
    Seen.emplace_back(E.GetLastTrailLine(), E.GetLastTrailLineIsEntry());
  });
  Keys("1 2 + 3 = pi * 4 sqrt MR");
  Engine->EnterValue(5);
  Keys("8 / 0 =");
  const std::vector<std::pair<std::string, bool>> Expected{
      {"12.00", true}, {"+", false},     {"3.00", true}, {"=", false},    {"15.00", false},
      {"3.14", false}, {"*", false},     {"4.00", true}, {"sqrt", false}, {"MR", false},
      {"5.00", false}, {"8.00", true},   {"/", false},   {"0.00", true},  {ErrorLine, false},
      {"=", false},    {"Error!", false}};
  EXPECT_EQ(Seen, Expected);
  Engine->ClearTrail();
  EXPECT_FALSE(Engine->GetLastTrailLineIsEntry());
}

TEST_F(CalcEngineTest, OptionSettersOnlyStore) {
  Engine->EnterValue(1234567);
  Recorder.Reset();
  Engine->SetUseThousandsSep(false);
  Engine->SetStripTrailingZeros(true);
  Engine->SetMaxDisplayLength(5);
  Engine->SetUsePrefix(true);
  Engine->SetUseMemoryHistory(true);
  Engine->SetLargeLimit(10);
  Engine->SetSmallLimit(0.5L);
  Engine->SetAutoScientific(true);
  EXPECT_TRUE(Recorder.Events.empty());
  EXPECT_EQ(Display(), "1,234,567.00");
  EXPECT_FALSE(Engine->GetUseThousandsSep());
  EXPECT_TRUE(Engine->GetStripTrailingZeros());
  EXPECT_EQ(Engine->GetMaxDisplayLength(), 5);
  EXPECT_TRUE(Engine->GetUsePrefix());
  EXPECT_TRUE(Engine->GetUseMemoryHistory());
  EXPECT_EQ(Engine->GetLargeLimit(), 10);
  EXPECT_EQ(Engine->GetSmallLimit(), 0.5L);
  EXPECT_TRUE(Engine->GetAutoScientific());
  EXPECT_FALSE(Engine->GetScientificDisplay());
  Keys("=");                     // the next formatting uses them
  EXPECT_EQ(Display(), "1E+6");  // too long for 5 characters: exponent form, never cut
  Engine->SetMaxDisplayLength(26);
  Engine->SetScientificDisplay(true);
  Keys("=");
  EXPECT_EQ(Display(), "1.23E+6");
}

TEST_F(CalcEngineTest, EventHandlersCanBeReadBackAndRemoved) {
  EXPECT_TRUE(static_cast<bool>(Engine->GetOnTrailAdd()));
  EXPECT_TRUE(static_cast<bool>(Engine->GetOnAngleModeChange()));
  Engine->SetOnDisplayChange(nullptr);
  Engine->SetOnTrailAdd(nullptr);
  Keys("1 + 2 =");
  EXPECT_TRUE(Recorder.Events.empty());
  EXPECT_EQ(Display(), "3.00");
}

TEST_F(CalcEngineTest, ConstantsAndRandom) {
  Engine->SetDecimals(10);
  Keys("pi");
  EXPECT_EQ(Display(), "3.1415926536");
  Engine->EnterEulerGamma();
  EXPECT_EQ(Display(), "0.5772156649");
  Keys("e");
  EXPECT_EQ(Display(), "2.7182818285");
  for (int I = 0; I < 50; ++I) {
    Engine->EnterRandom();
    const extended X = Engine->GetCurrentValue();
    EXPECT_GE(X, 0);
    EXPECT_LT(X, 1);
    EXPECT_EQ(Engine->GetLastTrailLine(), Display());
  }
}

TEST_F(CalcEngineTest, DeepBracketsAndLongChainsGrowTheStacks) {
  std::string Sequence;
  for (int I = 0; I < 60; ++I) Sequence += "1 + ( ";
  Sequence += "1";
  for (int I = 0; I < 60; ++I) Sequence += " )";
  Keys(Sequence + " =");
  EXPECT_EQ(Display(), "61.00");
  // Functions applied to a finished value pile results up; "=" keeps the last one.
  Keys("2 =");
  for (int I = 0; I < 40; ++I) Keys("x^2 sqrt");
  Keys("=");
  EXPECT_EQ(Display(), "2.00");
}

class SeparatorTest : public CalcEngineTest {
 protected:
  ~SeparatorTest() override { SetLocaleHook(nullptr); }
};

TEST_F(SeparatorTest, SeparatorsComeFromTheLocaleAtEachKey) {
  SetLocaleHook([] { return TNmSeparators{",", "."}; });
  Keys("1 , 2 3 4 . 5");
  EXPECT_EQ(Display(), "1.234,5");
  Keys("=");
  EXPECT_EQ(Display(), "1.234,50");
  // Arabic separators are two bytes each; Backspace takes each as one character.
  SetLocaleHook([] { return TNmSeparators{"\u066B", "\u066C"}; });
  Keys("1 , 2 . 5");
  EXPECT_EQ(Display(), "1\u066C2\u066B5");
  EXPECT_EQ(Engine->GetCurrentValue(), 12.5L);
  Keys(". BS BS");
  EXPECT_EQ(Display(), "1\u066C2");
  Keys("BS BS");
  EXPECT_EQ(Display(), "1");
  Keys(". BS .");
  EXPECT_EQ(Display(), "1\u066B");
}

// Random bracketed expressions of small integers, typed as keys, against a recursive-descent
// reading of the same tokens in exact integer arithmetic.
class TExpressionMaker {
 public:
  explicit TExpressionMaker(uint32_t Seed) : Random(Seed) {}
  std::vector<std::string> Make() {
    Tokens.clear();
    Expr(0);
    return Tokens;
  }

 private:
  void Expr(int Depth) {
    Term(Depth);
    for (int N = Random() % 3; N > 0; --N) {
      Tokens.push_back(Random() % 2 ? "+" : "-");
      Term(Depth);
    }
  }
  void Term(int Depth) {
    Factor(Depth);
    for (int N = Random() % 2; N > 0; --N) {
      Tokens.push_back("*");
      Factor(Depth);
    }
  }
  void Factor(int Depth) {
    // Kept small enough that every value is an exact integer (below 10^13).
    if (Depth < 2 && Random() % 3 == 0) {
      Tokens.push_back("(");
      Expr(Depth + 1);
      Tokens.push_back(")");
    } else {
      Tokens.push_back(std::to_string(Random() % 20));
    }
  }
  std::mt19937 Random;
  std::vector<std::string> Tokens;
};

class TExpressionReader {
 public:
  explicit TExpressionReader(const std::vector<std::string>& T) : Tokens(T) {}
  int64_t Expr() {
    int64_t V = Term();
    while (Pos < Tokens.size() && (Tokens[Pos] == "+" || Tokens[Pos] == "-"))
      V = Tokens[Pos++] == "+" ? V + Term() : V - Term();
    return V;
  }

 private:
  int64_t Term() {
    int64_t V = Factor();
    while (Pos < Tokens.size() && Tokens[Pos] == "*") {
      ++Pos;
      V *= Factor();
    }
    return V;
  }
  int64_t Factor() {
    if (Tokens[Pos] == "(") {
      ++Pos;
      const int64_t V = Expr();
      ++Pos;  // ")"
      return V;
    }
    return std::stoll(Tokens[Pos++]);
  }
  const std::vector<std::string>& Tokens;
  size_t Pos = 0;
};

TEST_F(CalcEngineTest, RandomExpressionsFollowPrecedenceAndBrackets) {
  TExpressionMaker Maker(2024);
  for (int I = 0; I < 300; ++I) {
    const std::vector<std::string> Tokens = Maker.Make();
    std::string Sequence;
    for (const std::string& T : Tokens) Sequence += T + " ";
    Keys("AC " + Sequence + "=");
    EXPECT_EQ(Engine->GetCurrentValue(), static_cast<extended>(TExpressionReader(Tokens).Expr()))
        << Sequence;
  }
}

// Whatever is pressed, in whatever order and with whatever arguments, the engine stays
// consistent: "=" shows its result, the error state is the only way "Error!" appears, and
// nothing reads outside the stacks (the sanitizer build checks that part).
TEST_F(CalcEngineTest, RandomKeyStormsStayConsistent) {
  std::vector<std::function<void(INmCalcEngine&)>> Ops;
  for (const TNmCalcKey& Key : NmCalcKeys()) Ops.push_back(Key.Run);
  Ops.push_back([](INmCalcEngine& E) { E.EnterDigit(200); });
  Ops.push_back([](INmCalcEngine& E) { E.Round(100000); });
  Ops.push_back([](INmCalcEngine& E) { E.Round(-3); });
  Ops.push_back([](INmCalcEngine& E) { E.SetAngleMode(9); });
  Ops.push_back([](INmCalcEngine& E) { E.SetUsePrefix(!E.GetUsePrefix()); });
  Ops.push_back([](INmCalcEngine& E) { E.SetDecimals(static_cast<uint8_t>(E.GetDecimals() + 7)); });
  Ops.push_back([](INmCalcEngine& E) { E.EnterValue(1e4000L); });
  Ops.push_back([](INmCalcEngine& E) { E.EnterValueText("-99999999999E-99999999999"); });
  Ops.push_back([](INmCalcEngine& E) { E.EnterValueText("\xff\xfe garbage"); });
  Ops.push_back([](INmCalcEngine& E) { E.SetTrailCursor(-100); });
  Ops.push_back([](INmCalcEngine& E) { (void)E.NextTrailLine(); });
  Ops.push_back(&INmCalcEngine::Evaluate);
  Ops.push_back(&INmCalcEngine::EnterRandom);
  std::mt19937 Random(12345);
  for (int Round = 0; Round < 300; ++Round) {
    for (int K = 0; K < 40; ++K) Ops[Random() % Ops.size()](*Engine);
    Engine->Equals();
    const std::string Shown = Display();
    EXPECT_EQ(Engine->GetLastTrailLine(), Shown);
    if (Shown != "Error!" && Shown != "0") {
      TNmDisplayOptions Options;
      Options.Decimals = Engine->GetDecimals();
      Options.UseThousandsSep = Engine->GetUseThousandsSep();
      EXPECT_EQ(Shown, FormatValue(Options, Engine->GetCurrentValue()));
    }
    if (Shown == "Error!") {
      EXPECT_NE(Engine->GetErrorMessage(), "");
    }
  }
  // The exponent sign of the most negative exponent flips without overflow.
  Keys("AC 1 . 5 E - 9 9 9 9 9 9 9 9 9 9 9 +/-");
  EXPECT_EQ(Display(), "1.5E2147483648");
}

}  // namespace
}  // namespace numora::test

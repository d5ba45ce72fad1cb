// A number changed on the tape: the keys kept with each line, the calculation typed again
// with the changed number, the calculations after it that went on from its result, failures
// met on the way, Undo, and the keys kept in the tape file (also through a reader that knows
// nothing of them).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "numora/calc/TapeFile.h"
#include "numora/calc/TapeKeys.h"
#include "numora/calc/TapeReplay.h"
#include "numora/engine/NmCalcKeys.h"

namespace numora {
namespace {

namespace fs = std::filesystem;
using TLines = std::vector<std::string>;

// A tape typed key by key, as the calculator window keeps it.
struct TTyped {
  TLines Lines, Keys;
};

// Keys blank-separated; "#V" enters the value V from outside, "@dN" sets N decimal places
// between two keys (as the window's spin box does).
TTyped Type(std::string_view Sequence, const TNmEngineSettings& Settings = {}) {
  std::shared_ptr<INmCalcEngine> Engine = CreateCalcEngine();
  StartCalcEngine(*Engine, Settings);
  TNmCalcKeyboard Keyboard(*Engine);
  TTyped T;
  Keyboard.SetTape([&] { return T.Lines.size(); }, [&](size_t I) { return T.Lines[I]; });
  Engine->SetOnTrailAdd([&](INmCalcEngine& E) {
    Keyboard.LineAdded();
    T.Lines.push_back(TapeLineOfTrail(E.GetLastTrailLine()));
  });
  for (const std::string& Key : SplitTapeKeys(Sequence)) {
    if (Key.starts_with('#')) {
      Keyboard.EnterValue(*ReadExactValueText(Key.substr(1)));
    } else if (Key.starts_with("@d")) {
      Engine->SetDecimals(uint8_t(std::stoi(Key.substr(2))));
    } else {
      const TNmCalcKey* K = FindNmCalcKey(Key);
      if (!K) ADD_FAILURE() << "no key " << Key;
      if (K) Keyboard.Press(*K);
    }
    for (std::string& Keys : Keyboard.TakeKeys()) T.Keys.push_back(std::move(Keys));
  }
  EXPECT_EQ(T.Lines.size(), T.Keys.size());
  return T;
}

size_t IndexOf(const TLines& Lines, std::string_view Line, size_t From = 0) {
  for (size_t I = From; I < Lines.size(); ++I)
    if (Lines[I] == Line) return I;
  ADD_FAILURE() << "no line " << Line;
  return 0;
}

TEST(TapeKeysTest, EachLineKeepsTheKeysThatWroteIt) {
  const TTyped T = Type("1 2 + 3 =");
  ASSERT_EQ(T.Lines, (TLines{"12.00", "+", "3.00", "=", "15.00"}));
  // The first line of a calculation carries the settings it started from.
  EXPECT_EQ(T.Keys[0], "|d2a1p1t1l0h1m0 1 2 + &");
  EXPECT_EQ(T.Keys[1], "~");
  EXPECT_EQ(T.Keys[2], "3 = &");
  EXPECT_EQ(T.Keys[3], "~");
  EXPECT_EQ(T.Keys[4], "~");
}

TEST(TapeKeysTest, ValuesSettingsAndAllClearAreKept) {
  const TTyped T = Type("#0.1 + 2 @d4 = AC rand");
  // 0.1 kept exactly, not as its two-decimal line.
  EXPECT_EQ(SplitTapeKeys(T.Keys[0])[1], "#" + ExactValueText(0.1L));
  EXPECT_EQ(ReadExactValueText(SplitTapeKeys(T.Keys[0])[1].substr(1)).value_or(0), 0.1L);
  const size_t Two = IndexOf(T.Lines, "2.0000");
  EXPECT_EQ(T.Keys[Two], "2 !d4a1p1t1l0h1m0 = &");
  // After the all clear a new calculation starts; the random number is kept as drawn.
  const std::vector<std::string> Random = SplitTapeKeys(T.Keys.back());
  ASSERT_EQ(Random.size(), 2u);
  EXPECT_TRUE(Random[0].starts_with('|'));
  EXPECT_TRUE(Random[1].starts_with('#'));
}

TEST(TapeKeysTest, EntryKeysTypeTheNumberGiven) {
  const std::pair<const char*, const char*> Cases[] = {
      {"7", "7"},
      {"12.5", "1 2 . 5"},
      {" -0.25 ", "0 . 2 5 +/-"},
      {"1,234.5", "1 2 3 4 . 5"},
      {"1.5E-3", "1 . 5 E 3 +/-"},
      {"-2e+4", "2 +/- E 4"},
      {".5", ". 5"},
      {"1E-0", "1 E 0"},
  };
  for (const auto& [Text, Keys] : Cases)
    EXPECT_EQ(JoinTapeKeys(EntryKeysOf(Text).value_or(TLines{"none"})), Keys) << Text;
  for (const char* Text : {"", "abc", "1.2.3", "--1", "E5", "12 +"})
    EXPECT_FALSE(EntryKeysOf(Text)) << Text;
}

struct TEditCase {
  const char* Typed;  // the keys first typed
  const char* Line;   // the operand line changed
  size_t Occurrence;  // which of the lines with that text (0 the first)
  const char* Value;  // typed instead
  const char* Fresh;  // the keys that type the changed calculation afresh
  TLines Expected;    // the tape afterwards, worked out by hand
};

TEST(TapeReplayTest, ChangedOperandGivesWhatTypingItWouldGive) {
  TNmEngineSettings Degrees;
  Degrees.Radians = false;
  const TEditCase Cases[] = {
      {"1 2 + 3 * 2 =",
       "3.00",
       0,
       "5",
       "1 2 + 5 * 2 =",
       {"12.00", "+", "5.00", "*", "2.00", "=", "22.00"}},
      // Precedence and brackets are typed again, not patched.
      {"( 2 + 3 ) * 4 =",
       "2.00",
       0,
       "7",
       "( 7 + 3 ) * 4 =",
       {"(", "7.00", "+", "3.00", ")", "*", "4.00", "=", "40.00"}},
      {"1 0 / 4 =", "4.00", 0, "-0.5", "1 0 / 0 . 5 +/- =", {"10.00", "/", "-0.50", "=", "-20.00"}},
      {"3 * 2 =",
       "2.00",
       0,
       "1.5E3",
       "3 * 1 . 5 E 3 =",
       {"3.00", "*", "1,500.00", "=", "4,500.00"}},
      {"2 0 0 % 1 5 =",
       "15.00",
       0,
       "20",
       "2 0 0 % 2 0 =",
       {"200.00", "% of", "20.00", "=", "40.00"}},
      // A sign typed before the number is replaced with it.
      {"3 * - 2 =", "-2.00", 0, "4", "3 * 4 =", {"3.00", "*", "4.00", "=", "12.00"}},
      // Prefix functions, and the angle unit the calculation was typed in.
      {"sqrt 9 =", "9.00", 0, "16", "sqrt 1 6 =", {"sqrt", "16.00", "=", "4.00"}},
  };
  for (const TEditCase& C : Cases) {
    const TTyped T = Type(C.Typed);
    size_t Line = IndexOf(T.Lines, C.Line);
    for (size_t N = 0; N < C.Occurrence; ++N) Line = IndexOf(T.Lines, C.Line, Line + 1);
    ASSERT_TRUE(IsReplayableTapeLine(T.Lines, T.Keys, Line)) << C.Typed;
    const TNmTapeReplay R = ReplayTapeEdit(T.Lines, T.Keys, Line, C.Value);
    ASSERT_EQ(R.Refused, "") << C.Typed;
    EXPECT_EQ(R.Failure, "") << C.Typed;
    EXPECT_EQ(R.Block.First, 0u);
    EXPECT_EQ(R.Block.Count, T.Lines.size());
    EXPECT_EQ(R.Block.Lines, C.Expected) << C.Typed;
    // Cross-check: the same keys typed on a fresh engine.
    EXPECT_EQ(R.Block.Lines, Type(C.Fresh).Lines) << C.Typed;
  }
  // In degrees, sin 30 becomes sin 90.
  const TTyped T = Type("sin 3 0 =", Degrees);
  const TNmTapeReplay R = ReplayTapeEdit(T.Lines, T.Keys, 1, "90");
  EXPECT_EQ(R.Block.Lines, (TLines{"sin", "90.00", "=", "1.00"}));
}

TEST(TapeReplayTest, LaterCalculationsOnTheResultFollowAndOnlyChangedLinesAreMarked) {
  // 2 + 3 = 5, then + 4 on that result = 9, then a new number: 7 * 2 = 14.
  const TTyped T = Type("2 + 3 = + 4 = 7 * 2 =");
  ASSERT_EQ(T.Lines, (TLines{"2.00", "+", "3.00", "=", "5.00", "+", "4.00", "=", "9.00", "7.00",
                             "*", "2.00", "=", "14.00"}));
  const TNmTapeReplay R = ReplayTapeEdit(T.Lines, T.Keys, 2, "10");
  ASSERT_EQ(R.Refused, "");
  EXPECT_EQ(R.Block.Lines, (TLines{"2.00", "+", "10.00", "=", "12.00", "+", "4.00", "=", "16.00",
                                   "7.00", "*", "2.00", "=", "14.00"}));
  std::vector<size_t> Marked;
  for (size_t I = 0; I < R.Block.Changed.size(); ++I)
    if (R.Block.Changed[I]) Marked.push_back(I);
  EXPECT_EQ(Marked, (std::vector<size_t>{2, 4, 8}));
  // The keys of the new lines replay in turn: changing 4 now goes on from 12.
  const TNmTapeReplay Again = ReplayTapeEdit(R.Block.Lines, R.Block.Keys, 6, "1");
  ASSERT_EQ(Again.Refused, "");
  EXPECT_EQ(Again.Block.Lines[8], "13.00");
}

TEST(TapeReplayTest, AnAllClearEndsWhatIsReplayedAndCommentsStayInPlace) {
  TTyped T = Type("2 + 3 = AC 4 + 1 =");
  // A comment the window wrote after the first result.
  T.Lines.insert(T.Lines.begin() + 5, "---Comment---");
  T.Keys.insert(T.Keys.begin() + 5, "");
  const TNmTapeReplay R = ReplayTapeEdit(T.Lines, T.Keys, 2, "5");
  ASSERT_EQ(R.Refused, "");
  EXPECT_EQ(R.Block.First, 0u);
  EXPECT_EQ(R.Block.Lines,
            (TLines{"2.00", "+", "5.00", "=", "7.00", "---Comment---", "- - - - - - - - - - -"}));
  EXPECT_EQ(R.Block.Count, 7u);  // the calculation after the all clear is not part of it
}

TEST(TapeReplayTest, AFailureShowsOnTheResultLineAndTheRestGoesOnAsTyped) {
  const TTyped T = Type("8 / 2 = + 1 =");
  const TNmTapeReplay R = ReplayTapeEdit(T.Lines, T.Keys, 2, "0");
  ASSERT_EQ(R.Refused, "");
  EXPECT_EQ(R.Failure, "Division by Zero");
  // After the failure the engine is cleared: "+" then signs the 1, as typing would give.
  EXPECT_EQ(R.Block.Lines, (TLines{"8.00", "/", "0.00", "- - - - ERROR - - - -", "=", "Error!",
                                   "1.00", "=", "1.00"}));
  EXPECT_EQ(R.Block.Lines, Type("8 / 0 = + 1 =").Lines);
  // Marked: the changed operand, the error line and both results; not the "=" lines nor the
  // 1 typed again as it was.
  std::vector<size_t> Marked;
  for (size_t I = 0; I < R.Block.Changed.size(); ++I)
    if (R.Block.Changed[I]) Marked.push_back(I);
  EXPECT_EQ(Marked, (std::vector<size_t>{2, 3, 5, 8}));
  // And back: the failed calculation changed again computes once more.
  const TNmTapeReplay Back = ReplayTapeEdit(R.Block.Lines, R.Block.Keys, 2, "4");
  ASSERT_EQ(Back.Refused, "");
  EXPECT_EQ(Back.Failure, "");
  EXPECT_EQ(Back.Block.Lines[4], "2.00");
}

TEST(TapeReplayTest, RefusesWhatItCannotReplay) {
  const TTyped T = Type("1 2 + 3 = 4 +");
  // A result, an operator, an unfinished calculation's operand.
  for (size_t Line : {size_t(1), size_t(4), size_t(5)})
    EXPECT_FALSE(IsReplayableTapeLine(T.Lines, T.Keys, Line)) << Line;
  EXPECT_NE(ReplayTapeEdit(T.Lines, T.Keys, 4, "1").Refused, "");
  EXPECT_EQ(ReplayTapeEdit(T.Lines, T.Keys, 2, "x").Refused, "Not a number");
  // A tape without keys (an older file) cannot be replayed.
  EXPECT_FALSE(IsReplayableTapeLine(T.Lines, TLines(T.Lines.size()), 2));
  // A line of the calculation was deleted: typed again, the keys no longer give the tape.
  TTyped Cut = Type("1 2 + 3 = + 1 =");
  Cut.Lines.erase(Cut.Lines.begin() + 5);
  Cut.Keys.erase(Cut.Keys.begin() + 5);
  EXPECT_EQ(ReplayTapeEdit(Cut.Lines, Cut.Keys, 2, "4").Refused,
            "The tape was changed here since it was typed; it cannot be recalculated");
}

TEST(TapeReplayTest, ApplyingABlockAndItsUndoRestoresTheTape) {
  TTyped T = Type("2 + 3 = + 4 =");
  T.Lines.insert(T.Lines.begin(), "old line");
  T.Keys.insert(T.Keys.begin(), "");
  const TLines Lines = T.Lines, Keys = T.Keys;
  const TNmTapeReplay R = ReplayTapeEdit(T.Lines, T.Keys, 3, "8 / 0");
  EXPECT_EQ(R.Refused, "Not a number");
  const TNmTapeReplay Fail = ReplayTapeEdit(T.Lines, T.Keys, 1, "0");
  ASSERT_EQ(Fail.Refused, "");
  const TNmTapeBlock Undo = ApplyTapeBlock(T.Lines, T.Keys, Fail.Block);
  EXPECT_EQ(T.Lines[0], "old line");
  EXPECT_EQ(T.Lines[1], "0.00");
  ApplyTapeBlock(T.Lines, T.Keys, Undo);
  EXPECT_EQ(T.Lines, Lines);
  EXPECT_EQ(T.Keys, Keys);
}

// The reading path of the tape file before keys were kept, as it stood: bytes to lines.
TLines ReadLikeBefore(std::string_view Bytes) {
  TLines Lines;
  size_t Start = 0;
  while (Start < Bytes.size()) {
    size_t End = Bytes.find('\n', Start);
    if (End == std::string_view::npos) End = Bytes.size();
    size_t Stop = End;
    if (Stop > Start && Bytes[Stop - 1] == '\r') --Stop;
    Lines.emplace_back(Bytes.substr(Start, Stop - Start));
    Start = End + 1;
  }
  return Lines;
}

// ... and its writing path: leading empty lines dropped, "--End--" last, CR LF.
std::string WriteLikeBefore(TLines Lines) {
  while (!Lines.empty() && Lines.front().empty()) Lines.erase(Lines.begin());
  if (Lines.back() != "--End--") Lines.emplace_back("--End--");
  std::string Text;
  for (const std::string& Line : Lines) Text += Line + "\r\n";
  return Text;
}

class TapeKeysFileTest : public ::testing::Test {
 protected:
  TapeKeysFileTest() {
    Dir = fs::temp_directory_path() /
          ("numora-tapekeys-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    File = Dir / "numora.clc";
  }
  ~TapeKeysFileTest() override { fs::remove_all(Dir); }
  std::string Contents() const {
    std::ifstream In(File, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  fs::path Dir, File;
};

TEST_F(TapeKeysFileTest, KeysRoundTripAndAReplayWorksOnTheLoadedTape) {
  TTyped T = Type("2 + 3 = + 4 =");
  T.Lines.insert(T.Lines.begin(), 2, "");  // a cleared tape's empty lines are not kept
  T.Keys.insert(T.Keys.begin(), 2, "");
  ASSERT_EQ(SaveTapeFile(File, T.Lines, T.Keys), "");
  const TNmTapeLoad Loaded = LoadTapeFile(File);
  TLines Lines(T.Lines.begin() + 2, T.Lines.end()), Keys(T.Keys.begin() + 2, T.Keys.end());
  Lines.emplace_back("--End--");
  Keys.emplace_back();
  EXPECT_EQ(Loaded.Lines, Lines);
  EXPECT_EQ(Loaded.Keys, Keys);
  EXPECT_EQ(ReplayTapeEdit(Loaded.Lines, Loaded.Keys, 2, "10").Block.Lines[8], "16.00");
  // Saved again unchanged, the file is the same.
  const std::string First = Contents();
  ASSERT_EQ(SaveTapeFile(File, Loaded.Lines, Loaded.Keys), "");
  EXPECT_EQ(Contents(), First);
}

TEST_F(TapeKeysFileTest, TheReaderOfBeforeReadsEveryLineAsBefore) {
  const TTyped T = Type("1 2 + 3 =");
  ASSERT_EQ(SaveTapeFile(File, T.Lines, T.Keys), "");
  const std::string WithKeys = Contents();
  ASSERT_EQ(SaveTapeFile(File, T.Lines), "");
  const std::string WithoutKeys = Contents();
  // Without keys the file is byte for byte what the writer of before wrote.
  EXPECT_EQ(WithoutKeys, WriteLikeBefore(T.Lines));
  // With them, the reader of before reads the same lines with one more, the keys line,
  // just before the last "--End--"; every tape line is read as it was.
  TLines Old = ReadLikeBefore(WithKeys);
  ASSERT_EQ(Old.size(), T.Lines.size() + 2);
  EXPECT_TRUE(Old[Old.size() - 2].starts_with(TapeKeysLineStart));
  Old.erase(Old.end() - 2);
  EXPECT_EQ(Old, ReadLikeBefore(WithoutKeys));

  // That version adds a calculation and saves: the keys still belong to their lines.
  TLines Later = ReadLikeBefore(WithKeys);
  for (const char* Line : {"4.00", "*", "2.00", "=", "8.00"}) Later.emplace_back(Line);
  std::ofstream(File, std::ios::binary) << WriteLikeBefore(Later);
  const TNmTapeLoad Loaded = LoadTapeFile(File);
  ASSERT_EQ(Loaded.Lines.size(), T.Lines.size() + 7);
  EXPECT_EQ(Loaded.Keys[2], T.Keys[2]);
  EXPECT_EQ(Loaded.Keys[T.Lines.size() + 1], "");
  EXPECT_EQ(ReplayTapeEdit(Loaded.Lines, Loaded.Keys, 2, "8").Block.Lines[4], "20.00");
}

TEST_F(TapeKeysFileTest, MalformedKeysAndLookAlikeLinesAreHarmless) {
  // Index out of range, no "=", not a number, empty keys: each entry is left out alone.
  std::ofstream(File, std::ios::binary)
      << "1.00\r\n--Keys-- 1 9=1 +;x=2;0=|d2a1p1t1l0h1m0 1 + &;=;1=\r\n--End--\r\n";
  const TNmTapeLoad Loaded = LoadTapeFile(File);
  EXPECT_EQ(Loaded.Lines, (TLines{"1.00", "--End--"}));
  EXPECT_EQ(Loaded.Keys, (TLines{"|d2a1p1t1l0h1m0 1 + &", ""}));
  // A tape line that reads like a keys line stays a tape line.
  const TLines Lines{"--Keys-- 1 0=1", "--End--", "2.00"};
  ASSERT_EQ(SaveTapeFile(File, Lines), "");
  TLines Expected = Lines;
  Expected.emplace_back("--End--");
  EXPECT_EQ(LoadTapeFile(File).Lines, Expected);
}

}  // namespace
}  // namespace numora

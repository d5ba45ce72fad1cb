// The tape file read and written without a window: its line format, the "--End--" line,
// the older single-byte tapes, and files that must be left alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numora/calc/TapeFile.h"
#include "numora/calc/TapeSaver.h"
#include "numora/engine/NmLocale.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class TapeFileTest : public ::testing::Test {
 protected:
  TapeFileTest() {
    Dir = fs::temp_directory_path() /
          ("numora-tape-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    File = Dir / "numora.clc";
  }
  ~TapeFileTest() override { fs::remove_all(Dir); }
  std::string Contents() const {
    std::ifstream In(File, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
  }
  void Write(const std::string& Bytes) const { std::ofstream(File, std::ios::binary) << Bytes; }
  fs::path Dir, File;
};

TEST_F(TapeFileTest, SavesLinesWithCrLfAndEndLineAndReadsThemBack) {
  ASSERT_EQ(SaveTapeFile(File, {"", "", "12.00", "+", "3.00", "=", "15.00"}), "");
  EXPECT_EQ(Contents(), "12.00\r\n+\r\n3.00\r\n=\r\n15.00\r\n--End--\r\n");
  const TNmTapeLoad Loaded = LoadTapeFile(File);
  EXPECT_FALSE(Loaded.Unreadable);
  EXPECT_EQ(Loaded.Lines,
            (std::vector<std::string>{"12.00", "+", "3.00", "=", "15.00", "--End--"}));
  // A tape already ending with the end line does not get a second one.
  ASSERT_EQ(SaveTapeFile(File, Loaded.Lines), "");
  EXPECT_EQ(LoadTapeFile(File).Lines, Loaded.Lines);
}

TEST_F(TapeFileTest, BlankTapeRemovesTheFile) {
  Write("old\r\n");
  ASSERT_EQ(SaveTapeFile(File, {"", " ", "\t"}), "");
  EXPECT_FALSE(fs::exists(File));
  EXPECT_EQ(SaveTapeFile(File, {}), "");  // and no file is no error
}

TEST_F(TapeFileTest, ReadsUtf8AndOlderLatin1Tapes) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> Cases = {
      {"Caf\xC3\xA9\n1,5\n", {"Caf\xC3\xA9", "1,5"}},  // UTF-8
      {"Caf\xE9\r\n\xB1"
       "2\r\n",
       {"Caf\xC3\xA9",
        "\xC2\xB1"
        "2"}},                                           // Latin-1
      {"a\n\nb", {"a", "", "b"}},                        // empty lines kept, no final break
      {"a\rb\r\n", {"a\rb"}},                            // a lone CR is part of the line
      {"\xED\xA0\x80\n", {"\xC3\xAD\xC2\xA0\xC2\x80"}},  // a surrogate is not UTF-8
  };
  for (const auto& [Bytes, Lines] : Cases) EXPECT_EQ(ParseTapeText(Bytes), Lines) << Bytes;
}

TEST_F(TapeFileTest, MissingFileIsAnEmptyTapeButAFolderIsUnreadable) {
  TNmTapeLoad Missing = LoadTapeFile(File);
  EXPECT_FALSE(Missing.Unreadable);
  EXPECT_TRUE(Missing.Lines.empty());
  fs::create_directory(File);
  TNmTapeLoad Folder = LoadTapeFile(File);
  EXPECT_TRUE(Folder.Unreadable);
  EXPECT_FALSE(Folder.Error.empty());
}

TEST_F(TapeFileTest, FailedSaveReportsWhy) {
  // A file where the tape's folder should be: no one can write there, root included.
  Write("not a folder");
  const fs::path Inside = File / "numora.clc";
  EXPECT_FALSE(SaveTapeFile(Inside, {"1.00"}).empty());
  EXPECT_FALSE(SaveTapeFile(File / "x" / "numora.clc", {}).empty() &&
               fs::exists(File / "x"));  // removing nothing there is no error either way
  EXPECT_EQ(Contents(), "not a folder");
}

// A tape of N calculations "i", "+", "1.00", "=", "i+1" (five lines each).
std::vector<std::string> Calculations(int From, int Count) {
  std::vector<std::string> Lines;
  for (int I = From; I < From + Count; ++I)
    for (std::string Line : {std::to_string(I), std::string("+"), std::string("1.00"),
                             std::string("="), std::to_string(I + 1)})
      Lines.push_back(Line);
  return Lines;
}

// A tape file over the cap (as older versions let one grow, and then refused it) loads its
// newest calculations, whole, and says how much it left out.
TEST_F(TapeFileTest, OversizedFileLoadsItsNewestCalculations) {
  const int Count = 800000;  // about 21 MB
  const std::vector<std::string> All = Calculations(0, Count);
  {
    std::ofstream Out(File, std::ios::binary);
    Out << TapeText(All) << "--End--\r\n";
  }
  const auto Size = fs::file_size(File);
  ASSERT_GT(Size, MaxTapeBytes);
  const TNmTapeLoad Loaded = LoadTapeFile(File);
  EXPECT_FALSE(Loaded.Unreadable) << Loaded.Error;
  ASSERT_FALSE(Loaded.Lines.empty());
  EXPECT_EQ(Loaded.Lines.back(), "--End--");
  EXPECT_LE(TapeFileBytes(Loaded.Lines), TapeTrimBytes);
  EXPECT_GT(TapeFileBytes(Loaded.Lines), TapeTrimBytes - 64 * 1024);
  EXPECT_EQ(Loaded.LeftOutBytes, Size - TapeFileBytes(Loaded.Lines));
  // It begins with a whole calculation and holds every one after it, in order.
  ASSERT_EQ((Loaded.Lines.size() - 1) % 5, 0u);
  const std::vector<std::string> Tail(All.end() - std::ptrdiff_t(Loaded.Lines.size() - 1),
                                      All.end());
  EXPECT_TRUE(std::equal(Tail.begin(), Tail.end(), Loaded.Lines.begin()));
  EXPECT_EQ(Loaded.Lines[1], "+");
  // The file itself is untouched by reading.
  EXPECT_EQ(fs::file_size(File), Size);
}

TEST_F(TapeFileTest, OversizedFileIsCopiedAsideWithoutReplacingACopy) {
  Write("old tape\r\n");
  EXPECT_EQ(KeepTapeFileCopy(File), fs::path(File.string() + ".old"));
  Write("newer tape\r\n");
  EXPECT_EQ(KeepTapeFileCopy(File), fs::path(File.string() + ".old2"));
  std::ifstream First(File.string() + ".old", std::ios::binary);
  std::string Line;
  std::getline(First, Line);
  EXPECT_EQ(Line, "old tape\r");
  EXPECT_TRUE(KeepTapeFileCopy(Dir / "missing.clc").empty());
}

// Where the oldest lines are cut: after the end of a calculation, never inside one.
TEST(TapeLinesToDrop, DropsWholeCalculations) {
  const std::vector<std::string> Tape = {"12.00",                  // 0
                                         "+",                      // 1
                                         "3.00",                   // 2
                                         "=",                      // 3
                                         "15.00",                  // 4: a result ends a calculation
                                         "7.00",                   // 5
                                         "-",                      // 6: minus is no separator
                                         "2.00",                   // 7
                                         "- - - - - - - - - - -",  // 8: all clear
                                         "---Comment---",          // 9
                                         "rent",                   // 10
                                         "-------------",          // 11: end of a comment
                                         "1.00",                   // 12
                                         "/",                      // 13
                                         "0.00",                   // 14
                                         "- - - - ERROR - - - -",  // 15
                                         "--End--",                // 16
                                         "4.00",                   // 17
                                         "*"};                     // 18
  struct TCase {
    std::uintmax_t Bytes;
    size_t Drop;
  };
  const TCase Cases[] = {
      {0, 0},    {1, 5},    {26, 5},   {27, 9},   {64, 9},   {65, 12},  {100, 12},
      {101, 16}, {138, 16}, {139, 17}, {147, 17}, {148, 18}, {154, 19}, {1000, 19},
  };
  for (const TCase& C : Cases) EXPECT_EQ(TapeLinesToDrop(Tape, C.Bytes), C.Drop) << C.Bytes;
}

TEST(TrimTape, DropsTheOldestCalculationsOfATapeOverTheCap) {
  std::vector<std::string> Tape = Calculations(0, 600000);  // about 15.9 MB
  std::vector<std::string> Within = Tape;
  EXPECT_EQ(TrimTape(Within), 0u);  // within the cap: nothing goes
  EXPECT_EQ(Within, Tape);
  const std::vector<std::string> More = Calculations(600000, 20000);
  Tape.insert(Tape.end(), More.begin(), More.end());
  ASSERT_GT(TapeFileBytes(Tape), MaxTapeBytes);
  const std::vector<std::string> Before = Tape;
  const size_t Dropped = TrimTape(Tape);
  EXPECT_EQ(Dropped % 5, 0u);  // whole calculations
  EXPECT_LE(TapeFileBytes(Tape), TapeTrimBytes);
  EXPECT_GT(TapeFileBytes(Tape), TapeTrimBytes - 64);
  EXPECT_TRUE(std::equal(Tape.begin(), Tape.end(), Before.begin() + std::ptrdiff_t(Dropped)));
  // One long calculation with no end in sight is cut between lines.
  std::vector<std::string> Endless(3000000, "1.00");
  const size_t Cut = TrimTape(Endless);
  EXPECT_EQ(Endless.size(), 3000000 - Cut);
  EXPECT_LE(TapeFileBytes(Endless), TapeTrimBytes);
  EXPECT_GT(TapeFileBytes(Endless), TapeTrimBytes - 8);
}

// The saver writes in the background what it is handed, the newest tape winning.
TEST_F(TapeFileTest, SaverWritesTheNewestTapeAndReportsEachWrite) {
  std::atomic<int> Writes = 0;
  {
    TNmTapeSaver Saver(File, [&Writes](const std::string& Error) {
      EXPECT_EQ(Error, "");
      ++Writes;
    });
    EXPECT_EQ(Saver.Flush(), "");  // nothing handed over: nothing to wait for
    Saver.Save({"1.00", "+", "2.00"});
    EXPECT_EQ(Saver.Flush(), "");
    EXPECT_EQ(Contents(), "1.00\r\n+\r\n2.00\r\n--End--\r\n");
    for (int I = 0; I < 100; ++I) Saver.Save({std::to_string(I)});
    EXPECT_EQ(Saver.Flush(), "");
    EXPECT_EQ(Contents(), "99\r\n--End--\r\n");
    EXPECT_LE(Writes.load(), 101);
    Saver.Save({"", ""});  // a blank tape keeps no file
    EXPECT_EQ(Saver.Flush(), "");
    EXPECT_FALSE(fs::exists(File));
    Saver.Save({"last"});  // still waiting when the saver ends: written all the same
  }
  EXPECT_EQ(Contents(), "last\r\n--End--\r\n");
  EXPECT_GE(Writes.load(), 4);

  TNmTapeSaver Failing(File / "numora.clc");  // a file where a folder should be
  Failing.Save({"1.00"});
  EXPECT_NE(Failing.Flush(), "");
}

}  // namespace
}  // namespace numora

namespace numora {
namespace {

// Lines the calculator reads back as numbers, in the locale it writes them in.
TEST(ReadTapeNumber, NumbersAsTheCalculatorShowsThem) {
  struct Case {
    TNmSeparators Locale;
    const char* Line;
    std::optional<extended> Value;
  };
  const TNmSeparators En{".", ","}, De{",", "."}, Fr{",", "\u202f"};
  const Case Cases[] = {
      {En, "1,234.50", 1234.5L},
      {En, "-0.25", -0.25L},
      {En, "1.5E-20", 1.5e-20L},
      {En, "[M: 1,234.00 ]", 1234.0L},  // a memory line
      {En, " 12 ", 12.0L},
      {En, "+", std::nullopt},
      {En, "=", std::nullopt},
      {En, "% of", std::nullopt},
      {En, "Error!", std::nullopt},
      {En, "- - - - ERROR - - - -", std::nullopt},
      {En, "---Comment---", std::nullopt},
      {En, "", std::nullopt},
      {En, "1.2.3", std::nullopt},
      {En, "1e", std::nullopt},
      {De, "1.234,5", 1234.5L},
      {Fr, "1\u202f234,5", 1234.5L},
      {Fr, "1 234,5", 1234.5L},  // any space groups where the locale groups with one
      {Fr, "1\u00a0234,5", 1234.5L},
  };
  for (const Case& C : Cases) {
    SetLocaleHook([&C] { return C.Locale; });
    EXPECT_EQ(ReadTapeNumber(C.Line), C.Value) << C.Line;
  }
  SetLocaleHook({});
}

// The CSV of a tape, read back by Python's csv module: each line's text, and its number.
TEST(TapeCsv, PythonsCsvModuleReadsItBack) {
  SetLocaleHook([] { return TNmSeparators{".", ","}; });
  const std::vector<std::string> Tape = {"1,234.50",
                                         "+",
                                         "3.00",
                                         "=",
                                         "1,237.50",
                                         "---Comment---",
                                         "say \"hi\", then",
                                         "-------------",
                                         "[M: 2.00 ]",
                                         "Caf\xC3\xA9"};
  const std::string Csv = TapeCsv(Tape);
  SetLocaleHook({});
  const fs::path File = fs::temp_directory_path() / "numora-tape-test.csv";
  std::ofstream(File, std::ios::binary) << Csv;
  const std::string Command =
      "/usr/bin/python3 -c \"import csv,sys\n"
      "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
      "  print('|'.join(row))\" " +
      File.string();
  FILE* Pipe = popen(Command.c_str(), "r");
  ASSERT_NE(Pipe, nullptr);
  std::string Out;
  char Buf[256];
  while (size_t N = fread(Buf, 1, sizeof Buf, Pipe)) Out.append(Buf, N);
  ASSERT_EQ(pclose(Pipe), 0) << Out;
  fs::remove(File);
  EXPECT_EQ(Out,
            "1,234.50|1234.5\n+\n3.00|3\n=\n1,237.50|1237.5\n---Comment---\nsay \"hi\", then\n"
            "-------------\n[M: 2.00 ]|2\nCaf\xC3\xA9\n");
}

}  // namespace
}  // namespace numora

namespace numora {
namespace {

std::string Describe(const std::vector<TNmTapeRow>& Rows) {
  std::string S;
  for (const TNmTapeRow& Row : Rows) {
    for (const TNmTapeCell& Cell : Row)
      S += Cell.Number ? "#" + std::to_string(static_cast<double>(*Cell.Number)) + " "
                       : "'" + Cell.Text + "' ";
    S += "\n";
  }
  return S;
}

TEST(TapeCalculations, OneCalculationPerRowAndNotesOnRowsOfTheirOwn) {
  SetLocaleHook([] { return TNmSeparators{".", ","}; });
  const std::vector<std::string> Tape = {"",
                                         "",
                                         "12.00",
                                         "+",
                                         "3.00",
                                         "*",
                                         "2.00",
                                         "=",
                                         "18.00",                  // a calculation
                                         "- - - - - - - - - - -",  // all clear
                                         "1,000.00",
                                         "/",
                                         "8.00",
                                         "=",
                                         "125.00",
                                         "---Comment---",
                                         "rent",
                                         "and more",
                                         "-------------",  // a comment block
                                         "M+",
                                         "[M: 125.00 ]",  // a memory line
                                         "1.00",
                                         "/",
                                         "0.00",
                                         "- - - - ERROR - - - -",
                                         "=",
                                         "Error!",
                                         "--End--"};
  EXPECT_EQ(Describe(TapeCalculations(Tape)),
            "#12.000000 '+' #3.000000 '*' #2.000000 '=' #18.000000 \n"
            "#1000.000000 '/' #8.000000 '=' #125.000000 \n"
            "'rent' \n"
            "'and more' \n"
            "'M+' \n"
            "'[M: 125.00 ]' \n"
            "#1.000000 '/' #0.000000 '- - - - ERROR - - - -' '=' 'Error!' \n");
  EXPECT_TRUE(TapeCalculations({}).empty());
  EXPECT_TRUE(TapeCalculations({"", " ", "--End--"}).empty());
  SetLocaleHook({});
}

}  // namespace
}  // namespace numora

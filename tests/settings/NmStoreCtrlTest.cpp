#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "numora/engine/NmLocale.h"
#include "numora/settings/NmStoreCtrl.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

void WriteAll(const fs::path& P, const std::string& Data) {
  std::ofstream Out(P, std::ios::binary);
  Out << Data;
}

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char Pattern[] = "/tmp/numora-store-XXXXXX";
    ASSERT_NE(mkdtemp(Pattern), nullptr);
    Dir = Pattern;
    Ini = Dir / "numora.ini";
  }
  void TearDown() override {
    SetLocaleHook({});
    fs::remove_all(Dir);
  }
  fs::path Dir, Ini;
};

struct FloatCase {
  double Value;
  const char* Text;
};

TEST(FloatSettingText, FifteenSignificantDigitsWithoutTrailingZeros) {
  const FloatCase Cases[] = {
      {2.5, "2.5"},
      {100, "100"},
      {123.456, "123.456"},
      {0, "0"},
      {-0.0, "0"},
      {-0.1, "-0.1"},
      {0.1 + 0.2, "0.3"},  // 15 digits round away the binary noise
      {1.0 / 3, "0.333333333333333"},
      {123456789.123456789, "123456789.123457"},
      {999999999999999, "999999999999999"},
      {1e15, "1.00000000000000E+15"},
      {1e20, "1.00000000000000E+20"},
      {-2.5e300, "-2.50000000000000E+300"},
      {1.5e-20, "1.50000000000000E-20"},  // fixed point would keep nothing of it
      {0.000123, "0.000123"},
  };
  for (const FloatCase& C : Cases) EXPECT_EQ(FloatSettingText(C.Value), C.Text) << C.Value;
}

TEST(FloatSettingText, ReadsBackWhatItWrote) {
  for (double V : {0.0, 1.0, -1.0, 123.456, 1e20, 1e-20, 6.02214076e23, 0.065, 299792458.0}) {
    std::optional<double> Back = ParseSettingFloat(FloatSettingText(V));
    ASSERT_TRUE(Back) << V;
    EXPECT_DOUBLE_EQ(*Back, V);
  }
}

// A file written under one locale reads the same under another: numbers are written with
// "." whatever the locale, and the forms older versions wrote in a comma locale still read.
TEST(FloatSettingText, OneFormWhateverTheLocaleAndOlderFormsRead) {
  struct Case {
    TNmSeparators Locale;
    const char* Text;
    double Value;
  };
  const Case Cases[] = {
      {{".", ","}, "2,5", 2.5},  // written under de_DE by an older version
      {{",", "."}, "2.5", 2.5},  // written by this version, read under de_DE
      {{",", "."}, "2,5", 2.5},        {{",", "."}, "100,", 100},
      {{",", "."}, "1.234,5", 1234.5},  // grouping tolerated
      {{".", ","}, "1,234.5", 1234.5}, {{".", ","}, "1,234,567", 1234567},
      {{",", " "}, "1 234,5", 1234.5}, {{",", "."}, "1,00000000000000E+20", 1e20},
  };
  for (const Case& C : Cases) {
    SetLocaleHook([&C] { return C.Locale; });
    EXPECT_DOUBLE_EQ(ParseSettingFloat(C.Text).value_or(-1), C.Value) << C.Text;
  }
  SetLocaleHook([] { return TNmSeparators{",", "."}; });
  EXPECT_EQ(FloatSettingText(123.456), "123.456");
  EXPECT_EQ(FloatSettingText(100), "100");
  EXPECT_EQ(FloatSettingText(1e20), "1.00000000000000E+20");
  EXPECT_EQ(ExtendedSettingText(2.5L), "2.5");
  SetLocaleHook({});
}

// The memory keeps every digit of its 80-bit value (a double keeps 15 to 17).
TEST(ExtendedSettingText, EveryDigitReadsBack) {
  const extended Third = 1.0L / 3;
  const extended Values[] = {Third,
                             123456789.123456789L,
                             1e400L,
                             -1e-4000L,
                             0.1L,
                             std::numeric_limits<extended>::max(),
                             std::numeric_limits<extended>::denorm_min()};
  for (extended V : Values) {
    const std::string Text = ExtendedSettingText(V);
    const std::optional<extended> Back = ParseSettingExtended(Text);
    ASSERT_TRUE(Back) << Text;
    EXPECT_EQ(*Back, V) << Text;
  }
  // 1/3 to 80 bits is 0.333333333333333333342...: twenty digits tell it from its neighbours.
  EXPECT_EQ(ExtendedSettingText(Third), "0.33333333333333333334");
  EXPECT_EQ(ExtendedSettingText(-0.0L), "0");
  EXPECT_EQ(ExtendedSettingText(std::numeric_limits<extended>::infinity()), "0");
  EXPECT_FALSE(ParseSettingExtended("1e5000"));
  EXPECT_FALSE(ParseSettingExtended("inf"));
}

TEST(ParseSettingFloat, UnreadableOrOutOfRangeGivesNothing) {
  for (const char* Bad : {"", "  ", "abc", "1E5000", "--", "E"})
    EXPECT_FALSE(ParseSettingFloat(Bad)) << Bad;
  EXPECT_EQ(ParseSettingFloat("0").value_or(-1), 0);
  EXPECT_EQ(ParseSettingFloat(" -0.00 ").value_or(-1), 0);
  EXPECT_DOUBLE_EQ(ParseSettingFloat("1,234.5").value_or(-1), 1234.5);
}

struct IntCase {
  const char* Text;
  std::optional<int32_t> Value;
};

TEST(ParseSettingInteger, DecimalHexAndSeparators) {
  const IntCase Cases[] = {
      {"2", 2},
      {" 12 ", 12},
      {"-5", -5},
      {"0x0A", 10},
      {"0X0a", 10},
      {"$FF", 255},
      {"1,0", 10},
      {"-16777199", -16777199},
      {"0xFF000011", int32_t(0xFF000011u)},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"2147483648", std::nullopt},
      {"4294967296", std::nullopt},
      {"12.5", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"0x", std::nullopt},
      {"0x123456789", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const IntCase& C : Cases) EXPECT_EQ(ParseSettingInteger(C.Text), C.Value) << C.Text;
}

TEST_F(TempFolder, WritesTheValueFormsAndReadsThemBack) {
  {
    TNmStoreCtrl S(Ini);
    S.OpenStore();
    S.WriteBool("Initial", false);
    S.WriteBool("Radians", true);
    S.WriteInteger("PosLeft", -40);
    S.WriteColor("BackPanelColor", 0xFF000011u);
    S.WriteFloat("Memory", 123.456);
    S.WriteString("DispFont", "DejaVu Sans");
    S.CloseStore();
    EXPECT_TRUE(S.LastError().empty()) << S.LastError();
  }
  const std::string Text = ReadAll(Ini);
  for (const char* Line : {"[Defaults]", "Initial=0", "Radians=1", "PosLeft=-40",
                           "BackPanelColor=-16777199", "Memory=123.456", "DispFont=DejaVu Sans"})
    EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
  TNmStoreCtrl S(Ini);
  EXPECT_FALSE(S.ReadBool("Initial", true));
  EXPECT_EQ(S.ReadInteger("PosLeft", 0), -40);
  EXPECT_EQ(S.ReadColor("BackPanelColor", 0), 0xFF000011u);
  EXPECT_DOUBLE_EQ(S.ReadFloat("Memory", 0), 123.456);
  EXPECT_EQ(S.ReadString("DispFont", "Arial"), "DejaVu Sans");
  EXPECT_EQ(S.ReadString("Missing", "Arial"), "Arial");
}

TEST_F(TempFolder, UnreadableValuesGiveTheDefault) {
  WriteAll(
      Ini,
      "[Defaults]\nDecimals=0x0A\nBig=4294967296\nFlag=yes\nTrue=7\nMemory=lots\nHuge=1E400\n");
  TNmStoreCtrl S(Ini);
  EXPECT_EQ(S.ReadInteger("Decimals", 2), 10);
  EXPECT_EQ(S.ReadInteger("Big", 2), 2);
  EXPECT_TRUE(S.ReadBool("Flag", true));
  EXPECT_FALSE(S.ReadBool("Flag", false));
  EXPECT_TRUE(S.ReadBool("True", false));
  EXPECT_EQ(S.ReadFloat("Memory", 5), 5);
  EXPECT_EQ(S.ReadFloat("Huge", 5), 5);
}

TEST_F(TempFolder, KeepsOtherSectionsKeysAndComments) {
  WriteAll(Ini, "; kept by hand\n[Other]\nA=1\n[Defaults]\nUnits=3\n");
  {
    TNmStoreCtrl S(Ini);
    S.WriteInteger("Decimals", 4);
  }
  const std::string Text = ReadAll(Ini);
  EXPECT_NE(Text.find("; kept by hand"), std::string::npos) << Text;
  EXPECT_NE(Text.find("[Other]\nA=1"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Units=3"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Decimals=4"), std::string::npos) << Text;
}

TEST_F(TempFolder, NothingChangedWritesNothing) {
  WriteAll(Ini, "[Defaults]\nDecimals=4\n");
  const auto Before = fs::last_write_time(Ini);
  TNmStoreCtrl S(Ini);
  S.OpenStore();
  S.WriteInteger("Decimals", 4);
  S.CloseStore();
  EXPECT_EQ(fs::last_write_time(Ini), Before);
}

TEST_F(TempFolder, AFileThatCannotBeReadIsNeverReplaced) {
  fs::create_directory(Ini);  // a folder where the file should be
  TNmStoreCtrl S(Ini);
  EXPECT_EQ(S.ReadInteger("Decimals", 2), 2);
  S.WriteInteger("Decimals", 4);
  EXPECT_FALSE(S.LastError().empty());
  EXPECT_TRUE(fs::is_directory(Ini));
}

TEST_F(TempFolder, BinaryJunkIsKeptAsideBeforeTheFileIsReplaced) {
  const std::string Junk = std::string("[Defaults]\nDecimals=5\n\0\x01\xff garbage", 32);
  WriteAll(Ini, Junk);
  TNmStoreCtrl S(Ini);
  EXPECT_EQ(S.ReadInteger("Decimals", 2), 5);
  S.WriteInteger("Decimals", 3);
  EXPECT_TRUE(S.LastError().empty()) << S.LastError();
  EXPECT_EQ(ReadAll(Dir / "numora.ini.damaged"), Junk);
  TNmStoreCtrl Again(Ini);
  EXPECT_EQ(Again.ReadInteger("Decimals", 2), 3);
}

TEST_F(TempFolder, LineBreaksCannotSplitAValue) {
  TNmStoreCtrl S(Ini);
  S.WriteString("Equation", "x^2\n[Evil]\nDecimals=9");
  EXPECT_EQ(S.ReadInteger("Decimals", 2), 2);
  EXPECT_EQ(S.ReadString("Equation", ""), "x^2 [Evil] Decimals=9");
}

}  // namespace
}  // namespace numora

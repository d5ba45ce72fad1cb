// The calculator's options through the settings file: defaults when nothing is kept,
// every key written and read back, and values outside their range.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "numora/settings/CalcOptions.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class CalcOptionsTest : public ::testing::Test {
 protected:
  CalcOptionsTest() {
    Dir = fs::temp_directory_path() /
          ("numora-options-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~CalcOptionsTest() override { fs::remove_all(Dir); }
  fs::path Ini() const { return Dir / "numora.ini"; }
  fs::path Dir;
};

TEST_F(CalcOptionsTest, NoFileGivesTheDefaults) {
  TNmStoreCtrl Store(Ini());
  const TNmCalcOptions O = ReadCalcOptions(Store);
  EXPECT_TRUE(O.Initial);
  EXPECT_EQ(O.Engine.Decimals, 2);
  EXPECT_TRUE(O.Engine.UsePrefix);
  EXPECT_TRUE(O.Engine.UseThousandsSep);
  EXPECT_EQ(O.ValueDisplayColor, cl3DLight);
  EXPECT_EQ(O.PaperColor, clPaperGreen);
  EXPECT_EQ(O.DisplayFontName, "Arial");
  EXPECT_EQ(O.PaperFontName, "Arial");
  EXPECT_EQ(O.PaperFontSize, 8);  // two points under the display's 10
  EXPECT_FALSE(O.PosLeft.has_value());
  EXPECT_FALSE(fs::exists(Ini()));  // reading writes nothing
}

TEST_F(CalcOptionsTest, EveryKeyRoundTripsInTheFilesOrder) {
  TNmCalcOptions O = PlainCalcOptions();
  O.Initial = false;
  O.PaperVisible = false;
  O.Engine.Decimals = 7;
  O.Engine.Radians = false;
  O.Engine.Memory = 2.5;
  O.Engine.UseMemoryHistory = false;
  O.Engine.UseLakhFormatting = true;
  O.Engine.UsePrefix = false;
  O.FocusColor = clRed;
  O.DisplayFontName = "DejaVu Sans";
  O.DisplayFontSize = 14;
  O.PaperFontName = "DejaVu Serif";
  O.PaperFontSize = 11;
  O.HintState = 0;
  O.HintPause = 100;
  O.HintHidePause = 200;
  O.HintShortPause = 300;
  O.PosLeft = -20;
  O.PosTop = 40;
  {
    TNmStoreCtrl Store(Ini());
    WriteCalcOptions(Store, O);
    EXPECT_EQ(Store.LastError(), "");
  }
  TNmStoreCtrl Store(Ini());
  const TNmCalcOptions R = ReadCalcOptions(Store);
  EXPECT_EQ(R.Initial, O.Initial);
  EXPECT_EQ(R.PaperVisible, O.PaperVisible);
  EXPECT_EQ(R.Engine.Decimals, 7);
  EXPECT_FALSE(R.Engine.Radians);
  EXPECT_EQ(R.Engine.Memory, 2.5L);
  EXPECT_FALSE(R.Engine.UseMemoryHistory);
  EXPECT_FALSE(R.Engine.UseThousandsSep);
  EXPECT_TRUE(R.Engine.UseLakhFormatting);
  EXPECT_FALSE(R.Engine.UsePrefix);
  EXPECT_EQ(R.ValueDisplayColor, clBtnFace);
  EXPECT_EQ(R.MemoryDisplayFontColor, clWindowText);
  EXPECT_EQ(R.BackPanelColor, clBtnFace);
  EXPECT_EQ(R.PaperColor, clWindow);
  EXPECT_EQ(R.FocusColor, clRed);
  EXPECT_EQ(R.DisplayFontName, "DejaVu Sans");
  EXPECT_EQ(R.DisplayFontSize, 14);
  EXPECT_EQ(R.PaperFontName, "DejaVu Serif");
  EXPECT_EQ(R.PaperFontSize, 11);
  EXPECT_EQ(R.HintState, 0);
  EXPECT_EQ(R.HintPause, 100);
  EXPECT_EQ(R.HintHidePause, 200);
  EXPECT_EQ(R.HintShortPause, 300);
  EXPECT_EQ(R.PosLeft, -20);
  EXPECT_EQ(R.PosTop, 40);

  // The keys stand in the order older files have them.
  std::ifstream In(Ini());
  std::string Line, Keys;
  while (std::getline(In, Line))
    if (auto Eq = Line.find('='); Eq != std::string::npos) Keys += Line.substr(0, Eq) + ";";
  EXPECT_EQ(Keys,
            "Initial;Paper Visible;Radians;Decimals;Memory;UseMemoryHistory;UseThousandsSep;"
            "UseLakhFormatting;ValueDisplayColor;ValueDisplayFontColor;MemoryDisplayColor;"
            "MemoryDisplayFontColor;BackPanelColor;FocusColor;DispFont;DispFontSize;PaperColor;"
            "PaperFontColor;PaperFont;PaperFontSize;Hint State;Hint Pause;Hint Hide Pause;"
            "Hint Short Pause;UsePrefix;PosLeft;PosTop;Zoom;");
}

TEST_F(CalcOptionsTest, OutOfRangeValuesTakeSafeOnes) {
  std::ofstream(Ini()) << "[Defaults]\nDecimals=11\nDispFontSize=200\nPaperFontSize=1\n"
                          "PosLeft=abc\n";
  TNmStoreCtrl Store(Ini());
  const TNmCalcOptions O = ReadCalcOptions(Store);
  EXPECT_EQ(O.Engine.Decimals, 2);
  EXPECT_EQ(O.DisplayFontSize, 72);
  EXPECT_EQ(O.PaperFontSize, 4);
  EXPECT_FALSE(O.PosLeft.has_value());
}

}  // namespace
}  // namespace numora

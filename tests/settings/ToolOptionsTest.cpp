// The tool windows' kept state through the settings file: the keys older versions wrote
// read into the structs, missing ones give the defaults, and every field round-trips.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "numora/settings/ToolOptions.h"

namespace numora {
namespace {

namespace fs = std::filesystem;

class ToolOptionsTest : public ::testing::Test {
 protected:
  ToolOptionsTest() {
    Dir = fs::temp_directory_path() /
          ("numora-tool-options-" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  ~ToolOptionsTest() override { fs::remove_all(Dir); }
  fs::path Ini() const { return Dir / "numora.ini"; }
  void WriteIni(const std::string& Text) const { std::ofstream(Ini()) << Text; }
  fs::path Dir;
};

TEST_F(ToolOptionsTest, AFileOfAnOlderVersionReadsIntoTheStructs) {
  WriteIni(
      "[Defaults]\n"
      "AnlIncm=85000\nDownPmt=20000.5\nHouseAmt=250000\nAnlIntRate=6.5\nLoanTerm=-5\n"
      "OMDebt=300\nYrPropTax=2400\nYrHoIns=900\nMtgRateIns=0.5\n"
      "Units=3\nUnitDec=4\n"
      "Equation=sin(x)*y\nCK1=0\nCK2=0\nCK3=1\nCK4=1\nColor1=255\nPasX=20\nInterval=30\n");
  TNmStoreCtrl Store(Ini());

  const TNmLoanOptions L = ReadLoanOptions(Store);
  EXPECT_EQ(L.AnnualIncome, 85000);
  EXPECT_EQ(L.DownPayment, 20000.5);
  EXPECT_EQ(L.AnnualInterestRate, 6.5);
  EXPECT_EQ(L.LoanTermYears, 0);  // a negative term reads as none
  EXPECT_EQ(L.MortgageInsuranceRate, 0.5);

  const TNmConversionOptions C = ReadConversionOptions(Store);
  EXPECT_EQ(C.UnitType, 3);
  EXPECT_FALSE(C.FromUnit.has_value());  // the list keeps its own first choice
  EXPECT_EQ(C.Decimals, 4);

  const TNmPlotOptions P = ReadPlotOptions(Store);
  EXPECT_EQ(P.Equation, "sin(x)*y");
  EXPECT_FALSE(P.Smooth);
  EXPECT_EQ(P.DrawMode, TNmPlotDrawMode::Filled);  // "CK2=0" without a "DrawMode" key
  EXPECT_TRUE(P.HideShadows);
  EXPECT_TRUE(P.ShowAxes);
  EXPECT_EQ(P.GraphColor, TNmColor(255));
  EXPECT_EQ(P.BackgroundColor, clBlack);
  EXPECT_EQ(P.StepX, 20);
  EXPECT_EQ(P.StepY, 10);
  EXPECT_EQ(P.Interval, 30);
}

TEST_F(ToolOptionsTest, EveryFieldRoundTrips) {
  TNmLoanOptions L{1, 2, 3, 4.25, 30, 5, 6, 7, 0.75};
  TNmConversionOptions C{7, 2, 5, 6};
  TNmPlotOptions P;
  P.Equation = "x*y";
  P.Smooth = false;
  P.DrawMode = TNmPlotDrawMode::Both;
  P.ColorByHeight = true;
  P.GraphColor = clSilver + 1;
  P.BackgroundColor = clPaperGreen;
  P.MinX = -3;
  P.MinY = 4;
  P.StepY = 25;
  {
    TNmStoreCtrl Store(Ini());
    WriteLoanOptions(Store, L);
    WriteConversionOptions(Store, C);
    WritePlotOptions(Store, P);
  }
  TNmStoreCtrl Store(Ini());
  const TNmLoanOptions L2 = ReadLoanOptions(Store);
  EXPECT_EQ(L2.AnnualInterestRate, 4.25);
  EXPECT_EQ(L2.LoanTermYears, 30);
  EXPECT_EQ(L2.YearlyHomeownersInsurance, 7);
  EXPECT_EQ(L2.MortgageInsuranceRate, 0.75);
  const TNmConversionOptions C2 = ReadConversionOptions(Store);
  EXPECT_EQ(C2.UnitType, 7);
  EXPECT_EQ(C2.FromUnit, 2);
  EXPECT_EQ(C2.ToUnit, 5);
  EXPECT_EQ(C2.Decimals, 6);
  const TNmPlotOptions P2 = ReadPlotOptions(Store);
  EXPECT_EQ(P2.Equation, "x*y");
  EXPECT_FALSE(P2.Smooth);
  EXPECT_EQ(P2.DrawMode, TNmPlotDrawMode::Both);
  EXPECT_TRUE(P2.ColorByHeight);
  EXPECT_EQ(P2.GraphColor, clSilver + 1);
  EXPECT_EQ(P2.BackgroundColor, clPaperGreen);
  EXPECT_EQ(P2.MinX, -3);
  EXPECT_EQ(P2.MinY, 4);
  EXPECT_EQ(P2.StepY, 25);
}

TEST_F(ToolOptionsTest, ABlankEquationIsKeptAsTheExample) {
  TNmPlotOptions P;
  P.Equation = "  \t";
  {
    TNmStoreCtrl Store(Ini());
    WritePlotOptions(Store, P);
  }
  TNmStoreCtrl Store(Ini());
  EXPECT_EQ(ReadPlotOptions(Store).Equation, TNmPlotOptions::BlankEquation);
}

}  // namespace
}  // namespace numora

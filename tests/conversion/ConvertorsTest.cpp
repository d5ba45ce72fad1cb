// The convertors: setters that convert only on a change, the unit pair of each type, the
// name lists and the guard errors passing through.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExtendedNear.h"
#include "numora/conversion/NmConvertors.h"

namespace numora {
namespace {

// Counts the conversions the setters trigger.
class CountingDistConvertor : public TNmDistConvertor {
 public:
  int Calculations = 0;
  void Calculate() override {
    ++Calculations;
    TNmDistConvertor::Calculate();
  }
};

TEST(Convertor, StartsEmptyAndReportsItsFixedProperties) {
  TNmVolConvertor C;
  EXPECT_EQ(C.ValueIn(), 0);
  EXPECT_EQ(C.ValueOut(), 0);
  EXPECT_EQ(C.VolUnitsIn(), evtLitres);
  EXPECT_EQ(C.VolUnitsOut(), evtLitres);
  EXPECT_EQ(C.NoUnits(), 53);
  TNmBaseConvertor Base;
  EXPECT_EQ(Base.NoUnits(), 0);
  EXPECT_TRUE(Base.CreateUnitNameList().empty());
}

TEST(Convertor, SettersConvertOnlyWhenTheValueChanges) {
  CountingDistConvertor C;
  C.SetValueIn(0);
  C.SetDistUnitsIn(edtMetres);
  C.SetDistUnitsOut(edtMetres);
  EXPECT_EQ(C.Calculations, 0);

  C.SetValueIn(45);
  C.SetDistUnitsOut(edtFeet);
  EXPECT_EQ(C.Calculations, 2);
  EXPECT_EXT_NEAR(C.ValueOut(), 147.63779527559055118L, 1e-16L);

  C.SetValueIn(45);
  C.SetDistUnitsOut(edtFeet);
  C.SetUnitsOutOrdinal(edtFeet);
  EXPECT_EQ(C.Calculations, 2);

  C.SetDistUnitsIn(edtYards);
  EXPECT_EQ(C.Calculations, 3);
  EXPECT_EXT_NEAR(C.ValueOut(), 135, 1e-16L);
  EXPECT_EQ(C.UnitsInOrdinal(), edtYards);
  EXPECT_EQ(C.UnitsOutOrdinal(), edtFeet);
}

TEST(Convertor, GuardErrorKeepsNewInputAndLastOutput) {
  TNmTempConvertor C;
  C.SetTempUnitsOut(ettCelsius);
  C.SetTempUnitsIn(ettKelvin);
  EXPECT_EXT_NEAR(C.ValueOut(), -273.15L, 1e-16L);

  EXPECT_THROW(C.SetValueIn(-500), EMathError);
  EXPECT_EQ(C.ValueIn(), -500);
  EXPECT_EXT_NEAR(C.ValueOut(), -273.15L, 1e-16L);

  // Same value and same unit: nothing converts, so nothing raises and the output stays.
  EXPECT_NO_THROW(C.SetValueIn(-500));
  EXPECT_NO_THROW(C.SetTempUnitsIn(ettKelvin));
  EXPECT_EXT_NEAR(C.ValueOut(), -273.15L, 1e-16L);

  // The output side's guard raises after the input converted.
  try {
    C.SetTempUnitsIn(ettCelsius);
    C.SetTempUnitsOut(ettFahrenheit);
    ADD_FAILURE() << "no error";
  } catch (const EMathError& E) {
    EXPECT_STREQ(E.what(), "Temperature cannot be below -273.15 C");
  }
  EXPECT_EQ(C.TempUnitsOut(), ettFahrenheit);
  EXPECT_EQ(C.ValueOut(), -500);  // from the Celsius-to-Celsius conversion before it
}

TEST(Convertor, OutOfRangeOrdinalCountsAsBaseUnit) {
  TNmDistConvertor D;
  D.SetValueIn(3);
  D.SetUnitsInOrdinal(200);
  D.SetDistUnitsOut(edtFeet);
  EXPECT_EXT_NEAR(D.ValueOut(), 9.8425196850393700787L, 1e-16L);
  D.SetUnitsOutOrdinal(45);
  EXPECT_EQ(D.ValueOut(), 3);

  TNmTempConvertor T;  // base Celsius, not ordinal 0
  T.SetValueIn(100);
  T.SetUnitsInOrdinal(5);
  EXPECT_EQ(T.ValueOut(), 212);
  T.SetUnitsOutOrdinal(99);
  EXPECT_EQ(T.ValueOut(), 100);
}

TEST(Convertor, FuelGuardPassesThroughTheSetter) {
  TNmFuelConvertor C;
  C.SetFuelUnitsIn(eftMilesPerGallonUK);
  // 0 miles per gallon is 0 kilometres per litre: no litres per 100 km.
  EXPECT_THROW(C.SetFuelUnitsOut(eftLitresPer100Kilometres), EMathError);
  EXPECT_EQ(C.FuelUnitsOut(), eftLitresPer100Kilometres);
  EXPECT_NO_THROW(C.SetValueIn(0.0L));  // unchanged, so nothing converts
  C.SetValueIn(40);
  EXPECT_EXT_NEAR(C.ValueOut(), 7.0620234082955539653L, 1e-15L);
  try {
    C.SetValueIn(0);
    ADD_FAILURE() << "no error";
  } catch (const EMathError& E) {
    EXPECT_STREQ(E.what(), "Kilometres per Litre cannot be 0!");
  }
  EXPECT_EXT_NEAR(C.ValueOut(), 7.0620234082955539653L, 1e-15L);
}

// Setting all three inputs at once converts once, so the old units never meet the new value.
TEST(Convertor, SetInputsConvertsOnceWithAllThree) {
  TNmTempConvertor C;                            // Fahrenheit to Fahrenheit
  EXPECT_THROW(C.SetValueIn(-500), EMathError);  // -500 F is below absolute zero
  TNmTempConvertor D;
  D.SetInputs(-500, ettCelsius, ettCelsius);
  EXPECT_EQ(D.ValueOut(), -500);
  EXPECT_EQ(D.TempUnitsIn(), ettCelsius);

  CountingDistConvertor E;
  E.SetInputs(0, edtMetres, edtMetres);
  EXPECT_EQ(E.Calculations, 0);
  E.SetInputs(2, edtYards, edtFeet);
  EXPECT_EQ(E.Calculations, 1);
  EXPECT_EXT_NEAR(E.ValueOut(), 6, 1e-17L);
}

TEST(Convertor, TemperatureNameListInOrdinalOrder) {
  const TNmUnitNameList List = TNmTempConvertor().CreateUnitNameList();
  const std::vector<std::string> Names = {"Fahrenheit", "Celsius", "Kelvin",
                                          "R\xC3\xA9"
                                          "aumur",
                                          "Rankine"};
  ASSERT_EQ(List.size(), Names.size());
  for (std::size_t I = 0; I < List.size(); ++I) {
    EXPECT_EQ(List[I].Name, Names[I]);
    EXPECT_EQ(List[I].Ordinal, static_cast<int>(I));
  }
}

// Every convertor the window can ask for: its type, its unit count, its names.
TEST(Convertor, EachWindowIndexGivesItsTypesConvertor) {
  for (int I = 0; I < UnitTypeCount; ++I) {
    const auto C = CreateConvertor(I);
    ASSERT_NE(C, nullptr) << I;
    const TNmUnitNameList List = C->CreateUnitNameList();
    ASSERT_EQ(static_cast<int>(List.size()), C->NoUnits()) << UnitTypeName(I);
    for (int U = 0; U < C->NoUnits(); ++U) {
      EXPECT_EQ(List[U].Ordinal, U);
      EXPECT_FALSE(List[U].Name.empty());
    }
  }
  EXPECT_EQ(CreateConvertor(-1), nullptr);
  EXPECT_EQ(CreateConvertor(UnitTypeCount), nullptr);

  EXPECT_NE(dynamic_cast<TNmTempConvertor*>(CreateConvertor(0).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNmFlowConvertor*>(CreateConvertor(12).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNmFlowMassConvertor*>(CreateConvertor(13).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNmRActiveConvertor*>(CreateConvertor(15).get()), nullptr);
  EXPECT_NE(dynamic_cast<TNmComputerConvertor*>(CreateConvertor(24).get()), nullptr);
  EXPECT_EQ(CreateConvertor(13)->CreateUnitNameList()[0].Name, "Kilograms per Second");
  EXPECT_EQ(CreateConvertor(12)->CreateUnitNameList()[0].Name, "Litres per Second");
}

TEST(Convertor, MassFlowUnitPairIsNamedLikeVolumeFlow) {
  TNmFlowMassConvertor C;
  C.SetValueIn(1);
  C.SetFlowUnitsIn(eftPoundsPerSecond);
  EXPECT_EQ(C.FlowUnitsIn(), eftPoundsPerSecond);
  EXPECT_EQ(C.ValueOut(), 0.45359237L);
}

}  // namespace
}  // namespace numora

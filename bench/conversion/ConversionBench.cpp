// Cost of one conversion: the longest chain (ten steps there and ten back), a short one,
// and a full convertor recalculation as the window triggers it.

#include <benchmark/benchmark.h>

#include "numora/conversion/NmConversion.h"
#include "numora/conversion/NmConvertors.h"

namespace {

using namespace numora;

void LongestChainThereAndBack(benchmark::State& State) {
  extended X = 1.5L;
  for (auto _ : State) {
    X = FromBase(eptMetresOfSeaWater, ToBase(eptMetresOfSeaWater, X));
    benchmark::DoNotOptimize(X);
  }
}
BENCHMARK(LongestChainThereAndBack);

void FeetToMetres(benchmark::State& State) {
  extended X = 1.5L;
  for (auto _ : State) benchmark::DoNotOptimize(ToBase(edtFeet, X));
}
BENCHMARK(FeetToMetres);

void ConvertorRecalculation(benchmark::State& State) {
  TNmVolConvertor C;
  C.SetVolUnitsIn(evtBarrelsOil);
  C.SetVolUnitsOut(evtCubicMicrons);
  extended X = 0;
  for (auto _ : State) {
    C.SetValueIn(X += 1);  // a new value each time, so every set converts
    benchmark::DoNotOptimize(C.ValueOut());
  }
}
BENCHMARK(ConvertorRecalculation);

}  // namespace

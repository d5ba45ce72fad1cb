// The settings file's value forms, and one whole read of the main window's keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "numora/settings/NmStoreCtrl.h"

namespace {

void BM_FloatSettingText(benchmark::State& State) {
  double V = 123.456;
  for (auto _ : State) {
    benchmark::DoNotOptimize(numora::FloatSettingText(V));
    V += 1.0 / 3;
  }
}
BENCHMARK(BM_FloatSettingText);

void BM_ParseSettingInteger(benchmark::State& State) {
  for (auto _ : State) {
    benchmark::DoNotOptimize(numora::ParseSettingInteger("-16777199"));
    benchmark::DoNotOptimize(numora::ParseSettingInteger("0x0A"));
  }
}
BENCHMARK(BM_ParseSettingInteger);

// Open, read 27 keys, close: what the calculator does at start.
void BM_ReadMainWindowKeys(benchmark::State& State) {
  char Pattern[] = "/tmp/numora-bench-XXXXXX";
  if (!mkdtemp(Pattern)) {
    State.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path Ini = std::filesystem::path(Pattern) / "numora.ini";
  {
    numora::TNmStoreCtrl S(Ini);
    S.OpenStore();
    for (int I = 0; I < 27; ++I) S.WriteInteger("Key" + std::to_string(I), I * 1000);
    S.CloseStore();
  }
  for (auto _ : State) {
    numora::TNmStoreCtrl S(Ini);
    S.OpenStore();
    int Sum = 0;
    for (int I = 0; I < 27; ++I) Sum += S.ReadInteger("Key" + std::to_string(I), 0);
    S.CloseStore();
    benchmark::DoNotOptimize(Sum);
  }
  std::filesystem::remove_all(Pattern);
}
BENCHMARK(BM_ReadMainWindowKeys);

}  // namespace

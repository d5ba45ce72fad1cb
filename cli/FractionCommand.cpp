// numora-cli fraction: reads a mixed fraction, or turns a value into one, and prints it.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "CliCommand.h"
#include "Json.h"
#include "numora/engine/NmNumText.h"
#include "numora/fractions/NmFractions.h"

namespace numora::cli {
namespace {

constexpr const char* Usage = "fraction TEXT | fraction --value X [--decimals D]";

std::string Describe(TFraction F) {
  JsonWriter W;
  W.BeginObject();
  W.Key("whole").Int(F.Whole);
  W.Key("numerator").Int(F.Numerator);
  W.Key("denominator").Int(F.Denominator);
  W.Key("negative").Bool(F.Negative);
  W.Key("text").String(FractionToText(F));
  W.Key("reduced").String(FractionToText(ReduceFraction(F)));
  W.Key("value").String(FullDigits(FractionToFloat(F)));
  W.EndObject();
  return W.str();
}

struct FractionArgs {
  std::optional<std::string> Text, Value, Decimals;
};

int Run(const FractionArgs& A) {
  const std::optional<std::string>&Text = A.Text, &Value = A.Value;
  uint8_t Decimals = 9;
  if (A.Decimals) {
    const auto D = ReadWholeNumber(*A.Decimals, UINT8_MAX);
    if (!D) return Fail("--decimals needs a whole number from 0 to 255, not '" + *A.Decimals + "'");
    Decimals = static_cast<uint8_t>(*D);
  }
  if (Text.has_value() == Value.has_value()) return Fail(std::string("usage: ") + Usage);
  try {
    const TFraction F =
        Value ? FloatToFraction(Decimals, ParseValue(*Value)) : TextToFraction(*Text);
    std::printf("%s\n", Describe(F).c_str());
    return 0;
  } catch (const std::exception& E) {
    return Fail(E.what());
  }
}

// A negative fraction such as -3/4 is an argument: CLI11 takes a dash and a digit as a
// number, as it does for --value -0.5.
void SetUp(CLI::App& Parent) {
  CLI::App& Command = AddCommand(Parent, "fraction", Usage,
                                 "Reads a mixed fraction such as \"12 6/8\", reduces it and prints "
                                 "it with its value as JSON; or finds the fraction of a value.",
                                 1);
  static FractionArgs A;
  AddArgument(Command, "TEXT", A.Text, "the mixed fraction, as one argument", false);
  AddText(Command, "--value", "X", A.Value, "the value whose fraction to find (instead of TEXT)");
  AddText(Command, "--decimals", "D", A.Decimals,
          "the decimals of X that count, 0 to 255 (default 9)");
  OnRun(Command, [] { return Run(A); });
}

}  // namespace

NUMORA_CLI_COMMAND(fraction, "fraction", SetUp);

}  // namespace numora::cli

// numora-cli fraction: reads a mixed fraction, or turns a value into one, and prints it.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "numora/NmFractions.h"
#include "numora/NmNumText.h"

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

int Run(const std::vector<std::string>& Args) {
  std::optional<std::string> Text, Value;
  uint8_t Decimals = 9;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    if (A == "--value" || A == "--decimals") {
      if (I + 1 == Args.size()) return Fail(A + " needs a value; usage: " + Usage);
      const std::string& Next = Args[++I];
      if (A == "--value") {
        Value = Next;
      } else if (const auto D = ReadWholeNumber(Next, UINT8_MAX)) {
        Decimals = static_cast<uint8_t>(*D);
      } else {
        return Fail("--decimals needs a whole number from 0 to 255, not '" + Next + "'");
      }
    } else if (!Text) {
      Text = A;
    } else {
      return Fail("unexpected argument '" + A + "'; usage: " + Usage);
    }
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

}  // namespace

NUMORA_CLI_COMMAND(fraction, "fraction", Usage, Run);

}  // namespace numora::cli

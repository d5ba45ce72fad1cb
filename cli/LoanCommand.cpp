// numora-cli loan: the level payment of a loan, its totals and optionally its schedule.

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "numora/NmFinancials.h"
#include "numora/NmNumText.h"

namespace numora::cli {
namespace {

constexpr const char* Usage = "loan --periods N --rate R --principal P [--schedule]";

// The exact amount: all six decimals of the millionths.
std::string MoneyText(TNmLongCurrency C) {
  const uint64_t Magnitude = C < 0 ? 0 - static_cast<uint64_t>(C) : static_cast<uint64_t>(C);
  char Buf[32];
  std::snprintf(Buf, sizeof Buf, "%s%llu.%06llu", C < 0 ? "-" : "",
                static_cast<unsigned long long>(Magnitude / LongCurrScale),
                static_cast<unsigned long long>(Magnitude % LongCurrScale));
  return Buf;
}

void Amounts(JsonWriter& W, const char* Key, const TNmLongCurrVector& V) {
  W.Key(Key).BeginArray();
  for (TNmLongCurrency C : V) W.String(MoneyText(C));
  W.EndArray();
}

int Run(const std::vector<std::string>& Args) {
  std::optional<std::string> Periods, Rate, Principal;
  bool Schedule = false;
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    std::optional<std::string>* Slot = A == "--periods"     ? &Periods
                                       : A == "--rate"      ? &Rate
                                       : A == "--principal" ? &Principal
                                                            : nullptr;
    if (A == "--schedule") {
      Schedule = true;
    } else if (!Slot) {
      return Fail("unexpected argument '" + A + "'; usage: " + Usage);
    } else if (I + 1 == Args.size()) {
      return Fail(A + " needs a value; usage: " + Usage);
    } else {
      *Slot = Args[++I];
    }
  }
  if (!Periods || !Rate || !Principal) return Fail(std::string("usage: ") + Usage);
  const std::optional<uint32_t> N = ReadWholeNumber(*Periods, UINT32_MAX);
  if (!N)
    return Fail("--periods needs a whole number from 0 to 4294967295, not '" + *Periods + "'");
  try {
    const extended R = ParseValue(*Rate);
    const TNmLongCurrency P = FloatToLongCurr(ParseValue(*Principal));
    JsonWriter W;
    W.BeginObject();
    const TNmAmortization A = LoanAmortization(*N, R, P);
    W.Key("payment").String(MoneyText(A.Payment));
    W.Key("total_interest").String(MoneyText(A.TotalInterest));
    W.Key("total_paid").String(MoneyText(A.TotalPaid));
    if (Schedule) {
      Amounts(W, "interest", A.Interest);
      Amounts(W, "balance", A.Balance);
    }
    W.EndObject();
    std::printf("%s\n", W.str().c_str());
    return 0;
  } catch (const std::exception& E) {
    return Fail(E.what());
  }
}

}  // namespace

NUMORA_CLI_COMMAND(loan, "loan", Usage, Run);

}  // namespace numora::cli

// numora-cli loan: the level payment of a loan, its totals and optionally its schedule.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "CliCommand.h"
#include "Json.h"
#include "numora/engine/NmNumText.h"
#include "numora/loan/NmFinancials.h"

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

struct LoanArgs {
  std::optional<std::string> Periods, Rate, Principal;
  bool Schedule = false;
};

int Run(const LoanArgs& Args) {
  const std::optional<std::string>&Periods = Args.Periods, &Rate = Args.Rate,
        &Principal = Args.Principal;
  const bool Schedule = Args.Schedule;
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

void SetUp(CLI::App& Parent) {
  CLI::App& Command = AddCommand(Parent, "loan", Usage,
                                 "The level payment of a loan, its totals and optionally its "
                                 "schedule, as exact amounts in JSON.",
                                 1);
  static LoanArgs A;
  AddText(Command, "--periods", "N", A.Periods, "the number of payments", true);
  AddText(Command, "--rate", "R", A.Rate, "the interest rate per period (0.005 is 0.5%)", true);
  AddText(Command, "--principal", "P", A.Principal, "the amount borrowed", true);
  Command.add_flag("--schedule", A.Schedule, "the interest and balance of every period too");
  OnRun(Command, [] { return Run(A); });
}

}  // namespace

NUMORA_CLI_COMMAND(loan, "loan", SetUp);

}  // namespace numora::cli

// numora-cli eval: compiles a plotter formula and evaluates it at one point or over a grid.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "numora/ExprRecogniser.h"
#include "numora/Express.h"

namespace numora::cli {

namespace {

const char* kUsage =
    "eval [--verbose] EXPR X Y [Z] | eval --grid N EXPR   (plotter formula; \"undefined\" where "
    "it has no value)";

std::string Digits21(extended v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.21Lg", v);
  return text;
}

bool ReadArgument(const std::string& text, const char* what, extended* value) {
  if (ReadExprNumber(text, ".", value)) return true;
  std::fprintf(stderr, "numora-cli eval: %s '%s' is not a number\n", what, text.c_str());
  return false;
}

bool ReadCount(const std::string& text, int* count) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || n < 1 || n > 100000) {
    std::fprintf(stderr,
                 "numora-cli eval: grid size '%s' must be a whole number from 1 to 100000\n",
                 text.c_str());
    return false;
  }
  *count = static_cast<int>(n);
  return true;
}

// N x N points over [-1, 1] x [-1, 1] at z = 0, compiled once. The points where the
// formula is undefined are counted apart and take no part in the sum, minimum and maximum
// (null when no point is defined).
int EvalGrid(TExpress& e, int n) {
  const extended step = n > 1 ? 2.0L / (n - 1) : 0;
  extended sum = 0, low = 0, high = 0;
  long long undefined = 0;
  bool any = false;
  const TExprCode& code = *e.Code();
  for (int i = 0; i < n; ++i) {
    const extended x = -1 + i * step;
    for (int j = 0; j < n; ++j) {
      const extended v = e.Evaluate(x, -1 + j * step, 0);
      if (code.Undefined() != TExprUndefined::euNone) {
        ++undefined;
        continue;
      }
      sum += v;
      if (!any || v < low) low = v;
      if (!any || v > high) high = v;
      any = true;
    }
  }
  JsonWriter json;
  json.BeginObject()
      .Key("points")
      .Int(static_cast<long long>(n) * n)
      .Key("undefined")
      .Int(undefined)
      .Key("sum")
      .Raw(Digits21(sum))
      .Key("min")
      .Raw(any ? Digits21(low) : "null")
      .Key("max")
      .Raw(any ? Digits21(high) : "null")
      .EndObject();
  std::printf("%s\n", json.str().c_str());
  return 0;
}

int Eval(const std::vector<std::string>& given) {
  // --verbose says why a value is undefined; it may stand anywhere.
  std::vector<std::string> args;
  bool verbose = false;
  for (const std::string& arg : given) {
    if (arg == "--verbose" || arg == "-v")
      verbose = true;
    else
      args.push_back(arg);
  }
  const bool grid = !args.empty() && args[0] == "--grid";
  if (grid ? args.size() != 3 : (args.size() != 3 && args.size() != 4)) {
    std::fprintf(stderr, "usage: numora-cli %s\n", kUsage);
    return 2;
  }
  int n = 0;
  extended point[3] = {0, 0, 0};
  if (grid && !ReadCount(args[1], &n)) return 2;
  if (!grid) {
    const char* names[] = {"X", "Y", "Z"};
    for (size_t i = 1; i < args.size(); ++i)
      if (!ReadArgument(args[i], names[i - 1], &point[i - 1])) return 2;
  }
  TExpress e;
  try {
    e.SetExpression(grid ? args[2] : args[0]);
  } catch (const EExpressError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  try {
    if (grid) return EvalGrid(e, n);
    const extended value = e.Evaluate(point[0], point[1], point[2]);
    const TExprUndefined why = e.Code()->Undefined();
    if (why == TExprUndefined::euNone) {
      std::printf("%s\n", Digits21(value).c_str());
    } else {
      // No value there (1/x at 0): not an error of the command.
      std::printf("undefined\n");
      if (verbose) std::fprintf(stderr, "undefined: %s\n", ExprUndefinedText(why));
    }
  } catch (const EMathError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

}  // namespace

NUMORA_CLI_COMMAND(eval, "eval", kUsage, Eval);

}  // namespace numora::cli

// numora-cli eval: compiles a plotter formula and evaluates it at one point or over a grid.

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "numora/plot/ExprRecogniser.h"
#include "numora/plot/Express.h"

namespace numora::cli {

namespace {

const char* kUsage = "eval [--verbose] EXPR X Y [Z] | eval --grid N EXPR";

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

struct EvalArgs {
  bool verbose = false;  // says why a value is undefined
  std::optional<std::string> grid, expr, x, y, z;
};

int Usage() {
  std::fprintf(stderr, "usage: numora-cli %s\n", kUsage);
  return 2;
}

int Eval(const EvalArgs& a) {
  const bool grid = a.grid.has_value();
  if (grid ? a.x.has_value() : !a.y.has_value()) return Usage();
  int n = 0;
  extended point[3] = {0, 0, 0};
  if (grid && !ReadCount(*a.grid, &n)) return 2;
  if (!grid) {
    const char* names[] = {"X", "Y", "Z"};
    const std::optional<std::string>* given[] = {&a.x, &a.y, &a.z};
    for (size_t i = 0; i < 3; ++i)
      if (*given[i] && !ReadArgument(**given[i], names[i], &point[i])) return 2;
  }
  TExpress e;
  try {
    e.SetExpression(*a.expr);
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
      if (a.verbose) std::fprintf(stderr, "undefined: %s\n", ExprUndefinedText(why));
    }
  } catch (const EMathError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}

// A formula that starts with a dash and a letter or bracket ("-x", "-(x+y)") reads as an
// option: it goes after "--" (numora-cli eval -- -x 1 2). A dash and a digit is a number.
void SetUp(CLI::App& Parent) {
  CLI::App& Command =
      AddCommand(Parent, "eval", kUsage,
                 "Evaluates a plotter formula at one point, or over an N by N grid of "
                 "[-1, 1] x [-1, 1]; \"undefined\" where it has no value.",
                 2);
  static EvalArgs a;
  Command.add_flag("-v,--verbose", a.verbose, "say on standard error why a value is undefined");
  AddText(Command, "--grid", "N", a.grid,
          "the grid's points a side, 1 to 100000: prints the points, how many are undefined, "
          "and the sum, minimum and maximum of the others as JSON");
  AddArgument(Command, "EXPR", a.expr, "the formula, in x, y and z", true);
  AddArgument(Command, "X", a.x, "the point's x (not with --grid)", false);
  AddArgument(Command, "Y", a.y, "its y", false);
  AddArgument(Command, "Z", a.z, "its z, 0 if not given", false);
  OnRun(Command, [] { return Eval(a); });
}

}  // namespace

NUMORA_CLI_COMMAND(eval, "eval", SetUp);

}  // namespace numora::cli

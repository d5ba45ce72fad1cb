// Compiling worst-case formulas of 255 characters, and evaluating a 401 x 401 grid over
// [-1, 1] x [-1, 1] three ways: the formula evaluator, the same formula written by hand
// in long double (one call per point, like the evaluator), and muparser in double.

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <cmath>
#include <numbers>
#include <string>

#include "numora/plot/Express.h"

namespace {

using numora::extended;
using numora::TExpress;

constexpr int GridSize = 401;
constexpr extended Pi = std::numbers::pi_v<extended>;

// ---- compilation -------------------------------------------------------------------

std::string FlatChain() {
  std::string text = "x";
  while (text.size() + 2 <= 255) text += "+x";
  return text;
}

std::string DeepNesting() {
  // 1+(1+(...)) with 30 plus signs, the innermost number lengthened to fill 255 characters.
  const std::string open = "1.000+(";
  std::string text;
  for (int i = 0; i < 30; ++i) text += open;
  text += "1.";
  text.append(255 - text.size() - 30, '0');
  text.append(30, ')');
  return text;
}

std::string FunctionMix() {
  const char* terms[] = {"sin(x)*cos(y)", "exp(-x^2)",     "sqrt(abs(y))",   "max(x,min(y,2))",
                         "arctan(x/y)",   "ln(1+x^2)",     "r(x,y)^3",       "tanh(x-y)",
                         "arg(x,y)",      "heav(x)*fr(y)", "sinh(x)/cosh(y)"};
  std::string text;
  for (int i = 0; text.size() < 230; ++i) {
    if (!text.empty()) text += i % 2 ? "+" : "-";
    text += terms[i % 11];
  }
  return text;
}

void Compile(benchmark::State& state, const std::string& text, bool compiles) {
  TExpress e;
  for (auto _ : state) {
    try {
      e.SetExpression(text);
    } catch (const numora::EExpressError&) {
      if (compiles) state.SkipWithError("did not compile");
    }
  }
  state.counters["chars"] = static_cast<double>(text.size());
}

void BM_CompileFlatChain(benchmark::State& s) {
  Compile(s, FlatChain(), false);
}
void BM_CompileDeepNesting(benchmark::State& s) {
  Compile(s, DeepNesting(), true);
}
void BM_CompileFunctionMix(benchmark::State& s) {
  Compile(s, FunctionMix(), true);
}
BENCHMARK(BM_CompileFlatChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileDeepNesting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileFunctionMix)->Unit(benchmark::kMicrosecond);

// ---- evaluation ----------------------------------------------------------------------

// The same formulas by hand, one call per point. The operations follow the formula
// language's definitions, so the results agree bit for bit with the evaluator's.
[[gnu::noinline]] extended HandPolynomial(extended x, extended y, extended) {
  return x * x * x - y * y * y;
}

[[gnu::noinline]] extended HandTranscendental(extended x, extended y, extended) {
  return std::cos(x + Pi * std::sin(y));
}

const char* const Polynomial = "x^3-y^3";
const char* const Transcendental = "cos(x+pi*sin(y))";
// About thirty steps: 29 operations.
const char* const Thirty =
    "sin(x)*cos(y)+exp(-(x^2+y^2)/2)-x^3*y+ln(1+x^2)*sqrt(abs(y))-arctan(x*y)/(1+y^2)+"
    "tanh(x-y)";
const char* const ThirtyMu =
    "sin(x)*cos(y)+exp(-(x^2+y^2)/2)-x^3*y+ln(1+x^2)*sqrt(abs(y))-atan(x*y)/(1+y^2)+"
    "tanh(x-y)";

[[gnu::noinline]] extended HandThirty(extended x, extended y, extended) {
  const extended ln = 1 + x * x > 0 ? std::log(1 + x * x) : 0;
  const extended sq = std::fabs(y) > 0 ? std::sqrt(std::fabs(y)) : 0;
  const extended q = 1 + y * y;
  const extended d = x - y, ep = std::exp(d), em = std::exp(-d);
  return std::sin(x) * std::cos(y) + std::exp(-(x * x + y * y) / 2) - x * x * x * y + ln * sq -
         (q == 0 ? 0 : std::atan(x * y) / q) + (ep - em) / (ep + em);
}

template <class F>
extended Grid(F&& f) {
  extended sum = 0;
  for (int i = 0; i < GridSize; ++i) {
    const extended x = -1 + i * (2.0L / (GridSize - 1));
    for (int j = 0; j < GridSize; ++j) sum += f(x, -1 + j * (2.0L / (GridSize - 1)));
  }
  return sum;
}

void Points(benchmark::State& state) {
  state.counters["ns_per_point"] = benchmark::Counter(
      static_cast<double>(GridSize) * GridSize,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Numora(benchmark::State& state, const char* text,
            extended (*hand)(extended, extended, extended)) {
  TExpress e;
  e.SetExpression(text);
  // The evaluator must give the hand-written values exactly, or the race is unfair.
  if (Grid([&](extended x, extended y) { return e.Evaluate(x, y, 0); }) !=
      Grid([&](extended x, extended y) { return hand(x, y, 0); })) {
    state.SkipWithError("evaluator and hand-written code disagree");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(Grid([&](extended x, extended y) { return e.Evaluate(x, y, 0); }));
  Points(state);
}

void NumoraUnfolded(benchmark::State& state, const char* text) {
  TExpress e;
  e.SetExpression(text);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        Grid([&](extended x, extended y) { return e.Code()->EvaluateUnfolded(x, y, 0); }));
  Points(state);
}

void Hand(benchmark::State& state, extended (*hand)(extended, extended, extended)) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Grid([&](extended x, extended y) { return hand(x, y, 0); }));
  Points(state);
}

// The polynomial written straight into the grid loop: the compiler may inline it and
// hoist x * x * x out of the inner loop, so each point costs less than one evaluation of
// the formula. Shown for reference; the comparison above calls once per point.
void HandInlined(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(Grid([](extended x, extended y) { return x * x * x - y * y * y; }));
  Points(state);
}
BENCHMARK(HandInlined)->Unit(benchmark::kMillisecond);

void MuParser(benchmark::State& state, const char* text) {
  double x = 0, y = 0, z = 0;
  mu::Parser p;
  p.DefineVar("x", &x);
  p.DefineVar("y", &y);
  p.DefineVar("z", &z);
  p.DefineConst("pi", std::numbers::pi);
  p.SetExpr(text);
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < GridSize; ++i) {
      x = -1 + i * (2.0 / (GridSize - 1));
      for (int j = 0; j < GridSize; ++j) {
        y = -1 + j * (2.0 / (GridSize - 1));
        sum += p.Eval();
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  Points(state);
}

BENCHMARK_CAPTURE(Numora, Polynomial, Polynomial, HandPolynomial)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumoraUnfolded, Polynomial, Polynomial)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hand, Polynomial, HandPolynomial)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MuParser, Polynomial, Polynomial)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Numora, Transcendental, Transcendental, HandTranscendental)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumoraUnfolded, Transcendental, Transcendental)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hand, Transcendental, HandTranscendental)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MuParser, Transcendental, Transcendental)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(Numora, Thirty, Thirty, HandThirty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NumoraUnfolded, Thirty, Thirty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Hand, Thirty, HandThirty)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MuParser, Thirty, ThirtyMu)->Unit(benchmark::kMillisecond);

// A literal exponent far beyond 2^64: its squarings settle at 0 or 1 after a few steps.
void HugeLiteralPower(benchmark::State& state) {
  TExpress e;
  e.SetExpression("x^1e4930");
  for (auto _ : state)
    benchmark::DoNotOptimize(Grid([&](extended x, extended y) { return e.Evaluate(x, y, 0); }));
  Points(state);
}
BENCHMARK(HugeLiteralPower)->Unit(benchmark::kMillisecond);

}  // namespace

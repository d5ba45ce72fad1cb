#include "ExprRoutines.h"

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>

namespace numora {

namespace {

// Passes V on, noting in ST when it is an infinity or NaN that the caller may swallow.
// The comparison is a quiet one: it raises no fault flag of its own.
inline extended Watch(extended v, TExprRunState& st) {
  if (!std::isfinite(v)) [[unlikely]]
    st.HiddenNonFinite = true;
  return v;
}

constexpr extended Pi = std::numbers::pi_v<extended>;

// The stand-in value 0 of an operation outside its domain; the first such operation of an
// evaluation is noted as the reason the formula is undefined there.
[[gnu::noinline]] extended Outside(TExprUndefined why, TExprRunState& st) {
  if (st.Undefined == TExprUndefined::euNone) st.Undefined = why;
  return 0;
}

// Uniform in [0, 1): 64 random bits fill the extended significand exactly.
extended UniformValue(std::mt19937_64& random) {
  return std::ldexp(static_cast<extended>(random()), -64);
}

// Uniform whole number in 0 .. n-1; 0 when n is 0 (a number is drawn all the same).
uint32_t UniformBelow(uint32_t n, std::mt19937_64& random) {
  const uint64_t bits = random();
  return static_cast<uint32_t>((static_cast<unsigned __int128>(bits) * n) >> 64);
}

// Rounded to the nearest whole number (ties to even), then taken modulo 65536.
uint32_t RoundedWord(extended v) {
  if (!std::isfinite(v)) return 0;
  extended r = std::fmod(std::nearbyint(v), 65536.0L);
  if (r < 0) r += 65536.0L;
  return static_cast<uint32_t>(r);
}

// A to the power of a whole number N (the literal exponent): the product of |N| factors
// A, its reciprocal for negative N, 0 instead of the reciprocal of 0.
extended WholePower(extended a, extended n, TExprRunState& st) {
  extended count = std::fabs(n);
  extended product = 1;
  if (count < 18446744073709551616.0L) {
    uint64_t k = static_cast<uint64_t>(count);
    while (k != 0) {
      if (k & 1) product *= a;
      k >>= 1;
      if (k != 0) a *= a;
    }
  } else {
    // Squaring reaches 0, 1, INF or NaN within a hundred steps, and those stay put: one
    // more factor of it then stands for every factor still to come.
    while (count != 0) {
      const extended odd = std::fmod(count, 2.0L);
      if (odd != 0) product *= a;
      count = (count - odd) / 2;
      if (count == 0) break;
      a *= a;
      if (a == 0 || a == 1 || !std::isfinite(a)) {
        product *= a;
        break;
      }
    }
  }
  if (n < 0)
    return Watch(product, st) == 0 ? Outside(TExprUndefined::euDivisionByZero, st) : 1 / product;
  return product;
}

extended Sinh(extended a) {
  return (std::exp(a) - std::exp(-a)) / 2;
}
extended Cosh(extended a) {
  return (std::exp(a) + std::exp(-a)) / 2;
}
extended Tanh(extended a) {
  const extended p = std::exp(a), m = std::exp(-a);
  return (p - m) / (p + m);
}

// The value of each operation, from its operand values.
template <TExprOp Op>
extended Apply(extended a, extended b, TExprRunState& st) {
  using enum TExprOp;
  if constexpr (Op == eoPass)
    return a;
  else if constexpr (Op == eoAdd)
    return a + b;
  else if constexpr (Op == eoSubtract)
    return a - b;
  else if constexpr (Op == eoMultiply)
    return a * b;
  else if constexpr (Op == eoDivide)
    return b == 0 ? Outside(TExprUndefined::euDivisionByZero, st) : a / b;
  else if constexpr (Op == eoPower) {
    if (a > 0) return std::exp(Watch(b * std::log(a), st));
    // 0 to a positive power is 0 indeed.
    if (a == 0 && b > 0) return 0;
    return Outside(TExprUndefined::euPowerOfNonPositive, st);
  } else if constexpr (Op == eoSquare)
    return a * a;
  else if constexpr (Op == eoCube)
    return a * a * a;
  else if constexpr (Op == eoFourth)
    return a * a * a * a;
  else if constexpr (Op == eoIntPower)
    return WholePower(a, b, st);
  else if constexpr (Op == eoNegate)
    return -a;
  else if constexpr (Op == eoCos)
    return std::cos(a);
  else if constexpr (Op == eoSin)
    return std::sin(a);
  else if constexpr (Op == eoExp)
    return std::exp(a);
  else if constexpr (Op == eoLn)
    return a > 0 ? std::log(a) : Outside(TExprUndefined::euLogOfNonPositive, st);
  else if constexpr (Op == eoArcTan)
    return std::atan(a);
  else if constexpr (Op == eoSqrt)
    return a > 0 ? std::sqrt(a) : a == 0 ? 0 : Outside(TExprUndefined::euSqrtOfNegative, st);
  else if constexpr (Op == eoAbs)
    return std::fabs(a);
  else if constexpr (Op == eoHeav)
    return a >= 0 ? 1 : 0;
  else if constexpr (Op == eoPh) {
    const extended t = a / 2 / Pi;
    return (t - std::nearbyint(t)) * 2 * Pi;
  } else if constexpr (Op == eoSinh)
    return Sinh(a);
  else if constexpr (Op == eoCosh)
    return Cosh(a);
  else if constexpr (Op == eoFr)
    return a - std::trunc(a);
  else if constexpr (Op == eoTan) {
    const extended c = std::cos(a);
    return c == 0 ? Outside(TExprUndefined::euTanOfPole, st) : std::sin(a) / c;
  } else if constexpr (Op == eoTanh)
    return Tanh(a);
  else if constexpr (Op == eoArcSin) {
    if (std::fabs(a) < 1) return std::atan(a / std::sqrt(1 - a * a));
    if (a == 1) return Pi / 2;
    if (a == -1) return -Pi / 2;
    return Outside(TExprUndefined::euArcSinOutside, st);
  } else if constexpr (Op == eoArcCos) {
    if (a > 0 && a <= 1) return std::atan(Watch(std::sqrt(1 - a * a) / a, st));
    if (a == 0) return Pi / 2;
    if (a >= -1 && a < 0) return std::atan(Watch(std::sqrt(1 - a * a) / a, st)) + Pi;
    return Outside(TExprUndefined::euArcCosOutside, st);
  } else if constexpr (Op == eoMin)
    return a <= b ? a : b;
  else if constexpr (Op == eoMax)
    return b >= a ? b : a;
  else if constexpr (Op == eoRn) {
    const uint32_t n = RoundedWord(a), m = RoundedWord(b);
    return UniformBelow(n, st.Random) == m ? 1 : 0;
  } else if constexpr (Op == eoArg) {
    if (a == 0) return Pi / 2;
    const extended ratio = Watch(b / a, st);
    if (a > 0) return std::atan(ratio);
    if (b > 0) return std::atan(ratio) + Pi;
    return std::atan(ratio) - Pi;
  } else if constexpr (Op == eoR)
    return std::sqrt(a * a + b * b);
  else if constexpr (Op == eoRm) {
    extended u1 = UniformValue(st.Random);
    const extended u2 = UniformValue(st.Random);
    if (u1 < 1e-20L) u1 = 1e-20L;
    return a + b * std::sqrt(-2 * std::log(u1)) * std::cos(2 * Pi * u2);
  } else if constexpr (Op == eoLt)
    return a < b ? 1 : 0;
  else if constexpr (Op == eoLe)
    return a <= b ? 1 : 0;
  else if constexpr (Op == eoEq)
    return a == b ? 1 : 0;
  else {
    static_assert(Op == eoNe);
    return a != b ? 1 : 0;
  }
}

template <TExprFetch F>
inline extended Fetch(const extended* cell, TExprRunState& st) {
  using enum TExprFetch;
  if constexpr (F == efCell)
    return *cell;
  else if constexpr (F == efNegate)
    return -*cell;
  else if constexpr (F == efSquare)
    return Apply<TExprOp::eoSquare>(*cell, 0, st);
  else if constexpr (F == efCube)
    return Apply<TExprOp::eoCube>(*cell, 0, st);
  else
    return Apply<TExprOp::eoFourth>(*cell, 0, st);
}

constexpr int FetchCount = 5;

// The operations whose result can be a number although an operand is an infinity or NaN
// (1 / inf is 0, sqrt(NaN) is 0, lt(inf, 1) is 0). They watch their operands; every other
// operation passes an infinity or NaN on to its result, and so to the formula's value.
constexpr bool Swallows(TExprOp op) {
  using enum TExprOp;
  switch (op) {
    case eoDivide:
    case eoPower:
    case eoIntPower:
    case eoExp:
    case eoLn:
    case eoArcTan:
    case eoSqrt:
    case eoHeav:
    case eoArcSin:
    case eoArcCos:
    case eoMin:
    case eoMax:
    case eoRn:
    case eoArg:
    case eoRm:
    case eoLt:
    case eoLe:
    case eoEq:
    case eoNe:
      return true;
    default:
      return false;
  }
}

template <TExprOp Op, TExprFetch F>
inline extended Operand(const extended* cell, TExprRunState& st) {
  if constexpr (Swallows(Op))
    return Watch(Fetch<F>(cell, st), st);
  else
    return Fetch<F>(cell, st);
}

template <TExprOp Op, TExprFetch A, TExprFetch B>
extended Routine(const TExprRunStep& step, TExprRunState& st) {
  const extended a = Operand<Op, A>(step.First, st);
  if constexpr (Op == TExprOp::eoIntPower) {
    return Apply<Op>(a, *step.Second, st);
  } else if constexpr (B == TExprFetch::efCell) {
    // The second operand is read only by the operations that have one.
    if constexpr (ExprTwoOperands(Op)) return Apply<Op>(a, Operand<Op, B>(step.Second, st), st);
    return Apply<Op>(a, 0, st);
  } else {
    return Apply<Op>(a, Operand<Op, B>(step.Second, st), st);
  }
}

// The four arithmetic operations take a folded operation for either operand, every
// other one-operand operation for its operand.
constexpr bool Arithmetic(TExprOp op) {
  return op == TExprOp::eoAdd || op == TExprOp::eoSubtract || op == TExprOp::eoMultiply ||
         op == TExprOp::eoDivide;
}

using RoutineTable =
    std::array<std::array<std::array<TExprRunRoutine, FetchCount>, FetchCount>, ExprOpCount>;

template <int Op, int A, int B>
constexpr TExprRunRoutine Entry() {
  constexpr auto op = static_cast<TExprOp>(Op);
  constexpr bool oneOperand = !ExprTwoOperands(op) && op != TExprOp::eoPass;
  if constexpr ((A == 0 && B == 0) || Arithmetic(op) || (oneOperand && B == 0)) {
    return &Routine<op, static_cast<TExprFetch>(A), static_cast<TExprFetch>(B)>;
  } else {
    return nullptr;
  }
}

template <int Op, int... AB>
constexpr std::array<std::array<TExprRunRoutine, FetchCount>, FetchCount> Row(
    std::integer_sequence<int, AB...>) {
  std::array<std::array<TExprRunRoutine, FetchCount>, FetchCount> row{};
  ((row[AB / FetchCount][AB % FetchCount] = Entry<Op, AB / FetchCount, AB % FetchCount>()), ...);
  return row;
}

template <int... Ops>
constexpr RoutineTable Table(std::integer_sequence<int, Ops...>) {
  return {Row<Ops>(std::make_integer_sequence<int, FetchCount * FetchCount>())...};
}

constexpr RoutineTable Routines = Table(std::make_integer_sequence<int, ExprOpCount>());

}  // namespace

TExprRunRoutine ExprRoutine(TExprOp op, TExprFetch first, TExprFetch second) {
  return Routines[static_cast<int>(op)][static_cast<int>(first)][static_cast<int>(second)];
}

bool ExprFoldedFetch(TExprOp op, TExprFetch* fetch) {
  switch (op) {
    case TExprOp::eoNegate:
      *fetch = TExprFetch::efNegate;
      return true;
    case TExprOp::eoSquare:
      *fetch = TExprFetch::efSquare;
      return true;
    case TExprOp::eoCube:
      *fetch = TExprFetch::efCube;
      return true;
    case TExprOp::eoFourth:
      *fetch = TExprFetch::efFourth;
      return true;
    default:
      return false;
  }
}

bool ExprTakesFoldedFirst(TExprOp op) {
  return ExprRoutine(op, TExprFetch::efNegate, TExprFetch::efCell) != nullptr;
}

bool ExprTakesFoldedSecond(TExprOp op) {
  return Arithmetic(op);
}

void ReseedExprRandom(std::mt19937_64& random) {
  random.seed(
      static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

}  // namespace numora

#pragma once
// Exact values of unit definitions written as text: decimal numbers (with an optional
// exponent), "pi", "*", "/", unary "-" and brackets, evaluated as an exact rational times
// a power of pi, so that a reference never inherits the rounding of the tables under test.

#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>

namespace numora::testing {

class ExactValue {
 public:
  // Rounds the exact value to extended once; pi comes from the standard library.
  static long double Evaluate(const std::string& Text) {
    ExactValue Parser(Text);
    const Rational R = Parser.Expression();
    if (Parser.Pos != Text.size()) throw std::invalid_argument("trailing text in " + Text);
    long double V = static_cast<long double>(R.Num) / static_cast<long double>(R.Den);
    for (int I = 0; I < R.PiPower; ++I) V *= std::numbers::pi_v<long double>;
    for (int I = 0; I > R.PiPower; --I) V /= std::numbers::pi_v<long double>;
    return V;
  }

 private:
  using Int = __int128;
  struct Rational {
    Int Num = 0;
    Int Den = 1;
    int PiPower = 0;
  };

  explicit ExactValue(const std::string& Text) : Src(Text) {}

  static Int Gcd(Int A, Int B) {
    if (A < 0) A = -A;
    while (B != 0) {
      const Int T = A % B;
      A = B;
      B = T;
    }
    return A == 0 ? 1 : A;
  }

  static Int Mul(Int A, Int B) {
    Int R;
    if (__builtin_mul_overflow(A, B, &R)) throw std::overflow_error("exact value overflows");
    return R;
  }

  static Rational Make(Int Num, Int Den, int PiPower) {
    if (Den < 0) Num = -Num, Den = -Den;
    const Int G = Gcd(Num, Den);
    return {Num / G, Den / G, PiPower};
  }

  Rational Expression() {
    Rational R = Factor();
    while (Pos < Src.size() && (Src[Pos] == '*' || Src[Pos] == '/')) {
      const char Op = Src[Pos++];
      const Rational F = Factor();
      if (Op == '*') {
        const Int G1 = Gcd(R.Num, F.Den), G2 = Gcd(F.Num, R.Den);
        R = Make(Mul(R.Num / G1, F.Num / G2), Mul(R.Den / G2, F.Den / G1), R.PiPower + F.PiPower);
      } else {
        if (F.Num == 0) throw std::domain_error("division by zero in " + Src);
        const Int G1 = Gcd(R.Num, F.Num), G2 = Gcd(F.Den, R.Den);
        R = Make(Mul(R.Num / G1, F.Den / G2), Mul(R.Den / G2, F.Num / G1), R.PiPower - F.PiPower);
      }
    }
    return R;
  }

  Rational Factor() {
    if (Pos >= Src.size()) throw std::invalid_argument("missing operand in " + Src);
    if (Src[Pos] == '-') {
      ++Pos;
      Rational R = Factor();
      R.Num = -R.Num;
      return R;
    }
    if (Src[Pos] == '(') {
      ++Pos;
      const Rational R = Expression();
      if (Pos >= Src.size() || Src[Pos] != ')') throw std::invalid_argument("missing ) in " + Src);
      ++Pos;
      return R;
    }
    if (Src.compare(Pos, 2, "pi") == 0) {
      Pos += 2;
      return {1, 1, 1};
    }
    return Number();
  }

  Rational Number() {
    Int Num = 0, Den = 1;
    bool Digits = false, Fraction = false;
    for (; Pos < Src.size(); ++Pos) {
      const char C = Src[Pos];
      if (C == '.' && !Fraction) {
        Fraction = true;
      } else if (C >= '0' && C <= '9') {
        Num = Mul(Num, 10) + (C - '0');
        if (Fraction) Den = Mul(Den, 10);
        Digits = true;
      } else {
        break;
      }
    }
    if (!Digits) throw std::invalid_argument("bad number in " + Src);
    if (Pos < Src.size() && Src[Pos] == 'e') {
      ++Pos;
      const bool Negative = Pos < Src.size() && Src[Pos] == '-';
      if (Negative) ++Pos;
      int Exponent = 0;
      while (Pos < Src.size() && Src[Pos] >= '0' && Src[Pos] <= '9')
        Exponent = Exponent * 10 + (Src[Pos++] - '0');
      for (int I = 0; I < Exponent; ++I) (Negative ? Den : Num) = Mul(Negative ? Den : Num, 10);
    }
    return Make(Num, Den, 0);
  }

  const std::string& Src;
  std::size_t Pos = 0;
};

}  // namespace numora::testing

// Engineering functions: conversions between bases (DEC2BIN, HEX2DEC, ...), complex numbers
// written as text ("3+4i": COMPLEX and the IM* family), bitwise operations on whole numbers
// (BITAND, BITLSHIFT, ...) and the Bessel functions.
#include <boost/math/special_functions/bessel.hpp>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstdint>
#include <string>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/UnicodeText.h"

namespace numora::sheet::formula {

namespace {

// ---- bases ----

// Base 2, 8 or 16 with at most 10 digits; negative numbers are the ten-digit two's
// complement (so the range is -base^10/2 .. base^10/2 - 1).
int64_t Span(int base) {
  int64_t s = 1;
  for (int i = 0; i < 10; ++i) s *= base;
  return s;
}

Expected<std::string> ToBase(Evaluator& ev, double value, int base, const Args& a,
                             size_t placesArg) {
  double n = std::trunc(value);
  int64_t span = Span(base);
  if (n < -static_cast<double>(span / 2) || n >= static_cast<double>(span / 2))
    return Fail(ErrorCode::Num);
  int64_t v = static_cast<int64_t>(n);
  bool negative = v < 0;
  if (negative) v += span;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v % base]);
    v /= base;
  } while (v > 0);
  if (negative) return s;  // ten digits; places do not apply
  if (Evaluator::Given(a, placesArg)) {
    Val p = ev.Scalar(a[placesArg]);
    if (p.T == Val::Err) return Fail(p.E);
    NM_TRY(double places, ev.Int(p));
    if (places < 0 || places > 10 || places < static_cast<double>(s.size()))
      return Fail(ErrorCode::Num);
    s.insert(0, static_cast<size_t>(places) - s.size(), '0');
  }
  return s;
}

// The number a text of up to ten digits of the base stands for.
Expected<double> FromBase(Evaluator& ev, const Val& in, int base) {
  Val v = ev.Scalar(in);
  if (v.T == Val::Err) return Fail(v.E);
  if (v.T == Val::Bool) return Fail(ErrorCode::Value);
  if (v.T == Val::Num && (v.N < 0 || v.N != std::trunc(v.N))) return Fail(ErrorCode::Num);
  NM_TRY(std::string s, ev.Str(v));
  if (s.size() > 10) return Fail(ErrorCode::Num);
  int64_t n = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : 99;
    if (d >= base) return Fail(ErrorCode::Num);
    n = n * base + d;
  }
  int64_t span = Span(base);
  if (s.size() == 10 && n >= span / 2) n -= span;
  return static_cast<double>(n);
}

Val Convert(Evaluator& ev, const Args& a, int from, int to) {
  NM_TRY(double n, from == 10 ? ev.Num(a[0]) : FromBase(ev, a[0], from));
  if (to == 10) return Val::Number(n);
  NM_TRY(std::string digits, ToBase(ev, n, to, a, 1));
  return Val::Text(digits);
}

// ---- complex numbers ----

using Complex = std::complex<double>;

struct ComplexText {
  Complex Z;
  char Suffix = 0;  // 'i', 'j', or 0 when the text had no imaginary part
};

// A real number at the start of s (sign, digits, point, exponent); false when none.
bool ReadReal(const std::string& s, size_t& i, double& out) {
  size_t start = i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) {
    i = start;
    return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t e = i + 1;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    if (e < s.size() && std::isdigit(static_cast<unsigned char>(s[e]))) {
      i = e;
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    }
  }
  out = std::stod(s.substr(start, i - start));
  return true;
}

// "3", "4i", "-i", "3+4i", "1.5e2-2j": the forms Excel writes and reads.
bool ParseComplex(const std::string& s, ComplexText& out) {
  if (s.empty()) {
    out = {};
    return true;
  }
  size_t i = 0;
  double re = 0, im = 0;
  auto suffix = [&](size_t at) { return at < s.size() && (s[at] == 'i' || s[at] == 'j'); };
  auto unit = [&](size_t& at, double sign) {
    // A lone "i", "+i", "-i".
    out.Suffix = s[at];
    im = sign;
    ++at;
  };
  double first = 0;
  bool hasFirst = ReadReal(s, i, first);
  if (!hasFirst) {
    double sign = 1;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) sign = s[i++] == '-' ? -1 : 1;
    if (!suffix(i)) return false;
    unit(i, sign);
    out.Z = {0, im};
    return i == s.size();
  }
  if (i == s.size()) {
    out.Z = {first, 0};
    out.Suffix = 0;
    return true;
  }
  if (suffix(i)) {  // "4i"
    out.Suffix = s[i++];
    out.Z = {0, first};
    return i == s.size();
  }
  re = first;
  double second = 0;
  if (s[i] != '+' && s[i] != '-') return false;
  if (ReadReal(s, i, second)) {
    if (!suffix(i)) return false;
    out.Suffix = s[i++];
    im = second;
  } else {
    double sign = s[i++] == '-' ? -1 : 1;
    if (!suffix(i)) return false;
    unit(i, sign);
  }
  out.Z = {re, im};
  return i == s.size();
}

Expected<ComplexText> ComplexArg(Evaluator& ev, const Val& in) {
  Val v = ev.Scalar(in);
  if (v.T == Val::Err) return Fail(v.E);
  if (v.T == Val::Bool) return Fail(ErrorCode::Value);
  if (v.T == Val::Num || v.IsBlank()) return ComplexText{Complex(v.IsBlank() ? 0 : v.N, 0), 0};
  ComplexText c;
  if (!ParseComplex(v.S, c)) return Fail(ErrorCode::Num);
  return c;
}

// The suffix of a result from its operands: they must agree ("i" when none had one).
Expected<char> CommonSuffix(char a, char b) {
  if (a && b && a != b) return Fail(ErrorCode::Value);
  return a ? a : b;
}

std::string PartText(double v) {
  return Evaluator::NumberText(v);
}

Val ComplexValue(Complex z, char suffix) {
  if (!std::isfinite(z.real()) || !std::isfinite(z.imag())) return Fail(ErrorCode::Num);
  std::string sfx(1, suffix ? suffix : 'i');
  double re = z.real() == 0 ? 0 : z.real(), im = z.imag() == 0 ? 0 : z.imag();
  if (im == 0) return Val::Text(PartText(re));
  std::string imText = im == 1 ? "" : im == -1 ? "-" : PartText(im);
  if (re == 0) return Val::Text(imText + sfx);
  return Val::Text(PartText(re) + (im > 0 ? "+" : "") + imText + sfx);
}

template <typename Fn>
Val ComplexUnary(Evaluator& ev, const Args& a, Fn fn) {
  NM_TRY(ComplexText c, ComplexArg(ev, a[0]));
  Expected<Complex> z = fn(c.Z);
  if (!z) return Fail(z.error());
  return ComplexValue(*z, c.Suffix);
}

// IMSUM and IMPRODUCT: every value of every argument (ranges too).
template <typename Fn>
Val ComplexFold(Evaluator& ev, const Args& a, Complex start, Fn fn) {
  Complex acc = start;
  char suffix = 0;
  bool any = false;
  Expected<void> ok;  // the first error met
  Expected<void> walked = ev.EachValue(a, [&](const Val& v, bool fromRef) {
    if (!ok || (fromRef && v.IsBlank())) return;
    if (v.T == Val::Err) {
      ok = Fail(v.E);
      return;
    }
    Expected<ComplexText> c = ComplexArg(ev, v);
    if (!c) {
      ok = Fail(c.error());
      return;
    }
    Expected<char> common = CommonSuffix(suffix, (*c).Suffix);
    if (!common) {
      ok = Fail(common.error());
      return;
    }
    suffix = *common;
    acc = fn(acc, (*c).Z);
    any = true;
  });
  NM_CHECK(ok);
  NM_CHECK(walked);
  if (!any) return Fail(ErrorCode::Value);
  return ComplexValue(acc, suffix);
}

// ---- bits ----

constexpr double kBitLimit = 281474976710656.0;  // 2^48

Expected<uint64_t> Bits(Evaluator& ev, const Val& v) {
  NM_TRY(double n, ev.Num(v));
  if (n < 0 || n >= kBitLimit || n != std::trunc(n)) return Fail(ErrorCode::Num);
  return static_cast<uint64_t>(n);
}

Val Shift(Evaluator& ev, const Args& a, bool left) {
  NM_TRY(uint64_t n, Bits(ev, a[0]));
  NM_TRY(double s, ev.Int(a[1]));
  if (std::fabs(s) > 53) return Fail(ErrorCode::Num);
  if (!left) s = -s;
  double r = s >= 0 ? static_cast<double>(n) * std::ldexp(1.0, static_cast<int>(s))
                    : static_cast<double>(n >> static_cast<int>(-s));
  if (r >= kBitLimit) return Fail(ErrorCode::Num);
  return Val::Number(r);
}

// BESSELI, J, K, Y (x, n): n truncated, not negative; K and Y only for x > 0.
template <typename Fn>
Val Bessel(Evaluator& ev, const Args& a, bool positiveX, Fn fn) {
  NM_TRY(double x, ev.Num(a[0]));
  NM_TRY(double n, ev.Int(a[1]));
  if (n < 0 || (positiveX && x <= 0)) return Fail(ErrorCode::Num);
  double v = 0;
  try {
    v = fn(n, x);
  } catch (const std::exception&) {
    return Fail(ErrorCode::Num);
  }
  if (!std::isfinite(v)) return Fail(ErrorCode::Num);
  return Val::Number(v);
}

}  // namespace

Val FnBesseli(Evaluator& ev, const Args& a) {
  return Bessel(ev, a, false, [](double n, double x) { return boost::math::cyl_bessel_i(n, x); });
}
Val FnBesselj(Evaluator& ev, const Args& a) {
  return Bessel(ev, a, false, [](double n, double x) { return boost::math::cyl_bessel_j(n, x); });
}
Val FnBesselk(Evaluator& ev, const Args& a) {
  return Bessel(ev, a, true, [](double n, double x) { return boost::math::cyl_bessel_k(n, x); });
}
Val FnBessely(Evaluator& ev, const Args& a) {
  return Bessel(ev, a, true, [](double n, double x) { return boost::math::cyl_neumann(n, x); });
}

Val FnDec2bin(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 10, 2);
}
Val FnDec2oct(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 10, 8);
}
Val FnDec2hex(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 10, 16);
}
Val FnBin2dec(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 2, 10);
}
Val FnBin2oct(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 2, 8);
}
Val FnBin2hex(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 2, 16);
}
Val FnOct2dec(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 8, 10);
}
Val FnOct2bin(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 8, 2);
}
Val FnOct2hex(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 8, 16);
}
Val FnHex2dec(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 16, 10);
}
Val FnHex2bin(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 16, 2);
}
Val FnHex2oct(Evaluator& ev, const Args& a) {
  return Convert(ev, a, 16, 8);
}

Val FnComplex(Evaluator& ev, const Args& a) {
  NM_TRY(double re, ev.Num(a[0]));
  NM_TRY(double im, ev.Num(a[1]));
  std::string suffix = "i";
  if (Evaluator::Given(a, 2)) {
    NM_TRY(suffix, ev.Str(a[2]));
  }
  if (suffix.empty()) suffix = "i";
  if (suffix != "i" && suffix != "j") return Fail(ErrorCode::Value);
  return ComplexValue({re, im}, suffix[0]);
}
Val FnImreal(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText c, ComplexArg(ev, a[0]));
  return Val::Number(c.Z.real());
}
Val FnImaginary(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText c, ComplexArg(ev, a[0]));
  return Val::Number(c.Z.imag());
}
Val FnImabs(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText c, ComplexArg(ev, a[0]));
  return Val::Number(std::abs(c.Z));
}
Val FnImargument(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText c, ComplexArg(ev, a[0]));
  Complex z = c.Z;
  if (z == Complex(0, 0)) return Fail(ErrorCode::Div0);
  return Val::Number(std::arg(z));
}
Val FnImconjugate(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::conj(z); });
}
Val FnImsum(Evaluator& ev, const Args& a) {
  return ComplexFold(ev, a, {0, 0}, [](Complex x, Complex y) { return x + y; });
}
Val FnImproduct(Evaluator& ev, const Args& a) {
  return ComplexFold(ev, a, {1, 0}, [](Complex x, Complex y) { return x * y; });
}
Val FnImsub(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText x, ComplexArg(ev, a[0]));
  NM_TRY(ComplexText y, ComplexArg(ev, a[1]));
  NM_TRY(char suffix, CommonSuffix(x.Suffix, y.Suffix));
  return ComplexValue(x.Z - y.Z, suffix);
}
Val FnImdiv(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText x, ComplexArg(ev, a[0]));
  NM_TRY(ComplexText y, ComplexArg(ev, a[1]));
  NM_TRY(char suffix, CommonSuffix(x.Suffix, y.Suffix));
  if (y.Z == Complex(0, 0)) return Fail(ErrorCode::Num);
  return ComplexValue(x.Z / y.Z, suffix);
}
Val FnImpower(Evaluator& ev, const Args& a) {
  NM_TRY(ComplexText x, ComplexArg(ev, a[0]));
  NM_TRY(double p, ev.Num(a[1]));
  if (x.Z == Complex(0, 0)) {
    if (p <= 0) return Fail(ErrorCode::Num);
    return ComplexValue({0, 0}, x.Suffix);
  }
  if (p == std::trunc(p) && std::fabs(p) <= 1024) {
    // Whole powers by repeated squaring: exact where the parts are small whole numbers.
    Complex r(1, 0), b = x.Z;
    for (long n = static_cast<long>(std::fabs(p)); n > 0; n >>= 1, b *= b) {
      if (n & 1) r *= b;
    }
    return ComplexValue(p < 0 ? Complex(1, 0) / r : r, x.Suffix);
  }
  return ComplexValue(std::pow(x.Z, p), x.Suffix);
}
Val FnImsqrt(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::sqrt(z); });
}
Val FnImexp(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::exp(z); });
}
Val FnImln(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) -> Expected<Complex> {
    if (z == Complex(0, 0)) return Fail(ErrorCode::Num);
    return std::log(z);
  });
}
Val FnImlog10(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) -> Expected<Complex> {
    if (z == Complex(0, 0)) return Fail(ErrorCode::Num);
    return std::log(z) / std::log(10.0);
  });
}
Val FnImlog2(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) -> Expected<Complex> {
    if (z == Complex(0, 0)) return Fail(ErrorCode::Num);
    return std::log(z) / std::log(2.0);
  });
}
Val FnImsin(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::sin(z); });
}
Val FnImcos(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::cos(z); });
}
Val FnImtan(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::tan(z); });
}
Val FnImsinh(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::sinh(z); });
}
Val FnImcosh(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return std::cosh(z); });
}
Val FnImsec(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return 1.0 / std::cos(z); });
}
Val FnImcsc(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return 1.0 / std::sin(z); });
}
Val FnImcot(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return 1.0 / std::tan(z); });
}
Val FnImsech(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return 1.0 / std::cosh(z); });
}
Val FnImcsch(Evaluator& ev, const Args& a) {
  return ComplexUnary(ev, a, [](Complex z) { return 1.0 / std::sinh(z); });
}

Val FnBitand(Evaluator& ev, const Args& a) {
  NM_TRY(uint64_t x, Bits(ev, a[0]));
  NM_TRY(uint64_t y, Bits(ev, a[1]));
  return Val::Number(static_cast<double>(x & y));
}
Val FnBitor(Evaluator& ev, const Args& a) {
  NM_TRY(uint64_t x, Bits(ev, a[0]));
  NM_TRY(uint64_t y, Bits(ev, a[1]));
  return Val::Number(static_cast<double>(x | y));
}
Val FnBitxor(Evaluator& ev, const Args& a) {
  NM_TRY(uint64_t x, Bits(ev, a[0]));
  NM_TRY(uint64_t y, Bits(ev, a[1]));
  return Val::Number(static_cast<double>(x ^ y));
}
Val FnBitlshift(Evaluator& ev, const Args& a) {
  return Shift(ev, a, true);
}
Val FnBitrshift(Evaluator& ev, const Args& a) {
  return Shift(ev, a, false);
}

}  // namespace numora::sheet::formula

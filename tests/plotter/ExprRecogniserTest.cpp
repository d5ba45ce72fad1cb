// The remembered recognition against the backtracking definition carried out literally,
// with nothing remembered, on every short text over a small alphabet and on random texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "numora/plot/ExprRecogniser.h"

namespace numora {
namespace {

// The definition, attempt by attempt, recomputing every part from scratch.
class LiteralRecogniser {
 public:
  explicit LiteralRecogniser(std::string text) : t_(std::move(text)) {}

  enum Kind { Invalid, Paren, Number, Pi, Variable, Parameter, Binary, Unary, F1, F2 };
  struct Shape {
    Kind K = Invalid;
    int Split = 0;
    int Name = 0;
  };

  Shape Recognise(int s, int n) const {
    if (n <= 0 || !Balanced(s, n)) return {};
    const std::string r = t_.substr(s, n);
    if (r.front() == '(' && r.back() == ')' && n >= 2 && Recognise(s + 1, n - 2).K != Invalid)
      return {Paren};
    if (r == "pi" || r == "Pi") return {Pi};
    if (IsNumber(r)) return {Number};
    if (n == 1 && std::string("xyz").find(r[0]) != std::string::npos) return {Variable};
    if (n == 1 && std::string("abcdef").find(r[0]) != std::string::npos) return {Parameter};
    for (int p = s; p < s + n; ++p) {
      const int P = Prio(t_[p]);
      if (P == 0) continue;
      const int ln = p - s, rn = s + n - p - 1;
      if (ln == 0 || rn == 0 || !Balanced(s, ln) || !Balanced(p + 1, rn)) continue;
      const Shape L = Recognise(s, ln), R = Recognise(p + 1, rn);
      const bool leftOk =
          Plain(L) || (L.K == Unary && P < 3) || (L.K == Binary && Prio(t_[L.Split]) >= P);
      const bool rightOk = Plain(R) || (R.K == Binary && Prio(t_[R.Split]) > P);
      if (leftOk && rightOk) return {Binary, p};
    }
    if (r[0] == '-') {
      const Shape O = Recognise(s + 1, n - 1);
      if (Plain(O) || (O.K == Binary && Prio(t_[O.Split]) >= 2)) return {Unary};
    }
    for (int f = 0; f < 16; ++f) {
      const std::string name(ExprFunctions1[f]);
      const int m = static_cast<int>(name.size());
      if (r.compare(0, m, name) != 0 || n < m + 2) continue;
      if (r[m] == '(' && r.back() == ')' && Recognise(s + m + 1, n - m - 2).K != Invalid)
        return {F1, 0, f};
    }
    for (int f = 0; f < 10; ++f) {
      const std::string name(ExprFunctions2[f]);
      const int m = static_cast<int>(name.size());
      if (r.compare(0, m, name) != 0 || n < m + 2 || r[m] != '(' || r.back() != ')') continue;
      for (int q = s + m + 1; q < s + n - 1; ++q) {
        if (t_[q] != ',') continue;
        if (Recognise(s + m + 1, q - s - m - 1).K != Invalid &&
            Recognise(q + 1, s + n - 2 - q).K != Invalid)
          return {F2, q, f};
      }
    }
    return {};
  }

  // A fully bracketed picture of the structure found.
  std::string Describe(int s, int n) const { return Picture(*this, t_, s, n); }

  template <class R>
  static std::string Picture(R& rec, const std::string& t, int s, int n) {
    const auto sh = rec.Recognise(s, n);
    switch (KindOf(sh)) {
      case Paren:
        return "(" + Picture(rec, t, s + 1, n - 2) + ")";
      case Number:
        return "#" + t.substr(s, n);
      case Pi:
        return "pi";
      case Variable:
        return "v" + t.substr(s, 1);
      case Parameter:
        return "p" + t.substr(s, 1);
      case Binary:
        return "[" + Picture(rec, t, s, sh.Split - s) + t[sh.Split] +
               Picture(rec, t, sh.Split + 1, s + n - sh.Split - 1) + "]";
      case Unary:
        return "[neg " + Picture(rec, t, s + 1, n - 1) + "]";
      case F1: {
        const int m = static_cast<int>(ExprFunctions1[sh.Name].size());
        return std::string(ExprFunctions1[sh.Name]) + "[" + Picture(rec, t, s + m + 1, n - m - 2) +
               "]";
      }
      case F2: {
        const int m = static_cast<int>(ExprFunctions2[sh.Name].size());
        return std::string(ExprFunctions2[sh.Name]) + "[" +
               Picture(rec, t, s + m + 1, sh.Split - s - m - 1) + ";" +
               Picture(rec, t, sh.Split + 1, s + n - sh.Split - 2) + "]";
      }
      default:
        return "!";
    }
  }

  static Kind KindOf(const Shape& sh) { return sh.K; }
  static Kind KindOf(const TExprShape& sh) {
    switch (sh.Kind) {
      case TExprKind::ekParenthesised:
        return Paren;
      case TExprKind::ekNumber:
        return Number;
      case TExprKind::ekPi:
        return Pi;
      case TExprKind::ekVariable:
        return Variable;
      case TExprKind::ekParameter:
        return Parameter;
      case TExprKind::ekBinary:
        return Binary;
      case TExprKind::ekUnaryMinus:
        return Unary;
      case TExprKind::ekFunction1:
        return F1;
      case TExprKind::ekFunction2:
        return F2;
      default:
        return Invalid;
    }
  }

 private:
  static int Prio(char c) {
    return c == '^' ? 3 : (c == '*' || c == '/') ? 2 : (c == '+' || c == '-') ? 1 : 0;
  }
  static bool Plain(const Shape& sh) {
    return sh.K == Paren || sh.K == Number || sh.K == Pi || sh.K == Variable || sh.K == Parameter ||
           sh.K == F1 || sh.K == F2;
  }
  static bool IsNumber(const std::string& r) {
    static const std::regex number(R"([+-]?([0-9]+(\.[0-9]*)?|\.[0-9]*)([eE][+-]?[0-9]*)?)");
    std::smatch m;
    if (!std::regex_match(r, m, number)) return false;
    std::string mantissa = m[1].str();
    if (mantissa == ".") mantissa = "0";
    std::string exponent = m[4].str();
    if (exponent.find_first_of("0123456789") == std::string::npos) exponent.clear();
    const long double v = std::strtold((mantissa + exponent).c_str(), nullptr);
    return !std::isinf(v);  // beyond the extended range is no number
  }
  bool Balanced(int s, int n) const {
    int open = 0, close = 0;
    for (int i = s; i < s + n; ++i) {
      open += t_[i] == '(';
      close += t_[i] == ')';
      if (close > open) return false;
    }
    return open == close;
  }

  std::string t_;
};

std::string Remembered(const std::string& text) {
  TExprRecogniser rec(text, "xyz", "abcdef", ".");
  return LiteralRecogniser::Picture(rec, text, 0, static_cast<int>(text.size()));
}

std::string Literal(const std::string& text) {
  return LiteralRecogniser(text).Describe(0, static_cast<int>(text.size()));
}

TEST(ExprRecogniser, AgreesWithTheLiteralSearchOnEveryShortText) {
  const std::string alphabet = "x2e.-+*^(),";
  std::vector<std::string> texts = {""};
  int checked = 0, expressions = 0;
  for (int length = 1; length <= 5; ++length) {
    std::vector<std::string> longer;
    for (const std::string& t : texts)
      for (char c : alphabet) longer.push_back(t + c);
    texts.swap(longer);
    for (const std::string& t : texts) {
      const std::string expected = Literal(t);
      ASSERT_EQ(Remembered(t), expected) << "text: " << t;
      ++checked;
      expressions += expected != "!";
    }
  }
  EXPECT_GT(expressions, 1000) << "the alphabet should make many expressions";
  EXPECT_EQ(checked, 11 + 121 + 1331 + 14641 + 161051);
}

TEST(ExprRecogniser, AgreesWithTheLiteralSearchOnRandomFormulas) {
  const std::vector<std::string> tokens = {
      "x", "y", "a", "e", "2", "1e", ".5",   "pi",    "-",  "-",   "+",    "*", "/",
      "^", "(", ")", "(", ")", ",",  "sin(", "sinh(", "r(", "rm(", "min(", "-2"};
  std::mt19937 random(12345);
  int expressions = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    const int count = 1 + static_cast<int>(random() % 11);
    for (int k = 0; k < count; ++k) t += tokens[random() % tokens.size()];
    const std::string expected = Literal(t);
    ASSERT_EQ(Remembered(t), expected) << "text: " << t;
    expressions += expected != "!";
  }
  EXPECT_GT(expressions, 500);
}

struct StructureCase {
  const char* Text;
  const char* Picture;
};

// The structures the language's rules call for, written out by hand.
TEST(ExprRecogniser, FindsTheStructureTheRulesDescribe) {
  for (const StructureCase& c : std::initializer_list<StructureCase>{
           {"a-b-c", "[[pa-pb]-pc]"},
           {"2^3^2", "[[#2^#3]^#2]"},
           {"-x^2", "[neg [vx^#2]]"},
           {"-x*y", "[[neg vx]*vy]"},
           {"-2^2", "[#-2^#2]"},
           {"x*-2", "[vx*#-2]"},
           {"x--2", "[vx-#-2]"},
           {"--2", "[neg #-2]"},
           {"-x+y", "[[neg vx]+vy]"},
           {"1e-3+x", "[#1e-3+vx]"},
           {"2e", "#2e"},
           {"sinh(x)", "sinh[vx]"},
           {"max(min(x,y),2)", "max[min[vx;vy];#2]"},
           {"rm(x,r(y,z))", "rm[vx;r[vy;vz]]"},
           {"x+y*z^2", "[vx+[vy*[vz^#2]]]"},
           {"(x+y)*z", "[([vx+vy])*vz]"},
       }) {
    EXPECT_EQ(Remembered(c.Text), c.Picture) << c.Text;
    EXPECT_EQ(Literal(c.Text), c.Picture) << c.Text;
  }
  for (const char* wrong : {"x*-y", "x+-y", "2x", "2pi", "sinx", "(x", "Sin(x)", "PI", "--x"}) {
    EXPECT_EQ(Remembered(wrong), "!") << wrong;
  }
}

TEST(ExprRecogniser, NumbersFollowTheDecimalTextSyntax) {
  extended v = -1;
  EXPECT_TRUE(ReadExprNumber(".", ".", &v));
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(ReadExprNumber("-.5e+", ".", &v));
  EXPECT_EQ(v, -0.5L);
  EXPECT_TRUE(ReadExprNumber("12.e1", ".", &v));
  EXPECT_EQ(v, 120);
  EXPECT_TRUE(ReadExprNumber("1e-4950", ".", &v));  // below the range: a tiny or zero value
  EXPECT_GE(v, 0);
  EXPECT_TRUE(
      ReadExprNumber("3\xd9\xab"
                     "25",
                     "\xd9\xab", &v));  // a two-byte separator
  EXPECT_EQ(v, 3.25L);
  for (const char* no :
       {"", "+", "-", "e5", "e", "1e5000", "1.2.3", "1e2e3", "1..2", "0x10", "1,5"}) {
    EXPECT_FALSE(ReadExprNumber(no, ".", nullptr)) << no;
  }
}

}  // namespace
}  // namespace numora

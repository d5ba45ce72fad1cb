// Text functions: positions and lengths count characters of the UTF-8 texts; fractional
// positions and counts are truncated; case goes through Unicode.
#include <algorithm>
#include <cmath>

#include "formula/FunctionTable.h"
#include "formula/Functions.h"
#include "formula/MathHelpers.h"
#include "formula/UnicodeText.h"
#include "numora/sheet/NumberFormat.h"

namespace numora::sheet::formula {

namespace {

constexpr double kMaxTextLength = 32767;  // the longest text a cell holds

Val Text(std::string s) {
  if (static_cast<double>(Utf8Length(s)) > kMaxTextLength) return Fail(ErrorCode::Value);
  return Val::Text(std::move(s));
}

// A character count or position argument: truncated, at least `least`.
Expected<size_t> Count(Evaluator& ev, const Val& v, double least) {
  NM_TRY(double x, ev.Int(v));
  if (x < least) return Fail(ErrorCode::Value);
  return static_cast<size_t>(std::min(x, 1e9));
}
// The same of an argument that may be left out, `fallback` then.
Expected<size_t> Count(Evaluator& ev, const Args& a, size_t i, double least, size_t fallback) {
  if (!Evaluator::Given(a, i)) return fallback;
  return Count(ev, a[i], least);
}

std::string Substring(const std::string& s, size_t from, size_t count) {
  size_t a = Utf8Offset(s, from);
  size_t b = a + Utf8Offset(std::string_view(s).substr(a), count);
  return s.substr(a, b - a);
}

// Windows code page 1252 for 0x80 to 0x9F (CHAR and CODE use the ANSI code page).
constexpr unsigned kCp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                  0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

std::string Grouped(double v, int decimals, bool commas, const char* prefix) {
  std::string code = commas ? "#,##0" : "0";
  if (decimals > 0) code += "." + std::string(static_cast<size_t>(decimals), '0');
  return std::string(prefix) + FormatNumber(std::fabs(v), code);
}

double RoundDecimals(double v, int decimals) {
  double scale = std::pow(10.0, std::abs(decimals));
  double x = std::round(Significant15(decimals >= 0 ? v * scale : v / scale));
  return decimals >= 0 ? x / scale : x * scale;
}

}  // namespace

Val FnLen(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  return Val::Number(static_cast<double>(Utf8Length(s)));
}
Val FnLenb(Evaluator& ev, const Args& a) {
  return FnLen(ev, a);
}
Val FnUpper(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  return Val::Text(UnicodeUpper(s));
}
Val FnLower(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  return Val::Text(UnicodeLower(s));
}
Val FnProper(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  return Val::Text(UnicodeProper(s));
}
Val FnTrim(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  std::string out;
  for (char c : s) {
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return Val::Text(out);
}
Val FnClean(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  s.erase(
      std::remove_if(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }),
      s.end());
  return Val::Text(s);
}
Val FnLeft(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(size_t n, Count(ev, a, 1, 0, 1));
  return Val::Text(Substring(s, 0, n));
}
Val FnLeftb(Evaluator& ev, const Args& a) {
  return FnLeft(ev, a);
}
Val FnRight(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(size_t n, Count(ev, a, 1, 0, 1));
  size_t len = Utf8Length(s);
  return Val::Text(s.substr(Utf8Offset(s, len - std::min(n, len))));
}
Val FnRightb(Evaluator& ev, const Args& a) {
  return FnRight(ev, a);
}
Val FnMid(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(size_t start, Count(ev, a[1], 1));
  NM_TRY(size_t n, Count(ev, a[2], 0));
  return Val::Text(Substring(s, start - 1, n));
}
Val FnMidb(Evaluator& ev, const Args& a) {
  return FnMid(ev, a);
}
Val FnFind(Evaluator& ev, const Args& a) {
  NM_TRY(std::string what, ev.Str(a[0]));
  NM_TRY(std::string within, ev.Str(a[1]));
  NM_TRY(size_t start, Count(ev, a, 2, 1, 1));
  if (start > Utf8Length(within) + 1) return Fail(ErrorCode::Value);
  size_t at = within.find(what, Utf8Offset(within, start - 1));
  if (at == std::string::npos) return Fail(ErrorCode::Value);
  return Val::Number(static_cast<double>(Utf8Length(std::string_view(within).substr(0, at)) + 1));
}
Val FnFindb(Evaluator& ev, const Args& a) {
  return FnFind(ev, a);
}
Val FnSearch(Evaluator& ev, const Args& a) {
  NM_TRY(std::string what, ev.Str(a[0]));
  NM_TRY(std::string within, ev.Str(a[1]));
  NM_TRY(size_t start, Count(ev, a, 2, 1, 1));
  if (start > Utf8Length(within) + 1) return Fail(ErrorCode::Value);
  long at = WildcardSearch(what, within, start - 1);
  if (at < 0) return Fail(ErrorCode::Value);
  return Val::Number(static_cast<double>(at + 1));
}
Val FnSearchb(Evaluator& ev, const Args& a) {
  return FnSearch(ev, a);
}
Val FnReplace(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(size_t start, Count(ev, a[1], 1));
  NM_TRY(size_t n, Count(ev, a[2], 0));
  NM_TRY(std::string with, ev.Str(a[3]));
  size_t from = Utf8Offset(s, start - 1);
  size_t to = from + Utf8Offset(std::string_view(s).substr(from), n);
  return Text(s.substr(0, from) + with + s.substr(to));
}
Val FnReplaceb(Evaluator& ev, const Args& a) {
  return FnReplace(ev, a);
}
Val FnSubstitute(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(std::string from, ev.Str(a[1]));
  NM_TRY(std::string to, ev.Str(a[2]));
  NM_TRY(size_t which, Count(ev, a, 3, 1, 0));  // 0: every occurrence
  if (from.empty()) return Val::Text(s);
  std::string out;
  size_t pos = 0, seen = 0;
  for (size_t hit; (hit = s.find(from, pos)) != std::string::npos;) {
    ++seen;
    out += s.substr(pos, hit - pos) + (which == 0 || seen == which ? to : from);
    pos = hit + from.size();
  }
  return Text(out + s.substr(pos));
}
Val FnRept(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  NM_TRY(double n, ev.Int(a[1]));
  if (n < 0 || static_cast<double>(Utf8Length(s)) * n > kMaxTextLength)
    return Fail(ErrorCode::Value);
  std::string out;
  for (int i = 0; i < static_cast<int>(n); ++i) out += s;
  return Val::Text(out);
}
Val FnExact(Evaluator& ev, const Args& a) {
  NM_TRY(std::string x, ev.Str(a[0]));
  NM_TRY(std::string y, ev.Str(a[1]));
  return Val::Boolean(x == y);
}
Val FnConcatenate(Evaluator& ev, const Args& a) {
  std::string out;
  for (const Val& v : a) {
    NM_TRY(std::string s, ev.Str(v));
    out += s;
  }
  return Text(out);
}
namespace {

// The texts of CONCAT and TEXTJOIN: every value of every argument, ranges and arrays row by
// row, empty cells as "".
Expected<std::vector<std::string>> Pieces(Evaluator& ev, const Args& a, size_t from) {
  std::vector<std::string> out;
  auto add = [&](const Val& v) -> Expected<void> {
    if (v.T == Val::Err) return Fail(v.E);
    if (v.IsBlank()) {
      out.emplace_back();
      return {};
    }
    NM_TRY(std::string s, ev.Str(v));
    out.push_back(std::move(s));
    return {};
  };
  for (size_t i = from; i < a.size(); ++i) {
    const Val& v = a[i];
    if (v.T == Val::Ref) {
      for (size_t k = 0; k < v.AreaCount(); ++k) {
        NM_TRY(Matrix m, ev.ToMatrix(Val::Reference(v.Area(k))));
        for (const Val& c : m.Cells) NM_CHECK(add(c));
      }
    } else if (v.T == Val::Array) {
      for (const Val& c : v.A->Cells) NM_CHECK(add(c));
    } else {
      NM_CHECK(add(v));
    }
  }
  return out;
}

}  // namespace

Val FnConcat(Evaluator& ev, const Args& a) {
  NM_TRY(std::vector<std::string> pieces, Pieces(ev, a, 0));
  std::string out;
  for (const std::string& s : pieces) out += s;
  return Text(out);
}
Val FnTextjoin(Evaluator& ev, const Args& a) {
  NM_TRY(std::string delimiter, ev.Str(a[0]));
  NM_TRY(bool skipEmpty, ev.Bool(a[1]));
  NM_TRY(std::vector<std::string> pieces, Pieces(ev, a, 2));
  std::string out;
  bool first = true;
  for (const std::string& s : pieces) {
    if (skipEmpty && s.empty()) continue;
    if (!first) out += delimiter;
    out += s;
    first = false;
    if (static_cast<double>(out.size()) > 4 * kMaxTextLength) return Fail(ErrorCode::Value);
  }
  return Text(out);
}
Val FnT(Evaluator& ev, const Args& a) {
  Val v = ev.Scalar(a[0]);
  if (v.T == Val::Err) return v;
  return Val::Text(v.T == Val::Str ? v.S : std::string());
}
// PHONETIC(reference): the phonetic guide (furigana) of the reference's top-left cell. No
// guide is kept with the cells, so it is the cell's own text, as Excel gives for a cell
// without one; a reference of several areas has no single cell (#N/A).
Val FnPhonetic(Evaluator& ev, const Args& a) {
  if (a[0].AreaCount() > 1) return Fail(ErrorCode::NA);
  Val cell = a[0];
  if (cell.T == Val::Ref) {
    const auto& top = a[0].R.first;
    cell = ev.CellAt(top.sheet, top.column, top.row);
  }
  NM_TRY(std::string s, ev.Str(cell));
  return Val::Text(s);
}
Val FnValue(Evaluator&, const Args& a) {
  Val v = a[0];
  if (v.T == Val::Err) return v;
  if (v.T == Val::Num) return v;
  if (v.IsBlank()) return Val::Number(0);
  if (v.T == Val::Bool) return Fail(ErrorCode::Value);
  double n;
  if (!TextToNumber(v.S, n)) return Fail(ErrorCode::Value);
  return Val::Number(n);
}
Val FnChar(Evaluator& ev, const Args& a) {
  NM_TRY(double n, ev.Int(a[0]));
  if (n < 1 || n > 255) return Fail(ErrorCode::Value);
  unsigned cp = static_cast<unsigned>(n);
  if (cp >= 0x80 && cp < 0xA0) cp = kCp1252[cp - 0x80];
  return Val::Text(CodePointText(cp));
}
Val FnCode(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  if (s.empty()) return Fail(ErrorCode::Value);
  unsigned cp = FirstCodePoint(s);
  if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) return Val::Number(cp);
  for (unsigned i = 0; i < 32; ++i) {
    if (kCp1252[i] == cp) return Val::Number(0x80 + i);
  }
  return Val::Number('?');  // no character of the ANSI code page
}
// ASC: full-width forms to half-width; DBCS the other way.
Val FnAsc(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  std::string out;
  for (const std::string& c : Utf8Characters(s)) {
    unsigned cp = FirstCodePoint(c);
    if (cp >= 0xFF01 && cp <= 0xFF5E) {
      out += static_cast<char>(cp - 0xFF01 + 0x21);
    } else if (cp == 0x3000) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return Val::Text(out);
}
Val FnDbcs(Evaluator& ev, const Args& a) {
  NM_TRY(std::string s, ev.Str(a[0]));
  std::string out;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u <= 0x7E) {
      out += CodePointText(u - 0x21 + 0xFF01);
    } else if (u == ' ') {
      out += CodePointText(0x3000);
    } else {
      out += c;
    }
  }
  return Val::Text(out);
}
Val FnFixed(Evaluator& ev, const Args& a) {
  NM_TRY(double v, ev.Num(a[0]));
  NM_TRY(double decimals, ev.Int(a, 1, 2));
  int d = static_cast<int>(std::clamp(decimals, -127.0, 127.0));
  if (d > 127) return Fail(ErrorCode::Value);
  NM_TRY(bool noCommas, ev.Bool(a, 2, false));
  double r = RoundDecimals(v, d);
  std::string s = Grouped(r, std::max(d, 0), !noCommas, "");
  return Val::Text(r < 0 ? "-" + s : s);
}
Val FnDollar(Evaluator& ev, const Args& a) {
  NM_TRY(double v, ev.Num(a[0]));
  NM_TRY(double decimals, ev.Int(a, 1, 2));
  int d = static_cast<int>(std::clamp(decimals, -127.0, 127.0));
  double r = RoundDecimals(v, d);
  std::string s = Grouped(r, std::max(d, 0), true, "$");
  return Val::Text(r < 0 ? "(" + s + ")" : s);
}
Val FnUsdollar(Evaluator& ev, const Args& a) {
  return FnDollar(ev, a);
}
Val FnText(Evaluator& ev, const Args& a) {
  Val v = a[0];
  if (v.T == Val::Err) return v;
  NM_TRY(std::string code, ev.Str(a[1]));
  CellValue cv;
  if (v.T == Val::Str) {
    double n;
    if (TextToNumber(v.S, n)) {
      cv = CellValue::FromNumber(n);
    } else {
      cv = CellValue::FromText(v.S);
    }
  } else if (v.T == Val::Bool) {
    cv = CellValue::FromBoolean(v.N != 0);
  } else {
    cv = CellValue::FromNumber(v.T == Val::Num ? v.N : 0);
  }
  try {
    CheckFormatCode(code.empty() ? "General" : code);
  } catch (const std::exception&) {
    return Fail(ErrorCode::Value);
  }
  if (code.empty()) return Val::Text("");
  return Val::Text(FormatValue(cv, code).Text);
}
// Roman numerals; forms 1 to 4 allow ever more subtractive pairs (499 is CDXCIX in the
// classic form 0, LDVLIV in form 1, XDIX in form 2, VDIV in form 3, ID in form 4).
Val FnRoman(Evaluator& ev, const Args& a) {
  NM_TRY(double x, ev.Int(a[0]));
  Val formArg = Evaluator::Given(a, 1) ? a[1] : Val::Number(0);
  int form = formArg.T == Val::Bool ? (formArg.N != 0 ? 0 : 4) : 0;
  if (formArg.T != Val::Bool) {
    NM_TRY(double f, ev.Int(formArg));
    form = static_cast<int>(f);
  }
  if (x < 0 || x > 3999 || form < 0 || form > 4) return Fail(ErrorCode::Value);
  static constexpr char kChars[] = {'M', 'D', 'C', 'L', 'X', 'V', 'I'};
  static constexpr int kValues[] = {1000, 500, 100, 50, 10, 5, 1};
  int value = static_cast<int>(x);
  std::string out;
  for (int i = 0; i <= 3; ++i) {
    int index = 2 * i;
    int digit = value / kValues[index];
    if (digit % 5 == 4) {
      // A subtractive pair: the larger symbol after, the smaller before; later forms let
      // the smaller one be a smaller symbol when the rest of the value allows it.
      int big = digit == 4 ? index - 1 : index - 2;
      int small = index;
      for (int step = 0; step < form && small < 6; ++step) {
        if (kValues[big] - kValues[small + 1] <= value) {
          ++small;
        } else {
          break;
        }
      }
      out += kChars[small];
      out += kChars[big];
      value += kValues[small] - kValues[big];
    } else {
      if (digit > 4) out += kChars[index - 1];
      out.append(static_cast<size_t>(digit % 5), kChars[index]);
      value %= kValues[index];
    }
  }
  return Val::Text(out);
}

}  // namespace numora::sheet::formula

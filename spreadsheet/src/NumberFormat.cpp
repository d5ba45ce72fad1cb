// Number format codes as a spreadsheet reads them: up to four sections (positive; negative;
// zero; text), colours and conditions in brackets, digit placeholders 0 # ?, grouping and
// scaling commas, percent, scientific notation, fractions, dates and times, literals.

#include "numora/sheet/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "NumberFormatSections.h"
#include "numora/engine/NmLocale.h"

namespace numora::sheet {

namespace {

using namespace detail;

const std::string kGeneral = "General";

const char* const kBuiltIn[NumberFormats::kBuiltInCount] = {
    "General",
    "0",
    "0.00",
    "#,##0",
    "#,##0.00",
    "$#,##0_);($#,##0)",
    "$#,##0_);[Red]($#,##0)",
    "$#,##0.00_);($#,##0.00)",
    "_($#,##0.00_);[Red]($#,##0.00)",
    "0%",
    "0.00%",
    "0.00E+00",
    "# ?/?",
    "# ?\?/??",
    "m/d/yy",
    "d-mmm-yy",
    "d-mmm",
    "mmm-yy",
    "h:mm AM/PM",
    "h:mm:ss AM/PM",
    "h:mm",
    "h:mm:ss",
    "m/d/yy h:mm",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // 23 to 36: left to
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,  // the locale
    "#,##0_);(#,##0)",
    "#,##0_);[Red](#,##0)",
    "#,##0.00_);(#,##0.00)",
    "#,##0.00_);[Red](#,##0.00)",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)",
    "_(\"$\"* #,##0_);_(\"$\"* (#,##0);_(\"$\"* \"-\"_);_(@_)",
    "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)",
    "_(\"$\"* #,##0.00_);_(\"$\"* (#,##0.00);_(\"$\"* \"-\"??_);_(@_)",
    "mm:ss",
    "[h]:mm:ss",
    "mm:ss.0",
    "##0.0E+0",
    "@",
};

// "E+20" style from printf's exponent ("+020", "-5"): a sign and at least two digits.
std::string ExponentPart(const std::string& ex) {
  std::string digits = ex.substr(1);
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() < 2) digits = "0" + digits;
  return "E" + ex.substr(0, 1) + digits;
}

std::string Localise(std::string s) {
  std::string dec = DecimalSeparator();
  if (dec == ".") return s;
  size_t p = s.find('.');
  if (p != std::string::npos) s.replace(p, 1, dec);
  return s;
}

// Fixed-point digits without trailing zeros, a bare point or a sign on zero.
std::string TrimmedFixed(double value, int decimals) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

// ---- general ----

std::string GeneralNumberText(double value, bool full) {
  if (value == 0) return "0";
  if (!std::isfinite(value)) return "#NUM!";
  char buf[64];
  double a = std::fabs(value);
  if (full) {
    std::snprintf(buf, sizeof buf, "%.15G", value);
    std::string s = buf;
    size_t e = s.find('E');
    if (e != std::string::npos) s = s.substr(0, e) + ExponentPart(s.substr(e + 1));
    return Localise(s);
  }
  if (a >= 1e11 || a < 1e-9) {
    std::snprintf(buf, sizeof buf, "%.5E", value);
    std::string s = buf;
    size_t e = s.find('E');
    std::string mant = s.substr(0, e);
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
    return Localise(mant + ExponentPart(s.substr(e + 1)));
  }
  int intDigits = a < 1 ? 1 : static_cast<int>(std::floor(std::log10(a))) + 1;
  int decimals = std::max(0, 10 - intDigits);
  return Localise(TrimmedFixed(value, decimals));
}

namespace {

std::string TrimmedExponent(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*E", decimals, value);
  std::string s = buf;
  size_t e = s.find('E');
  std::string mant = s.substr(0, e);
  if (mant.find('.') != std::string::npos) {
    while (mant.back() == '0') mant.pop_back();
    if (mant.back() == '.') mant.pop_back();
  }
  return mant + ExponentPart(s.substr(e + 1));
}

}  // namespace

std::string GeneralNumberTextFitting(double value,
                                     const std::function<bool(const std::string&)>& fits) {
  std::string shown = GeneralNumberText(value);
  if (fits(shown)) return shown;
  if (value == 0 || !std::isfinite(value)) return {};
  const double a = std::fabs(value);
  if (a >= 1e-9 && a < 1e11) {
    // Fewer decimals while the rounded number keeps a significant digit; the whole part
    // is never dropped.
    const int intDigits = a < 1 ? 1 : int(std::floor(std::log10(a))) + 1;
    for (int d = std::max(0, 10 - intDigits) - 1; d >= 0; --d) {
      std::string s = TrimmedFixed(value, d);
      if (s == "0") break;  // a small number turns to the exponent form instead
      s = Localise(s);
      if (fits(s)) return s;
    }
  }
  for (int d = 5; d >= 0; --d) {
    std::string s = Localise(TrimmedExponent(value, d));
    if (fits(s)) return s;
  }
  return {};
}

bool IsGeneralFormat(std::string_view code) {
  return SameText(code, "General");
}

std::string PlainNumberText(double value) {
  if (value == 0) return "0";
  if (std::isnan(value)) return "#NUM!";
  if (std::isinf(value)) return "#NUM!";
  // printf's %.15G as it writes in the C locale, whatever locale the program runs in, at a
  // fraction of printf's cost (a CSV of a million numbers is mostly this).
  char buf[64];
  // Most numbers have a shortest form of at most 15 digits, which is then what %.15G rounds
  // to: those are laid out from that form, much faster than rounding to 15 digits. (Not so
  // below the normal range, where a double holds fewer digits.)
  if (std::abs(value) >= std::numeric_limits<double>::min()) {
    const auto sci = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[20];
    int count = 0;
    for (; p != sci.ptr && *p != 'e'; ++p)
      if (*p != '.' && count < 20) digits[count++] = *p;
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+'), sci.ptr, exponent);
    if (count <= 15) {
      std::string out;
      if (negative) out += '-';
      if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
          out += "0.";
          out.append(std::size_t(-exponent - 1), '0');
          out.append(digits, std::size_t(count));
        } else {
          for (int i = 0; i <= exponent; ++i) out += i < count ? digits[i] : '0';
          if (count > exponent + 1) {
            out += '.';
            out.append(digits + exponent + 1, std::size_t(count - exponent - 1));
          }
        }
      } else {
        out += digits[0];
        if (count > 1) {
          out += '.';
          out.append(digits + 1, std::size_t(count - 1));
        }
        out += exponent < 0 ? "E-" : "E+";
        const int e = std::abs(exponent);
        if (e < 10) out += '0';
        out += std::to_string(e);
      }
      return out;
    }
  }
  const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
  for (char* p = buf; p != end; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return std::string(buf, end);
}

// ---- rendering ----

FormattedText FormatValue(const CellValue& value, std::string_view code) {
  FormattedText out;
  switch (value.Kind) {
    case ValueKind::Empty:
      return out;
    case ValueKind::Boolean:
      out.Text = value.Number != 0 ? "TRUE" : "FALSE";
      return out;
    case ValueKind::Error:
      out.Text = ErrorText(value.Error);
      return out;
    default:
      break;
  }
  const std::vector<Section>& sections = [&]() -> const std::vector<Section>& {
    try {
      return ParsedCode(code);
    } catch (const std::invalid_argument&) {
      return ParsedCode("General");
    }
  }();
  if (value.Kind == ValueKind::Text) {
    const Section* sec = nullptr;
    if (sections.size() == 4) {
      sec = &sections[3];
    } else if (sections.size() == 1 && sections[0].HasText) {
      sec = &sections[0];
    }
    if (!sec) {
      out.Text = value.Text;
      return out;
    }
    out.Color = sec->Color;
    for (const Token& t : sec->Tokens) {
      if (t.Kind == Tok::Text)
        out.Text += value.Text;
      else if (t.Kind == Tok::Literal)
        out.Text += t.Text;
    }
    return out;
  }
  if (sections.empty()) {  // not produced by the parser; never read past the list
    out.Text = GeneralNumberText(value.Number);
    return out;
  }
  double v = value.Number;
  // Pick the section.
  const Section* sec = &sections[0];
  bool negativeSign = false;
  bool conditional = std::any_of(sections.begin(), sections.end(),
                                 [](const Section& s) { return s.HasCondition; });
  if (conditional) {
    size_t numeric = std::min<size_t>(sections.size(), 3);
    sec = nullptr;
    for (size_t i = 0; i < numeric && !sec; ++i) {
      if (sections[i].HasCondition ? Matches(sections[i], v) : i == numeric - 1) sec = &sections[i];
    }
    if (!sec) {
      // No section's condition holds and none is left without one: the number as General.
      out.Text = GeneralNumberText(v);
      return out;
    }
    negativeSign = v < 0 && !(sec->HasCondition && sec->CondOp[0] == '<');
  } else if (v < 0 && sections.size() >= 2 && !sections[1].Tokens.empty()) {
    sec = &sections[1];
  } else if (v < 0 && sections.size() >= 2) {
    sec = &sections[1];
  } else if (v == 0 && sections.size() >= 3) {
    sec = &sections[2];
  } else {
    negativeSign = v < 0;
  }
  out.Color = sec->Color;
  if (sec->IsDate) {
    out.Text = RenderDate(*sec, v);
    return out;
  }
  if (!sec->HasDigits) {
    // General, or literals only.
    for (const Token& t : sec->Tokens) {
      if (t.Kind == Tok::General) {
        out.Text += GeneralNumberText(negativeSign ? v : std::fabs(v));
      } else if (t.Kind == Tok::Literal) {
        out.Text += t.Text;
      } else if (t.Kind == Tok::Percent) {
        out.Text += '%';
      } else if (t.Kind == Tok::Text) {
        out.Text += GeneralNumberText(v);
      }
    }
    if (sec->Tokens.empty() && sections.size() == 1) out.Text = GeneralNumberText(v);
    return out;
  }
  out.Text = RenderNumber(*sec, v, negativeSign);
  return out;
}

std::string FormatNumber(double value, std::string_view code) {
  return FormatValue(CellValue::FromNumber(value), code).Text;
}

bool IsDateTimeFormat(std::string_view code) {
  try {
    const auto& sections = ParsedCode(code);
    return !sections.empty() && sections[0].IsDate;
  } catch (const std::invalid_argument&) {
    return false;
  }
}

void CheckFormatCode(std::string_view code) {
  if (code.empty()) throw std::invalid_argument("A format code cannot be empty");
  ParseCode(code);
}

// ---- registry ----

NumberFormats::NumberFormats() = default;

const std::string& NumberFormats::BuiltInCode(int index) {
  static const std::vector<std::string> codes = [] {
    std::vector<std::string> v;
    for (const char* c : kBuiltIn) v.emplace_back(c ? c : "General");
    return v;
  }();
  if (index < 0 || index >= kBuiltInCount) return kGeneral;
  return codes[static_cast<size_t>(index)];
}

bool NumberFormats::Contains(int index) const {
  if (index >= 0 && index < kBuiltInCount) return true;
  return index >= kFirstCustom && index - kFirstCustom < static_cast<int>(custom_.size());
}

const std::string& NumberFormats::Code(int index) const {
  if (index >= 0 && index < kBuiltInCount) return BuiltInCode(index);
  if (index >= kFirstCustom && index - kFirstCustom < static_cast<int>(custom_.size()))
    return custom_[static_cast<size_t>(index - kFirstCustom)];
  return kGeneral;
}

int NumberFormats::Find(std::string_view code) const {
  for (int i = 0; i < kBuiltInCount; ++i) {
    if (kBuiltIn[i] && code == kBuiltIn[i]) return i;
  }
  if (SameText(code, "General")) return 0;
  for (size_t i = 0; i < custom_.size(); ++i) {
    if (custom_[i] == code) return kFirstCustom + static_cast<int>(i);
  }
  return -1;
}

int NumberFormats::Add(std::string_view code) {
  int found = Find(code);
  if (found >= 0) return found;
  CheckFormatCode(code);
  if (kFirstCustom + custom_.size() >= 0xFFFF) throw std::invalid_argument("Too many formats");
  custom_.emplace_back(code);
  return kFirstCustom + static_cast<int>(custom_.size()) - 1;
}

std::vector<std::pair<int, std::string>> NumberFormats::Custom() const {
  std::vector<std::pair<int, std::string>> out;
  for (size_t i = 0; i < custom_.size(); ++i)
    out.emplace_back(kFirstCustom + static_cast<int>(i), custom_[i]);
  return out;
}

void NumberFormats::ClearCustom() {
  custom_.clear();
}

}  // namespace numora::sheet

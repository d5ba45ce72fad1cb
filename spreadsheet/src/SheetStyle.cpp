#include "numora/sheet/SheetStyle.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace numora::sheet {

namespace {

struct ErrorName {
  ErrorCode Code;
  const char* Text;
};

constexpr ErrorName kErrorNames[] = {
    {ErrorCode::Null, "#NULL!"}, {ErrorCode::Div0, "#DIV/0!"}, {ErrorCode::Value, "#VALUE!"},
    {ErrorCode::Ref, "#REF!"},   {ErrorCode::Name, "#NAME?"},  {ErrorCode::Num, "#NUM!"},
    {ErrorCode::NA, "#N/A"},
};

// The Excel 97 default palette (file indices 8 to 63).
constexpr uint32_t kPalette[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

}  // namespace

const char* ErrorText(ErrorCode code) {
  for (const auto& e : kErrorNames) {
    if (e.Code == code) return e.Text;
  }
  return "#VALUE!";
}

bool ErrorFromText(std::string_view text, ErrorCode& code) {
  for (const auto& e : kErrorNames) {
    if (text.size() == std::strlen(e.Text)) {
      bool same = true;
      for (size_t i = 0; i < text.size() && same; ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        same = c == e.Text[i];
      }
      if (same) {
        code = e.Code;
        return true;
      }
    }
  }
  return false;
}

uint32_t PaletteRgb(int index) {
  if (index >= 0 && index < kPaletteSize) return kPalette[index];
  return index == kColorWindowText ? 0x000000 : 0xFFFFFF;
}

std::string ColumnName(int col) {
  std::string name;
  for (int n = col + 1; n > 0; n = (n - 1) / 26) {
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return name;
}

static std::string CellName(int col, int row) {
  return ColumnName(col) + std::to_string(row + 1);
}

std::string CellPositionText(const Rect& r) {
  std::string text = CellName(r.Left, r.Top);
  if (!r.IsSingleCell()) text += " x " + CellName(r.Right, r.Bottom);
  return text;
}

std::string RangeReferenceText(const Rect& r) {
  std::string text = CellName(r.Left, r.Top);
  if (!r.IsSingleCell()) text += ":" + CellName(r.Right, r.Bottom);
  return text;
}

std::string RangeReferenceTextR1C1(const Rect& r) {
  auto name = [](int col, int row) {
    return "R" + std::to_string(row + 1) + "C" + std::to_string(col + 1);
  };
  std::string text = name(r.Left, r.Top);
  if (!r.IsSingleCell()) text += ":" + name(r.Right, r.Bottom);
  return text;
}

std::string FormulaNumberText(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string FormulaStringText(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::string QuotedSheetName(std::string_view name) {
  auto letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto upper = [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  bool plain = !name.empty() && !digit(name[0]);
  for (char c : name)
    plain = plain && (letter(c) || digit(c) || c == '_' || static_cast<unsigned char>(c) >= 0x80);
  if (plain) {
    std::string up;
    for (char c : name) up += upper(c);
    // Letters then digits: a cell such as "A1" or "IV65536".
    size_t i = 0;
    while (i < up.size() && letter(up[i])) ++i;
    size_t letters = i;
    while (i < up.size() && digit(up[i])) ++i;
    if (letters >= 1 && letters <= 3 && i > letters && i == up.size()) plain = false;
    // "R", "C", "R2", "C3", "RC" and "R1C1": R1C1 references.
    i = 0;
    if (i < up.size() && up[i] == 'R')
      for (++i; i < up.size() && digit(up[i]);) ++i;
    if (i < up.size() && up[i] == 'C')
      for (++i; i < up.size() && digit(up[i]);) ++i;
    if (i == up.size()) plain = false;
    if (up == "TRUE" || up == "FALSE") plain = false;
  }
  if (plain) return std::string(name);
  std::string out = "'";
  for (char c : name) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

}  // namespace numora::sheet

// Reading the HTML table of another spreadsheet's clipboard, and pasting it.

#include "numora/sheet/SheetHtmlPaste.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

#include "SheetInternal.h"

namespace numora::sheet {

namespace {

std::string Lower(std::string_view s) {
  return AsciiLower(s);
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x110000) {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Text with its character references decoded.
std::string Decode(std::string_view s) {
  static const std::map<std::string, uint32_t> kNamed{
      {"amp", '&'},   {"lt", '<'},       {"gt", '>'},      {"quot", '"'},   {"apos", '\''},
      {"nbsp", 0xA0}, {"minus", 0x2212}, {"euro", 0x20AC}, {"pound", 0xA3}, {"yen", 0xA5}};
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    const size_t end = s.find(';', i);
    if (end == std::string_view::npos || end - i > 10) {
      out += '&';
      continue;
    }
    const std::string name(s.substr(i + 1, end - i - 1));
    uint32_t cp = 0;
    if (!name.empty() && name[0] == '#') {
      const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
      char* stop = nullptr;
      const std::string digits = name.substr(hex ? 2 : 1);
      cp = static_cast<uint32_t>(std::strtoul(digits.c_str(), &stop, hex ? 16 : 10));
      if (digits.empty() || *stop) cp = 0;
    } else if (auto it = kNamed.find(name); it != kNamed.end()) {
      cp = it->second;
    }
    if (cp == 0) {
      out += '&';
      continue;
    }
    AppendUtf8(out, cp);
    i = end;
  }
  return out;
}

struct Tag {
  std::string Name;  // lower case, "/td" for an end tag
  std::map<std::string, std::string> Attributes;
};

// The tag starting at html[at] ('<'); at moves past it.
Tag ReadTag(std::string_view html, size_t& at) {
  Tag tag;
  size_t i = at + 1;
  auto name = [&] {
    const size_t start = i;
    while (i < html.size() && !std::isspace(static_cast<unsigned char>(html[i])) &&
           html[i] != '>' && html[i] != '=' && !(html[i] == '/' && i > start))
      ++i;
    return Lower(html.substr(start, i - start));
  };
  tag.Name = name();
  while (i < html.size() && html[i] != '>') {
    if (std::isspace(static_cast<unsigned char>(html[i])) || html[i] == '/') {
      ++i;
      continue;
    }
    const std::string key = name();
    std::string value;
    if (i < html.size() && html[i] == '=') {
      ++i;
      if (i < html.size() && (html[i] == '"' || html[i] == '\'')) {
        const char quote = html[i++];
        const size_t end = html.find(quote, i);
        value = Decode(html.substr(i, (end == std::string_view::npos ? html.size() : end) - i));
        i = end == std::string_view::npos ? html.size() : end + 1;
      } else {
        const size_t start = i;
        while (i < html.size() && !std::isspace(static_cast<unsigned char>(html[i])) &&
               html[i] != '>')
          ++i;
        value = Decode(html.substr(start, i - start));
      }
    }
    if (!key.empty()) tag.Attributes[key] = value;
  }
  at = i < html.size() ? i + 1 : html.size();
  return tag;
}

std::optional<uint32_t> ReadColor(std::string value) {
  value.erase(0, value.find_first_not_of(" \t"));
  if (value.empty()) return std::nullopt;
  static const std::map<std::string, uint32_t> kNamed{
      {"black", 0x000000}, {"white", 0xFFFFFF},  {"red", 0xFF0000},  {"green", 0x008000},
      {"blue", 0x0000FF},  {"yellow", 0xFFFF00}, {"gray", 0x808080}, {"grey", 0x808080}};
  if (value[0] == '#') {
    std::string hex = value.substr(1, 6);
    if (hex.size() == 3) hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
    char* stop = nullptr;
    const auto v = static_cast<uint32_t>(std::strtoul(hex.c_str(), &stop, 16));
    if (hex.size() != 6 || *stop) return std::nullopt;
    return v;
  }
  if (auto it = kNamed.find(Lower(value.substr(0, value.find_first_of(" ;")))); it != kNamed.end())
    return it->second;
  return std::nullopt;
}

std::optional<HAlign> ReadAlign(const std::string& value) {
  const std::string v = Lower(value);
  if (v == "left") return HAlign::Left;
  if (v == "center" || v == "centre") return HAlign::Center;
  if (v == "right") return HAlign::Right;
  if (v == "justify") return HAlign::Justify;
  return std::nullopt;
}

// The declarations of a style attribute that a cell can hold.
void ReadStyle(const std::string& style, HtmlCell& cell) {
  size_t at = 0;
  while (at < style.size()) {
    size_t end = style.find(';', at);
    if (end == std::string::npos) end = style.size();
    const std::string decl = style.substr(at, end - at);
    at = end + 1;
    const size_t colon = decl.find(':');
    if (colon == std::string::npos) continue;
    std::string key = Lower(decl.substr(0, colon));
    std::string value = decl.substr(colon + 1);
    key.erase(std::remove_if(key.begin(), key.end(),
                             [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
              key.end());
    value.erase(0, value.find_first_not_of(" \t"));
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
      value.pop_back();
    const std::string lower = Lower(value);
    if (key == "font-weight" &&
        (lower == "bold" || lower == "bolder" || std::atoi(lower.c_str()) >= 600))
      cell.FontStyle |= fsBold;
    else if (key == "font-style" && (lower == "italic" || lower == "oblique"))
      cell.FontStyle |= fsItalic;
    else if (key == "text-decoration" || key == "text-decoration-line") {
      if (lower.find("underline") != std::string::npos) cell.FontStyle |= fsUnderline;
      if (lower.find("line-through") != std::string::npos) cell.FontStyle |= fsStrikeOut;
    } else if (key == "color") {
      if (auto c = ReadColor(value)) cell.Color = c;
    } else if (key == "background" || key == "background-color") {
      if (auto c = ReadColor(value)) cell.Background = c;
    } else if (key == "text-align") {
      if (auto a = ReadAlign(value)) cell.Align = a;
    } else if (key == "font-size" && lower.size() > 2 && lower.substr(lower.size() - 2) == "pt") {
      const int points = static_cast<int>(std::lround(std::atof(lower.c_str())));
      if (points > 0 && points < 410) cell.FontSize = points;
    }
  }
}

void ReadCellAttributes(const Tag& tag, HtmlCell& cell) {
  auto get = [&](const char* key) -> const std::string* {
    auto it = tag.Attributes.find(key);
    return it == tag.Attributes.end() ? nullptr : &it->second;
  };
  if (auto* v = get("colspan")) cell.ColSpan = std::clamp(std::atoi(v->c_str()), 1, kMaxColumns);
  if (auto* v = get("rowspan")) cell.RowSpan = std::clamp(std::atoi(v->c_str()), 1, kMaxRows);
  if (auto* v = get("align")) cell.Align = ReadAlign(*v);
  if (auto* v = get("bgcolor")) cell.Background = ReadColor(*v);
  if (auto* v = get("style")) ReadStyle(*v, cell);
  if (auto* v = get("sdval")) {
    char* stop = nullptr;
    const double d = std::strtod(v->c_str(), &stop);
    if (!v->empty() && !*stop) cell.Value = d;
  }
  // sdnum="1033;0;#,##0.00": language, then the format code after the second ';'.
  if (auto* v = get("sdnum")) {
    const size_t first = v->find(';');
    const size_t second = first == std::string::npos ? first : v->find(';', first + 1);
    if (second != std::string::npos) cell.FormatCode = v->substr(second + 1);
  }
}

// HTML white space rules: runs become one space, none at the ends (line breaks kept).
std::string Collapse(const std::string& s) {
  std::string out;
  bool space = false;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\n') {
      space = true;
      continue;
    }
    if (c == '\x01') {  // a <br>
      out += '\n';
      space = false;
      continue;
    }
    if (space && !out.empty() && out.back() != '\n') out += ' ';
    space = false;
    out += c;
  }
  // U+00A0 written for an empty cell shows nothing.
  if (out == "\xC2\xA0") out.clear();
  return out;
}

}  // namespace

HtmlTable ReadHtmlTable(std::string_view html) {
  HtmlTable table;
  int depth = 0;  // tables open
  HtmlCell* cell = nullptr;
  std::string raw;
  std::vector<std::string> inline_;  // open inline tags of the cell
  auto endCell = [&] {
    if (!cell) return;
    cell->Text = Collapse(raw);
    raw.clear();
    cell = nullptr;
    inline_.clear();
  };
  size_t i = 0;
  while (i < html.size()) {
    const size_t lt = html.find('<', i);
    const size_t stop = lt == std::string_view::npos ? html.size() : lt;
    if (cell && depth == 1) raw += Decode(html.substr(i, stop - i));
    if (lt == std::string_view::npos) break;
    i = lt;
    if (html.substr(i, 4) == "<!--") {
      const size_t end = html.find("-->", i);
      i = end == std::string_view::npos ? html.size() : end + 3;
      continue;
    }
    const Tag tag = ReadTag(html, i);
    const std::string& n = tag.Name;
    if (n == "style" || n == "script" || n == "head" || n == "title") {
      const size_t end = html.find("</" + n, i);
      i = end == std::string_view::npos ? html.size() : end;
      continue;
    }
    if (n == "table") {
      ++depth;
      continue;
    }
    if (n == "/table") {
      if (depth == 1) {
        endCell();
        break;
      }
      --depth;
      continue;
    }
    if (depth != 1) {
      if (depth > 1 && cell && n == "br") raw += '\x01';
      continue;
    }
    if (n == "tr") {
      endCell();
      table.emplace_back();
    } else if (n == "td" || n == "th") {
      endCell();
      if (table.empty()) table.emplace_back();
      table.back().emplace_back();
      cell = &table.back().back();
      ReadCellAttributes(tag, *cell);
      if (n == "th") cell->FontStyle |= fsBold;
    } else if (n == "/td" || n == "/th" || n == "/tr") {
      endCell();
    } else if (cell) {
      if (n == "br") raw += '\x01';
      if (n == "b" || n == "strong") cell->FontStyle |= fsBold;
      if (n == "i" || n == "em") cell->FontStyle |= fsItalic;
      if (n == "u") cell->FontStyle |= fsUnderline;
      if (n == "s" || n == "strike" || n == "del") cell->FontStyle |= fsStrikeOut;
      if (n == "font") {
        auto it = tag.Attributes.find("color");
        if (it != tag.Attributes.end())
          if (auto c = ReadColor(it->second)) cell->Color = c;
      }
      if (n == "span" || n == "font" || n == "p" || n == "div") {
        auto it = tag.Attributes.find("style");
        if (it != tag.Attributes.end()) ReadStyle(it->second, *cell);
      }
    }
  }
  // Trailing empty rows (an unclosed rowspan's rows) hold nothing to paste.
  while (!table.empty() && table.back().empty()) table.pop_back();
  return table;
}

uint8_t NearestPaletteColor(uint32_t rgb) {
  auto channel = [](uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < kPaletteSize; ++i) {
    const uint32_t p = PaletteRgb(i);
    long d = 0;
    for (int shift : {16, 8, 0}) {
      const long x = channel(p, shift) - channel(rgb, shift);
      d += x * x;
    }
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return static_cast<uint8_t>(best);
}

Rect PasteHtmlTable(Sheet& sheet, int col, int row, const HtmlTable& table) {
  // Where each cell goes, with the places that earlier rows' spans cover.
  struct Placed {
    const HtmlCell* Cell;
    int Col, Row;
  };
  std::vector<Placed> placed;
  std::map<std::pair<int, int>, bool> covered;
  int width = 0, height = 0;
  for (size_t y = 0; y < table.size(); ++y) {
    int x = 0;
    for (const HtmlCell& c : table[y]) {
      while (covered.count({x, static_cast<int>(y)})) ++x;
      placed.push_back({&c, x, static_cast<int>(y)});
      for (int dy = 0; dy < c.RowSpan; ++dy)
        for (int dx = 0; dx < c.ColSpan; ++dx) covered[{x + dx, static_cast<int>(y) + dy}] = true;
      width = std::max(width, x + c.ColSpan);
      height = std::max(height, static_cast<int>(y) + c.RowSpan);
      x += c.ColSpan;
    }
    height = std::max(height, static_cast<int>(y) + 1);
  }
  if (placed.empty()) return Rect{col, row, col - 1, row - 1};
  const Rect area{col, row, col + width - 1, row + height - 1};
  if (area.Right >= kMaxColumns || area.Bottom >= kMaxRows)
    throw SheetError("The pasted cells do not fit on the sheet there");

  UpdateBatch batch(sheet.Book(), "Paste");
  sheet.Split(area);
  sheet.ClearCells(area, true);
  NumberFormats& formats = sheet.Book().Formats();
  for (const Placed& p : placed) {
    const HtmlCell& c = *p.Cell;
    Cell target = sheet.GetCell(col + p.Col, row + p.Row);
    int format = -1;
    if (c.Value) {
      target.SetValue(CellValue::FromNumber(*c.Value));
      if (!c.FormatCode.empty() && Lower(c.FormatCode) != "general") {
        try {
          format = formats.Find(c.FormatCode);
          if (format < 0) format = formats.Add(c.FormatCode);
        } catch (const std::exception&) {
          format = -1;  // a code we cannot read: the value shows in General
        }
      }
    } else if (!c.Text.empty()) {
      try {
        target.SetText(c.Text);
      } catch (const SheetError&) {
        target.SetTextRaw(c.Text);
      }
    }
    CellStyle s = target.Style();
    s.FontStyle = c.FontStyle;
    if (c.FontSize) s.FontTwips = static_cast<uint16_t>(*c.FontSize * 20);
    if (c.Color) s.FontColor = NearestPaletteColor(*c.Color);
    if (c.Background) {
      s.BrushBackground = NearestPaletteColor(*c.Background);
      s.Fill = fsSolid;
    }
    if (c.Align) s.Align = *c.Align;
    if (format >= 0) s.Format = static_cast<uint16_t>(format);
    target.SetStyle(s);
    if (c.ColSpan > 1 || c.RowSpan > 1)
      sheet.Merge(
          Rect{col + p.Col, row + p.Row, col + p.Col + c.ColSpan - 1, row + p.Row + c.RowSpan - 1});
  }
  return area;
}

}  // namespace numora::sheet

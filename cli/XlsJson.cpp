#include "XlsJson.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "numora/sheet/NumberFormat.h"

namespace numora::cli {
namespace {

using namespace numora::sheet;
using Json = nlohmann::ordered_json;

[[noreturn]] void Bad(const std::string& what) {
  throw JsonInputError(what);
}

// ---- reading the text ----

bool HexAt(std::string_view s, std::size_t i, unsigned& v) {
  if (s.size() < i + 4) return false;
  auto r = std::from_chars(s.data() + i, s.data() + i + 4, v, 16);
  return r.ptr == s.data() + i + 4;
}

// JSON texts may escape half of a UTF-16 surrogate pair alone ("\ud83d" from a cut
// JavaScript string); such a half stands for U+FFFD, which the reader takes, instead of
// refusing the whole input.
std::string LoneSurrogatesReplaced(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool inString = false;
  unsigned previous = 0;  // the escaped code unit just copied, or 0
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (!inString || c != '\\') {
      if (c == '"') inString = !inString;
      out += c;
      previous = 0;
      continue;
    }
    unsigned unit = 0;
    if (i + 1 >= s.size() || s[i + 1] != 'u' || !HexAt(s, i + 2, unit)) {
      out.append(s.substr(i, 2));  // another escape, left to the reader
      ++i;
      previous = 0;
      continue;
    }
    const bool high = unit >= 0xD800 && unit < 0xDC00, low = unit >= 0xDC00 && unit < 0xE000;
    unsigned next = 0;
    const bool pairs = high && s.compare(i + 6, 2, "\\u") == 0 && HexAt(s, i + 8, next) &&
                       next >= 0xDC00 && next < 0xE000;
    const bool paired = low && previous >= 0xD800 && previous < 0xDC00;
    if ((high && !pairs) || (low && !paired))
      out += "\\ufffd";
    else
      out.append(s.substr(i, 6));
    previous = unit;
    i += 5;
  }
  return out;
}

Json ReadJson(std::string_view text) {
  try {
    return Json::parse(LoneSurrogatesReplaced(text));
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 1, column 9: ..." without its id.
    std::string what = e.what();
    if (std::size_t id = what.find("] "); what.rfind("[json.exception", 0) == 0 && id != what.npos)
      what.erase(0, id + 2);
    Bad("bad JSON input: " + what);
  }
}

// ---- the parts of the input ----

const Json* Find(const Json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

const std::string& TextOf(const Json& v, const char* what) {
  if (!v.is_string()) Bad(std::string("\"") + what + "\" must be a text");
  return v.get_ref<const std::string&>();
}

bool BoolOf(const Json& v, const char* what) {
  if (!v.is_boolean()) Bad(std::string("\"") + what + "\" must be true or false");
  return v.get<bool>();
}

double NumberOf(const Json& v, const char* what) {
  if (!v.is_number()) Bad(std::string("\"") + what + "\" must be a number");
  return v.get<double>();
}

int IntOf(const Json& v, const char* what) {
  const double d = v.is_number() ? v.get<double>() : 0.5;
  if (d != std::floor(d)) Bad(std::string("\"") + what + "\" must be a whole number");
  if (d < INT_MIN || d > INT_MAX) Bad(std::string("\"") + what + "\" is out of range");
  return int(d);
}

const Json& ListOf(const Json& v, const char* what) {
  if (!v.is_array()) Bad(std::string("\"") + what + "\" must be a list");
  return v;
}

// "B12" to column 1, row 11.
bool ParseRef(const std::string& ref, int& col, int& row) {
  std::size_t i = 0;
  long c = 0, r = 0;
  while (i < ref.size() && std::isalpha(static_cast<unsigned char>(ref[i])) && i < 3)
    c = c * 26 + (std::toupper(static_cast<unsigned char>(ref[i++])) - 'A' + 1);
  std::size_t digits = i;
  while (i < ref.size() && std::isdigit(static_cast<unsigned char>(ref[i])) && i - digits < 6)
    r = r * 10 + (ref[i++] - '0');
  if (digits == 0 || i == digits || i != ref.size() || c > kMaxColumns || r < 1 || r > kMaxRows)
    return false;
  col = int(c - 1);
  row = int(r - 1);
  return true;
}

Rect ParseRange(const std::string& text) {
  auto colon = text.find(':');
  Rect r;
  bool ok = colon == std::string::npos ? ParseRef(text, r.Left, r.Top)
                                       : ParseRef(text.substr(0, colon), r.Left, r.Top) &&
                                             ParseRef(text.substr(colon + 1), r.Right, r.Bottom);
  if (!ok) Bad("bad cell range '" + text + "'");
  if (colon == std::string::npos) r.Right = r.Left, r.Bottom = r.Top;
  return r;
}

int ParseColumn(const std::string& letters) {
  int col, row;
  if (!ParseRef(letters + "1", col, row)) Bad("bad column '" + letters + "'");
  return col;
}

void ApplyStyle(Workbook& book, Cell& cell, const Json& c) {
  CellStyle s = cell.Style();
  CellStyle before = s;
  const Json* f = Find(c, "format_code");
  if (!f) f = Find(c, "format");
  if (f) {
    if (f->is_string()) {
      const std::string& code = f->get_ref<const std::string&>();
      try {
        s.Format = std::uint16_t(book.Formats().Add(code));
      } catch (const std::invalid_argument& e) {
        Bad("bad number format \"" + code + "\": " + e.what());
      }
    } else {
      int index = IntOf(*f, "format");
      if (!book.Formats().Contains(index)) Bad("unknown number format " + std::to_string(index));
      s.Format = std::uint16_t(index);
    }
  }
  if (const Json* a = Find(c, "align")) {
    int align = IntOf(*a, "align");
    if (align < 0 || align > 5) Bad("\"align\" must be 0 to 5");
    s.Align = HAlign(align);
  }
  if (const Json* font = Find(c, "font")) {
    if (const Json* v = Find(*font, "name")) s.FontName = TextOf(*v, "name");
    if (const Json* v = Find(*font, "size"))
      s.FontTwips = std::uint16_t(std::lround(std::clamp(NumberOf(*v, "size"), 1.0, 409.0) * 20));
    auto bit = [&](const char* key, std::uint8_t mask) {
      if (const Json* v = Find(*font, key))
        s.FontStyle = BoolOf(*v, key) ? (s.FontStyle | mask) : (s.FontStyle & ~mask);
    };
    bit("bold", fsBold);
    bit("italic", fsItalic);
    bit("underline", fsUnderline);
    bit("strikeout", fsStrikeOut);
    if (const Json* v = Find(*font, "color"))
      s.FontColor = std::uint8_t(std::clamp(IntOf(*v, "color"), 0, 57));
  }
  if (const Json* b = Find(c, "borders")) {
    const char* sides[] = {"left", "top", "right", "bottom"};
    for (int e = 0; e < 4; ++e)
      if (const Json* v = Find(*b, sides[e])) {
        int style = IntOf(*v, sides[e]);
        if (style < 0 || style > 14) Bad("border line styles are 0 to 14");
        s.Edges[std::size_t(e)].Style = LineStyle(style);
      }
  }
  if (const Json* fill = Find(c, "fill")) {
    int color = IntOf(*fill, "fill");
    if (color < 0) {
      s.Fill = fsNone;
      s.BrushBackground = kColorWindow;
    } else {
      s.Fill = fsSolid;
      s.BrushBackground = std::uint8_t(std::min(color, 57));
    }
  }
  if (!(s == before)) cell.SetStyle(s);
}

double NumberOf(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) {  // what the dump writes for numbers JSON cannot hold
    const std::string& t = v.get_ref<const std::string&>();
    if (t == "NaN") return std::nan("");
    if (t == "Infinity") return HUGE_VAL;
    if (t == "-Infinity") return -HUGE_VAL;
  }
  Bad("a number cell's \"value\" must be a number");
}

// The content of a cell of the JSON. With a "kind" the value is set as that kind, whatever
// it looks like (the text "0000" stays a text, "=x" too); a formula is its "input". Without
// a kind, "input" is taken as typed.
void SetContent(Cell& cell, const Json& c) {
  const Json* kind = Find(c, "kind");
  const Json* in = Find(c, "input");
  auto input = [&]() -> const std::string& {
    if (!in || !in->is_string()) Bad("the cell needs an \"input\" text");
    return in->get_ref<const std::string&>();
  };
  if (!kind) {
    cell.SetText(input());
    return;
  }
  const std::string& k = TextOf(*kind, "kind");
  if (k == "formula") {
    if (input().empty() || input()[0] != '=') Bad("a formula's \"input\" starts with \"=\"");
    cell.SetText(input());
    return;
  }
  if (k == "empty") return;
  const Json* value = Find(c, "value");
  if (!value) Bad("a cell of kind \"" + k + "\" needs a \"value\"");
  if (k == "number") {
    cell.SetValue(CellValue::FromNumber(NumberOf(*value)));
  } else if (k == "text") {
    if (!value->is_string()) Bad("a text cell's \"value\" must be a text");
    cell.SetValue(CellValue::FromText(value->get_ref<const std::string&>()));
  } else if (k == "boolean") {
    if (!value->is_boolean()) Bad("a boolean cell's \"value\" must be true or false");
    cell.SetValue(CellValue::FromBoolean(value->get<bool>()));
  } else if (k == "error") {
    ErrorCode code;
    if (!value->is_string() || !ErrorFromText(value->get_ref<const std::string&>(), code))
      Bad("an error cell's \"value\" must be an error such as \"#N/A\"");
    cell.SetValue(CellValue::FromError(code));
  } else {
    Bad("unknown kind \"" + k + "\" (number, text, boolean, error, formula or empty)");
  }
}

void BuildLayout(Sheet& sheet, const Json& js);

void BuildSheet(Workbook& book, int index, const Json& js) {
  const std::string& name = TextOf(*Find(js, "name"), "name");
  const Json* cells = Find(js, "cells");
  if (!cells || !cells->is_array()) Bad("sheet '" + name + "' needs \"cells\"");
  Sheet& sheet = book.GetSheet(index);
  for (const Json& c : *cells) {
    const Json* ref = Find(c, "ref");
    if (!ref || !ref->is_string()) Bad("every cell needs a \"ref\" text");
    const std::string& at = ref->get_ref<const std::string&>();
    int col, row;
    if (!ParseRef(at, col, row)) Bad("bad cell reference '" + at + "'");
    Cell cell = sheet.GetCell(col, row);
    try {
      SetContent(cell, c);
      ApplyStyle(book, cell, c);
    } catch (const SheetError& e) {
      Bad(name + "!" + at + ": " + e.what());
    } catch (const JsonInputError& e) {
      Bad(name + "!" + at + ": " + e.what());
    }
  }
  try {
    BuildLayout(sheet, js);
  } catch (const SheetError& e) {
    Bad("sheet '" + name + "': " + e.what());
  }
}

// Merges, hidden columns and rows, sizes.
void BuildLayout(Sheet& sheet, const Json& js) {
  if (const Json* m = Find(js, "merges"))
    for (const Json& r : ListOf(*m, "merges")) sheet.Merge(ParseRange(TextOf(r, "merges")));
  if (const Json* h = Find(js, "hidden_cols"))
    for (const Json& c : ListOf(*h, "hidden_cols")) {
      int col = ParseColumn(TextOf(c, "hidden_cols"));
      sheet.HideColumns(col, col, true);
    }
  if (const Json* h = Find(js, "hidden_rows"))
    for (const Json& r : ListOf(*h, "hidden_rows")) {
      int row = IntOf(r, "hidden_rows") - 1;
      if (row < 0 || row >= kMaxRows) Bad("hidden row out of range");
      sheet.HideRows(row, row, true);
    }
  if (const Json* wd = Find(js, "col_widths")) {
    if (!wd->is_object()) Bad("\"col_widths\" must be an object");
    for (const auto& [letters, px] : wd->items())
      sheet.SetColumnWidth(ParseColumn(letters), std::clamp(IntOf(px, "col_widths"), 0, 2000));
  }
  if (const Json* f = Find(js, "frozen")) {
    const auto& pair = ListOf(*f, "frozen");
    if (pair.size() != 2 && pair.size() != 4)
      Bad("\"frozen\" must hold the frozen columns and rows, and may hold the first column and "
          "row of the frozen part");
    const int firstCol = pair.size() == 4 ? IntOf(pair[2], "frozen") : 0;
    const int firstRow = pair.size() == 4 ? IntOf(pair[3], "frozen") : 0;
    sheet.FreezePanes(std::clamp(IntOf(pair[0], "frozen"), 0, kMaxColumns - 1),
                      std::clamp(IntOf(pair[1], "frozen"), 0, kMaxRows - 1), firstCol, firstRow);
  }
  if (const Json* z = Find(js, "zoom")) sheet.SetZoom(IntOf(*z, "zoom"));
  if (const Json* d = Find(js, "default_row_height"))
    sheet.SetDefaultRowHeight(std::clamp(IntOf(*d, "default_row_height"), 1, 409));
  if (const Json* ht = Find(js, "row_heights")) {
    if (!ht->is_object()) Bad("\"row_heights\" must be an object");
    for (const auto& [number, px] : ht->items()) {
      int row = 0;
      auto r = std::from_chars(number.data(), number.data() + number.size(), row);
      if (r.ec != std::errc() || r.ptr != number.data() + number.size() || row < 1 ||
          row > kMaxRows)
        Bad("bad row number '" + number + "'");
      sheet.SetRowHeight(row - 1, std::clamp(IntOf(px, "row_heights"), 0, 409));
    }
  }
}

}  // namespace

void BuildWorkbookFromJson(std::string_view json, Workbook& book) {
  const Json root = ReadJson(json);
  const Json* sheets = Find(root, "sheets");
  if (!sheets || !sheets->is_array() || sheets->empty())
    Bad("the input needs \"sheets\": a list of at least one sheet");
  book.SetRecording(false);  // nobody can undo a build: it keeps no history
  // Formulas are read in the reference style the workbook shows.
  if (const Json* r1c1 = Find(root, "r1c1")) book.SetR1C1ReferenceStyle(BoolOf(*r1c1, "r1c1"));
  UpdateBatch batch(book);  // its end calculates the formulas
  // Every sheet first, so that formulas may refer to sheets further on.
  for (std::size_t si = 0; si < sheets->size(); ++si) {
    const Json* name = Find((*sheets)[si], "name");
    if (!name || !name->is_string()) Bad("sheet " + std::to_string(si) + " needs a \"name\"");
    if (si > 0) book.AppendSheet();
    const std::string& text = name->get_ref<const std::string&>();
    try {
      book.RenameSheet(int(si), text);
    } catch (const SheetError& e) {
      Bad("sheet name '" + text + "': " + e.what());
    }
  }
  for (std::size_t si = 0; si < sheets->size(); ++si) BuildSheet(book, int(si), (*sheets)[si]);
}

void WriteCellValue(JsonWriter& w, const sheet::CellValue& v) {
  switch (v.Kind) {
    case sheet::ValueKind::Number:
      // The numbers JSON cannot hold, as text that `xls build` reads back.
      if (std::isfinite(v.Number))
        w.Number(v.Number);
      else
        w.String(std::isnan(v.Number) ? "NaN" : v.Number > 0 ? "Infinity" : "-Infinity");
      break;
    case sheet::ValueKind::Text:
      w.String(v.Text);
      break;
    case sheet::ValueKind::Boolean:
      w.Bool(v.Number != 0);
      break;
    case sheet::ValueKind::Error:
      w.String(sheet::ErrorText(v.Error));
      break;
    default:
      w.Raw("null");
      break;
  }
}

const char* ValueKindName(const sheet::CellValue& v) {
  switch (v.Kind) {
    case sheet::ValueKind::Number:
      return "number";
    case sheet::ValueKind::Text:
      return "text";
    case sheet::ValueKind::Boolean:
      return "boolean";
    case sheet::ValueKind::Error:
      return "error";
    default:
      return "empty";
  }
}

}  // namespace numora::cli

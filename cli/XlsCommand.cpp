// numora-cli xls: Excel 97 workbooks seen from the terminal: dump one as JSON, build one
// from JSON, print a sheet's recalculated values as CSV.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommand.h"
#include "Json.h"
#include "XlsPdfCommand.h"
#include "numora/NumberFormat.h"
#include "numora/Workbook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsRecords.h"
#include "numora/xls/XlsWorkbook.h"

namespace numora::cli {
namespace {

using namespace numora::sheet;

const char* kUsage =
    "xls dump FILE.xls | xls build OUT.xls < JSON | xls csv FILE.xls [--sheet N] | "
    "xls pdf FILE.xls OUT.pdf [--sheet N]  "
    "(Excel 97 workbooks; sheets count from 0)";

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- a small JSON reader for `xls build` ----

// A vector may hold a type still being defined, a pair may not: the members are a struct of
// their own, complete before they are used.
struct JsonMember;

struct JsonValue {
  enum Type { Null, Bool, Number, String, Array, Object } type = Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<JsonMember> members;

  const JsonValue* find(const std::string& key) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

const JsonValue* JsonValue::find(const std::string& key) const {
  for (const auto& [k, v] : members)
    if (k == key) return &v;
  return nullptr;
}

class JsonReader {
 public:
  explicit JsonReader(std::string s) : s_(std::move(s)) {}
  JsonValue parse() {
    JsonValue v = value(0);
    space();
    if (pos_ != s_.size()) fail("unexpected text after the JSON value");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw Failure("bad JSON input: " + what + " at byte " + std::to_string(pos_));
  }
  void space() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
      ++pos_;
  }
  bool eat(char c) {
    space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  JsonValue value(int depth) {
    if (depth > 64) fail("nesting too deep");
    space();
    if (pos_ >= s_.size()) fail("input ends early");
    JsonValue v;
    char c = s_[pos_];
    if (c == '{') {
      ++pos_;
      v.type = JsonValue::Object;
      if (eat('}')) return v;
      do {
        space();
        if (pos_ >= s_.size() || s_[pos_] != '"') fail("expected a key");
        std::string key = string();
        if (!eat(':')) fail("expected ':'");
        v.members.push_back({std::move(key), value(depth + 1)});
      } while (eat(','));
      if (!eat('}')) fail("expected ',' or '}'");
    } else if (c == '[') {
      ++pos_;
      v.type = JsonValue::Array;
      if (eat(']')) return v;
      do v.items.push_back(value(depth + 1));
      while (eat(','));
      if (!eat(']')) fail("expected ',' or ']'");
    } else if (c == '"') {
      v.type = JsonValue::String;
      v.text = string();
    } else if (s_.compare(pos_, 4, "true") == 0 || s_.compare(pos_, 5, "false") == 0) {
      v.type = JsonValue::Bool;
      v.boolean = c == 't';
      pos_ += v.boolean ? 4 : 5;
    } else if (s_.compare(pos_, 4, "null") == 0) {
      pos_ += 4;
    } else {
      v.type = JsonValue::Number;
      auto r = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), v.number);
      if (r.ec != std::errc()) fail("bad value");
      pos_ = std::size_t(r.ptr - s_.data());
    }
    return v;
  }
  unsigned hex4() {
    if (s_.size() - pos_ < 4) fail("bad \\u escape");
    unsigned v = 0;
    auto r = std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, v, 16);
    if (r.ptr != s_.data() + pos_ + 4) fail("bad \\u escape");
    pos_ += 4;
    return v;
  }
  std::string string() {
    ++pos_;
    std::string out;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated string");
      char c = s_[pos_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) fail("unterminated string");
      char e = s_[pos_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          // A surrogate pair comes as two escapes; anything unpaired becomes U+FFFD.
          std::u16string units(1, char16_t(hex4()));
          if (units[0] >= 0xD800 && units[0] < 0xDC00 && s_.compare(pos_, 2, "\\u") == 0) {
            pos_ += 2;
            units += char16_t(hex4());
          }
          xls::AppendUtf16AsUtf8(out, units);
          break;
        }
        default:
          out += e;
          break;
      }
    }
  }
  std::string s_;
  std::size_t pos_ = 0;
};

// ---- helpers ----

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
  if (!ok) throw Failure("bad cell range '" + text + "'");
  if (colon == std::string::npos) r.Right = r.Left, r.Bottom = r.Top;
  return r;
}

int ParseColumn(const std::string& letters) {
  int col, row;
  if (!ParseRef(letters + "1", col, row)) throw Failure("bad column '" + letters + "'");
  return col;
}

std::string NumberText(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string KindName(const Cell& cell, const CellValue& v) {
  if (cell.IsFormula()) return "formula";
  switch (v.Kind) {
    case ValueKind::Number:
      return "number";
    case ValueKind::Text:
      return "text";
    case ValueKind::Boolean:
      return "boolean";
    case ValueKind::Error:
      return "error";
    default:
      return "empty";
  }
}

void WriteValue(JsonWriter& w, const CellValue& v) {
  switch (v.Kind) {
    case ValueKind::Number:
      if (std::isfinite(v.Number))
        w.Raw(NumberText(v.Number));
      else
        w.String(NumberText(v.Number));
      break;
    case ValueKind::Text:
      w.String(v.Text);
      break;
    case ValueKind::Boolean:
      w.Bool(v.Number != 0);
      break;
    case ValueKind::Error:
      w.String(ErrorText(v.Error));
      break;
    default:
      w.Raw("null");
      break;
  }
}

void PrintWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& w : warnings)
    std::fprintf(stderr, "numora-cli xls: warning: %s\n", w.c_str());
}

std::unique_ptr<Workbook> Load(const std::string& path) {
  auto book = std::make_unique<Workbook>();
  // Loading calculates every formula once, as the load's batch of edits ends.
  PrintWarnings(xls::LoadWorkbook(path, *book));
  return book;
}

// ---- the three subcommands ----

int Dump(const std::string& path) {
  auto book = Load(path);
  JsonWriter w;
  w.BeginObject().Key("r1c1").Bool(book->R1C1ReferenceStyle()).Key("sheets").BeginArray();
  for (int si = 0; si < book->SheetCount(); ++si) {
    Sheet& sheet = book->GetSheet(si);
    w.BeginObject();
    w.Key("name").String(sheet.Name());
    w.Key("used_cols").Int(sheet.UsedColumns());
    w.Key("used_rows").Int(sheet.UsedRows());
    w.Key("merges").BeginArray();
    for (const Rect& m : sheet.MergedAreas()) w.String(RangeReferenceText(m));
    w.EndArray();
    w.Key("hidden_cols").BeginArray();
    for (int c = 0; c < kMaxColumns; ++c)
      if (sheet.IsColumnHidden(c)) w.String(ColumnName(c));
    w.EndArray();
    w.Key("hidden_rows").BeginArray();
    for (int r = 0; r < kMaxRows; ++r)
      if (sheet.IsRowHidden(r)) w.Int(r + 1);
    w.EndArray();
    w.Key("col_widths").BeginObject();
    for (int c = 0; c < kMaxColumns; ++c)
      if (sheet.ColumnWidth(c) != sheet.DefaultColumnWidth())
        w.Key(ColumnName(c)).Int(sheet.ColumnWidth(c));
    w.EndObject();
    w.Key("row_heights").BeginObject();
    for (int r = 0; r < kMaxRows; ++r)
      if (sheet.RowHeight(r) != Sheet::kDefaultRowHeight)
        w.Key(std::to_string(r + 1)).Int(sheet.RowHeight(r));
    w.EndObject();
    // Cells row by row.
    std::vector<std::pair<int, int>> cells;
    sheet.VisitCells([&](int col, int row) { cells.push_back({row, col}); });
    std::sort(cells.begin(), cells.end());
    w.Key("cells").BeginArray();
    for (const auto& [row, col] : cells) {
      Cell cell = sheet.GetCell(col, row);
      CellValue v = cell.Value();
      CellStyle s = cell.Style();
      w.BeginObject();
      w.Key("ref").String(ColumnName(col) + std::to_string(row + 1));
      w.Key("input").String(cell.Text());
      w.Key("kind").String(KindName(cell, v));
      w.Key("value");
      WriteValue(w, v);
      w.Key("display").String(cell.DisplayText());
      w.Key("format").Int(s.Format);
      // The code too, so that a dump builds the same workbook again (custom indices are
      // the workbook's own).
      w.Key("format_code").String(book->Formats().Code(s.Format));
      w.Key("align").Int(int(s.Align));
      w.Key("font").BeginObject();
      w.Key("name").String(s.FontName);
      w.Key("size").Int(s.FontSize);
      w.Key("bold").Bool(s.FontStyle & fsBold);
      w.Key("italic").Bool(s.FontStyle & fsItalic);
      w.Key("underline").Bool(s.FontStyle & fsUnderline);
      w.Key("strikeout").Bool(s.FontStyle & fsStrikeOut);
      w.Key("color").Int(s.FontColor);
      w.EndObject();
      w.Key("borders").BeginObject();
      w.Key("left").Int(int(s.Edges[esLeft].Style));
      w.Key("top").Int(int(s.Edges[esTop].Style));
      w.Key("right").Int(int(s.Edges[esRight].Style));
      w.Key("bottom").Int(int(s.Edges[esBottom].Style));
      w.EndObject();
      w.Key("fill").Int(s.Fill == fsNone ? -1 : s.BrushBackground);
      w.EndObject();
    }
    w.EndArray();
    w.EndObject();
  }
  w.EndArray().EndObject();
  std::printf("%s\n", w.str().c_str());
  return 0;
}

int IntOf(const JsonValue& v, const char* what) {
  if (v.type != JsonValue::Number || v.number != std::floor(v.number))
    throw Failure(std::string("\"") + what + "\" must be a whole number");
  return int(v.number);
}

void ApplyStyle(Workbook& book, Cell& cell, const JsonValue& c) {
  CellStyle s = cell.Style();
  CellStyle before = s;
  const JsonValue* f = c.find("format_code");
  if (!f) f = c.find("format");
  if (f) {
    if (f->type == JsonValue::String) {
      try {
        s.Format = std::uint16_t(book.Formats().Add(f->text));
      } catch (const std::invalid_argument& e) {
        throw Failure("bad number format \"" + f->text + "\": " + e.what());
      }
    } else {
      int index = IntOf(*f, "format");
      if (!book.Formats().Contains(index))
        throw Failure("unknown number format " + std::to_string(index));
      s.Format = std::uint16_t(index);
    }
  }
  if (const JsonValue* a = c.find("align")) {
    int align = IntOf(*a, "align");
    if (align < 0 || align > 5) throw Failure("\"align\" must be 0 to 5");
    s.Align = HAlign(align);
  }
  if (const JsonValue* f = c.find("font")) {
    if (const JsonValue* v = f->find("name")) s.FontName = v->text;
    if (const JsonValue* v = f->find("size"))
      s.FontSize = std::uint16_t(std::clamp(IntOf(*v, "size"), 1, 409));
    auto bit = [&](const char* key, std::uint8_t mask) {
      if (const JsonValue* v = f->find(key))
        s.FontStyle = v->boolean ? (s.FontStyle | mask) : (s.FontStyle & ~mask);
    };
    bit("bold", fsBold);
    bit("italic", fsItalic);
    bit("underline", fsUnderline);
    bit("strikeout", fsStrikeOut);
    if (const JsonValue* v = f->find("color"))
      s.FontColor = std::uint8_t(std::clamp(IntOf(*v, "color"), 0, 57));
  }
  if (const JsonValue* b = c.find("borders")) {
    const char* sides[] = {"left", "top", "right", "bottom"};
    for (int e = 0; e < 4; ++e)
      if (const JsonValue* v = b->find(sides[e])) {
        int style = IntOf(*v, sides[e]);
        if (style < 0 || style > 14) throw Failure("border line styles are 0 to 14");
        s.Edges[std::size_t(e)].Style = LineStyle(style);
      }
  }
  if (const JsonValue* f = c.find("fill")) {
    int color = IntOf(*f, "fill");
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

double NumberOf(const JsonValue& v) {
  if (v.type == JsonValue::Number) return v.number;
  if (v.type == JsonValue::String) {  // what the dump writes for numbers JSON cannot hold
    if (v.text == "NaN") return std::nan("");
    if (v.text == "Infinity") return HUGE_VAL;
    if (v.text == "-Infinity") return -HUGE_VAL;
  }
  throw Failure("a number cell's \"value\" must be a number");
}

// The content of a cell of the JSON. With a "kind" the value is set as that kind, whatever
// it looks like (the text "0000" stays a text, "=x" too); a formula is its "input". Without
// a kind, "input" is taken as typed.
void SetContent(Cell& cell, const JsonValue& c) {
  const JsonValue* kind = c.find("kind");
  const JsonValue* in = c.find("input");
  auto input = [&]() -> const std::string& {
    if (!in || in->type != JsonValue::String) throw Failure("the cell needs an \"input\" text");
    return in->text;
  };
  if (!kind) {
    cell.SetText(input());
    return;
  }
  if (kind->type != JsonValue::String) throw Failure("\"kind\" must be a text");
  const std::string& k = kind->text;
  if (k == "formula") {
    if (input().empty() || input()[0] != '=')
      throw Failure("a formula's \"input\" starts with \"=\"");
    cell.SetText(input());
    return;
  }
  if (k == "empty") return;
  const JsonValue* value = c.find("value");
  if (!value) throw Failure("a cell of kind \"" + k + "\" needs a \"value\"");
  if (k == "number") {
    cell.SetValue(CellValue::FromNumber(NumberOf(*value)));
  } else if (k == "text") {
    if (value->type != JsonValue::String) throw Failure("a text cell's \"value\" must be a text");
    cell.SetValue(CellValue::FromText(value->text));
  } else if (k == "boolean") {
    if (value->type != JsonValue::Bool)
      throw Failure("a boolean cell's \"value\" must be true or false");
    cell.SetValue(CellValue::FromBoolean(value->boolean));
  } else if (k == "error") {
    ErrorCode code;
    if (value->type != JsonValue::String || !ErrorFromText(value->text, code))
      throw Failure("an error cell's \"value\" must be an error such as \"#N/A\"");
    cell.SetValue(CellValue::FromError(code));
  } else {
    throw Failure("unknown kind \"" + k + "\" (number, text, boolean, error, formula or empty)");
  }
}

int Build(const std::string& path) {
  std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  JsonValue root = JsonReader(std::move(input)).parse();
  const JsonValue* sheets = root.find("sheets");
  if (!sheets || sheets->type != JsonValue::Array || sheets->items.empty())
    throw Failure("the input needs \"sheets\": a list of at least one sheet");
  Workbook book;
  book.SetRecording(false);  // nobody can undo a build: it keeps no history
  // Formulas are read in the reference style the workbook shows.
  if (const JsonValue* r1c1 = root.find("r1c1")) {
    if (r1c1->type != JsonValue::Bool) throw Failure("\"r1c1\" must be true or false");
    book.SetR1C1ReferenceStyle(r1c1->boolean);
  }
  {
    UpdateBatch batch(book);
    // Every sheet first, so that formulas may refer to sheets further on.
    for (std::size_t si = 0; si < sheets->items.size(); ++si) {
      const JsonValue* name = sheets->items[si].find("name");
      if (!name || name->type != JsonValue::String)
        throw Failure("sheet " + std::to_string(si) + " needs a \"name\"");
      if (si > 0) book.AppendSheet();
      try {
        book.RenameSheet(int(si), name->text);
      } catch (const std::exception& e) {
        throw Failure("sheet name '" + name->text + "': " + e.what());
      }
    }
    for (std::size_t si = 0; si < sheets->items.size(); ++si) {
      const JsonValue& js = sheets->items[si];
      const JsonValue* name = js.find("name");
      const JsonValue* cells = js.find("cells");
      if (!cells || cells->type != JsonValue::Array)
        throw Failure("sheet '" + name->text + "' needs \"cells\"");
      Sheet& sheet = book.GetSheet(int(si));
      for (const JsonValue& c : cells->items) {
        const JsonValue* ref = c.find("ref");
        if (!ref || ref->type != JsonValue::String)
          throw Failure("every cell needs a \"ref\" text");
        int col, row;
        if (!ParseRef(ref->text, col, row)) throw Failure("bad cell reference '" + ref->text + "'");
        Cell cell = sheet.GetCell(col, row);
        try {
          SetContent(cell, c);
        } catch (const std::exception& e) {
          throw Failure(name->text + "!" + ref->text + ": " + e.what());
        }
        ApplyStyle(book, cell, c);
      }
      if (const JsonValue* m = js.find("merges"))
        for (const JsonValue& r : m->items) sheet.Merge(ParseRange(r.text));
      if (const JsonValue* h = js.find("hidden_cols"))
        for (const JsonValue& c : h->items) {
          int col = ParseColumn(c.text);
          sheet.HideColumns(col, col, true);
        }
      if (const JsonValue* h = js.find("hidden_rows"))
        for (const JsonValue& r : h->items) {
          int row = IntOf(r, "hidden_rows") - 1;
          if (row < 0 || row >= kMaxRows) throw Failure("hidden row out of range");
          sheet.HideRows(row, row, true);
        }
      if (const JsonValue* wd = js.find("col_widths"))
        for (const auto& [letters, px] : wd->members)
          sheet.SetColumnWidth(ParseColumn(letters), std::clamp(IntOf(px, "col_widths"), 0, 2000));
      if (const JsonValue* ht = js.find("row_heights"))
        for (const auto& [number, px] : ht->members) {
          int row = std::atoi(number.c_str()) - 1;
          if (row < 0 || row >= kMaxRows) throw Failure("bad row number '" + number + "'");
          sheet.SetRowHeight(row, std::clamp(IntOf(px, "row_heights"), 0, 409));
        }
    }
  }  // the batch's end calculates the formulas
  PrintWarnings(xls::SaveWorkbook(path, book));
  return 0;
}

std::string CsvField(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos &&
      (s.empty() || (s.front() != ' ' && s.back() != ' ')))
    return s;
  std::string out = "\"";
  for (char c : s) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

int Csv(const std::string& path, int sheetIndex) {
  auto book = Load(path);
  if (sheetIndex < 0 || sheetIndex >= book->SheetCount())
    throw Failure("the workbook has no sheet " + std::to_string(sheetIndex) + " (it has " +
                  std::to_string(book->SheetCount()) + ", counted from 0)");
  Sheet& sheet = book->GetSheet(sheetIndex);
  int cols = sheet.UsedColumns(), rows = sheet.UsedRows();
  std::string out;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c) out += ',';
      CellValue v = sheet.GetCell(c, r).Value();
      switch (v.Kind) {
        case ValueKind::Number:
          out += PlainNumberText(v.Number);
          break;
        case ValueKind::Text:
          out += CsvField(v.Text);
          break;
        case ValueKind::Boolean:
          out += v.Number != 0 ? "TRUE" : "FALSE";
          break;
        case ValueKind::Error:
          out += ErrorText(v.Error);
          break;
        default:
          break;
      }
    }
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int Run(const std::vector<std::string>& args) {
  try {
    if (!args.empty() && args[0] == "pdf") {
      if (!XlsPdfVerb) throw Failure("this numora-cli was built without the windows: no pdf");
      return XlsPdfVerb(args);
    }
    if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
    if (args.size() == 2 && args[0] == "build") return Build(args[1]);
    if ((args.size() == 2 || args.size() == 4) && args[0] == "csv") {
      int sheet = 0;
      if (args.size() == 4) {
        if (args[2] != "--sheet") throw Failure("unknown option '" + args[2] + "'");
        auto r = std::from_chars(args[3].data(), args[3].data() + args[3].size(), sheet);
        if (r.ec != std::errc() || r.ptr != args[3].data() + args[3].size())
          throw Failure("--sheet needs a number, not '" + args[3] + "'");
      }
      return Csv(args[1], sheet);
    }
    std::fprintf(stderr, "usage: numora-cli %s\n", kUsage);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "numora-cli xls: %s\n", e.what());
    return 1;
  }
}

}  // namespace

NUMORA_CLI_COMMAND(xls, "xls", kUsage, Run);

}  // namespace numora::cli

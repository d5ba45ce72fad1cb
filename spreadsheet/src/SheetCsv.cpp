// Reading and writing comma-separated text.

#include "numora/sheet/SheetCsv.h"

#include <algorithm>

#include "numora/engine/NmLocale.h"

namespace numora::sheet {

char LocaleCsvSeparator() {
  return DecimalSeparator() == "," ? ';' : ',';
}

char GuessCsvSeparator(std::string_view text) {
  int comma = 0, semicolon = 0, tab = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    comma += c == ',';
    semicolon += c == ';';
    tab += c == '\t';
  }
  const char locale = LocaleCsvSeparator();
  const int best = std::max({comma, semicolon, tab});
  if (best == 0) return locale;
  const int localeCount = locale == ',' ? comma : locale == ';' ? semicolon : tab;
  if (localeCount == best) return locale;
  return best == comma ? ',' : best == semicolon ? ';' : '\t';
}

std::vector<std::vector<std::string>> ParseCsv(std::string_view text, char separator) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, fieldStarted = false;
  auto endField = [&] {
    row.push_back(std::move(field));
    field.clear();
    fieldStarted = false;
  };
  auto endRow = [&] {
    endField();
    rows.push_back(std::move(row));
    row.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"' && !fieldStarted) {
      quoted = fieldStarted = true;
    } else if (c == separator) {
      endField();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRow();
    } else {
      field += c;
      fieldStarted = true;
    }
  }
  if (quoted || fieldStarted || !row.empty()) endRow();
  return rows;
}

std::string CsvText(const std::vector<std::vector<std::string>>& rows, char separator) {
  std::string out;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i) out += separator;
      const std::string& f = row[i];
      const bool quote =
          f.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos ||
          (!f.empty() && (f.front() == ' ' || f.back() == ' '));
      if (!quote) {
        out += f;
        continue;
      }
      out += '"';
      for (char c : f) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

void ReadCsvInto(Sheet& sheet, std::string_view text, char separator) {
  const auto rows = ParseCsv(text, separator);
  UpdateBatch batch(sheet.Book(), "Open text");
  sheet.ClearSheet();
  for (size_t r = 0; r < rows.size() && r < static_cast<size_t>(kMaxRows); ++r) {
    for (size_t c = 0; c < rows[r].size() && c < static_cast<size_t>(kMaxColumns); ++c) {
      const std::string& f = rows[r][c];
      if (f.empty()) continue;
      Cell cell = sheet.GetCell(static_cast<int>(c), static_cast<int>(r));
      if (f.front() == '=')
        cell.SetTextRaw(f);
      else
        cell.SetText(f);
    }
  }
}

std::string SheetAsCsv(Sheet& sheet, char separator) {
  const NumberFormats& formats = sheet.Book().Formats();
  std::vector<std::vector<std::string>> rows(static_cast<size_t>(sheet.UsedRows()));
  for (int r = 0; r < sheet.UsedRows(); ++r) {
    auto& row = rows[static_cast<size_t>(r)];
    for (int c = 0; c < sheet.UsedColumns(); ++c) {
      Cell cell = sheet.GetCell(c, r);
      // The value as shown, also while the window shows formulas.
      if (!cell.IsEmpty())
        row.push_back(FormatValue(cell.Value(), formats.Code(cell.Style().Format)).Text);
      else
        row.emplace_back();
    }
  }
  return CsvText(rows, separator);
}

}  // namespace numora::sheet

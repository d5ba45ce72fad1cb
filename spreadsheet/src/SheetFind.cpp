// Find and Replace over the cells of a workbook.

#include "numora/sheet/SheetFind.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace numora::sheet {

namespace {

icu::UnicodeString U(std::string_view s) {
  return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

std::string Utf8(const icu::UnicodeString& s) {
  std::string out;
  s.toUTF8String(out);
  return out;
}

// Whether text[at, at + what.length()) is what under the options.
bool MatchesAt(const icu::UnicodeString& text, int32_t at, const icu::UnicodeString& what,
               bool matchCase) {
  if (at + what.length() > text.length()) return false;
  if (matchCase) return text.compare(at, what.length(), what) == 0;
  return text.caseCompare(at, what.length(), what, U_FOLD_CASE_DEFAULT) == 0;
}

bool WholeMatches(const icu::UnicodeString& text, const icu::UnicodeString& what, bool matchCase) {
  return matchCase ? text == what : text.caseCompare(what, U_FOLD_CASE_DEFAULT) == 0;
}

// The non-empty cells of a sheet, row by row and left to right.
std::vector<CellPos> CellsInOrder(Sheet& sheet) {
  std::vector<CellPos> cells;
  const int index = sheet.Index();
  sheet.VisitCells([&](int col, int row) {
    if (!sheet.GetCell(col, row).IsEmpty()) cells.push_back(CellPos{index, col, row});
  });
  std::sort(cells.begin(), cells.end(), [](const CellPos& a, const CellPos& b) {
    return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
  });
  return cells;
}

bool CellMatches(Workbook& book, const FindOptions& options, const CellPos& at) {
  return TextMatches(SearchedText(book.GetSheet(at.Sheet).GetCell(at.Col, at.Row), options.In),
                     options);
}

// Search order across sheets: row by row within a sheet, the sheets in their order.
bool Before(const CellPos& a, const CellPos& b) {
  if (a.Sheet != b.Sheet) return a.Sheet < b.Sheet;
  return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
}

}  // namespace

bool TextMatches(std::string_view text, const FindOptions& options) {
  if (options.What.empty()) return false;
  const icu::UnicodeString t = U(text), w = U(options.What);
  if (options.WholeCell) return WholeMatches(t, w, options.MatchCase);
  for (int32_t at = 0; at + w.length() <= t.length(); ++at)
    if (MatchesAt(t, at, w, options.MatchCase)) return true;
  return false;
}

int ReplaceInText(std::string& text, const FindOptions& options, std::string_view with) {
  if (options.What.empty()) return 0;
  const icu::UnicodeString t = U(text), w = U(options.What), r = U(with);
  if (options.WholeCell) {
    if (!WholeMatches(t, w, options.MatchCase)) return 0;
    text = std::string(with);
    return 1;
  }
  icu::UnicodeString out;
  int count = 0;
  for (int32_t at = 0; at < t.length();) {
    if (MatchesAt(t, at, w, options.MatchCase)) {
      out += r;
      at += w.length();
      ++count;
    } else {
      out += t.charAt(at);
      ++at;
    }
  }
  if (count > 0) text = Utf8(out);
  return count;
}

std::string SearchedText(const Cell& cell, FindIn in) {
  if (cell.IsEmpty()) return {};
  return in == FindIn::Formulas ? cell.Text() : cell.DisplayText();
}

std::vector<CellPos> FindAll(Workbook& book, const FindOptions& options, int sheet) {
  std::vector<CellPos> found;
  if (options.What.empty()) return found;
  const int first = options.AllSheets ? 0 : sheet;
  const int last = options.AllSheets ? book.SheetCount() - 1 : sheet;
  for (int s = first; s <= last; ++s) {
    for (const CellPos& at : CellsInOrder(book.GetSheet(s)))
      if (CellMatches(book, options, at)) found.push_back(at);
  }
  return found;
}

std::optional<CellPos> FindNext(Workbook& book, const FindOptions& options, CellPos from,
                                bool backwards) {
  const std::vector<CellPos> all = FindAll(book, options, from.Sheet);
  if (all.empty()) return std::nullopt;
  if (!backwards) {
    auto it = std::upper_bound(all.begin(), all.end(), from, Before);
    return it == all.end() ? all.front() : *it;
  }
  auto it = std::lower_bound(all.begin(), all.end(), from, Before);
  return it == all.begin() ? all.back() : *(it - 1);
}

bool CanReplace(Workbook& book, const FindOptions& options, CellPos at) {
  Cell cell = book.GetSheet(at.Sheet).GetCell(at.Col, at.Row);
  if (options.In == FindIn::Values && cell.IsFormula()) return false;
  // An array formula's parts change only together, through the formula itself.
  if (cell.IsArrayFormula()) return false;
  // A value is replaced in its text as typed, which must hold the match as well.
  return TextMatches(cell.Text(), options) && TextMatches(SearchedText(cell, options.In), options);
}

bool ReplaceCell(Workbook& book, const FindOptions& options, CellPos at, std::string_view with) {
  if (!CanReplace(book, options, at)) return false;
  Cell cell = book.GetSheet(at.Sheet).GetCell(at.Col, at.Row);
  std::string text = cell.Text();
  ReplaceInText(text, options, with);
  UpdateBatch batch(book, "Replace");
  cell.SetText(text);
  return true;
}

int ReplaceAll(Workbook& book, const FindOptions& options, std::string_view with, int sheet,
               int* failed) {
  int changed = 0, bad = 0;
  {
    UpdateBatch batch(book, "Replace");
    for (const CellPos& at : FindAll(book, options, sheet)) {
      try {
        if (ReplaceCell(book, options, at, with)) ++changed;
      } catch (const SheetError&) {
        ++bad;
      }
    }
  }
  if (failed) *failed = bad;
  return changed;
}

}  // namespace numora::sheet

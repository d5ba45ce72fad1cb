// Series for the fill handle and the Fill Series command.

#include "numora/sheet/SheetSeries.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "SheetInternal.h"
#include "numora/sheet/NumberFormat.h"

namespace numora::sheet {

namespace {

// ---- dates of the 1900 system ----

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long DaysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

struct Civil {
  long Y;
  unsigned M, D;
};

Civil CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return Civil{y + (m <= 2), m, d};
}

const long kEpoch = DaysFromCivil(1899, 12, 30);

// The 1900 system counts a 29 February 1900 (serial 60) that never was: serials before it
// are one day off the calendar.
Civil SerialToCivil(long serial) {
  if (serial == 60) return Civil{1900, 2, 29};
  return CivilFromDays(kEpoch + serial + (serial < 60 ? 1 : 0));
}

long CivilToSerial(long y, unsigned m, unsigned d) {
  if (y == 1900 && m == 2 && d == 29) return 60;
  const long days = DaysFromCivil(y, m, d) - kEpoch;
  return days < 61 ? days - 1 : days;
}

unsigned DaysInMonth(long y, unsigned m) {
  static constexpr std::array<unsigned, 12> kDays{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0 || y == 1900;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

// ---- names ----

const std::array<std::vector<std::string>, 4> kNameLists{{
    {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"},
}};

enum class Case : uint8_t { Lower, Upper, Title };

struct NameAt {
  int List = -1;
  int Index = -1;
  Case Style = Case::Title;
};

NameAt FindName(const std::string& text) {
  const std::string lower = AsciiLower(text);
  // "May" is in both month lists: the short list is looked at first, either gives May.
  for (int list = 0; list < 4; ++list) {
    const auto& names = kNameLists[static_cast<size_t>(list)];
    for (size_t i = 0; i < names.size(); ++i) {
      if (AsciiLower(names[i]) != lower) continue;
      NameAt at{list, static_cast<int>(i), Case::Title};
      if (text == AsciiUpper(text) && text != lower)
        at.Style = Case::Upper;
      else if (text == lower)
        at.Style = Case::Lower;
      return at;
    }
  }
  return {};
}

std::string NameText(int list, int index, Case style) {
  const std::string& name = kNameLists[static_cast<size_t>(list)][static_cast<size_t>(index)];
  if (style == Case::Upper) return AsciiUpper(name);
  if (style == Case::Lower) return AsciiLower(name);
  return name;
}

// A text ending in a whole number: "Item " and 9.
struct Numbered {
  std::string Prefix;
  long long Number = 0;
  size_t Digits = 0;  // with the leading zeros typed
};

std::optional<Numbered> SplitNumbered(const std::string& text) {
  size_t start = text.size();
  while (start > 0 && text[start - 1] >= '0' && text[start - 1] <= '9') --start;
  const size_t digits = text.size() - start;
  if (digits == 0 || digits > 15 || start == 0) return std::nullopt;
  return Numbered{text.substr(0, start), std::atoll(text.c_str() + start), digits};
}

// The equal step between the numbers of a run, when there is one.
std::optional<double> EqualStep(const std::vector<double>& v) {
  const double step = v[1] - v[0];
  for (size_t i = 2; i < v.size(); ++i) {
    const double d = v[i] - v[i - 1];
    const double scale = std::max({1.0, std::fabs(v[i]), std::fabs(v[i - 1])});
    if (std::fabs(d - step) > 1e-9 * scale) return std::nullopt;
  }
  return step;
}

int MonthsBetween(double a, double b) {
  const Civil x = SerialToCivil(static_cast<long>(std::floor(a)));
  const Civil y = SerialToCivil(static_cast<long>(std::floor(b)));
  return static_cast<int>((y.Y - x.Y) * 12 + static_cast<long>(y.M) - static_cast<long>(x.M));
}

std::vector<std::optional<CellValue>> NumberRun(const std::vector<SeriesCell>& run, int count) {
  std::vector<std::optional<CellValue>> out(static_cast<size_t>(count));
  const auto n = static_cast<int>(run.size());
  bool dates = true;
  std::vector<double> v;
  for (const SeriesCell& c : run) {
    v.push_back(c.Value.Number);
    dates = dates && c.IsDate;
  }
  if (n == 1) {
    if (!dates) return out;  // a single number is copied
    for (int k = 0; k < count; ++k)
      out[static_cast<size_t>(k)] = CellValue::FromNumber(v[0] + k + 1);
    return out;
  }
  if (dates) {
    // Dates a whole number of months apart (same day, or the month's last day when the day
    // does not exist) go on by months.
    const int months = MonthsBetween(v[0], v[1]);
    bool byMonths = months != 0;
    for (int i = 1; i < n && byMonths; ++i)
      byMonths = AddMonths(v[0], months * i) == v[static_cast<size_t>(i)];
    if (byMonths) {
      for (int k = 0; k < count; ++k)
        out[static_cast<size_t>(k)] = CellValue::FromNumber(AddMonths(v[0], months * (n + k)));
      return out;
    }
  }
  const std::optional<double> step = EqualStep(v);
  if (!step) return out;
  for (int k = 0; k < count; ++k)
    out[static_cast<size_t>(k)] = CellValue::FromNumber(v[0] + *step * (n + k));
  return out;
}

std::vector<std::optional<CellValue>> TextRun(const std::vector<SeriesCell>& run, int count) {
  std::vector<std::optional<CellValue>> out(static_cast<size_t>(count));
  const auto n = static_cast<int>(run.size());
  // Day and month names of one list.
  std::vector<NameAt> names;
  for (const SeriesCell& c : run) names.push_back(FindName(c.Value.Text));
  bool sameList = names[0].List >= 0;
  for (const NameAt& a : names) sameList = sameList && a.List == names[0].List;
  if (sameList) {
    const int size = static_cast<int>(kNameLists[static_cast<size_t>(names[0].List)].size());
    int step = 1;
    if (n > 1) {
      step = ((names[1].Index - names[0].Index) % size + size) % size;
      for (int i = 2; i < n; ++i)
        if (((names[static_cast<size_t>(i)].Index - names[static_cast<size_t>(i) - 1].Index) %
                 size +
             size) %
                size !=
            step)
          return out;
    }
    const NameAt& last = names.back();
    for (int k = 0; k < count; ++k) {
      const int index = (last.Index + step * (k + 1)) % size;
      out[static_cast<size_t>(k)] =
          CellValue::FromText(NameText(last.List, (index + size) % size, last.Style));
    }
    return out;
  }
  // Texts ending in a number, all with the same start.
  std::vector<Numbered> parts;
  for (const SeriesCell& c : run) {
    std::optional<Numbered> p = SplitNumbered(c.Value.Text);
    if (!p || (!parts.empty() && p->Prefix != parts[0].Prefix)) return out;
    parts.push_back(*p);
  }
  long long step = 1;
  if (n > 1) {
    step = parts[1].Number - parts[0].Number;
    for (int i = 2; i < n; ++i)
      if (parts[static_cast<size_t>(i)].Number - parts[static_cast<size_t>(i) - 1].Number != step)
        return out;
  }
  const Numbered& last = parts.back();
  for (int k = 0; k < count; ++k) {
    // Dragged back past zero the number counts up again (Item 1, Item 0, Item 1, ...),
    // as the everyday spreadsheets do.
    const long long number = std::llabs(last.Number + step * (k + 1));
    std::string digits = std::to_string(number);
    if (digits.size() < last.Digits) digits.insert(0, last.Digits - digits.size(), '0');
    out[static_cast<size_t>(k)] = CellValue::FromText(last.Prefix + digits);
  }
  return out;
}

}  // namespace

double AddMonths(double serial, int months) {
  const double day = std::floor(serial);
  const double time = serial - day;
  const Civil c = SerialToCivil(static_cast<long>(day));
  const long total = c.Y * 12 + static_cast<long>(c.M) - 1 + months;
  const long y = total >= 0 ? total / 12 : (total - 11) / 12;
  const auto m = static_cast<unsigned>(total - y * 12 + 1);
  const unsigned d = std::min(c.D, DaysInMonth(y, m));
  return static_cast<double>(CivilToSerial(y, m, d)) + time;
}

double AddWeekdays(double serial, int days) {
  double at = serial;
  const int dir = days < 0 ? -1 : 1;
  auto weekend = [](double s) {
    const Civil c = SerialToCivil(static_cast<long>(std::floor(s)));
    const long wd = (DaysFromCivil(c.Y, c.M, c.D) % 7 + 10) % 7;  // 0 Monday ... 6 Sunday
    return wd >= 5;
  };
  for (int left = std::abs(days); left > 0;) {
    at += dir;
    if (!weekend(at)) --left;
  }
  return at;
}

std::vector<std::optional<CellValue>> ContinueRun(const std::vector<SeriesCell>& run, int count) {
  std::vector<std::optional<CellValue>> copies(static_cast<size_t>(std::max(0, count)));
  if (run.empty() || count <= 0) return copies;
  bool numbers = true, texts = true;
  for (const SeriesCell& c : run) {
    if (c.IsFormula) return copies;
    numbers = numbers && c.Value.Kind == ValueKind::Number;
    texts = texts && c.Value.Kind == ValueKind::Text && !c.Value.Text.empty();
  }
  if (numbers) return NumberRun(run, count);
  if (texts) return TextRun(run, count);
  return copies;
}

void AutoFill(Sheet& sheet, const Rect& source, FillDirection direction, int count) {
  if (count <= 0) return;
  BookState& book = BookState::Of(sheet);
  const int index = sheet.Index();
  const Rect src = ClipToGrid(source);
  Rect dest = src;
  switch (direction) {
    case FillDirection::Down:
      dest = Rect{src.Left, src.Bottom + 1, src.Right, src.Bottom + count};
      break;
    case FillDirection::Up:
      dest = Rect{src.Left, src.Top - count, src.Right, src.Top - 1};
      break;
    case FillDirection::Right:
      dest = Rect{src.Right + 1, src.Top, src.Right + count, src.Bottom};
      break;
    case FillDirection::Left:
      dest = Rect{src.Left - count, src.Top, src.Left - 1, src.Bottom};
      break;
  }
  if (dest.Left < 0 || dest.Top < 0 || dest.Right >= kMaxColumns || dest.Bottom >= kMaxRows)
    throw SheetError("The filled cells would leave the sheet");
  for (const Rect& m : sheet.MergedAreas())
    if (m.Intersects(dest)) throw SheetError("Cannot fill over merged cells");

  SheetData& data = book.Data(index);
  std::map<std::pair<int, int>, CellCopy> cells;
  for (CellCopy& c : data.Extract(src)) cells.emplace(std::pair{c.Col, c.Row}, std::move(c));
  const bool vertical = direction == FillDirection::Down || direction == FillDirection::Up;
  const bool backwards = direction == FillDirection::Up || direction == FillDirection::Left;
  const int lines = vertical ? src.Width() : src.Height();
  const int length = vertical ? src.Height() : src.Width();
  const NumberFormats& formats = sheet.Book().Formats();

  UpdateBatch batch(sheet.Book(), "Fill");
  book.RecordCells("Fill", index, dest);
  book.UnregisterFormulas(index, dest);
  data.EraseRect(dest);
  for (int line = 0; line < lines; ++line) {
    // The line's cells in the order the series runs.
    std::vector<std::pair<int, int>> at;
    std::vector<SeriesCell> run;
    for (int i = 0; i < length; ++i) {
      const int step = backwards ? length - 1 - i : i;
      const int col = vertical ? src.Left + line : src.Left + step;
      const int row = vertical ? src.Top + step : src.Top + line;
      at.emplace_back(col, row);
      Cell cell = sheet.GetCell(col, row);
      run.push_back(SeriesCell{cell.Value(), IsDateTimeFormat(formats.Code(cell.Style().Format)),
                               cell.IsFormula()});
    }
    const std::vector<std::optional<CellValue>> values = ContinueRun(run, count);
    for (int k = 0; k < count; ++k) {
      const auto [fromCol, fromRow] = at[static_cast<size_t>(k % length)];
      const int col = vertical ? fromCol : (backwards ? src.Left - 1 - k : src.Right + 1 + k);
      const int row = vertical ? (backwards ? src.Top - 1 - k : src.Bottom + 1 + k) : fromRow;
      auto it = cells.find({fromCol, fromRow});
      if (it == cells.end()) continue;
      CellCopy c = it->second;
      const std::optional<CellValue>& v = values[static_cast<size_t>(k)];
      if (v) {
        c.Formula = FormulaRec{};
        c.Rec.Kind = v->Kind == ValueKind::Number ? CellKind::Number : CellKind::Text;
        if (v->Kind == ValueKind::Number)
          c.Rec.Num = v->Number;
        else
          c.Text = v->Text;
      } else if (c.Rec.Kind == CellKind::Formula) {
        // A part of an array formula cannot be repeated: its value is.
        if (c.Formula.InArray())
          FormulaToValue(c);
        else
          c.Formula.Tokens =
              book.Engine->Move(index, fromCol, fromRow, index, col, row, c.Formula.Tokens);
      }
      data.PutCopy(col, row, c);
    }
  }
  book.RegisterFormulas(index, dest);
  book.Engine->NoteModified(index, dest);
  book.Notify(chCells | chFormat, index, dest);
}

void FillSeries(Sheet& sheet, const Rect& selection, const SeriesOptions& o) {
  const Rect r = ClipToGrid(selection);
  const int lines = o.Columns ? r.Width() : r.Height();
  const int length = o.Columns ? r.Height() : r.Width();
  UpdateBatch batch(sheet.Book(), "Fill Series");
  for (int line = 0; line < lines; ++line) {
    const int col0 = o.Columns ? r.Left + line : r.Left;
    const int row0 = o.Columns ? r.Top : r.Top + line;
    Cell first = sheet.GetCell(col0, row0);
    const CellValue start = first.Value();
    if (start.Kind != ValueKind::Number) continue;
    const CellStyle style = first.Style();
    for (int k = 1; k < length; ++k) {
      double v = start.Number;
      const auto whole = static_cast<int>(std::lround(o.Step * k));
      switch (o.Type) {
        case SeriesType::Linear:
          v = start.Number + o.Step * k;
          break;
        case SeriesType::Growth:
          v = start.Number * std::pow(o.Step, k);
          break;
        case SeriesType::Date:
          if (o.Unit == DateUnit::Day) v = start.Number + whole;
          if (o.Unit == DateUnit::Weekday) v = AddWeekdays(start.Number, whole);
          if (o.Unit == DateUnit::Month) v = AddMonths(start.Number, whole);
          if (o.Unit == DateUnit::Year) v = AddMonths(start.Number, 12 * whole);
          break;
      }
      if (!std::isfinite(v)) break;
      if (o.Stop) {
        const bool rising = o.Type == SeriesType::Growth ? v >= start.Number : o.Step >= 0;
        if (rising ? v > *o.Stop : v < *o.Stop) break;
      }
      Cell cell = sheet.GetCell(o.Columns ? col0 : col0 + k, o.Columns ? row0 + k : row0);
      cell.SetValue(CellValue::FromNumber(v));
      cell.SetStyle(style);
    }
  }
}

}  // namespace numora::sheet

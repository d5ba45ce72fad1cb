// Conditional formats and data validation of a sheet: their formulas read once at the
// top-left cell of each rule's first area and calculated at the cell they are applied to
// (relative references moving with it); the tab colour and the page set-up.

#include <cmath>

#include "SheetInternal.h"

namespace numora::sheet {

namespace {

bool Truthy(const CellValue& v) {
  return (v.Kind == ValueKind::Boolean || v.Kind == ValueKind::Number) && v.Number != 0;
}

// Whether a value compared with its limits keeps to the comparison: ToFirst and ToSecond
// are the value's order against the first and second limit, Limits the first limit's order
// against the second.
bool Holds(Comparison op, int toFirst, int toSecond, int limits) {
  switch (op) {
    case Comparison::Between:
    case Comparison::NotBetween: {
      // The lower limit may come second.
      const int toLow = limits <= 0 ? toFirst : toSecond;
      const int toHigh = limits <= 0 ? toSecond : toFirst;
      const bool inside = toLow >= 0 && toHigh <= 0;
      return op == Comparison::Between ? inside : !inside;
    }
    case Comparison::Equal:
      return toFirst == 0;
    case Comparison::NotEqual:
      return toFirst != 0;
    case Comparison::Greater:
      return toFirst > 0;
    case Comparison::Less:
      return toFirst < 0;
    case Comparison::GreaterOrEqual:
      return toFirst >= 0;
    case Comparison::LessOrEqual:
      return toFirst <= 0;
  }
  return false;
}

bool TwoLimits(Comparison op) {
  return op == Comparison::Between || op == Comparison::NotBetween;
}

// Characters of a UTF-8 text.
size_t Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The rules' formulas of a sheet and their calculation at a cell.
class RuleFormulas {
 public:
  explicit RuleFormulas(const Sheet& sheet)
      : book_(BookState::Of(sheet)), index_(sheet.Index()), data_(book_.Data(index_)) {
    if (!data_.RuleTokens.empty()) return;
    for (const ConditionalFormat& f : data_.CondFormats)
      for (const ConditionalRule& r : f.Rules) Read(f.Areas, r.Formula1, r.Formula2);
    for (const Validation& v : data_.Validations) Read(v.Areas, v.Formula1, v.Formula2);
  }

  const formula::FormulaPtr& Tokens(size_t rule, int which) const {
    return data_.RuleTokens[rule][size_t(which)];
  }
  // A formula's value at a cell (#NAME? when it could not be read).
  CellValue At(size_t rule, int which, int col, int row) const {
    const formula::FormulaPtr& t = Tokens(rule, which);
    if (!t) return CellValue::FromError(ErrorCode::Name);
    return book_.Engine->Evaluate(index_, col, row, *t);
  }
  std::vector<CellValue> AllAt(size_t rule, int which, int col, int row) const {
    const formula::FormulaPtr& t = Tokens(rule, which);
    if (!t) return {};
    return book_.Engine->EvaluateAll(index_, col, row, *t);
  }
  CellValue Value(int col, int row) const { return book_.ValueAt(index_, col, row); }
  // The value compared with the rule's limits.
  bool Compare(size_t rule, Comparison op, const CellValue& v, int col, int row) const {
    const CellValue first = At(rule, 0, col, row);
    if (first.Kind == ValueKind::Error) return false;
    int toSecond = 0, limits = 0;
    if (TwoLimits(op)) {
      const CellValue second = At(rule, 1, col, row);
      if (second.Kind == ValueKind::Error) return false;
      toSecond = FormulaEngine::Compare(v, second);
      limits = FormulaEngine::Compare(first, second);
    }
    return Holds(op, FormulaEngine::Compare(v, first), toSecond, limits);
  }

 private:
  void Read(const std::vector<Rect>& areas, const std::string& f1, const std::string& f2) {
    std::array<formula::FormulaPtr, 2> tokens;
    const Rect at = areas.empty() ? Rect{} : areas.front();
    const std::string* texts[2] = {&f1, &f2};
    for (int i = 0; i < 2; ++i) {
      if (texts[i]->empty()) continue;
      try {
        tokens[size_t(i)] = book_.Engine->Parse(index_, at.Left, at.Top, *texts[i], false);
      } catch (const SheetError&) {
        // A formula this workbook cannot read holds nowhere.
      }
    }
    data_.RuleTokens.push_back(std::move(tokens));
  }

  BookState& book_;
  int index_;
  SheetData& data_;
};

bool Covers(const std::vector<Rect>& areas, int col, int row) {
  for (const Rect& a : areas)
    if (a.Contains(col, row)) return true;
  return false;
}

}  // namespace

void ConditionalStyle::ApplyTo(CellStyle& style) const {
  if (FontColor) style.FontColor = *FontColor;
  style.FontStyle = uint8_t((style.FontStyle & ~FontStyleMask) | (FontStyle & FontStyleMask));
  for (size_t i = 0; i < Edges.size(); ++i)
    if (Edges[i]) style.Edges[i] = *Edges[i];
  if (Fill) style.Fill = *Fill;
  if (BrushBackground) style.BrushBackground = *BrushBackground;
  if (BrushForeground) style.BrushForeground = *BrushForeground;
}

CellStyle Cell::ShownStyle() const {
  CellStyle s = Style();
  if (auto rule = sheet_->ConditionalStyleAt(col_, row_)) rule->ApplyTo(s);
  return s;
}

const std::vector<ConditionalFormat>& Sheet::ConditionalFormats() const {
  return data_->CondFormats;
}

void Sheet::SetConditionalFormats(std::vector<ConditionalFormat> formats) {
  data_->CondFormats = std::move(formats);
  data_->RuleTokens.clear();
  book_->state_->Notify(chFormat, Index(), Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
}

std::optional<ConditionalStyle> Sheet::ConditionalStyleAt(int col, int row) const {
  if (data_->CondFormats.empty()) return std::nullopt;
  std::optional<RuleFormulas> formulas;
  size_t rule = 0;
  for (const ConditionalFormat& f : data_->CondFormats) {
    if (!Covers(f.Areas, col, row)) {
      rule += f.Rules.size();
      continue;
    }
    if (!formulas) formulas.emplace(*this);
    for (const ConditionalRule& r : f.Rules) {
      const size_t at = rule++;
      bool holds;
      if (r.IsFormula) {
        holds = Truthy(formulas->At(at, 0, col, row));
      } else {
        const CellValue v = formulas->Value(col, row);
        holds = v.Kind != ValueKind::Error && formulas->Compare(at, r.Op, v, col, row);
      }
      if (holds) return r.Style;
    }
  }
  return std::nullopt;
}

const std::vector<Validation>& Sheet::Validations() const {
  return data_->Validations;
}

void Sheet::SetValidations(std::vector<Validation> validations) {
  data_->Validations = std::move(validations);
  data_->RuleTokens.clear();
}

const Validation* Sheet::ValidationAt(int col, int row) const {
  for (const Validation& v : data_->Validations)
    if (Covers(v.Areas, col, row)) return &v;
  return nullptr;
}

namespace {

// Where a validation's formulas stand among a sheet's rule formulas.
size_t RuleIndex(const SheetData& d, const Validation* v) {
  size_t n = 0;
  for (const ConditionalFormat& f : d.CondFormats) n += f.Rules.size();
  return n + size_t(v - d.Validations.data());
}

}  // namespace

std::vector<std::string> Sheet::ValidationList(int col, int row) const {
  const Validation* v = ValidationAt(col, row);
  if (!v || v->Type != ValidationType::List) return {};
  RuleFormulas formulas(*this);
  std::vector<std::string> items;
  const std::vector<CellValue> values = formulas.AllAt(RuleIndex(*data_, v), 0, col, row);
  // A list written out is one text, its items apart by commas (or by the nulls of a file).
  if (values.size() == 1 && values.front().Kind == ValueKind::Text && !v->Formula1.empty() &&
      v->Formula1.front() == '"') {
    const std::string& text = values.front().Text;
    const char separator = text.find('\0') != std::string::npos ? '\0' : ',';
    size_t from = 0;
    while (from <= text.size()) {
      size_t to = text.find(separator, from);
      if (to == std::string::npos) to = text.size();
      items.push_back(text.substr(from, to - from));
      from = to + 1;
    }
    return items;
  }
  for (const CellValue& c : values) {
    switch (c.Kind) {
      case ValueKind::Text:
        if (!c.Text.empty()) items.push_back(c.Text);
        break;
      case ValueKind::Number:
        items.push_back(FormulaNumberText(c.Number));
        break;
      case ValueKind::Boolean:
        items.push_back(c.Number != 0 ? "TRUE" : "FALSE");
        break;
      case ValueKind::Error:
        items.push_back(ErrorText(c.Error));
        break;
      case ValueKind::Empty:
        break;
    }
  }
  return items;
}

bool Sheet::ValueAllowed(int col, int row) const {
  const Validation* v = ValidationAt(col, row);
  if (!v || v->Type == ValidationType::Any) return true;
  RuleFormulas formulas(*this);
  const size_t rule = RuleIndex(*data_, v);
  const CellValue value = formulas.Value(col, row);
  if (value.Kind == ValueKind::Empty) return v->AllowBlank;
  switch (v->Type) {
    case ValidationType::Any:
      return true;
    case ValidationType::Custom:
      return Truthy(formulas.At(rule, 0, col, row));
    case ValidationType::List: {
      const std::string shown = value.Kind == ValueKind::Number ? FormulaNumberText(value.Number)
                                : value.Kind == ValueKind::Text ? value.Text
                                                                : std::string();
      for (const std::string& item : ValidationList(col, row))
        if (FormulaEngine::Compare(CellValue::FromText(shown), CellValue::FromText(item)) == 0)
          return true;
      return false;
    }
    case ValidationType::TextLength: {
      const std::string text = value.Kind == ValueKind::Text     ? value.Text
                               : value.Kind == ValueKind::Number ? FormulaNumberText(value.Number)
                                                                 : std::string();
      return formulas.Compare(rule, v->Op, CellValue::FromNumber(double(Length(text))), col, row);
    }
    case ValidationType::Whole:
    case ValidationType::Decimal:
    case ValidationType::Date:
    case ValidationType::Time:
      if (value.Kind != ValueKind::Number) return false;
      if (v->Type == ValidationType::Whole && value.Number != std::floor(value.Number))
        return false;
      return formulas.Compare(rule, v->Op, value, col, row);
  }
  return true;
}

namespace {

// Areas moved by a shift, and formula texts read at the first area's former corner written
// for its new one; false when no area is left. The formulas' references follow the shift as
// a formula's in the cell at the new corner do: relative ones stay with the rule's cells,
// absolute ones follow the cells they name.
bool MoveAreas(BookState& book, int sheet, const Shift& s, std::vector<Rect>& areas,
               const std::vector<std::string*>& texts) {
  if (areas.empty()) return false;
  const Rect was = areas.front();
  std::vector<Rect> moved;
  for (Rect a : areas)
    if (s.MoveRange(sheet, a.Left, a.Top, a.Right, a.Bottom)) moved.push_back(a);
  if (moved.empty()) return false;
  const Rect now = moved.front();
  const bool cornerMoved = now.Left != was.Left || now.Top != was.Top;
  // The formulas read at the former corner read alike (relative parts being offsets) at
  // the cell the new corner came from.
  int fromCol = now.Left, fromRow = now.Top;
  s.Unmove(fromCol, fromRow);
  for (std::string* text : texts) {
    if (text->empty()) continue;
    try {
      const formula::FormulaPtr t = book.Engine->Parse(sheet, was.Left, was.Top, *text, false);
      std::string shifted =
          book.Engine->PrintShifted(sheet, fromCol, fromRow, now.Left, now.Top, s, *t);
      if (cornerMoved || shifted != book.Engine->Print(sheet, was.Left, was.Top, *t, false))
        *text = std::move(shifted);
    } catch (const SheetError&) {
      // Unreadable here: the text stays as the file gave it.
    }
  }
  areas = std::move(moved);
  return true;
}

}  // namespace

void MoveRules(BookState& book, SheetData& d, const Shift& s) {
  std::vector<ConditionalFormat> formats;
  for (ConditionalFormat f : d.CondFormats) {
    // The rules share the areas: their formulas move from the same corner.
    std::vector<std::string*> texts;
    for (ConditionalRule& r : f.Rules) {
      texts.push_back(&r.Formula1);
      texts.push_back(&r.Formula2);
    }
    if (MoveAreas(book, s.Sheet, s, f.Areas, texts)) formats.push_back(std::move(f));
  }
  std::vector<Validation> validations;
  for (Validation v : d.Validations)
    if (MoveAreas(book, s.Sheet, s, v.Areas, {&v.Formula1, &v.Formula2}))
      validations.push_back(std::move(v));
  d.CondFormats = std::move(formats);
  d.Validations = std::move(validations);
  d.RuleTokens.clear();
}

const std::optional<PageSettings>& Sheet::PageSetup() const {
  return data_->PageSetup;
}

void Sheet::SetPageSetup(std::optional<PageSettings> settings) {
  data_->PageSetup = std::move(settings);
}

std::optional<uint8_t> Sheet::TabColor() const {
  return data_->TabColor;
}

void Sheet::SetTabColor(std::optional<uint8_t> color) {
  if (data_->TabColor == color) return;
  data_->TabColor = color;
  book_->state_->Notify(chSheets, Index(), Rect{0, 0, -1, -1});
}

}  // namespace numora::sheet

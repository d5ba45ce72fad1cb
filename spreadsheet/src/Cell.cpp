// A cell: its text, formula, value and style.

#include <algorithm>
#include <cmath>
#include <functional>

#include "SheetInternal.h"
#include "numora/engine/NmLocale.h"
#include "numora/sheet/Workbook.h"

namespace numora::sheet {

// Where the decimal separator is a comma, formulas are typed with "," in numbers and ";"
// between arguments; they are kept with "." and "," inside.
static std::string ConvertFormula(std::string_view f, bool toLocal) {
  if (DecimalSeparator() != ",") return std::string(f);
  std::string out;
  char quote = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      continue;
    }
    if (c == '"' || c == '\'') {
      quote = c;
      out += c;
      continue;
    }
    bool betweenDigits = i > 0 && i + 1 < f.size() && digit(f[i - 1]) && digit(f[i + 1]);
    if (toLocal) {
      if (c == ',')
        c = ';';
      else if (c == '.' && betweenDigits)
        c = ',';
    } else {
      if (c == ';')
        c = ',';
      else if (c == ',' && betweenDigits)
        c = '.';
    }
    out += c;
  }
  return out;
}

static SheetData& DataOf(const Cell& c, BookState*& book, int& sheet) {
  book = &BookState::Of(c.GetSheet());
  sheet = book->IndexOf(&c.GetSheet());
  return book->Data(sheet);
}

bool Cell::IsEmpty() const {
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  return !rec || rec->Kind == CellKind::Empty;
}

bool Cell::IsFormula() const {
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  return rec && rec->Kind == CellKind::Formula;
}

std::string Cell::Text() const {
  BookState* book;
  int sheet;
  const SheetData& d = DataOf(*this, book, sheet);
  const CellRec* rec = d.Find(col_, row_);
  if (!rec) return {};
  switch (rec->Kind) {
    case CellKind::Number: {
      const std::string& code = book->Formats.Code(book->Styles[rec->Style].Format);
      if (IsDateTimeFormat(code) && rec->Num >= 0 && rec->Num < 2958466)
        return DateEditText(rec->Num);
      return EditText(rec->Num, code.find('%') != std::string::npos);
    }
    case CellKind::Text:
      return d.Texts[rec->Ref];
    case CellKind::Boolean:
      return rec->Small ? "TRUE" : "FALSE";
    case CellKind::Error:
      return ErrorText(static_cast<ErrorCode>(rec->Small));
    case CellKind::Formula: {
      const FormulaRec& f = d.Formulas[rec->Ref];
      // An array formula's tokens read from its master cell.
      int c = f.InArray() ? f.Array.Left : col_, r = f.InArray() ? f.Array.Top : row_;
      std::string text =
          "=" + ConvertFormula(book->Engine->Print(sheet, c, r, *f.Tokens, book->R1C1), true);
      return f.InArray() ? "{" + text + "}" : text;
    }
    case CellKind::Empty:
      break;
  }
  return {};
}

std::string Cell::FormulaText(bool r1c1) const {
  BookState* book;
  int sheet;
  const SheetData& d = DataOf(*this, book, sheet);
  const CellRec* rec = d.Find(col_, row_);
  if (!rec || rec->Kind != CellKind::Formula) return {};
  const FormulaRec& f = d.Formulas[rec->Ref];
  int c = f.InArray() ? f.Array.Left : col_, r = f.InArray() ? f.Array.Top : row_;
  return book->Engine->Print(sheet, c, r, *f.Tokens, r1c1);
}

void Cell::SetText(std::string_view text) {
  BookState* book;
  int sheet;
  SheetData& d = DataOf(*this, book, sheet);
  if (Rect a = ArrayArea(); a.Right >= a.Left && !a.IsSingleCell())
    throw SheetError("A part of an array formula cannot be changed: select " +
                     RangeReferenceText(a) + " and enter it again");
  if (text.size() > 1 && text[0] == '=') {
    auto tokens =
        book->Engine->Parse(sheet, col_, row_, ConvertFormula(text.substr(1), false), book->R1C1);
    book->RecordCells("Typing", sheet, CellRect(col_, row_));
    book->WriteCell(sheet, col_, row_, CellKind::Formula, 0, {}, 0, tokens);
  } else {
    TypedValue t = RecogniseTyped(text);
    ErrorCode err;
    book->RecordCells("Typing", sheet, CellRect(col_, row_));
    if (t.Kind == CellKind::Number) {
      if (!t.DateCode.empty()) {
        // A date keeps a date format the cell has, else takes one that shows it as typed.
        CellRec& rec = d.Ensure(col_, row_);
        if (!IsDateTimeFormat(book->Formats.Code(book->Styles[rec.Style].Format))) {
          CellStyle s = book->Styles[rec.Style];
          s.Format = static_cast<uint16_t>(book->Formats.Add(t.DateCode));
          rec.Style = book->StyleId(s);
        }
      }
      if (t.Currency && !t.Percent) {
        // A currency shows as typed unless the cell already has a currency format.
        CellRec& rec = d.Ensure(col_, row_);
        const std::string& code = book->Formats.Code(book->Styles[rec.Style].Format);
        if (code.find('$') == std::string::npos) {
          CellStyle s = book->Styles[rec.Style];
          s.Format = t.HasDecimals ? 7 : 5;
          rec.Style = book->StyleId(s);
        }
      }
      if (t.Percent) {
        CellRec& rec = d.Ensure(col_, row_);
        const std::string& code = book->Formats.Code(book->Styles[rec.Style].Format);
        if (code.find('%') == std::string::npos) {
          CellStyle s = book->Styles[rec.Style];
          s.Format = t.HasDecimals ? 10 : 9;
          rec.Style = book->StyleId(s);
        }
      }
      book->WriteCell(sheet, col_, row_, CellKind::Number, t.Number, {}, 0, {});
    } else if (t.Kind == CellKind::Boolean) {
      book->WriteCell(sheet, col_, row_, CellKind::Boolean, 0, {}, t.Number != 0, {});
    } else if (t.Kind == CellKind::Empty) {
      book->WriteCell(sheet, col_, row_, CellKind::Empty, 0, {}, 0, {});
    } else if (ErrorFromText(text, err)) {
      book->WriteCell(sheet, col_, row_, CellKind::Error, 0, {}, static_cast<uint8_t>(err), {});
    } else {
      book->WriteCell(sheet, col_, row_, CellKind::Text, 0, std::string(text), 0, {});
    }
  }
  book->Notify(chCells, sheet, CellRect(col_, row_));
  book->AfterEdit();
}

void Cell::SetTextRaw(std::string_view text) {
  BookState* book;
  int sheet;
  DataOf(*this, book, sheet);
  book->RecordCells("Typing", sheet, CellRect(col_, row_));
  if (text.empty()) {
    book->WriteCell(sheet, col_, row_, CellKind::Empty, 0, {}, 0, {});
  } else {
    book->WriteCell(sheet, col_, row_, CellKind::Text, 0, std::string(text), 0, {});
  }
  book->Notify(chCells, sheet, CellRect(col_, row_));
  book->AfterEdit();
}

void Cell::SetValue(const CellValue& value) {
  BookState* book;
  int sheet;
  DataOf(*this, book, sheet);
  book->RecordCells("Typing", sheet, CellRect(col_, row_));
  switch (value.Kind) {
    case ValueKind::Empty:
      book->WriteCell(sheet, col_, row_, CellKind::Empty, 0, {}, 0, {});
      break;
    case ValueKind::Number:
      book->WriteCell(sheet, col_, row_, CellKind::Number, value.Number, {}, 0, {});
      break;
    case ValueKind::Text:
      book->WriteCell(sheet, col_, row_, CellKind::Text, 0, value.Text, 0, {});
      break;
    case ValueKind::Boolean:
      book->WriteCell(sheet, col_, row_, CellKind::Boolean, 0, {}, value.Number != 0, {});
      break;
    case ValueKind::Error:
      book->WriteCell(sheet, col_, row_, CellKind::Error, 0, {}, static_cast<uint8_t>(value.Error),
                      {});
      break;
  }
  book->Notify(chCells, sheet, CellRect(col_, row_));
  book->AfterEdit();
}

CellValue Cell::Value() const {
  BookState* book;
  int sheet;
  DataOf(*this, book, sheet);
  return book->ValueAt(sheet, col_, row_);
}

Rect Cell::ArrayArea() const {
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  if (!rec || rec->Kind != CellKind::Formula) return Rect{0, 0, -1, -1};
  return sheet_->data_->Formulas[rec->Ref].Array;
}

bool Cell::IsArrayFormula() const {
  Rect r = ArrayArea();
  return r.Right >= r.Left;
}

void Sheet::SetArrayFormula(const Rect& area, std::string_view text) {
  BookState& book = *book_->state_;
  int sheet = Index();
  Rect r = ClipToGrid(area);
  std::string_view body = !text.empty() && text[0] == '=' ? text.substr(1) : text;
  auto tokens = book.Engine->Parse(sheet, r.Left, r.Top, ConvertFormula(body, false), book.R1C1);
  book.RecordCells("Array formula", sheet, r);
  for (int c = r.Left; c <= r.Right; ++c) {
    for (int row = r.Top; row <= r.Bottom; ++row) {
      book.WriteCell(sheet, c, row, CellKind::Formula, 0, {}, 0, tokens);
      CellRec* rec = data_->Find(c, row);
      data_->Formulas[rec->Ref].Array = r;
      // Only the master reads; the other cells show its results.
      if (c != r.Left || row != r.Top) book.Engine->Remove(sheet, c, row);
    }
  }
  book.Engine->NoteFormula(sheet, r.Left, r.Top);
  book.Notify(chCells, sheet, r);
  book.AfterEdit();
}

std::string Cell::DisplayText(int* color) const {
  BookState* book;
  int sheet;
  const SheetData& d = DataOf(*this, book, sheet);
  if (color) *color = -1;
  const CellRec* rec = d.Find(col_, row_);
  if (!rec) return {};
  if (rec->Kind == CellKind::Formula && book->ShowFormulas) return Text();
  FormattedText f = FormatValue(book->ValueAt(sheet, col_, row_),
                                book->Formats.Code(book->Styles[rec->Style].Format));
  if (color) *color = f.Color;
  return f.Text;
}

CellStyle Cell::Style() const {
  const BookState& book = *sheet_->book_->state_;
  const CellRec* rec = sheet_->data_->Find(col_, row_);
  return book.Styles[rec ? rec->Style : sheet_->data_->BaseStyle(col_, row_)];
}

void Cell::SetStyle(const CellStyle& style) {
  sheet_->ModifyStyles(
      CellRect(col_, row_), [&style](CellStyle& s, int, int) { s = style; }, "Format cells");
}

void Cell::SetAlign(HAlign align) {
  sheet_->ModifyStyles(CellRect(col_, row_), [align](CellStyle& s, int, int) { s.Align = align; });
}

void Cell::SetFormat(int formatIndex) {
  if (!sheet_->Book().Formats().Contains(formatIndex))
    throw SheetError("Unknown number format " + std::to_string(formatIndex));
  sheet_->ModifyStyles(CellRect(col_, row_), [formatIndex](CellStyle& s, int, int) {
    s.Format = static_cast<uint16_t>(formatIndex);
  });
}

void Cell::SetFontName(std::string_view name) {
  std::string n(name);
  sheet_->ModifyStyles(CellRect(col_, row_), [&n](CellStyle& s, int, int) { s.FontName = n; });
}

void Cell::SetFontSize(double points) {
  const auto twips = static_cast<uint16_t>(std::lround(std::clamp(points, 1.0, 409.0) * 20));
  sheet_->ModifyStyles(CellRect(col_, row_),
                       [twips](CellStyle& s, int, int) { s.FontTwips = twips; });
}

void Cell::SetFontStyle(uint8_t styleBits) {
  sheet_->ModifyStyles(CellRect(col_, row_), [styleBits](CellStyle& s, int, int) {
    s.FontStyle = styleBits & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
  });
}

void Cell::SetFontColor(uint8_t color) {
  sheet_->ModifyStyles(CellRect(col_, row_),
                       [color](CellStyle& s, int, int) { s.FontColor = color; });
}

void Cell::SetEdge(EdgeSide side, LineStyle style, uint8_t color) {
  sheet_->ModifyStyles(CellRect(col_, row_), [=](CellStyle& s, int, int) {
    s.Edges[side] = Edge{style, color};
  });
}

void Cell::SetBrush(uint8_t background, uint8_t fill) {
  sheet_->ModifyStyles(CellRect(col_, row_), [=](CellStyle& s, int, int) {
    s.BrushBackground = background;
    s.Fill = fill;
  });
}

}  // namespace numora::sheet

#pragma once
// Basic types of the spreadsheet component: positions, values and the cell style.
// Everything is 0-based; rectangles are inclusive on all four sides.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace numora::sheet {

// The grid limits of an Excel 97 workbook.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;

constexpr bool InGrid(int col, int row) {
  return col >= 0 && col < kMaxColumns && row >= 0 && row < kMaxRows;
}

struct Rect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  int Width() const { return Right - Left + 1; }
  int Height() const { return Bottom - Top + 1; }
  bool Contains(int col, int row) const {
    return col >= Left && col <= Right && row >= Top && row <= Bottom;
  }
  bool Intersects(const Rect& r) const {
    return r.Left <= Right && r.Right >= Left && r.Top <= Bottom && r.Bottom >= Top;
  }
  bool IsSingleCell() const { return Left == Right && Top == Bottom; }
  bool operator==(const Rect&) const = default;
};

inline Rect CellRect(int col, int row) {
  return Rect{col, row, col, row};
}

// Cell values. The error codes are those an Excel 97 file stores.
enum class ValueKind : uint8_t { Empty, Number, Text, Boolean, Error };

enum class ErrorCode : uint8_t {
  Null = 0x00,   // #NULL!
  Div0 = 0x07,   // #DIV/0!
  Value = 0x0F,  // #VALUE!
  Ref = 0x17,    // #REF!
  Name = 0x1D,   // #NAME?
  Num = 0x24,    // #NUM!
  NA = 0x2A,     // #N/A
};

// "#DIV/0!" and the others; ErrorFromText answers false for a text that is no error name.
const char* ErrorText(ErrorCode code);
bool ErrorFromText(std::string_view text, ErrorCode& code);

struct CellValue {
  ValueKind Kind = ValueKind::Empty;
  double Number = 0;  // Number; also 1 or 0 for Boolean
  std::string Text;   // Text
  ErrorCode Error = ErrorCode::Null;

  static CellValue FromNumber(double v) { return {ValueKind::Number, v, {}, ErrorCode::Null}; }
  static CellValue FromText(std::string s) {
    return {ValueKind::Text, 0, std::move(s), ErrorCode::Null};
  }
  static CellValue FromBoolean(bool b) {
    return {ValueKind::Boolean, b ? 1.0 : 0.0, {}, ErrorCode::Null};
  }
  static CellValue FromError(ErrorCode e) { return {ValueKind::Error, 0, {}, e}; }
  bool operator==(const CellValue&) const = default;
};

// Horizontal alignments (stored values are those the window and the file use).
enum class HAlign : uint8_t { General = 0, Left = 1, Center = 2, Right = 3, Fill = 4, Justify = 5 };
enum class VAlign : uint8_t { Top = 0, Center = 1, Bottom = 2, Justify = 3 };

// Edge line styles; None (14) doubles as "leave the edge unchanged" in border presets.
enum class LineStyle : uint8_t {
  Default = 0,
  Thin = 1,
  Medium = 2,
  Dashed = 3,
  Dotted = 4,
  Thick = 5,
  Double = 6,
  Hair = 7,
  MediumDashed = 8,
  DashDot = 9,
  MediumDashDot = 10,
  DashDotDot = 11,
  MediumDashDotDot = 12,
  SlantedDashDot = 13,
  None = 14,
};

enum EdgeSide : uint8_t { esLeft = 0, esTop = 1, esRight = 2, esBottom = 3 };

// Font style bits.
enum FontStyleBits : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Brush fill styles: 0 none, 1 solid, 2 to 18 the patterns of an Excel 97 file.
enum FillStyle : uint8_t { fsNone = 0, fsSolid = 1 };

// Palette: the 56 colours of the Excel 97 default palette, black first (index 0), so that
// 2 is red, 5 yellow, 14 silver, 18 light yellow, 34 light green. Index 56 is the system
// window text colour (automatic font colour), 57 the system window background (the default
// brush). An Excel 97 file stores palette index i as i + 8.
constexpr int kPaletteSize = 56;
constexpr uint8_t kColorBlack = 0;
constexpr uint8_t kColorRed = 2;
constexpr uint8_t kColorYellow = 5;
constexpr uint8_t kColorSilver = 14;
constexpr uint8_t kColorLightYellow = 18;
constexpr uint8_t kColorLightGreen = 34;
constexpr uint8_t kColorWindowText = 56;
constexpr uint8_t kColorWindow = 57;
// 0xRRGGBB of a palette index; the two system colours answer black and white.
uint32_t PaletteRgb(int index);

// Built-in number formats by index (the workbook's NumberFormats holds their codes).
enum BuiltInFormat : uint16_t {
  kFormatGeneral = 0,
  kFormatInteger = 1,   // 0
  kFormatMoney = 8,     // $#,##0.00, negatives red in parentheses
  kFormatPercent = 10,  // 0.00%
};

struct Edge {
  LineStyle Style = LineStyle::Default;
  uint8_t Color = kColorBlack;
  bool operator==(const Edge&) const = default;
};

struct CellStyle {
  HAlign Align = HAlign::General;
  VAlign VerticalAlign = VAlign::Bottom;
  bool WordWrap = false;
  uint16_t Format = 0;  // index in the workbook's NumberFormats
  std::string FontName = "Arial";
  uint16_t FontTwips = 200;  // the size in twentieths of a point, as Excel 97 stores it
  uint8_t FontStyle = 0;     // FontStyleBits
  uint8_t FontColor = kColorBlack;
  std::array<Edge, 4> Edges{};  // indexed by EdgeSide
  uint8_t BrushBackground = kColorWindow;
  uint8_t BrushForeground = kColorWindow;
  uint8_t Fill = fsNone;  // FillStyle or an Excel 97 pattern number
  double FontPoints() const { return FontTwips / 20.0; }
  bool operator==(const CellStyle&) const = default;
};

// Column names A..Z, AA.. and position texts.
std::string ColumnName(int col);
// "C12" for a cell; "A1 x C3" when the rectangle is more than one cell.
std::string CellPositionText(const Rect& r);
// "A1" or "A1:C5" (the reference a formula accepts).
std::string RangeReferenceText(const Rect& r);
// "R1C1" or "R1C1:R5C3".
std::string RangeReferenceTextR1C1(const Rect& r);
// A sheet name as a formula writes it before "!": in single quotes (a quote doubled) unless
// it is a plain name that cannot read as a number, a cell, an R1C1 reference or a boolean.
std::string QuotedSheetName(std::string_view name);
// A number as a formula writes it: the shortest text that reads back as the same double,
// "1E+20" style when large or small, whatever the C library's locale.
std::string FormulaNumberText(double v);
// A text constant as a formula writes it: in double quotes, a quote doubled.
std::string FormulaStringText(std::string_view s);

}  // namespace numora::sheet

#pragma once
// The cell commands of the spreadsheet window, as operations on the model so that the
// window stays a thin layer: formatting the selection, border presets, summary formulas
// and the styled writes other windows use.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numora/sheet/Workbook.h"

namespace numora::sheet {

// Change flags of ApplyCellFormat.
enum CellFormatFlags : uint8_t {
  cfAlign = 1u << 0,
  cfFontName = 1u << 1,
  cfFontSize = 1u << 2,
  cfBold = 1u << 3,
  cfItalic = 1u << 4,
  cfUnderline = 1u << 5,
  cfStrikeOut = 1u << 6,
};

// In one batch: for each cell of the selection, the flagged properties; the style bits
// not flagged stay as they were.
void ApplyCellFormat(Sheet& sheet, const Rect& selection, uint8_t flags, HAlign align,
                     uint8_t styleBits, std::string_view fontName, int fontSize);

// The twelve border presets: left, top, right, bottom and inner line styles
// (LineStyle::None keeps an edge unchanged).
constexpr int kBorderPresetCount = 12;
const std::array<LineStyle, 5>& BorderPreset(int preset);
// Applies a preset in one batch; right and bottom lines go on the neighbouring cells' left
// and top edges.
void ApplyBorderPreset(Sheet& sheet, const Rect& selection, int preset);

// Summary functions by index: 0 SUM, 1 AVERAGE, 2 COUNT, 3 MAX, 4 MIN.
constexpr int kSummaryCount = 5;
const char* SummaryFunction(int index);
// Writes "=FUNC(ref)" right of a one-row selection or below its right column otherwise,
// with an R1C1 reference when the workbook uses that style. Answers the target cell.
Cell InsertSummary(Sheet& sheet, const Rect& selection, int index);

// The writes of the tools. Text is read as typed (a number text becomes a number);
// format is a number format index, kKeepFormat to leave the cell's; colours are palette
// indices, an empty fill leaves the background.
constexpr int kKeepFormat = -1;
void SetCellStyled(Sheet& sheet, int col, int row, std::string_view text, int format, HAlign align,
                   bool bottomBorder, bool bold, std::optional<uint8_t> fill,
                   uint8_t fontColor = kColorBlack);
// Text alone, with a font colour when given.
void SetCellText(Sheet& sheet, int col, int row, std::string_view text,
                 std::optional<uint8_t> fontColor, int format);
// A number as the cell's value (no text to be read), bold or not.
void SetCellNumber(Sheet& sheet, int col, int row, double value, int format, bool bold);

}  // namespace numora::sheet

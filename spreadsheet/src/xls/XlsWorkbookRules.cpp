// Conditional formats, data validation and the tab colour of a sheet, from the codec's view
// to the workbook's; the tab colour back into the sheet's kept records.

#include <algorithm>

#include "XlsRecords.h"
#include "XlsRules.h"

namespace numora::xls::detail {

using namespace sheet;

namespace {

std::vector<Rect> Areas(const std::vector<XlsRange>& ranges) {
  std::vector<Rect> out;
  for (const XlsRange& r : ranges)
    if (r.lastRow < kMaxRows) out.push_back(Rect{r.firstCol, r.firstRow, r.lastCol, r.lastRow});
  return out;
}

ConditionalStyle StyleOf(const XlsCfRule& r, const FileColorMap& color) {
  ConditionalStyle s;
  if (r.fontColor >= 0) s.FontColor = color(r.fontColor, kColorBlack);
  s.FontStyleMask = std::uint8_t(r.fontStyleMask);
  s.FontStyle = std::uint8_t(r.fontStyle);
  for (std::size_t e = 0; e < 4; ++e) {
    const int style = r.border[e];
    if (style < 0) continue;
    s.Edges[e] = Edge{style >= 1 && style <= 13 ? LineStyle(style) : LineStyle::Default,
                      style == 0 ? kColorBlack : color(r.borderColor[e], kColorBlack)};
  }
  // A solid fill shows its background colour in a conditional format (a pattern that is
  // not given, with colours that are, is solid too).
  const bool solid =
      r.pattern == 1 || (r.pattern < 0 && (r.patternBack >= 0 || r.patternColor >= 0));
  if (r.pattern == 0) {
    s.Fill = fsNone;
    s.BrushBackground = s.BrushForeground = kColorWindow;
  } else if (solid) {
    s.Fill = fsSolid;
    s.BrushBackground = color(r.patternBack >= 0 ? r.patternBack : r.patternColor, kColorWindow);
  } else if (r.pattern > 1) {
    s.Fill = std::uint8_t(std::min(r.pattern, 18));
    if (r.patternColor >= 0) s.BrushForeground = color(r.patternColor, kColorWindowText);
    if (r.patternBack >= 0) s.BrushBackground = color(r.patternBack, kColorWindow);
  }
  return s;
}

Comparison ComparisonOf(int fileOp) {
  return Comparison(std::clamp(fileOp, 0, 7));
}

}  // namespace

void GiveRules(const XlsSheet& xs, Sheet& sheet, const FileColorMap& color) {
  std::vector<ConditionalFormat> formats;
  for (const XlsCondFormat& f : xs.condFormats) {
    ConditionalFormat out;
    out.Areas = Areas(f.ranges);
    for (const XlsCfRule& r : f.rules) {
      ConditionalRule rule;
      rule.IsFormula = r.type == 2;
      // A comparison of the cell's value numbers its operators from 1, between first.
      if (!rule.IsFormula) {
        if (r.op < 1 || r.op > 8) continue;
        rule.Op = ComparisonOf(r.op - 1);
      }
      rule.Formula1 = r.formula1;
      rule.Formula2 = r.formula2;
      rule.Style = StyleOf(r, color);
      out.Rules.push_back(std::move(rule));
    }
    if (!out.Areas.empty() && !out.Rules.empty()) formats.push_back(std::move(out));
  }
  if (!formats.empty()) sheet.SetConditionalFormats(std::move(formats));

  std::vector<Validation> validations;
  for (const XlsValidation& v : xs.validations) {
    Validation out;
    out.Areas = Areas(v.ranges);
    if (out.Areas.empty() || v.type > 7) continue;
    out.Type = ValidationType(v.type);
    out.Op = ComparisonOf(v.op);
    out.Formula1 = v.formula1;
    out.Formula2 = v.formula2;
    out.ErrorStyle = ValidationErrorStyle(std::clamp(v.errorStyle, 0, 2));
    out.ErrorTitle = v.errorTitle;
    out.ErrorText = v.error;
    out.PromptTitle = v.promptTitle;
    out.PromptText = v.prompt;
    out.AllowBlank = v.allowBlank;
    out.ShowPrompt = v.showPrompt;
    out.ShowError = v.showError;
    out.DropDown = v.dropDown;
    validations.push_back(std::move(out));
  }
  if (!validations.empty()) sheet.SetValidations(std::move(validations));

  if (xs.tabColor >= 0) sheet.SetTabColor(color(xs.tabColor, kColorWindow));
  if (xs.page) sheet.SetPageSetup(*xs.page);
}

namespace {

constexpr std::size_t kSheetExtSize = 20;  // the record without the optional colour part

// The tab colour a SHEETEXT record's payload says, -1 for none.
int TabColorOf(const std::uint8_t* p, std::size_t n) {
  if (n < kSheetExtSize) return -1;
  const int icv = p[16] & 0x7F;
  return icv < 64 ? icv : -1;
}

}  // namespace

void PlaceTabColor(XlsSheet& xs) {
  // The kept records: code, size, payload, one after another.
  std::vector<std::uint8_t>& tail = xs.keptTail;
  std::size_t at = 0, found = std::string::npos, foundEnd = 0;
  while (at + 4 <= tail.size()) {
    const std::uint16_t code = std::uint16_t(tail[at] | tail[at + 1] << 8);
    const std::size_t size = std::size_t(tail[at + 2] | tail[at + 3] << 8);
    if (code == rec::kSheetExt && found == std::string::npos) {
      found = at;
      foundEnd = at + 4 + size;
    }
    at += 4 + size;
  }
  if (found != std::string::npos &&
      TabColorOf(tail.data() + found + 4, foundEnd - found - 4) == xs.tabColor)
    return;
  std::vector<std::uint8_t> record;
  if (xs.tabColor >= 0) {
    auto u16 = [&](unsigned v) {
      record.push_back(std::uint8_t(v));
      record.push_back(std::uint8_t(v >> 8));
    };
    u16(rec::kSheetExt);
    u16(kSheetExtSize);
    u16(rec::kSheetExt);  // the future record's header: its type, no flags, 8 bytes reserved
    u16(0);
    record.insert(record.end(), 8, 0);
    u16(kSheetExtSize);
    u16(0);
    // The colour, and conditional formats calculated.
    u16(unsigned(xs.tabColor) | 0x80u);
    u16(0);
  } else if (found == std::string::npos) {
    return;
  }
  if (found != std::string::npos) {
    tail.erase(tail.begin() + std::ptrdiff_t(found), tail.begin() + std::ptrdiff_t(foundEnd));
    tail.insert(tail.begin() + std::ptrdiff_t(found), record.begin(), record.end());
  } else {
    tail.insert(tail.end(), record.begin(), record.end());
  }
}

}  // namespace numora::xls::detail

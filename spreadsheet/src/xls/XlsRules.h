#pragma once
// Between the codec's view of a sheet's conditional formats, data validation and tab colour
// and the workbook's: given to the sheet on reading (their records stay kept and are
// written back as they were), the tab colour put back into the records on writing.

#include <cstdint>
#include <functional>

#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsBook.h"

namespace numora::xls::detail {

// The workbook's palette index of a file's colour index (AUTOMATIC for the automatic one).
using FileColorMap = std::function<std::uint8_t(int icv, std::uint8_t automatic)>;

// Gives SHEET the conditional formats, validations, tab colour and page set-up of XS.
void GiveRules(const XlsSheet& xs, sheet::Sheet& sheet, const FileColorMap& color);

// Makes the kept records of XS say its tab colour (XS.tabColor, -1 for none): the file's
// SHEETEXT record stays while it says that colour, otherwise it goes and a new one, if any,
// takes its place.
void PlaceTabColor(XlsSheet& xs);

}  // namespace numora::xls::detail

#pragma once
// A sheet on paper: the print styles ("Portrait" and "Landscape"), the page set up as the
// window's printer has it (Letter, half-inch margins) or as the sheet's file set it up, and
// the pages drawn cell by cell as on screen, scaled to the page width, with the footer of
// each page (and the file's header). Used by the window's
// printing and by `numora-cli xls pdf`, so that both print the same pages.

#include <QPageLayout>
#include <QString>

#include "numora/sheet/Workbook.h"

class QPagedPaintDevice;

namespace numora {

struct TPrintStyle {
  const char* Name;
  double Scale;
  bool WithTime;  // the footer's first title: date and time, or the date alone
  QPageLayout::Orientation Orientation;
};

// The style of that name; "Landscape" for any other name.
const TPrintStyle& PrintStyleNamed(const QString& Name);

// Letter, the style's orientation, half-inch margins; or, for a sheet whose file set its
// pages up (File), the file's paper, orientation and margins.
void SetUpPage(QPagedPaintDevice& Device, const TPrintStyle& Style,
               const sheet::PageSettings* File = nullptr);

// The cells printed when no print area is set: the used area (the first cell of an empty
// sheet).
sheet::Rect PrintedArea(sheet::Sheet& S);

// Draws Area of the sheet on Device's pages; false when the device could not be painted on.
// Pages counts the pages drawn when given. A sheet whose file set its pages up is printed at
// the file's scale (or fitted to its pages) with the file's header and footer; otherwise at
// the style's scale with the style's footer. FileName is the workbook's name a header or
// footer may show.
bool PrintSheetPages(QPagedPaintDevice& Device, sheet::Sheet& S, const sheet::Rect& Area,
                     const TPrintStyle& Style, int* Pages = nullptr, const QString& FileName = {});

}  // namespace numora

#pragma once
// A sheet on paper: the print styles ("Portrait" and "Landscape"), the page set up as the
// window's printer has it (Letter, half-inch margins), and the pages drawn cell by cell as
// on screen, scaled to the page width, with the footer of each page. Used by the window's
// printing and by `numora-cli xls pdf`, so that both print the same pages.

#include <QPageLayout>
#include <QString>

#include "numora/Workbook.h"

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

// Letter, the style's orientation, half-inch margins.
void SetUpPage(QPagedPaintDevice& Device, const TPrintStyle& Style);

// The cells printed when no print area is set: the used area (the first cell of an empty
// sheet).
sheet::Rect PrintedArea(sheet::Sheet& S);

// Draws Area of the sheet on Device's pages; false when the device could not be painted on.
// Pages counts the pages drawn when given.
bool PrintSheetPages(QPagedPaintDevice& Device, sheet::Sheet& S, const sheet::Rect& Area,
                     const TPrintStyle& Style, int* Pages = nullptr);

}  // namespace numora

#pragma once
// A block of cells as an HTML table for the clipboard, so that a paste into another
// spreadsheet (LibreOffice Calc, Gnumeric) keeps the cells, their values and their looks.

#include <QString>

#include "numora/sheet/Workbook.h"

namespace numora {

class SheetPainter;

QString CellsAsHtml(sheet::Sheet& S, const sheet::Rect& Area, const SheetPainter& Painter);

}  // namespace numora

#pragma once
// Inside of the workbook, by topic: the cell store, sheet geometry, the undo history, the
// formula engine, the book's state and the recognition of typed text.

#include "BookState.h"
#include "CellStore.h"
#include "FormulaEngine.h"
#include "History.h"
#include "SheetGeometry.h"
#include "TypedText.h"

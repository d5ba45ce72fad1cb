#pragma once
// Sheet geometry: how insertions, deletions and cut-and-paste move cells and ranges.

#include "CellStore.h"

namespace numora::sheet {

// How a structural change moves cells: along rows (vertical) or columns, for the cells
// whose other coordinate lies in [Lo, Hi], from At on by N (insert) or removing N.
struct Shift {
  int Sheet = 0;
  bool Vertical = true;
  bool Insert = true;
  int Lo = 0;
  int Hi = 0;
  int At = 0;
  int N = 0;
  // Moves a cell; false when it is deleted or pushed off the grid.
  bool Move(int sheet, int& col, int& row) const;
  // Moves a range; false when it disappears.
  bool MoveRange(int sheet, int& c1, int& r1, int& c2, int& r2) const;
};

// Moves the records of a sheet as a shift says; what is deleted or pushed off goes.
void MoveCells(SheetData& d, const Shift& s);

// A block of cells cut and pasted: the cells of `From` on FromSheet go by (DCol, DRow) to
// ToSheet; what stood in the target and did not come from the block is overwritten.
struct BlockMove {
  int FromSheet = 0;
  Rect From;
  int ToSheet = 0;
  int DCol = 0;
  int DRow = 0;
  Rect To() const {
    return Rect{From.Left + DCol, From.Top + DRow, From.Right + DCol, From.Bottom + DRow};
  }
  bool Moves(int sheet, int col, int row) const {
    return sheet == FromSheet && From.Contains(col, row);
  }
  // Where a referenced cell is now; false when it was overwritten.
  bool MoveCell(int& sheet, int& col, int& row) const;
  // A range follows only when it lies wholly in the block; false when wholly overwritten.
  bool MoveRange(int& sheet, int& c1, int& r1, int& c2, int& r2) const;
};

}  // namespace numora::sheet

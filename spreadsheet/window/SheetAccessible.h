#pragma once
// The grid as screen readers see it: a table over the used range and the cells on screen
// (not the 65536 x 256 cells of the sheet), each cell named by its shown text, so that
// reading and closing stay instant.

namespace numora {

// Installs the accessibility factory that answers for every SheetView (once per process).
void InstallSheetAccessibility();

}  // namespace numora

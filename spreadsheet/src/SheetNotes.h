#pragma once
// The comments and hyperlinks of a block of cells travelling with its cells: copied, cut and
// pasted, and reordered by a sort.

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "CellStore.h"

namespace numora::sheet {

struct BookState;

// The comments and links of a block, placed relative to its top-left cell; a link that
// reaches out of the block keeps only its part inside it.
struct NotesCopy {
  std::vector<std::pair<std::pair<int, int>, CellComment>> Comments;  // (row, column) offsets
  std::vector<CellLink> Links;
  bool Empty() const { return Comments.empty() && Links.empty(); }
};

NotesCopy ExtractNotes(const SheetData& d, const Rect& r);
// Whether a comment or a link meets the rectangle.
bool HasNotes(const SheetData& d, const Rect& r);
// Takes the comments inside the rectangle away and cuts it out of the links (a link left in
// pieces keeps its place in the order).
void EraseNotes(SheetData& d, const Rect& r);
// Puts a copy with its top-left at (col, row); its links are the newest.
void PutNotes(SheetData& d, const NotesCopy& notes, int col, int row);
// Moves the comments and the links of the rectangle's rows as a sort moved the rows:
// newRow(row) is where a row of the rectangle went.
void ReorderNotes(SheetData& d, const Rect& r, const std::function<int(int)>& newRow);
// Records the comments and links of a sheet as they are, for undo.
void RecordNotes(BookState& book, std::string_view description, int sheet);

}  // namespace numora::sheet

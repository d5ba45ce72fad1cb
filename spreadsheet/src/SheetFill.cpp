// Filling a selection from its first row (down) or first column (right): contents, formulas
// moved as a paste moves them, and formats, as one undo step.

#include "SheetInternal.h"

namespace numora::sheet {

void Sheet::Fill(const Rect& area, bool down) {
  BookState& book = BookState::Of(*this);
  const int sheet = Index();
  const Rect r = ClipToGrid(area);
  const Rect src =
      down ? Rect{r.Left, r.Top, r.Right, r.Top} : Rect{r.Left, r.Top, r.Left, r.Bottom};
  const Rect dest = down ? Rect{r.Left, r.Top + 1, r.Right, r.Bottom}
                         : Rect{r.Left + 1, r.Top, r.Right, r.Bottom};
  if (dest.Right < dest.Left || dest.Bottom < dest.Top) return;
  const std::vector<CellCopy> cells = data_->Extract(src);
  UpdateBatch batch(Book());
  book.RecordCells(down ? "Fill Down" : "Fill Right", sheet, dest);
  book.UnregisterFormulas(sheet, dest);
  data_->EraseRect(dest);
  const int first = down ? dest.Top : dest.Left, last = down ? dest.Bottom : dest.Right;
  for (int at = first; at <= last; ++at) {
    for (CellCopy c : cells) {
      const int col = down ? c.Col : at, row = down ? at : c.Row;
      if (c.Rec.Kind == CellKind::Formula) {
        // A part of an array formula cannot be repeated: its value is.
        if (c.Formula.InArray()) {
          FormulaToValue(c);
        } else {
          c.Formula.Tokens =
              book.Engine->Move(sheet, c.Col, c.Row, sheet, col, row, c.Formula.Tokens);
        }
      }
      data_->PutCopy(col, row, c);
    }
  }
  book.RegisterFormulas(sheet, dest);
  book.Engine->NoteModified(sheet, dest);
  book.Notify(chCells | chFormat, sheet, dest);
}

}  // namespace numora::sheet

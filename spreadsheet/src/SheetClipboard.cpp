// The clipboard of a sheet: copying, cutting, pasting, and copying and pasting as text.

#include <algorithm>
#include <numeric>

#include "SheetInternal.h"

namespace numora::sheet {

void Sheet::Copy(const Rect& area) {
  BookState& book = BookState::Of(*this);
  Rect r = ClipToGrid(area);
  book.HasClip = true;
  book.ClipCut = false;
  book.ClipSheet = Index();
  book.ClipArea = r;
  book.ClipCells = data_->Extract(r);
  book.ClipNotes = ExtractNotes(*data_, r);
}

void Sheet::Cut(const Rect& area) {
  Copy(area);
  BookState::Of(*this).ClipCut = true;
}

// Moves the cut cells as they are now, and makes formulas that read them follow them.
static void PasteCut(BookState& book, int srcSheet, const Rect& src, int sheet, const Rect& dest) {
  BlockMove move{srcSheet, src, sheet, dest.Left - src.Left, dest.Top - src.Top};
  std::vector<FormulaEngine::Rewrite> rewrites = book.Engine->Relocate(move);
  UpdateBatch batch(*book.Self);
  book.RecordCells("Paste", srcSheet, src);
  book.RecordCells("Paste", sheet, dest);
  SheetData& from = book.Data(srcSheet);
  SheetData& to = book.Data(sheet);
  // Formulas elsewhere that read the block or the overwritten cells.
  std::unordered_map<uint64_t, formula::FormulaPtr> moving;
  auto key = [](int col, int row) {
    return static_cast<uint64_t>(col) << 32 | static_cast<uint32_t>(row);
  };
  for (const auto& w : rewrites) {
    if (move.Moves(w.Sheet, w.Col, w.Row)) {
      moving.emplace(key(w.Col, w.Row), w.Tokens);
      continue;
    }
    book.RecordCells("Paste", w.Sheet, CellRect(w.Col, w.Row));
    book.Engine->Remove(w.Sheet, w.Col, w.Row);
    SheetData& d = book.Data(w.Sheet);
    d.Formulas[d.Find(w.Col, w.Row)->Ref].Tokens = w.Tokens;
    book.Engine->Add(w.Sheet, w.Col, w.Row, w.Tokens);
  }
  // Comments and links go with the cells; those of the overwritten cells go.
  if (HasNotes(from, src) || HasNotes(to, dest)) {
    RecordNotes(book, "Paste", srcSheet);
    if (sheet != srcSheet) RecordNotes(book, "Paste", sheet);
    const NotesCopy notes = ExtractNotes(from, src);
    EraseNotes(from, src);
    EraseNotes(to, dest);
    PutNotes(to, notes, dest.Left, dest.Top);
  }
  std::vector<CellCopy> cells = from.Extract(src);
  for (CellCopy& c : cells) {
    auto it = moving.find(key(c.Col, c.Row));
    if (c.Rec.Kind == CellKind::Formula && it != moving.end()) c.Formula.Tokens = it->second;
  }
  book.UnregisterFormulas(srcSheet, src);
  from.EraseRect(src);
  book.UnregisterFormulas(sheet, dest);
  to.EraseRect(dest);
  for (const CellCopy& c : cells) to.PutCopy(c.Col + move.DCol, c.Row + move.DRow, c);
  book.RegisterFormulas(sheet, dest);
  book.Engine->NoteModified(srcSheet, src);
  book.Engine->NoteModified(sheet, dest);
  // Merged areas inside the block go with it; those the block covers in the target go.
  auto inside = [](const Rect& m, const Rect& r) {
    return m.Left >= r.Left && m.Right <= r.Right && m.Top >= r.Top && m.Bottom <= r.Bottom;
  };
  bool carried = std::any_of(from.Merges.begin(), from.Merges.end(),
                             [&](const Rect& m) { return inside(m, src); });
  bool covered = std::any_of(to.Merges.begin(), to.Merges.end(),
                             [&](const Rect& m) { return inside(m, dest); });
  if (carried || covered) {
    book.RecordLayout("Paste", srcSheet);
    if (sheet != srcSheet) book.RecordLayout("Paste", sheet);
    std::vector<Rect> moved;
    for (auto it = from.Merges.begin(); it != from.Merges.end();) {
      if (!inside(*it, src)) {
        ++it;
        continue;
      }
      moved.push_back(Rect{it->Left + move.DCol, it->Top + move.DRow, it->Right + move.DCol,
                           it->Bottom + move.DRow});
      it = from.Merges.erase(it);
    }
    auto& target = to.Merges;
    target.erase(std::remove_if(target.begin(), target.end(),
                                [&](const Rect& m) { return inside(m, dest); }),
                 target.end());
    target.insert(target.end(), moved.begin(), moved.end());
  }
  book.HasClip = false;
  book.ClipCells.clear();
  book.ClipNotes = {};
  book.Notify(chCells | chCleared, srcSheet, src);
  book.Notify(chCells | chFormat | (carried || covered ? chStructure : 0u), sheet, dest);
}

void FormulaToValue(CellCopy& c) {
  const CellValue v = c.Formula.Result;
  c.Formula = FormulaRec{};
  switch (v.Kind) {
    case ValueKind::Number:
      c.Rec.Kind = CellKind::Number;
      c.Rec.Num = v.Number;
      break;
    case ValueKind::Text:
      c.Rec.Kind = CellKind::Text;
      c.Text = v.Text;
      break;
    case ValueKind::Boolean:
      c.Rec.Kind = CellKind::Boolean;
      c.Rec.Small = v.Number != 0;
      break;
    case ValueKind::Error:
      c.Rec.Kind = CellKind::Error;
      c.Rec.Small = static_cast<uint8_t>(v.Error);
      break;
    case ValueKind::Empty:
      c.Rec.Kind = CellKind::Empty;
      break;
  }
}

void Sheet::Paste(const Rect& area) {
  BookState& book = BookState::Of(*this);
  if (!book.HasClip) return;
  if (book.ClipSheet >= static_cast<int>(book.Sheets.size())) {
    book.HasClip = false;
    return;
  }
  int sheet = Index();
  Rect r = ClipToGrid(area);
  const Rect src = book.ClipArea;
  int w = src.Width(), h = src.Height();
  // Repeat the block when the target is a multiple of it, else paste it once.
  int tilesX = r.Width() % w == 0 ? r.Width() / w : 1;
  int tilesY = r.Height() % h == 0 ? r.Height() / h : 1;
  if (book.ClipCut) tilesX = tilesY = 1;
  Rect dest{r.Left, r.Top, r.Left + w * tilesX - 1, r.Top + h * tilesY - 1};
  if (dest.Right >= kMaxColumns || dest.Bottom >= kMaxRows)
    throw SheetError("The copied cells do not fit on the sheet there");

  int srcSheet = book.ClipSheet;
  if (book.ClipCut) {
    PasteCut(book, srcSheet, src, sheet, dest);
    return;
  }
  std::vector<CellCopy> cells = book.ClipCells;  // the source may be overwritten
  UpdateBatch batch(Book());
  book.RecordCells("Paste", sheet, dest);
  book.UnregisterFormulas(sheet, dest);
  data_->EraseRect(dest);
  for (int ty = 0; ty < tilesY; ++ty) {
    for (int tx = 0; tx < tilesX; ++tx) {
      for (CellCopy c : cells) {
        int col = dest.Left + tx * w + (c.Col - src.Left);
        int row = dest.Top + ty * h + (c.Row - src.Top);
        if (c.Rec.Kind == CellKind::Formula && c.Formula.InArray()) {
          const Rect a = c.Formula.Array;
          if (src.Contains(a.Left, a.Top) && src.Contains(a.Right, a.Bottom)) {
            // The whole array formula comes along: its area moves with it.
            int dc = col - c.Col, dr = row - c.Row;
            c.Formula.Array = Rect{a.Left + dc, a.Top + dr, a.Right + dc, a.Bottom + dr};
          } else {
            // A part of an array formula is pasted as the value it shows.
            FormulaToValue(c);
          }
        }
        if (c.Rec.Kind == CellKind::Formula) {
          c.Formula.Tokens =
              book.Engine->Move(srcSheet, c.Col, c.Row, sheet, col, row, c.Formula.Tokens);
        }
        data_->PutCopy(col, row, c);
      }
    }
  }
  book.RegisterFormulas(sheet, dest);
  book.Engine->NoteModified(sheet, dest);
  // The comments and links of the copied cells replace those of the cells pasted over.
  if (!book.ClipNotes.Empty() || HasNotes(*data_, dest)) {
    RecordNotes(book, "Paste", sheet);
    EraseNotes(*data_, dest);
    for (int ty = 0; ty < tilesY; ++ty)
      for (int tx = 0; tx < tilesX; ++tx)
        PutNotes(*data_, book.ClipNotes, dest.Left + tx * w, dest.Top + ty * h);
  }
  book.Notify(chCells | chFormat, sheet, dest);
}

std::string Sheet::CopyText(const Rect& area) const {
  Rect r = ClipToGrid(area);
  Sheet& self = const_cast<Sheet&>(*this);
  std::string out;
  for (int row = r.Top; row <= r.Bottom; ++row) {
    for (int col = r.Left; col <= r.Right; ++col) {
      if (col > r.Left) out += '\t';
      std::string text = self.GetCell(col, row).DisplayText();
      // Fields holding a tab, a line break or a leading quote are quoted, as other
      // spreadsheets read them.
      if (text.find_first_of("\t\r\n") != std::string::npos || (!text.empty() && text[0] == '"')) {
        std::string quoted = "\"";
        for (char c : text) {
          quoted += c;
          if (c == '"') quoted += '"';
        }
        text = quoted + "\"";
      }
      out += text;
    }
    out += "\r\n";
  }
  return out;
}

void Sheet::PasteText(const Rect& area, std::string_view text) {
  Rect r = ClipToGrid(area);
  std::vector<std::vector<std::string>> lines;
  std::vector<std::string> fields;
  std::string field;
  size_t i = 0;
  bool any = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"' && field.empty()) {
      // A quoted field: "" is a quote, tabs and line breaks are part of it.
      size_t j = i + 1;
      std::string q;
      bool closed = false;
      while (j < text.size()) {
        if (text[j] == '"') {
          if (j + 1 < text.size() && text[j + 1] == '"') {
            q += '"';
            j += 2;
            continue;
          }
          closed = true;
          ++j;
          break;
        }
        q += text[j++];
      }
      if (closed && (j == text.size() || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
        field = std::move(q);
        i = j;
        any = true;
        continue;
      }
    }
    if (c == '\t') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      fields.push_back(std::move(field));
      field.clear();
      lines.push_back(std::move(fields));
      fields.clear();
      any = false;
      ++i;
      continue;
    } else {
      field += c;
    }
    any = true;
    ++i;
  }
  if (any || !fields.empty()) {
    fields.push_back(std::move(field));
    lines.push_back(std::move(fields));
  }
  size_t widest = 0;
  for (const auto& l : lines) widest = std::max(widest, l.size());
  if (lines.empty()) return;
  if (r.Left + static_cast<int>(widest) > kMaxColumns ||
      r.Top + static_cast<int>(lines.size()) > kMaxRows)
    throw SheetError("The pasted text does not fit on the sheet there");
  UpdateBatch batch(Book());
  BookState& book = BookState::Of(*this);
  book.RecordCells("Paste", Index(),
                   Rect{r.Left, r.Top, r.Left + static_cast<int>(widest) - 1,
                        r.Top + static_cast<int>(lines.size()) - 1});
  for (size_t y = 0; y < lines.size(); ++y) {
    for (size_t x = 0; x < lines[y].size(); ++x) {
      Cell cell = GetCell(r.Left + static_cast<int>(x), r.Top + static_cast<int>(y));
      try {
        cell.SetText(lines[y][x]);
      } catch (const SheetError&) {
        cell.SetTextRaw(lines[y][x]);  // a formula that does not read stays text
      }
    }
  }
}

}  // namespace numora::sheet

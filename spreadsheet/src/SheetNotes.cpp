// Comments and hyperlinks of cells, and the undo of giving and taking them.

#include "SheetNotes.h"

#include <algorithm>

#include "SheetInternal.h"

namespace numora::sheet {

namespace {

// One cell's comment as it was before the change (or after it, once undone).
struct CommentSnapshot : Snapshot {
  int SheetIndex;
  std::pair<int, int> At;
  std::optional<CellComment> Other;
  CommentSnapshot(BookState& book, int sheet, int col, int row) : SheetIndex(sheet), At(row, col) {
    const CommentMap& live = book.Data(sheet).Comments;
    if (auto it = live.find(At); it != live.end()) Other = it->second;
  }
  void Swap(BookState& book) override {
    CommentMap& live = book.Data(SheetIndex).Comments;
    std::optional<CellComment> now;
    if (auto it = live.find(At); it != live.end()) {
      now = std::move(it->second);
      live.erase(it);
    }
    if (Other) live[At] = std::move(*Other);
    Other = std::move(now);
    book.Notify(chCells, SheetIndex, Rect{At.second, At.first, At.second, At.first});
  }
};

// The links of a sheet as they were before the change.
struct LinksSnapshot : Snapshot {
  int SheetIndex;
  std::vector<CellLink> Other;
  void Swap(BookState& book) override {
    std::swap(Other, book.Data(SheetIndex).Links);
    book.Notify(chCells | chFormat, SheetIndex, Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
  }
};

// The comments and links of a sheet as they were before a paste or a sort moved them.
struct NotesSnapshot : Snapshot {
  int SheetIndex;
  CommentMap Comments;
  std::vector<CellLink> Links;
  NotesSnapshot(BookState& book, int sheet)
      : SheetIndex(sheet), Comments(book.Data(sheet).Comments), Links(book.Data(sheet).Links) {}
  void Swap(BookState& book) override {
    SheetData& d = book.Data(SheetIndex);
    std::swap(Comments, d.Comments);
    std::swap(Links, d.Links);
    book.Notify(chCells | chFormat, SheetIndex, Rect{0, 0, kMaxColumns - 1, kMaxRows - 1});
  }
};

Rect Overlap(const Rect& a, const Rect& b) {
  return Rect{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
              std::min(a.Bottom, b.Bottom)};
}

// What is left of A once CUT is taken out: up to four rectangles, bands above and below
// and the parts beside it.
std::vector<Rect> Without(const Rect& a, const Rect& cut) {
  if (!a.Intersects(cut)) return {a};
  std::vector<Rect> rest;
  const Rect o = Overlap(a, cut);
  if (a.Top < o.Top) rest.push_back(Rect{a.Left, a.Top, a.Right, o.Top - 1});
  if (a.Left < o.Left) rest.push_back(Rect{a.Left, o.Top, o.Left - 1, o.Bottom});
  if (o.Right < a.Right) rest.push_back(Rect{o.Right + 1, o.Top, a.Right, o.Bottom});
  if (o.Bottom < a.Bottom) rest.push_back(Rect{a.Left, o.Bottom + 1, a.Right, a.Bottom});
  return rest;
}

}  // namespace

NotesCopy ExtractNotes(const SheetData& d, const Rect& r) {
  NotesCopy out;
  for (auto it = d.Comments.lower_bound({r.Top, r.Left});
       it != d.Comments.end() && it->first.first <= r.Bottom; ++it) {
    const auto [row, col] = it->first;
    if (col >= r.Left && col <= r.Right)
      out.Comments.push_back({{row - r.Top, col - r.Left}, it->second});
  }
  for (const CellLink& l : d.Links) {
    if (!l.Area.Intersects(r)) continue;
    CellLink part = l;
    const Rect o = Overlap(l.Area, r);
    part.Area = Rect{o.Left - r.Left, o.Top - r.Top, o.Right - r.Left, o.Bottom - r.Top};
    out.Links.push_back(std::move(part));
  }
  return out;
}

bool HasNotes(const SheetData& d, const Rect& r) {
  for (auto it = d.Comments.lower_bound({r.Top, r.Left});
       it != d.Comments.end() && it->first.first <= r.Bottom; ++it)
    if (it->first.second >= r.Left && it->first.second <= r.Right) return true;
  return std::any_of(d.Links.begin(), d.Links.end(),
                     [&](const CellLink& l) { return l.Area.Intersects(r); });
}

void EraseNotes(SheetData& d, const Rect& r) {
  for (auto it = d.Comments.lower_bound({r.Top, r.Left});
       it != d.Comments.end() && it->first.first <= r.Bottom;) {
    if (it->first.second >= r.Left && it->first.second <= r.Right)
      it = d.Comments.erase(it);
    else
      ++it;
  }
  std::vector<CellLink> links;
  for (const CellLink& l : d.Links) {
    for (const Rect& piece : Without(l.Area, r)) {
      links.push_back(l);
      links.back().Area = piece;
    }
  }
  d.Links = std::move(links);
}

void PutNotes(SheetData& d, const NotesCopy& notes, int col, int row) {
  for (const auto& [at, comment] : notes.Comments)
    d.Comments[{row + at.first, col + at.second}] = comment;
  for (CellLink l : notes.Links) {
    l.Area = Rect{l.Area.Left + col, l.Area.Top + row, l.Area.Right + col, l.Area.Bottom + row};
    d.Links.push_back(std::move(l));
  }
}

void ReorderNotes(SheetData& d, const Rect& r, const std::function<int(int)>& newRow) {
  CommentMap comments;
  for (auto& [at, comment] : d.Comments) {
    const auto [row, col] = at;
    const bool moves = r.Contains(col, row);
    comments[{moves ? newRow(row) : row, col}] = std::move(comment);
  }
  d.Comments = std::move(comments);
  // A link's part in the rectangle goes row by row with the rows; rows that land next to each
  // other join again, so that a link over a whole sorted column stays one link.
  std::vector<CellLink> links;
  for (const CellLink& l : d.Links) {
    if (!l.Area.Intersects(r)) {
      links.push_back(l);
      continue;
    }
    for (const Rect& piece : Without(l.Area, r)) {
      links.push_back(l);
      links.back().Area = piece;
    }
    const Rect o = Overlap(l.Area, r);
    std::vector<int> rows;
    for (int row = o.Top; row <= o.Bottom; ++row) rows.push_back(newRow(row));
    std::sort(rows.begin(), rows.end());
    for (size_t i = 0; i < rows.size();) {
      size_t j = i + 1;
      while (j < rows.size() && rows[j] == rows[j - 1] + 1) ++j;
      links.push_back(l);
      links.back().Area = Rect{o.Left, rows[i], o.Right, rows[j - 1]};
      i = j;
    }
  }
  d.Links = std::move(links);
}

void RecordNotes(BookState& book, std::string_view description, int sheet) {
  if (!book.Recording || book.Replaying) return;
  book.Record(description, std::make_unique<NotesSnapshot>(book, sheet));
}

const std::vector<CellLink>& Sheet::Links() const {
  return data_->Links;
}

const CellLink* Sheet::LinkAt(int col, int row) const {
  for (auto it = data_->Links.rbegin(); it != data_->Links.rend(); ++it)
    if (it->Area.Contains(col, row)) return &*it;
  return nullptr;
}

void Sheet::SetLink(const Rect& area, std::optional<CellLink> link) {
  const Rect where = link ? link->Area : area;
  if (where.Left < 0 || where.Top < 0 || where.Right >= kMaxColumns || where.Bottom >= kMaxRows ||
      where.Left > where.Right || where.Top > where.Bottom)
    throw SheetError("Cell is outside the sheet");
  std::vector<CellLink> links;
  for (const CellLink& l : data_->Links)
    if (!l.Area.Intersects(where)) links.push_back(l);
  if (link) links.push_back(std::move(*link));
  if (links == data_->Links) return;
  BookState& book = BookState::Of(*this);
  auto change = std::make_unique<LinksSnapshot>();
  change->SheetIndex = Index();
  change->Other = std::move(links);
  change->Swap(book);
  book.Record(link ? "Insert hyperlink" : "Remove hyperlink", std::move(change));
  book.AfterEdit();
}

const CellComment* Sheet::Comment(int col, int row) const {
  auto it = data_->Comments.find({row, col});
  return it == data_->Comments.end() ? nullptr : &it->second;
}

const CommentMap& Sheet::Comments() const {
  return data_->Comments;
}

void Sheet::SetComment(int col, int row, std::optional<CellComment> comment) {
  if (col < 0 || col >= kMaxColumns || row < 0 || row >= kMaxRows)
    throw SheetError("Cell is outside the sheet");
  const CellComment* now = Comment(col, row);
  if (comment ? now && *now == *comment : !now) return;
  BookState& book = BookState::Of(*this);
  auto change = std::make_unique<CommentSnapshot>(book, Index(), col, row);
  change->Other = std::move(comment);
  const char* what = !change->Other ? "Delete comment" : now ? "Edit comment" : "Insert comment";
  change->Swap(book);  // the snapshot now holds the former comment
  book.Record(what, std::move(change));
  book.AfterEdit();
}

}  // namespace numora::sheet

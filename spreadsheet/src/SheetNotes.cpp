// Comments and hyperlinks of cells, and the undo of giving and taking them.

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

}  // namespace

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

// The sheet's drawing (OfficeArt records, the objects and comments anchored to cells) moved
// with the cells inserted or deleted since the file was read, new comments drawn into it, and
// the workbook's drawing group that hands out the shape ids.

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "XlsKeptRecords.h"
#include "XlsRecords.h"
#include "numora/sheet/SheetStyle.h"

namespace numora::xls::detail {

namespace {

using sheet::CellShift;

// An OfficeArt record of the sheet's drawing: a container with its children or an atom with
// its data; after a client data or client text atom, the records that went with it (the
// object, its text, an embedded chart).
struct Art {
  std::uint16_t verInst = 0;
  std::uint16_t type = 0;
  Bytes data;
  std::vector<Art> children;
  std::vector<RawRecord> client;
  bool container() const { return (verInst & 0xF) == 0xF; }
  std::size_t size() const {
    if (!container()) return 8 + data.size();
    std::size_t n = 8;
    for (const Art& c : children) n += c.size();
    return n;
  }
};

constexpr std::uint16_t kDgContainer = 0xF002, kSpgrContainer = 0xF003, kSpContainer = 0xF004,
                        kDg = 0xF008, kClientAnchor = 0xF010, kClientData = 0xF011,
                        kClientTextbox = 0xF00D;

// Reads the art records in [at, end) of STREAM; CLIENT gives the records that followed the
// drawing's record ending at each position.
bool ReadArt(const Bytes& stream, std::size_t at, std::size_t end,
             std::map<std::size_t, std::vector<RawRecord>>& client, std::vector<Art>& out,
             int depth) {
  if (depth > 16) return false;
  while (at < end) {
    if (end - at < 8) return false;
    Art a;
    a.verInst = std::uint16_t(Get16(stream, at));
    a.type = std::uint16_t(Get16(stream, at + 2));
    const std::size_t n = Get32(stream, at + 4);
    if (end - at - 8 < n) return false;
    if (a.container()) {
      if (!ReadArt(stream, at + 8, at + 8 + n, client, a.children, depth + 1)) return false;
    } else {
      a.data.assign(stream.begin() + std::ptrdiff_t(at + 8),
                    stream.begin() + std::ptrdiff_t(at + 8 + n));
      if (auto it = client.find(at + 8 + n); it != client.end()) {
        if (a.type != kClientData && a.type != kClientTextbox) return false;
        a.client = std::move(it->second);
        client.erase(it);
      }
    }
    out.push_back(std::move(a));
    at += 8 + n;
  }
  return true;
}

// Writes the art records as MSODRAWING records, each followed by the records that go with
// its last client atom.
class ArtWriter {
 public:
  explicit ArtWriter(Bytes& out) : out_(out) {}
  void write(const Art& a) {
    put16(a.verInst);
    put16(a.type);
    const std::size_t n = a.size() - 8;
    put16(std::uint16_t(n & 0xFFFF));
    put16(std::uint16_t(n >> 16));
    if (a.container()) {
      for (const Art& c : a.children) write(c);
      return;
    }
    pending_.insert(pending_.end(), a.data.begin(), a.data.end());
    if (a.client.empty()) return;
    flush();
    for (const RawRecord& r : a.client) Append(out_, r);
  }
  void flush() {
    if (!pending_.empty()) AppendRecord(out_, rec::kMsoDrawing, pending_);
    pending_.clear();
  }

 private:
  void put16(std::uint16_t v) {
    pending_.push_back(std::uint8_t(v));
    pending_.push_back(std::uint8_t(v >> 8));
  }
  Bytes& out_;
  Bytes pending_;
};

const Art* Child(const Art& a, std::uint16_t type) {
  for (const Art& c : a.children)
    if (c.type == type) return &c;
  return nullptr;
}
Art* Child(Art& a, std::uint16_t type) {
  for (Art& c : a.children)
    if (c.type == type) return &c;
  return nullptr;
}

// The object record of a shape (or of a group's own shape): its kind and id.
struct ObjInfo {
  int kind = -1;
  int id = -1;
};
ObjInfo ObjOf(const Art& shape) {
  const Art* sp =
      shape.type == kSpgrContainer && !shape.children.empty() ? &shape.children[0] : &shape;
  ObjInfo info;
  if (const Art* data = Child(*sp, kClientData))
    for (const RawRecord& r : data->client)
      if (r.code == rec::kObj && r.data.size() >= 8 && Get16(r.data, 0) == 0x15) {
        info.kind = Get16(r.data, 4);
        info.id = Get16(r.data, 6);
        break;
      }
  return info;
}

// The client anchor of a top-level shape or group.
Art* AnchorOf(Art& shape) {
  Art* sp = shape.type == kSpgrContainer && !shape.children.empty() ? &shape.children[0] : &shape;
  Art* anchor = Child(*sp, kClientAnchor);
  return anchor && anchor->data.size() >= 18 ? anchor : nullptr;
}

int ShapeCount(const Art& a) {
  int n = a.type == kSpContainer ? 1 : 0;
  for (const Art& c : a.children) n += ShapeCount(c);
  return n;
}

// Sets the corners of a client anchor: column, offset, row, offset of each.
void SetAnchor(Bytes& a, const std::array<int, 8>& corners) {
  for (std::size_t i = 0; i < corners.size(); ++i) Set16(a, 2 + 2 * i, corners[i]);
}

// Moves a client anchor (flags, then column, offset, row, offset of each corner); false
// when all its cells went.
bool MoveAnchor(const std::vector<CellShift>& shifts, Bytes& a) {
  int c1 = Get16(a, 2), dx1 = Get16(a, 4), r1 = Get16(a, 6), dy1 = Get16(a, 8);
  int c2 = Get16(a, 10), dx2 = Get16(a, 12), r2 = Get16(a, 14), dy2 = Get16(a, 16);
  for (const CellShift& s : shifts) {
    const int crossLo = s.Vertical ? c1 : r1, crossHi = s.Vertical ? c2 : r2;
    if (crossLo < s.Lo || crossHi > s.Hi) continue;  // beside the moving band only in part
    // A corner in deleted cells comes to the edge of the gap, at no offset.
    int pc1 = c1, pr1 = r1, pc2 = c2, pr2 = r2;
    const bool keep1 = s.Insert || s.Move(pc1, pr1), keep2 = s.Insert || s.Move(pc2, pr2);
    if (!s.MoveRange(c1, r1, c2, r2)) return false;
    if (!keep1) dx1 = dy1 = 0;
    if (!keep2) {
      dx2 = dy2 = 0;
      // The end corner sits at the start of the cell after the gap.
      (s.Vertical ? r2 : c2) = s.At;
      if (s.Vertical ? (r2 == r1 && dy1 == 0) : (c2 == c1 && dx1 == 0)) return false;
    }
  }
  if (r1 >= kFileRows || c1 >= kFileCols) return false;
  SetAnchor(a,
            {c1, dx1, r1, dy1, std::min(c2, kFileCols - 1), dx2, std::min(r2, kFileRows - 1), dy2});
  return true;
}

const char* ShapeWord(int kind) {
  switch (kind) {
    case 0x05:
      return "chart";
    case 0x08:
      return "picture";
    case 0x19:
      return "comment";
    default:
      return "drawing";
  }
}

Art Atom(std::uint16_t verInst, std::uint16_t type, Bytes data = {}) {
  Art a;
  a.verInst = verInst;
  a.type = type;
  a.data = std::move(data);
  return a;
}
Art Container(std::uint16_t type, std::vector<Art> children) {
  Art a;
  a.verInst = 0x000F;
  a.type = type;
  a.children = std::move(children);
  return a;
}

Bytes Words(std::initializer_list<std::uint32_t> words) {
  RecordBuilder b;
  for (std::uint32_t w : words) b.u32(w);
  return b.data();
}

// The box of a new comment: a text box beside its cell, hidden until the cell is pointed at,
// in the colours of tooltips; its object record and its text record follow.
Art CommentShape(const XlsComment& c, std::uint32_t spid, int objId) {
  RecordBuilder opt;
  const std::pair<std::uint16_t, std::uint32_t> props[] = {
      {0x0080, 0},                                 // text id
      {0x00BF, 0x00080008},                        // text fits the shape
      {0x0181, 0x08000050},                        // fill: the system's tooltip colour
      {0x0183, 0x08000050}, {0x01BF, 0x00100010},  // hit test without fill
      {0x01C0, 0x08000051},                        // line: the tooltip text colour
      {0x023F, 0x00030003},                        // shadow
      {0x03BF, 0x00020002},                        // hidden
  };
  for (const auto& [id, value] : props) opt.u16(id).u32(value);
  Art sp = Container(kSpContainer, {});
  sp.children.push_back(Atom(0x0CA2, 0xF00A, Words({spid, 0x0A00})));  // a text box
  sp.children.push_back(Atom(std::uint16_t(std::size(props) << 4 | 3), 0xF00B, opt.data()));
  Bytes anchor(18, 0);
  Set16(anchor, 0, 3);
  SetAnchor(anchor,
            {std::min(c.col + 1, kFileCols - 1), 15, std::max(c.row - 1, 0), 10,
             std::min(c.col + 3, kFileCols - 1), 15, std::min(c.row + 3, kFileRows - 1), 4});
  sp.children.push_back(Atom(0, kClientAnchor, anchor));
  Art data = Atom(0, kClientData);
  RecordBuilder obj;
  obj.u16(0x15).u16(0x12).u16(0x19).u16(std::uint16_t(objId)).u16(0x4011).zeros(12);
  obj.u16(0x0D).u16(0x16).zeros(0x16);  // the note's own part (no shared note)
  obj.u16(0).u16(0);
  data.client.push_back({rec::kObj, obj.data()});
  sp.children.push_back(std::move(data));
  Art text = Atom(0, kClientTextbox);
  std::u16string chars = Utf8ToUtf16(c.text);
  if (chars.size() > 0xFFFF) chars.resize(0xFFFF);
  RecordBuilder txo;
  txo.u16(0x0212).u16(0).zeros(6).u16(std::uint16_t(chars.size()));
  txo.u16(chars.empty() ? 0 : 16).u16(0).u16(0);
  text.client.push_back({rec::kTxo, txo.data()});
  if (!chars.empty()) {
    // The characters, each CONTINUE with its flag byte, then the runs: one font throughout.
    for (std::size_t at = 0; at < chars.size();) {
      const std::size_t n = std::min<std::size_t>(chars.size() - at, (kMaxRecordData - 1) / 2);
      RecordBuilder part;
      part.u8(1);
      for (std::size_t i = at; i < at + n; ++i) part.u16(chars[i]);
      text.client.push_back({rec::kContinue, part.data()});
      at += n;
    }
    RecordBuilder runs;
    runs.u16(0).u16(0).u32(0).u16(std::uint16_t(chars.size())).u16(0).u32(0);
    text.client.push_back({rec::kContinue, runs.data()});
  }
  sp.children.push_back(std::move(text));
  return sp;
}

RawRecord NoteRecord(const XlsComment& c, int objId) {
  RecordBuilder b;
  b.u16(std::uint16_t(c.row)).u16(std::uint16_t(c.col)).u16(0).u16(std::uint16_t(objId));
  b.unicodeString16(c.author).u8(0);
  return {rec::kNote, b.data()};
}

}  // namespace

// The workbook's drawing group (MSODRAWINGGROUP): it counts the drawings of the sheets and
// hands out the shape ids, in clusters of 1024 each owned by one drawing.
struct DrawingGroup::Impl {
  Bytes& globals;
  std::vector<RawRecord> records;
  std::size_t at = SIZE_MAX;  // the group's record among them
  std::vector<Art> art;
  Art* dgg = nullptr;
  bool changed = false;
  explicit Impl(Bytes& g) : globals(g) {}
};

DrawingGroup::DrawingGroup(Bytes& globals) : impl_(std::make_unique<Impl>(globals)) {}
DrawingGroup::~DrawingGroup() = default;

bool DrawingGroup::load() {
  Impl& g = *impl_;
  if (g.dgg) return true;
  auto records = SplitRecords(g.globals);
  if (!records) return false;
  g.records = std::move(*records);
  Bytes stream;
  std::vector<RawRecord> kept;
  for (RawRecord& r : g.records) {
    if (r.code == rec::kMsoDrawingGroup ||
        (r.code == rec::kContinue && g.at != SIZE_MAX && g.at + 1 == kept.size())) {
      if (g.at == SIZE_MAX) {
        g.at = kept.size();
        kept.push_back({rec::kMsoDrawingGroup, {}});
      }
      stream.insert(stream.end(), r.data.begin(), r.data.end());
      continue;
    }
    kept.push_back(std::move(r));
  }
  g.records = std::move(kept);
  std::map<std::size_t, std::vector<RawRecord>> none;
  if (g.at == SIZE_MAX) {
    // A workbook without drawings gets a group with the defaults Excel gives.
    g.at = g.records.size();
    g.records.push_back({rec::kMsoDrawingGroup, {}});
    RecordBuilder opt;
    opt.u16(0x00BF).u32(0x00080008).u16(0x0181).u32(0x08000041).u16(0x01C0).u32(0x08000040);
    g.art.push_back(Container(
        0xF000, {Atom(0, 0xF006, Words({1024, 1, 0, 0})), Atom(0x0033, 0xF00B, opt.data()),
                 Atom(0x0040, 0xF11E, Words({0x0800000D, 0x0800000C, 0x08000017, 0x100000F7}))}));
    g.changed = true;
  } else if (!ReadArt(stream, 0, stream.size(), none, g.art, 0) || g.art.size() != 1) {
    return false;
  }
  g.dgg = Child(g.art[0], 0xF006);
  return g.dgg && g.dgg->data.size() >= 16 &&
         g.dgg->data.size() == 16 + 8 * std::size_t(Get32(g.dgg->data, 4) - 1);
}

int DrawingGroup::newDrawing() {
  Bytes& d = impl_->dgg->data;
  int id = 0;
  for (std::size_t i = 16; i + 8 <= d.size(); i += 8) id = std::max(id, int(Get32(d, i)));
  Set32(d, 12, Get32(d, 12) + 1);
  impl_->changed = true;
  return id + 1;
}

std::uint32_t DrawingGroup::cluster(int drawing, int shapes) {
  Bytes& d = impl_->dgg->data;
  const std::uint32_t clusters = Get32(d, 4);  // FIDCLs + 1: the new one's number
  RecordBuilder b;
  b.u32(std::uint32_t(drawing)).u32(std::uint32_t(shapes) + 1);
  d.insert(d.end(), b.data().begin(), b.data().end());
  Set32(d, 4, clusters + 1);
  const std::uint32_t first = clusters * 1024;
  Set32(d, 0, std::max(Get32(d, 0), first + std::uint32_t(shapes) + 1));
  Set32(d, 8, Get32(d, 8) + std::uint32_t(shapes));
  impl_->changed = true;
  return first;
}

void DrawingGroup::addBlipReference(std::uint32_t blip) {
  Art* store = Child(impl_->art[0], 0xF001);
  if (!store || blip == 0 || blip > store->children.size()) return;
  Art& entry = store->children[blip - 1];
  if (entry.type != 0xF007 || entry.data.size() < 28) return;
  Set32(entry.data, 24, Get32(entry.data, 24) + 1);
  impl_->changed = true;
}

void DrawingGroup::save() {
  Impl& g = *impl_;
  if (!g.changed) return;
  Bytes art;
  ArtWriter writer(art);
  for (const Art& a : g.art) writer.write(a);
  writer.flush();
  // The writer made MSODRAWING records: the group's stream goes in one record and its
  // CONTINUE records.
  auto made = SplitRecords(art);
  Bytes stream;
  for (const RawRecord& r : *made) stream.insert(stream.end(), r.data.begin(), r.data.end());
  Bytes out;
  for (std::size_t i = 0; i < g.records.size(); ++i) {
    if (i == g.at)
      AppendRecord(out, rec::kMsoDrawingGroup, stream);
    else
      Append(out, g.records[i]);
  }
  g.globals = std::move(out);
}

namespace {

// A sheet's drawing as its records hold it: the OfficeArt records, with the object, text
// and chart records after their client atoms, the comments' NOTE records and the selection.
struct SheetDrawing {
  std::vector<Art> top;
  std::vector<RawRecord> notes, selection;
};

// False when the records are not laid out as understood.
bool ReadDrawing(const Bytes& objects, SheetDrawing& d) {
  auto records = SplitRecords(objects);
  if (!records) return false;
  Bytes stream;  // the drawing's records joined
  std::map<std::size_t, std::vector<RawRecord>> client;
  std::vector<RawRecord>* last = nullptr;  // where a CONTINUE goes
  int depth = 0;                           // inside an embedded chart
  // What a text record's CONTINUE records still hold: characters, then bytes of runs. Those
  // after them go on with the drawing.
  std::size_t textChars = 0, textRuns = 0;
  for (RawRecord& r : *records) {
    if (depth > 0) {
      if (r.code == rec::kBof) ++depth;
      if (r.code == rec::kEof) --depth;
      last->push_back(std::move(r));
      continue;
    }
    if (r.code == rec::kContinue && (textChars > 0 || textRuns > 0)) {
      if (textChars > 0) {
        const std::size_t wide = !r.data.empty() && (r.data[0] & 1) ? 2 : 1;
        textChars -= std::min(textChars, r.data.empty() ? 0 : (r.data.size() - 1) / wide);
      } else {
        textRuns -= std::min(textRuns, r.data.size());
      }
      last->push_back(std::move(r));
      continue;
    }
    // Other CONTINUE records go on with the drawing (a shape too long for its record; object
    // and text records have none of their own), except the selection's.
    if (r.code == rec::kMsoDrawing || (r.code == rec::kContinue && last != &d.selection)) {
      stream.insert(stream.end(), r.data.begin(), r.data.end());
      continue;
    }
    if (r.code == rec::kNote) {
      d.notes.push_back(std::move(r));
      last = nullptr;
    } else if (r.code == rec::kMsoDrawingSelection) {
      d.selection.push_back(std::move(r));
      last = &d.selection;
    } else if (r.code == rec::kObj || r.code == rec::kTxo || r.code == rec::kBof ||
               r.code == rec::kContinue) {
      if (r.code != rec::kContinue) last = &client[stream.size()];
      if (r.code == rec::kBof) depth = 1;
      if (r.code == rec::kTxo && r.data.size() >= 14) {
        textChars = std::size_t(Get16(r.data, 10));
        textRuns = textChars > 0 ? std::size_t(Get16(r.data, 12)) : 0;
      }
      last->push_back(std::move(r));
    } else {
      return false;
    }
  }
  if (!ReadArt(stream, 0, stream.size(), client, d.top, 0) || !client.empty()) return false;
  return d.top.size() <= 1 && (d.top.empty() || d.top[0].type == kDgContainer);
}

// The records of a drawing: its art, then its notes, then the selection (none when null).
Bytes WriteDrawing(const std::vector<Art>& top, const std::vector<RawRecord>& notes,
                   const std::vector<RawRecord>* selection) {
  Bytes out;
  ArtWriter writer(out);
  for (const Art& a : top) writer.write(a);
  writer.flush();
  for (const RawRecord& n : notes) Append(out, n);
  if (selection)
    for (const RawRecord& r : *selection) Append(out, r);
  return out;
}

}  // namespace

// Moves the sheet's drawing, objects and comments; false (nothing changed) when the records
// are not laid out as understood.
bool MoveObjects(const std::vector<CellShift>& shifts, const std::string& sheetName,
                 const CommentChanges& changes, DrawingGroup& group, Bytes& objects,
                 std::vector<std::string>& dropped) {
  SheetDrawing drawing;
  if (!ReadDrawing(objects, drawing)) return false;
  std::vector<Art>& top = drawing.top;
  std::vector<RawRecord>& notes = drawing.notes;

  // Comments: the cell moves; a comment whose cell went takes its box with it.
  std::vector<int> goneNotes;
  std::vector<RawRecord> keptNotes;
  std::map<int, std::pair<int, int>> noteCells;  // object id -> moved cell
  for (RawRecord& n : notes) {
    if (n.data.size() < 8) return false;
    if (std::find(changes.replaced.begin(), changes.replaced.end(), Get16(n.data, 6)) !=
        changes.replaced.end()) {
      goneNotes.push_back(Get16(n.data, 6));  // edited or deleted: not lost
      continue;
    }
    int row = Get16(n.data, 0), col = Get16(n.data, 2);
    const std::string was = RangeName(col, row, col, row);
    bool kept = true;
    for (const CellShift& s : shifts) kept = kept && s.Move(col, row);
    if (!kept || row >= kFileRows || col >= kFileCols) {
      goneNotes.push_back(Get16(n.data, 6));
      dropped.push_back("the comment of sheet '" + sheetName + "' cell " + was +
                        " (its cell was deleted)");
      continue;
    }
    Set16(n.data, 0, row);
    Set16(n.data, 2, col);
    noteCells[Get16(n.data, 6)] = {col, row};
    keptNotes.push_back(std::move(n));
  }

  bool removed = false;
  if (!top.empty()) {
    Art& dg = top[0];
    Art* group = Child(dg, kSpgrContainer);
    if (group) {
      std::vector<Art> shapes;
      int gone = 0;
      for (std::size_t i = 0; i < group->children.size(); ++i) {
        Art& shape = group->children[i];
        Art* anchor = i == 0 ? nullptr : AnchorOf(shape);  // the first is the sheet's group
        const ObjInfo obj = ObjOf(shape);
        bool keep = true;
        if (obj.kind == 0x19 && obj.id >= 0) {
          keep = std::find(goneNotes.begin(), goneNotes.end(), obj.id) == goneNotes.end();
          if (keep && anchor && !MoveAnchor(shifts, anchor->data)) {
            // The box's cells went but not the comment's: the box goes beside its cell.
            auto cell = noteCells.find(obj.id);
            if (cell != noteCells.end()) {
              const auto [col, row] = cell->second;
              SetAnchor(anchor->data,
                        {std::min(col + 1, kFileCols - 1), 0, row, 0,
                         std::min(col + 3, kFileCols - 1), 0, std::min(row + 4, kFileRows - 1), 0});
            }
          }
        } else if (anchor) {
          std::string was = RangeName(Get16(anchor->data, 2), Get16(anchor->data, 6),
                                      Get16(anchor->data, 10), Get16(anchor->data, 14));
          keep = MoveAnchor(shifts, anchor->data);
          if (!keep)
            dropped.push_back(std::string("the ") + ShapeWord(obj.kind) + " of sheet '" +
                              sheetName + "' at " + was + " (its cells were deleted)");
        }
        if (keep) {
          shapes.push_back(std::move(shape));
        } else {
          gone += ShapeCount(shape);
        }
      }
      group->children = std::move(shapes);
      if (gone > 0) {
        removed = true;
        if (Art* d = Child(dg, kDg); d && d->data.size() >= 4)
          Set32(d->data, 0,
                Get32(d->data, 0) - std::uint32_t(std::min<int>(gone, int(Get32(d->data, 0)))));
      }
    }
  }

  if (!changes.added.empty()) {
    if (!group.load()) return false;
    int objId = 0;  // new objects are numbered after the sheet's own
    std::function<void(const Art&)> ids = [&](const Art& a) {
      for (const RawRecord& r : a.client)
        if (r.code == rec::kObj && r.data.size() >= 8) objId = std::max(objId, Get16(r.data, 6));
      for (const Art& c : a.children) ids(c);
    };
    for (const Art& a : top) ids(a);
    for (const RawRecord& n : keptNotes) objId = std::max(objId, Get16(n.data, 6));
    if (top.empty()) {
      // The sheet's first drawing: its group shape holds the others.
      const int drawing = group.newDrawing();
      const std::uint32_t spid = group.cluster(drawing, 0);
      Art patriarch = Container(kSpContainer, {Atom(0x0001, 0xF009, Bytes(16, 0)),
                                               Atom(0x0002, 0xF00A, Words({spid, 0x0005}))});
      top.push_back(
          Container(kDgContainer, {Atom(std::uint16_t(drawing << 4), kDg, Words({1, spid})),
                                   Container(kSpgrContainer, {std::move(patriarch)})}));
    }
    Art* dg = Child(top[0], kDg);
    Art* shapes = Child(top[0], kSpgrContainer);
    if (!dg || dg->data.size() < 8 || !shapes) return false;
    const int drawing = dg->verInst >> 4;
    for (std::size_t i = 0; i < changes.added.size(); i += 1023) {
      const int n = int(std::min<std::size_t>(1023, changes.added.size() - i));
      std::uint32_t spid = group.cluster(drawing, n);
      for (int k = 0; k < n; ++k) {
        const XlsComment& c = changes.added[i + std::size_t(k)];
        shapes->children.push_back(CommentShape(c, ++spid, ++objId));
        keptNotes.push_back(NoteRecord(c, objId));
      }
      Set32(dg->data, 0, Get32(dg->data, 0) + std::uint32_t(n));
      Set32(dg->data, 4, spid);
    }
  }

  // The selection names shapes by id; it goes when one of them may have.
  objects = WriteDrawing(top, keptNotes, removed ? nullptr : &drawing.selection);
  return true;
}

bool CopyDrawing(DrawingGroup& group, Bytes& objects) {
  SheetDrawing d;
  if (!ReadDrawing(objects, d)) return false;
  if (d.top.empty()) return true;
  Art* dg = Child(d.top[0], kDg);
  if (!dg || dg->data.size() < 8 || !group.load()) return false;
  // Every shape, by its own atom (which begins with its id).
  std::vector<Art*> shapes;
  std::function<void(Art&)> walk = [&](Art& a) {
    if (a.type == 0xF00A && a.data.size() >= 8) shapes.push_back(&a);
    for (Art& c : a.children) walk(c);
  };
  walk(d.top[0]);
  const int drawing = group.newDrawing();
  std::map<std::uint32_t, std::uint32_t> ids;
  std::uint32_t last = 0;
  for (std::size_t i = 0; i < shapes.size(); i += 1023) {
    const int n = int(std::min<std::size_t>(1023, shapes.size() - i));
    std::uint32_t spid = group.cluster(drawing, n);
    for (int k = 0; k < n; ++k) {
      Bytes& fsp = shapes[i + std::size_t(k)]->data;
      ids[Get32(fsp, 0)] = ++spid;
      Set32(fsp, 0, spid);
      last = spid;
    }
  }
  dg->verInst = std::uint16_t(drawing << 4);
  Set32(dg->data, 0, std::uint32_t(shapes.size()));
  Set32(dg->data, 4, last);
  auto renumber = [&ids](Bytes& b, std::size_t at) {
    if (at + 4 > b.size()) return;
    if (auto it = ids.find(Get32(b, at)); it != ids.end()) Set32(b, at, it->second);
  };
  // What names shapes by id: the rules of connectors, arcs and callouts, and the properties
  // that chain text boxes or name a master shape. A picture is used once more.
  std::function<void(Art&)> refs = [&](Art& a) {
    if (a.type == 0xF012) {
      for (std::size_t at = 4; at <= 12; at += 4) renumber(a.data, at);
    } else if (a.type == 0xF014 || a.type == 0xF017) {
      renumber(a.data, 4);
    } else if (a.type == 0xF00B || a.type == 0xF122) {
      const std::size_t count = std::size_t(a.verInst >> 4);
      for (std::size_t k = 0; k < count && 6 * k + 6 <= a.data.size(); ++k) {
        const int id = Get16(a.data, 6 * k) & 0x3FFF;
        if (id == 0x0138 || id == 0x0301) renumber(a.data, 6 * k + 2);
        if (id == 0x0104) group.addBlipReference(Get32(a.data, 6 * k + 2));
      }
    }
    for (Art& c : a.children) refs(c);
  };
  refs(d.top[0]);
  // The selection names the original's shapes: the copy has none.
  objects = WriteDrawing(d.top, d.notes, nullptr);
  return true;
}

}  // namespace numora::xls::detail

// Kept records of a sheet that stand at cell positions (comments, drawings, hyperlinks,
// conditional formats, validation) moved with the cells inserted or deleted since the file
// was read. What lived only in deleted cells goes, and is named.

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>

#include "XlsFormula.h"
#include "XlsKeptRecords.h"
#include "XlsRecords.h"
#include "numora/sheet/SheetStyle.h"

namespace numora::xls::detail {

namespace {

using sheet::CellShift;

// Where the formulas of a DV record stand (their tokens: where, how many bytes) and where its
// ranges begin: after its flags, four texts and the two formulas.
struct DvLayout {
  std::vector<std::pair<std::size_t, std::size_t>> formulas;
  std::size_t ranges = 0;
};

std::optional<DvLayout> DvLayoutOf(const Bytes& b) {
  std::size_t at = 4;
  for (int i = 0; i < 4; ++i) {
    if (b.size() < at + 3) return std::nullopt;
    const std::size_t n = std::size_t(Get16(b, at));
    at += 3 + n * ((b[at + 2] & 1) ? 2 : 1);
  }
  DvLayout layout;
  for (int i = 0; i < 2; ++i) {
    if (b.size() < at + 4) return std::nullopt;
    const std::size_t cce = std::size_t(Get16(b, at));
    layout.formulas.emplace_back(at + 4, cce);
    at += 4 + cce;
  }
  if (b.size() < at + 2) return std::nullopt;
  layout.ranges = at;
  return layout;
}

// The formulas of a condition (CF, or Excel 2007's CF12 with the formula that switches it
// on after its two); none when the record is not laid out as understood.
std::vector<std::pair<std::size_t, std::size_t>> ConditionFormulas(const RawRecord& r) {
  const Bytes& b = r.data;
  std::vector<std::pair<std::size_t, std::size_t>> out;
  if (r.code == rec::kCf && b.size() >= 6) {
    const std::size_t cce1 = std::size_t(Get16(b, 2)), cce2 = std::size_t(Get16(b, 4));
    if (cce1 + cce2 > b.size() - 6) return out;
    out.emplace_back(b.size() - cce1 - cce2, cce1);
    out.emplace_back(b.size() - cce2, cce2);
  } else if (r.code == rec::kCf12 && b.size() >= 22) {
    const std::size_t cce1 = std::size_t(Get16(b, 14)), cce2 = std::size_t(Get16(b, 16));
    const std::size_t at = 22 + std::size_t(Get32(b, 18));
    if (at > b.size() || cce1 + cce2 > b.size() - at) return out;
    out.emplace_back(at, cce1);
    out.emplace_back(at + cce1, cce2);
    const std::size_t active = at + cce1 + cce2;
    if (b.size() - active >= 2 && std::size_t(Get16(b, active)) <= b.size() - active - 2)
      out.emplace_back(active + 2, std::size_t(Get16(b, active)));
  }
  return out;
}

// How a rule's formulas move through each shift: read where its first range began, at the
// cell its first range now begins with came from, written for that cell (the list of ranges
// at AT, as the file has it). Empty when the list is not understood or all of it goes.
std::vector<FormulaMove> RuleFormulaMoves(const std::vector<CellShift>& shifts, const Bytes& b,
                                          std::size_t at) {
  struct Range {
    int c1, r1, c2, r2;
  };
  std::vector<Range> ranges;
  const std::size_t count = std::size_t(Get16(b, at));
  if (b.size() < at + 2 + count * 8) return {};
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t r = at + 2 + i * 8;
    ranges.push_back({Get16(b, r + 4), Get16(b, r), Get16(b, r + 6), Get16(b, r + 2)});
  }
  std::vector<FormulaMove> moves;
  for (const CellShift& s : shifts) {
    if (ranges.empty()) return {};
    FormulaMove m;
    m.wasCol = ranges.front().c1;
    m.wasRow = ranges.front().r1;
    std::vector<Range> moved;
    for (Range r : ranges)
      if (s.MoveRange(r.c1, r.r1, r.c2, r.r2)) moved.push_back(r);
    if (moved.empty()) return {};
    m.toCol = m.fromCol = moved.front().c1;
    m.toRow = m.fromRow = moved.front().r1;
    s.Unmove(m.fromCol, m.fromRow);
    m.shift = &s;
    moves.push_back(m);
    ranges = std::move(moved);
  }
  return moves;
}

// Moves the formulas of a rule record (each where and how long) as MOVES say; false when one
// holds tokens that cannot be moved (it stays as it was).
bool MoveRuleFormulas(Bytes& b, const std::vector<std::pair<std::size_t, std::size_t>>& formulas,
                      const std::vector<FormulaMove>& moves) {
  bool all = true;
  for (const auto& [at, cce] : formulas)
    for (const FormulaMove& m : moves)
      if (cce > 0 && !MoveFormulaReferences(b.data() + at, cce, m)) {
        all = false;
        break;
      }
  return all;
}

// A hyperlink's string: its characters with a null after them, counted.
void PutLinkString(RecordBuilder& b, const std::string& text) {
  const std::u16string u = Utf8ToUtf16(text);
  b.u32(std::uint32_t(u.size() + 1));
  for (char16_t c : u) b.u16(c);
  b.u16(0);
}

bool HasScheme(const std::string& target) {
  const std::size_t colon = target.find(':');
  // "C:\..." is a drive, not a scheme.
  return colon != std::string::npos && colon > 1 &&
         std::all_of(target.begin(), target.begin() + std::ptrdiff_t(colon), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
         });
}

// The records of a new hyperlink: HLINK, and HLINKTOOLTIP when it has a tip. An address
// goes as a URL moniker, a file name without a scheme as a file moniker.
void AppendLink(Bytes& out, const XlsLink& l) {
  RecordBuilder b;
  b.u16(std::uint16_t(l.range.firstRow)).u16(std::uint16_t(l.range.lastRow));
  b.u16(std::uint16_t(l.range.firstCol)).u16(std::uint16_t(l.range.lastCol));
  const std::uint8_t stdLink[16] = {0xD0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                    0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
  b.bytes(stdLink, 16).u32(2);
  const bool url = HasScheme(l.target);
  std::uint32_t flags = 0;
  if (!l.target.empty()) flags |= 0x01 | (url ? 0x02 : 0);
  if (!l.description.empty()) flags |= 0x14;
  if (!l.location.empty()) flags |= 0x08;
  b.u32(flags);
  if (!l.description.empty()) PutLinkString(b, l.description);
  if (!l.target.empty() && url) {
    const std::uint8_t moniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                      0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
    const std::u16string u = Utf8ToUtf16(l.target);
    b.bytes(moniker, 16).u32(std::uint32_t(2 * (u.size() + 1)));
    for (char16_t c : u) b.u16(c);
    b.u16(0);
  } else if (!l.target.empty()) {
    // A file: its name as bytes (non-ASCII as "?") and, when it needs them, its characters.
    const std::uint8_t moniker[16] = {0x03, 0x03, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    const std::u16string u = Utf8ToUtf16(l.target);
    b.bytes(moniker, 16).u16(0).u32(std::uint32_t(u.size() + 1));
    bool ascii = true;
    for (char16_t c : u) {
      b.u8(c < 0x80 ? std::uint8_t(c) : std::uint8_t('?'));
      ascii = ascii && c < 0x80;
    }
    b.u8(0).u16(0xFFFF).u16(0xDEAD).zeros(16 + 4);
    if (ascii) {
      b.u32(0);
    } else {
      b.u32(std::uint32_t(6 + 2 * u.size())).u32(std::uint32_t(2 * u.size())).u16(3);
      for (char16_t c : u) b.u16(c);
    }
  }
  if (!l.location.empty()) PutLinkString(b, l.location);
  AppendRecord(out, rec::kHlink, b);
  if (!l.tooltip.empty()) {
    RecordBuilder t;
    t.u16(rec::kHlinkTooltip).u16(std::uint16_t(l.range.firstRow));
    t.u16(std::uint16_t(l.range.lastRow)).u16(std::uint16_t(l.range.firstCol));
    t.u16(std::uint16_t(l.range.lastCol));
    for (char16_t c : Utf8ToUtf16(l.tooltip)) t.u16(c);
    t.u16(0);
    AppendRecord(out, rec::kHlinkTooltip, t);
  }
}

// Moves the ranges of the records at the sheet's end; records it does not know stay as they
// are, and are named in UNMOVED when they hold cell positions. Hyperlinks CHANGES replaces
// go, the new ones come after the others.
bool MoveTail(const std::vector<CellShift>& shifts, const CommentChanges& changes,
              const std::string& sheetName, Bytes& tail, std::vector<std::string>& dropped,
              std::vector<std::string>& unmoved) {
  auto records = SplitRecords(tail);
  if (!records) return false;
  Bytes out;
  int hlinks = 0;
  bool linksAdded = false;
  // New links go before the first record that follows hyperlinks in a sheet (validation,
  // the sheet's extensions), else at the end.
  auto addLinks = [&] {
    if (linksAdded) return;
    linksAdded = true;
    for (const XlsLink& l : changes.addedLinks) AppendLink(out, l);
  };
  std::vector<RawRecord>& rs = *records;
  auto note = [&](const std::string& what) {
    if (std::find(unmoved.begin(), unmoved.end(), what) == unmoved.end()) unmoved.push_back(what);
  };
  bool linkDropped = false;  // a hyperlink went: its tooltip goes too
  // Conditional formats by their id: the moved bounds of those kept (their extensions take
  // them), nothing for those that went; and how their formulas move.
  std::map<int, std::optional<Bytes>> formats;
  std::map<int, std::vector<FormulaMove>> formulaMoves;
  auto moveConditions = [&](RawRecord& condition, const std::vector<FormulaMove>& moves) {
    if (!MoveRuleFormulas(condition.data, ConditionFormulas(condition), moves))
      note("conditional format formulas");
  };
  for (std::size_t i = 0; i < rs.size(); ++i) {
    RawRecord& r = rs[i];
    std::string was;
    switch (r.code) {
      case rec::kCondFmt:
      case rec::kCf:
      case rec::kCondFmt12:
      case rec::kCf12:
      case rec::kCfEx:
      case rec::kHlink:
      case rec::kHlinkTooltip:
      case rec::kContinue:
      case rec::kPhoneticPr:
      case rec::kLabelRanges:
        break;
      default:
        addLinks();
    }
    // A conditional format (Excel 97's, or Excel 2007's after a 12-byte header that repeats
    // its bounds) and its conditions after it.
    const bool newer = r.code == rec::kCondFmt12;
    const std::size_t head = newer ? 12 : 0;
    if ((r.code == rec::kCondFmt || newer) && r.data.size() >= head + 14) {
      const std::size_t conditions = std::size_t(Get16(r.data, head));
      const int id = Get16(r.data, head + 2) >> 1;
      const std::uint16_t condition = newer ? rec::kCf12 : rec::kCf;
      std::size_t end = i + 1, found = 0;
      while (end < rs.size() && (rs[end].code == rec::kContinue ||
                                 (rs[end].code == condition && found++ < conditions)))
        ++end;
      const std::vector<FormulaMove> moves = RuleFormulaMoves(shifts, r.data, head + 12);
      if (MoveRefList(shifts, r.data, head + 12, head + 4, was)) {
        Bytes bound(r.data.begin() + std::ptrdiff_t(head + 4),
                    r.data.begin() + std::ptrdiff_t(head + 12));
        if (newer && (Get16(r.data, 2) & 1))
          std::copy(bound.begin(), bound.end(), r.data.begin() + 4);
        formats[id] = bound;
        formulaMoves[id] = moves;
        for (std::size_t k = i + 1; k < end; ++k)
          if (rs[k].code == condition) moveConditions(rs[k], moves);
        for (std::size_t k = i; k < end; ++k) Append(out, rs[k]);
      } else {
        formats[id] = std::nullopt;
        dropped.push_back("the conditional format of sheet '" + sheetName + "' " + was +
                          " (its cells were deleted)");
      }
      i = end - 1;
    } else if (r.code == rec::kCfEx && r.data.size() >= 18) {
      // Excel 2007's additions to a format, and the condition one adds after it: they go
      // with the format, the condition's formulas moved as the format's.
      const int id = Get16(r.data, 16);
      auto format = formats.find(id);
      bool kept = false;
      if (format != formats.end() && format->second) {
        std::copy(format->second->begin(), format->second->end(), r.data.begin() + 4);
        Append(out, r);
        kept = true;
      } else if (format == formats.end() && MoveRef8(shifts, r.data, 4)) {
        Append(out, r);
        kept = true;
      }
      if (Get32(r.data, 12) != 0 && i + 1 < rs.size() && rs[i + 1].code == rec::kCf12) {
        RawRecord& condition = rs[++i];
        if (format != formats.end())
          moveConditions(condition, formulaMoves[id]);
        else if (!shifts.empty())
          note("conditional format formulas");  // its format's cells are not known here
        if (kept) Append(out, condition);
      }
    } else if (r.code == rec::kDval && r.data.size() >= 18) {
      // The validation settings and their DV records; the count goes with what is kept.
      std::size_t end = i + 1;
      std::vector<RawRecord> dvs;
      for (; end < rs.size() && (rs[end].code == rec::kDv || rs[end].code == rec::kContinue);
           ++end) {
        RawRecord& dv = rs[end];
        if (dv.code == rec::kContinue) {
          if (!dvs.empty()) dvs.push_back(std::move(dv));
          continue;
        }
        std::string dvWas;
        auto layout = DvLayoutOf(dv.data);
        if (!layout) {
          note("data validation");
          dvs.push_back(std::move(dv));
          continue;
        }
        if (!MoveRuleFormulas(dv.data, layout->formulas,
                              RuleFormulaMoves(shifts, dv.data, layout->ranges)))
          note("data validation formulas");
        if (MoveRefList(shifts, dv.data, layout->ranges, std::nullopt, dvWas)) {
          dvs.push_back(std::move(dv));
        } else {
          dropped.push_back("the data validation of sheet '" + sheetName + "' " + dvWas +
                            " (its cells were deleted)");
        }
      }
      const auto count = std::count_if(dvs.begin(), dvs.end(),
                                       [](const RawRecord& d) { return d.code == rec::kDv; });
      if (count > 0) {
        Set32(r.data, 14, std::uint32_t(count));
        Append(out, r);
        for (const RawRecord& d : dvs) Append(out, d);
      }
      i = end - 1;
    } else if (r.code == rec::kHlink && r.data.size() >= 8) {
      const int ordinal = hlinks++;
      if (std::find(changes.replacedLinks.begin(), changes.replacedLinks.end(), ordinal) !=
          changes.replacedLinks.end()) {
        linkDropped = true;  // edited or taken away: written anew or not at all
        continue;
      }
      was = Ref8Name(r.data, 0);
      linkDropped = !MoveRef8(shifts, r.data, 0);
      if (linkDropped) {
        dropped.push_back("the hyperlink of sheet '" + sheetName + "' " + was +
                          " (its cells were deleted)");
      } else {
        Append(out, r);
      }
    } else if (r.code == rec::kHlinkTooltip && r.data.size() >= 10) {
      if (!linkDropped && MoveRef8(shifts, r.data, 2)) Append(out, r);
    } else {
      if (r.code == rec::kFeat)
        note("protected ranges");
      else if (r.code == rec::kLabelRanges)
        note("label ranges");
      Append(out, r);
    }
  }
  addLinks();
  tail = std::move(out);
  return true;
}

}  // namespace

void MoveKeptRecords(const std::vector<sheet::CellShift>& shifts, const CommentChanges& changes,
                     DrawingGroup& group, XlsSheet& xs, std::vector<std::string>& dropped) {
  std::vector<std::string> unmoved;
  std::vector<std::string> gone;
  if (!changes.added.empty() || !changes.replaced.empty() ||
      (!shifts.empty() && !xs.keptObjects.empty())) {
    Bytes objects = xs.keptObjects;
    if (MoveObjects(shifts, xs.name, changes, group, objects, gone)) {
      xs.keptObjects = std::move(objects);
    } else {
      unmoved.push_back("drawings and comments");
      for (const XlsComment& c : changes.added)
        gone.push_back("the comment of " + CellPlace(xs.name, c.col, c.row) +
                       " (the sheet's drawing could not be read)");
    }
  }
  std::vector<std::string> tailGone;
  if (!changes.addedLinks.empty() || !changes.replacedLinks.empty() ||
      (!shifts.empty() && !xs.keptTail.empty())) {
    Bytes tail = xs.keptTail;
    if (MoveTail(shifts, changes, xs.name, tail, tailGone, unmoved)) {
      xs.keptTail = std::move(tail);
      gone.insert(gone.end(), tailGone.begin(), tailGone.end());
    } else {
      unmoved.push_back("hyperlinks, conditional formats and validation");
    }
  }
  if (auto view = SplitRecords(xs.keptView); view && !shifts.empty())
    for (const RawRecord& r : *view)
      if (r.code == rec::kPane) unmoved.push_back("panes");
  dropped.insert(dropped.end(), gone.begin(), gone.end());
  if (!shifts.empty()) xs.unmoved = std::move(unmoved);
}

}  // namespace numora::xls::detail

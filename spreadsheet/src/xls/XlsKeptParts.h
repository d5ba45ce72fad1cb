#pragma once
// What a file held that the workbook does not model, moved between the codec's view of the
// file and the pieces the workbook carries: records of each sheet, the reference table and
// the names the workbook cannot calculate, the workbook records of the drawings and the
// macro project, the other streams of the compound file, and what could not be kept.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "numora/sheet/Workbook.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsOle.h"

namespace numora::xls::detail {

// Gives BOOK (just filled from XLS) the pieces of XLS it does not model; NAMESDEFINED says
// which of the file's names the workbook holds itself.
void KeepFileParts(const XlsBook& xls, const std::vector<bool>& namesDefined,
                   sheet::Workbook& book);
// Gives XLS (just made from BOOK) the pieces BOOK carries; names are put back in the file's
// order, the workbook's own names where they were.
void RestoreFileParts(const sheet::Workbook& book, XlsBook& xls);

// The piece that keeps the formula of cell C, which the workbook holds as its value; saved
// as that formula again while the cell keeps that value.
sheet::FilePiece KeptFormula(const XlsCell& c);

// The palette of the file the workbook was loaded from, when it was not the standard one:
// its colours, and for each workbook colour the entry in use that it shows (0xFF: none).
struct KeptPaletteInfo {
  std::array<std::uint32_t, 56> rgb;
  std::array<std::uint8_t, 56> source;
};
void KeepPalette(const KeptPaletteInfo& palette, sheet::Workbook& book);
std::optional<KeptPaletteInfo> KeptPalette(const sheet::Workbook& book);

void KeepOleEntries(const std::vector<OleEntry>& entries, sheet::Workbook& book);
std::vector<OleEntry> KeptOleEntries(const sheet::Workbook& book);

// The workbook's drawing group, kept among the globals: read when a sheet's drawing needs
// new shapes, written back by save().
class DrawingGroup {
 public:
  explicit DrawingGroup(std::vector<std::uint8_t>& globals);
  ~DrawingGroup();
  bool load();  // false when the group cannot be read
  int newDrawing();
  // A new cluster of shape ids for DRAWING with SHAPES of them used: its first id (the ids
  // after it are the shapes').
  std::uint32_t cluster(int drawing, int shapes);
  // One more shape shows picture BLIP (its place in the group's store, from 1).
  void addBlipReference(std::uint32_t blip);
  void save();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The comments of a sheet whose records are written anew: the objects of those loaded from
// the file that were edited or deleted, and the comments to add (new or edited).
struct CommentChanges {
  std::vector<int> replaced;
  std::vector<XlsComment> added;
  // The same for hyperlinks: the places of replaced ones among the sheet's HLINK records.
  std::vector<int> replacedLinks;
  std::vector<XlsLink> addedLinks;
};

// Moves the kept records of XS tied to cell positions through SHIFTS (made since the sheet
// was read) and writes the comments CHANGES names; what went with deleted cells is named in
// DROPPED, what could not follow in XS.unmoved.
void MoveKeptRecords(const std::vector<sheet::CellShift>& shifts, const CommentChanges& changes,
                     DrawingGroup& group, XlsSheet& xs, std::vector<std::string>& dropped);

// Gives the drawing of a copied sheet (OBJECTS, its original's records) a drawing of its own
// in GROUP: a new drawing id, new shape ids and one more use of each picture; its selection
// goes. False (nothing changed) when the records are not laid out as understood.
bool CopyDrawing(DrawingGroup& group, Bytes& objects);

// What the file held that is not saved (XLS.lost), in one sentence; empty when nothing.
std::string LostPartsText(const XlsBook& xls);

}  // namespace numora::xls::detail

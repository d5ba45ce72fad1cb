// The references of a formula's stored tokens moved in place, for records the workbook keeps
// as the file had them: only the reference tokens change, so a formula whose references do
// not move keeps every byte.

#include <algorithm>
#include <vector>

#include "XlsFormula.h"
#include "XlsFormulaTokens.h"
#include "XlsRecords.h"
#include "numora/sheet/Workbook.h"

namespace numora::xls {

namespace {

using namespace detail;

// One corner of a reference: its cell on the sheet, which parts are relative, and where its
// row and column word stand among the tokens.
struct MovedCorner {
  std::size_t rowAt;
  std::size_t colAt;
  bool rowRel;
  bool colRel;
  int row;
  int col;
};

class ReferenceMover {
 public:
  ReferenceMover(std::vector<std::uint8_t>& tokens, const FormulaMove& move)
      : t_(tokens), m_(move) {}

  // False when a token is not understood or the tokens end inside one.
  bool run() {
    std::size_t at = 0;
    while (at < t_.size()) {
      const std::uint8_t ptg = t_[at];
      if (ptg >= 0x80) return false;
      const std::uint8_t id = ptg < 0x20 ? ptg : std::uint8_t((ptg & 0x1F) | 0x20);
      const std::size_t data = at + 1;
      std::size_t size = 0;
      switch (id) {
        case kAdd:
        case kSub:
        case kMul:
        case kDiv:
        case kPower:
        case kConcat:
        case kLt:
        case kLe:
        case kEq:
        case kGe:
        case kGt:
        case kNe:
        case kIsect:
        case kUnion:
        case kRange:
        case kUplus:
        case kUminus:
        case kPercent:
        case kParen:
        case kMissArg:
          break;
        case kStr:
          if (!fits(data, 2)) return false;
          size = 2 + std::size_t(t_[data]) * ((t_[data + 1] & 1) ? 2 : 1);
          break;
        case kAttr:
          if (!fits(data, 3)) return false;
          size = 3;
          // The jump table of CHOOSE.
          if (t_[data] & 0x04) size += (std::size_t(word(data + 1)) + 1) * 2;
          break;
        case kErr:
        case kBool:
          size = 1;
          break;
        case kInt:
        case kFunc:
        case kMemFunc:
          size = 2;
          break;
        case kFuncVar:
          size = 3;
          break;
        case kNum:
          size = 8;
          break;
        case kName:
        case kRefErr:
          size = 4;
          break;
        case kNameX:
        case kMemErr:
        case kMemNoMem:
        case kRef3d:  // another sheet's cells, or a span of sheets: not this sheet's to move
        case kRefErr3d:
          size = 6;
          break;
        case kAreaErr:
          size = 8;
          break;
        case kArea3d:
        case kAreaErr3d:
          size = 10;
          break;
        case kRef:
        case kRefN:
          if (!fits(data, 4)) return false;
          cell(at, id == kRefN);
          size = 4;
          break;
        case kArea:
        case kAreaN:
          if (!fits(data, 8)) return false;
          area(at, id == kAreaN);
          size = 8;
          break;
        default:
          // Constant arrays and cached areas keep data after the tokens that cannot be told
          // apart from them here; the rest do not stand in these records.
          return false;
      }
      if (!fits(data, size)) return false;
      at = data + size;
    }
    return true;
  }

 private:
  bool fits(std::size_t at, std::size_t n) const { return n <= t_.size() - at; }
  int word(std::size_t at) const { return t_[at] | (t_[at + 1] << 8); }
  void setWord(std::size_t at, int v) {
    t_[at] = std::uint8_t(v);
    t_[at + 1] = std::uint8_t(v >> 8);
  }

  // The cell a corner names as the formula is read at the move's FROM cell: a relative part
  // is an offset from the cell the tokens were stored for (a cell token holds the cell, an
  // offset token the offset), and wraps around the sheet as Excel's does.
  MovedCorner read(std::size_t rowAt, std::size_t colAt, bool offsets) const {
    const int rowWord = word(rowAt), colWord = word(colAt);
    MovedCorner k{rowAt,   colAt,         (colWord & 0x8000) != 0, (colWord & 0x4000) != 0,
                  rowWord, colWord & 0xFF};
    if (k.rowRel) {
      const int offset = offsets ? std::int16_t(rowWord) : rowWord - m_.wasRow;
      k.row = (m_.fromRow + offset) & (kFileRows - 1);
    }
    if (k.colRel) {
      const int offset = offsets ? std::int8_t(colWord & 0xFF) : (colWord & 0xFF) - m_.wasCol;
      k.col = (m_.fromCol + offset) & (kFileCols - 1);
    }
    return k;
  }

  // The corner written for the move's TO cell; the other bits of its column word stay.
  void write(const MovedCorner& k, bool offsets) {
    const bool rowOffset = offsets && k.rowRel, colOffset = offsets && k.colRel;
    setWord(k.rowAt, (rowOffset ? k.row - m_.toRow : k.row) & 0xFFFF);
    const int col = (colOffset ? k.col - m_.toCol : k.col) & 0xFF;
    setWord(k.colAt, (word(k.colAt) & 0xFF00) | col);
  }

  // The token at AT names cells that went: it reads #REF! of the same class and size.
  void deleted(std::size_t at, std::uint8_t errorId, std::size_t size) {
    t_[at] = std::uint8_t((t_[at] & 0x60) | (errorId & 0x1F));
    std::fill(t_.begin() + std::ptrdiff_t(at + 1), t_.begin() + std::ptrdiff_t(at + 1 + size), 0);
  }

  void cell(std::size_t at, bool offsets) {
    MovedCorner k = read(at + 1, at + 3, offsets);
    if (m_.shift && !m_.shift->Move(k.col, k.row)) return deleted(at, kRefErr, 4);
    write(k, offsets);
  }

  void area(std::size_t at, bool offsets) {
    // Whole columns and whole rows: their cells stay as they are, as the workbook keeps them.
    const int rowWords[2] = {word(at + 1), word(at + 3)};
    const int colBytes[2] = {word(at + 5) & 0xFF, word(at + 7) & 0xFF};
    const bool columns = !offsets && std::min(rowWords[0], rowWords[1]) == 0 &&
                         std::max(rowWords[0], rowWords[1]) == kFileRows - 1;
    const bool rows = !offsets && std::min(colBytes[0], colBytes[1]) == 0 &&
                      std::max(colBytes[0], colBytes[1]) == kFileCols - 1;
    MovedCorner a = read(at + 1, at + 5, offsets), b = read(at + 3, at + 7, offsets);
    if (columns) a.row = rowWords[0], b.row = rowWords[1];
    if (rows) a.col = colBytes[0], b.col = colBytes[1];
    // Stored from its last corner to its first, it is read as the area it spans; the corners
    // keep their order.
    const bool rowsSwapped = a.row > b.row, colsSwapped = a.col > b.col;
    int r1 = std::min(a.row, b.row), r2 = std::max(a.row, b.row);
    int c1 = std::min(a.col, b.col), c2 = std::max(a.col, b.col);
    if (!columns && !rows && m_.shift && !m_.shift->MoveRange(c1, r1, c2, r2))
      return deleted(at, kAreaErr, 8);
    a.row = rowsSwapped ? r2 : r1;
    b.row = rowsSwapped ? r1 : r2;
    a.col = colsSwapped ? c2 : c1;
    b.col = colsSwapped ? c1 : c2;
    write(a, offsets);
    write(b, offsets);
  }

  std::vector<std::uint8_t>& t_;
  const FormulaMove& m_;
};

}  // namespace

bool MoveFormulaReferences(std::uint8_t* rgce, std::size_t cce, const FormulaMove& move) {
  std::vector<std::uint8_t> tokens(rgce, rgce + cce);
  if (!ReferenceMover(tokens, move).run()) return false;
  std::copy(tokens.begin(), tokens.end(), rgce);
  return true;
}

}  // namespace numora::xls

// Formula tokens to text.
#include "XlsFormula.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "XlsFormulaTokens.h"
#include "XlsRecords.h"
#include "formula/Nesting.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

namespace {

using namespace detail;

// Operator precedence of the text, lowest first.
enum Prec {
  kPrecCompare = 1,
  kPrecConcat,
  kPrecAdd,
  kPrecMul,
  kPrecPower,
  kPrecPercent,
  kPrecUnary,
  kPrecUnion,
  kPrecIsect,
  kPrecRange,
  kPrecAtom,
};

constexpr std::size_t kMaxFormulaText = 8192;

// ---- decoding ----

class TokenReader {
 public:
  TokenReader(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  bool done() const { return pos_ >= n_; }
  std::size_t pos() const { return pos_; }
  void need(std::size_t k) const {
    if (k > n_ - pos_)
      throw XlsError("formula token data ends early at token byte " + std::to_string(pos_));
  }
  std::uint8_t u8() {
    need(1);
    return p_[pos_++];
  }
  std::uint16_t u16() {
    need(2);
    std::uint16_t v = std::uint16_t(p_[pos_] | (p_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  double f64() {
    need(8);
    double d = DoubleAt(p_ + pos_);
    pos_ += 8;
    return d;
  }
  void skip(std::size_t k) {
    need(k);
    pos_ += k;
  }
  std::string str8() {
    std::size_t cch = u8();
    bool wide = (u8() & 1) != 0;
    return chars(cch, wide);
  }
  std::string str16() {
    std::size_t cch = u16();
    bool wide = (u8() & 1) != 0;
    return chars(cch, wide);
  }
  // Excel 5 and 95: a byte count and bytes in the workbook's code page.
  std::string bytes8(const FormulaDecodeContext& ctx) {
    std::size_t n = u8();
    need(n);
    std::string s = ctx.bytesText ? ctx.bytesText(p_ + pos_, n)
                                  : std::string(reinterpret_cast<const char*>(p_ + pos_), n);
    pos_ += n;
    return s;
  }
  // A cell reference of Excel 5 and 95 (row word with the relative flags, column byte) in
  // the layout of Excel 97 (row, column word with the flags): RELATIVE keeps the row an
  // offset of 14 bits with its sign.
  void ref5(std::uint16_t& row, std::uint16_t& colWord, bool relative) {
    std::uint16_t w = u16();
    colWord = std::uint16_t(u8() | (w & 0xC000));
    int r = w & 0x3FFF;
    if (relative && (w & 0x8000) && (r & 0x2000)) r -= 0x4000;
    row = std::uint16_t(r & 0xFFFF);
  }

 private:
  std::string chars(std::size_t cch, bool wide) {
    need(cch * (wide ? 2 : 1));
    std::u16string u;
    u.reserve(cch);
    for (std::size_t i = 0; i < cch; ++i) u += wide ? char16_t(u16()) : char16_t(u8());
    std::string out;
    AppendUtf16AsUtf8(out, u);
    return out;
  }
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
};

// An operand of the text being built: its text, the precedence of its outermost operator,
// and how deep it nests brackets and signs.
struct Item {
  std::string text;
  int prec;
  int depth = 0;
};

std::string CellText(int row, int col, bool rowRel, bool colRel) {
  return (colRel ? "" : "$") + ColumnName(col) + (rowRel ? "" : "$") + std::to_string(row + 1);
}

bool DeletedSheet(const FormulaDecodeContext& ctx, int ixti) {
  return ctx.deletedSheets && ixti >= 0 && std::size_t(ixti) < ctx.deletedSheets->size() &&
         (*ctx.deletedSheets)[std::size_t(ixti)];
}

std::string SheetPrefix(const FormulaDecodeContext& ctx, int ixti) {
  if (!ctx.sheets || ixti < 0 || std::size_t(ixti) >= ctx.sheets->size() ||
      (*ctx.sheets)[std::size_t(ixti)].empty())
    throw XlsError("formula refers to an unknown sheet (reference entry " + std::to_string(ixti) +
                   ")");
  return sheet::QuotedSheetName((*ctx.sheets)[std::size_t(ixti)]) + "!";
}

// A cell of a reference: ROW and the column word with its relative flags; relative parts of
// shared-formula references are offsets from the formula's own cell.
struct Corner {
  int row;
  int col;
  bool rowRel;
  bool colRel;
};

Corner CornerOf(std::uint16_t row, std::uint16_t colWord, bool offsets,
                const FormulaDecodeContext& ctx) {
  Corner k{row, colWord & 0xFF, (colWord & 0x8000) != 0, (colWord & 0x4000) != 0};
  if (offsets) {
    if (k.rowRel) k.row = (ctx.row + std::int16_t(row)) & 0xFFFF;
    if (k.colRel) k.col = (ctx.col + std::int8_t(colWord & 0xFF)) & 0xFF;
  }
  return k;
}

std::string RefText(std::uint16_t row, std::uint16_t colWord, bool offsets,
                    const FormulaDecodeContext& ctx) {
  Corner k = CornerOf(row, colWord, offsets, ctx);
  return CellText(k.row, k.col, k.rowRel, k.colRel);
}

// An area; whole columns read "A:B" and whole rows "1:2". A file may store the corners
// from last to first (G13:C2): they are read as the area they span (C2:G13), as Excel,
// Gnumeric and LibreOffice read them.
std::string AreaText(std::uint16_t r1, std::uint16_t r2, std::uint16_t c1, std::uint16_t c2,
                     bool offsets, const FormulaDecodeContext& ctx) {
  Corner a = CornerOf(r1, c1, offsets, ctx), b = CornerOf(r2, c2, offsets, ctx);
  if (a.row > b.row) std::swap(a.row, b.row), std::swap(a.rowRel, b.rowRel);
  if (a.col > b.col) std::swap(a.col, b.col), std::swap(a.colRel, b.colRel);
  if (!offsets && a.row == 0 && b.row == kFileRows - 1)
    return (a.colRel ? "" : "$") + ColumnName(a.col) + ":" + (b.colRel ? "" : "$") +
           ColumnName(b.col);
  if (!offsets && a.col == 0 && b.col == kFileCols - 1)
    return (a.rowRel ? "" : "$") + std::to_string(a.row + 1) + ":" + (b.rowRel ? "" : "$") +
           std::to_string(b.row + 1);
  return CellText(a.row, a.col, a.rowRel, a.colRel) + ":" +
         CellText(b.row, b.col, b.rowRel, b.colRel);
}

std::string ArrayConstant(TokenReader& extra, const FormulaDecodeContext& ctx) {
  int cols = extra.u8() + 1;
  int rows = extra.u16() + 1;
  std::string out = "{";
  for (int r = 0; r < rows; ++r) {
    if (r) out += ';';
    for (int c = 0; c < cols; ++c) {
      if (c) out += ',';
      std::uint8_t type = extra.u8();
      switch (type) {
        case 0x00:
          extra.skip(8);
          break;
        case 0x01:
          out += sheet::FormulaNumberText(extra.f64());
          break;
        case 0x02:
          out += sheet::FormulaStringText(ctx.biff5 ? extra.bytes8(ctx) : extra.str16());
          break;
        case 0x04:
          out += extra.u8() ? "TRUE" : "FALSE";
          extra.skip(7);
          break;
        case 0x10: {
          const char* e = ErrorText(extra.u8());
          out += *e ? e : "#N/A";
          extra.skip(7);
          break;
        }
        default:
          throw XlsError("damaged constant array in formula");
      }
      if (out.size() > kMaxFormulaText) throw XlsError("formula text too long");
    }
  }
  return out + "}";
}

const char* BinaryOperator(std::uint8_t ptg, int& prec) {
  switch (ptg) {
    case kAdd:
      prec = kPrecAdd;
      return "+";
    case kSub:
      prec = kPrecAdd;
      return "-";
    case kMul:
      prec = kPrecMul;
      return "*";
    case kDiv:
      prec = kPrecMul;
      return "/";
    case kPower:
      prec = kPrecPower;
      return "^";
    case kConcat:
      prec = kPrecConcat;
      return "&";
    case kLt:
      prec = kPrecCompare;
      return "<";
    case kLe:
      prec = kPrecCompare;
      return "<=";
    case kEq:
      prec = kPrecCompare;
      return "=";
    case kGe:
      prec = kPrecCompare;
      return ">=";
    case kGt:
      prec = kPrecCompare;
      return ">";
    case kNe:
      prec = kPrecCompare;
      return "<>";
    case kIsect:
      prec = kPrecIsect;
      return " ";
    case kUnion:
      prec = kPrecUnion;
      return ",";
    case kRange:
      prec = kPrecRange;
      return ":";
    default:
      return nullptr;
  }
}

bool IsReference(std::uint8_t id) {
  return id == kRef || id == kRefN || id == kArea || id == kAreaN || id == kRef3d ||
         id == kArea3d || id == kRefErr || id == kAreaErr || id == kRefErr3d || id == kAreaErr3d;
}

// The sheet prefix of an Excel 5 or 95 reference to another sheet: a negative index into
// the EXTERNSHEET records means this workbook, whose sheets follow by their order.
std::string SheetPrefix5(TokenReader& in, const FormulaDecodeContext& ctx, bool& deleted) {
  auto external = std::int16_t(in.u16());
  in.skip(8);
  std::uint16_t first = in.u16(), last = in.u16();
  deleted = first == 0xFFFF || last == 0xFFFF;
  if (deleted) return "";
  if (external >= 0 || first != last || !ctx.sheetsInOrder || first >= ctx.sheetsInOrder->size())
    throw XlsError("formula refers to an unknown sheet (sheet " + std::to_string(first) + ")");
  return sheet::QuotedSheetName((*ctx.sheetsInOrder)[first]) + "!";
}

// A reference token of Excel 5 and 95: rows in words with the relative flags, columns in
// bytes, other sheets by their order.
std::string Reference5(TokenReader& in, std::uint8_t id, const FormulaDecodeContext& ctx) {
  bool deleted = false;
  std::string sheet;
  if (id == kRef3d || id == kArea3d || id == kRefErr3d || id == kAreaErr3d)
    sheet = SheetPrefix5(in, ctx, deleted);
  const bool offsets = id == kRefN || id == kAreaN;
  if (id == kRef || id == kRefN || id == kRef3d || id == kRefErr || id == kRefErr3d) {
    std::uint16_t row, col;
    in.ref5(row, col, offsets);
    if (deleted || id == kRefErr || id == kRefErr3d) return "#REF!";
    return sheet + RefText(row, col, offsets, ctx);
  }
  std::uint16_t w1 = in.u16(), w2 = in.u16();
  std::uint8_t c1 = in.u8(), c2 = in.u8();
  if (deleted || id == kAreaErr || id == kAreaErr3d) return "#REF!";
  auto row = [offsets](std::uint16_t w) {
    int r = w & 0x3FFF;
    if (offsets && (w & 0x8000) && (r & 0x2000)) r -= 0x4000;
    return std::uint16_t(r & 0xFFFF);
  };
  auto col = [](std::uint16_t w, std::uint8_t c) { return std::uint16_t(c | (w & 0xC000)); };
  // Whole columns reach row 16384 in these files.
  std::uint16_t r2 = row(w2);
  if (!offsets && row(w1) == 0 && r2 == 0x3FFF) r2 = kFileRows - 1;
  return sheet + AreaText(row(w1), r2, col(w1, c1), col(w2, c2), offsets, ctx);
}

std::string Wrap(const Item& it, bool paren) {
  return paren ? "(" + it.text + ")" : it.text;
}

// The nesting of an operand as Wrap writes it.
int Depth(const Item& it, bool paren) {
  return it.depth + (paren ? 1 : 0);
}

}  // namespace

std::string DecodeFormula(const std::uint8_t* rgce, std::size_t cce, const std::uint8_t* extraData,
                          std::size_t extraLen, const FormulaDecodeContext& ctx) {
  TokenReader in(rgce, cce);
  TokenReader extra(extraData, extraLen);
  std::vector<Item> stack;
  auto pop = [&]() {
    if (stack.empty()) throw XlsError("damaged formula: an operator lacks its operand");
    Item it = std::move(stack.back());
    stack.pop_back();
    return it;
  };
  auto push = [&](std::string text, int prec, int depth = 0) {
    if (text.size() > kMaxFormulaText) throw XlsError("formula text too long");
    if (depth > sheet::kMaxFormulaNesting)
      throw XlsError("formula nests brackets and signs more than " +
                     std::to_string(sheet::kMaxFormulaNesting) + " levels deep");
    stack.push_back({std::move(text), prec, depth});
  };
  auto function = [&](int number, int argc) {
    const XlsFunction* f = FindFunction(number);
    if (!f)
      throw XlsError("formula uses an unknown function (number " + std::to_string(number) + ")");
    if (argc < 0) argc = f->minArgs;
    if (std::size_t(argc) > stack.size()) throw XlsError("damaged formula: too few arguments");
    std::string text = std::string(f->name) + "(";
    int depth = 0;
    for (std::size_t i = stack.size() - std::size_t(argc); i < stack.size(); ++i) {
      if (i > stack.size() - std::size_t(argc)) text += ',';
      text += Wrap(stack[i], stack[i].prec == kPrecUnion);
      depth = std::max(depth, Depth(stack[i], stack[i].prec == kPrecUnion));
      if (text.size() > kMaxFormulaText) throw XlsError("formula text too long");
    }
    stack.resize(stack.size() - std::size_t(argc));
    push(text + ")", kPrecAtom, depth + 1);
  };

  while (!in.done()) {
    std::size_t at = in.pos();
    std::uint8_t ptg = in.u8();
    std::uint8_t id = ptg < 0x20 ? ptg : std::uint8_t((ptg & 0x1F) | 0x20);
    if (ptg >= 0x80) id = 0xFF;
    if (ctx.biff5 && IsReference(id)) {  // references are laid out otherwise before Excel 97
      push(Reference5(in, id, ctx), kPrecAtom);
      continue;
    }
    if (ctx.biff5 && (id == kName || id == kNameX))
      throw XlsError("formula uses a defined name, which is not supported in Excel 5 files");
    int prec = 0;
    if (const char* op = BinaryOperator(id, prec)) {
      Item r = pop();
      Item l = pop();
      push(Wrap(l, l.prec < prec) + op + Wrap(r, r.prec <= prec), prec,
           std::max(Depth(l, l.prec < prec), Depth(r, r.prec <= prec)));
      continue;
    }
    switch (id) {
      case kUplus:
      case kUminus: {
        Item x = pop();
        push((id == kUminus ? "-" : "+") + Wrap(x, x.prec < kPrecUnary), kPrecUnary,
             Depth(x, x.prec < kPrecUnary) + 1);
        break;
      }
      case kPercent: {
        Item x = pop();
        push(Wrap(x, x.prec < kPrecPercent) + "%", kPrecPercent, Depth(x, x.prec < kPrecPercent));
        break;
      }
      case kParen: {
        Item x = pop();
        push("(" + x.text + ")", kPrecAtom, x.depth + 1);
        break;
      }
      case kMissArg:
        push("", kPrecAtom);
        break;
      case kStr:
        push(sheet::FormulaStringText(ctx.biff5 ? in.bytes8(ctx) : in.str8()), kPrecAtom);
        break;
      case kAttr: {
        std::uint8_t grbit = in.u8();
        std::uint16_t w = in.u16();
        if (grbit & 0x04) in.skip((std::size_t(w) + 1) * 2);  // the jump table of CHOOSE
        if (grbit & 0x10) function(4, 1);                     // SUM of one argument
        break;
      }
      case kErr: {
        const char* e = ErrorText(in.u8());
        push(*e ? e : "#N/A", kPrecAtom);
        break;
      }
      case kBool:
        push(in.u8() ? "TRUE" : "FALSE", kPrecAtom);
        break;
      case kInt:
        push(std::to_string(in.u16()), kPrecAtom);
        break;
      case kNum:
        push(sheet::FormulaNumberText(in.f64()), kPrecAtom);
        break;
      case kArray:
        in.skip(7);
        push(ArrayConstant(extra, ctx), kPrecAtom);
        break;
      case kFunc:
        function(in.u16(), -1);
        break;
      case kFuncVar: {
        int argc = in.u8() & 0x7F;
        int number = in.u16() & 0x7FFF;
        if (number == 255) {
          // An add-in function: its name (an external name) is the first argument.
          if (argc < 1 || std::size_t(argc) > stack.size())
            throw XlsError("damaged formula: too few arguments");
          std::size_t first = stack.size() - std::size_t(argc);
          std::string name = stack[first].text;
          if (name.rfind("_xlfn.", 0) == 0) name = name.substr(6);
          if (name.empty() || name.find_first_of("(),") != std::string::npos)
            throw XlsError("formula calls an add-in or macro function that cannot be read");
          std::string text = name + "(";
          int depth = 0;
          for (std::size_t i = first + 1; i < stack.size(); ++i) {
            if (i > first + 1) text += ',';
            text += Wrap(stack[i], stack[i].prec == kPrecUnion);
            depth = std::max(depth, Depth(stack[i], stack[i].prec == kPrecUnion));
          }
          stack.resize(first);
          push(text + ")", kPrecAtom, depth + 1);
          break;
        }
        const XlsFunction* f = FindFunction(number);
        if (f && (argc < f->minArgs || argc > f->maxArgs))
          throw XlsError(std::string("formula calls ") + f->name + " with " + std::to_string(argc) +
                         " arguments");
        function(number, argc);
        break;
      }
      case kName: {
        int index = in.u16();
        in.skip(2);
        if (!ctx.names || index < 1 || std::size_t(index) > ctx.names->size() ||
            (*ctx.names)[std::size_t(index) - 1].empty())
          throw XlsError("formula uses a built-in or unknown name (name " + std::to_string(index) +
                         ")");
        push((*ctx.names)[std::size_t(index) - 1], kPrecAtom);
        break;
      }
      case kNameX: {
        int ixti = in.u16(), index = in.u16();
        in.skip(2);
        std::string name = ctx.externName ? ctx.externName(ixti, index) : std::string();
        if (name.empty()) throw XlsError("formula uses an external name, which is not supported");
        push(name, kPrecAtom);
        break;
      }
      case kRef: {
        std::uint16_t row = in.u16();
        push(RefText(row, in.u16(), false, ctx), kPrecAtom);
        break;
      }
      case kRefN: {
        std::uint16_t row = in.u16();
        push(RefText(row, in.u16(), true, ctx), kPrecAtom);
        break;
      }
      case kArea:
      case kAreaN: {
        std::uint16_t r1 = in.u16(), r2 = in.u16(), c1 = in.u16(), c2 = in.u16();
        bool n = id == kAreaN;
        push(AreaText(r1, r2, c1, c2, n, ctx), kPrecAtom);
        break;
      }
      case kRef3d: {
        const int ixti = in.u16();
        if (DeletedSheet(ctx, ixti)) {
          in.skip(4);
          push("#REF!", kPrecAtom);
          break;
        }
        std::string sheet = SheetPrefix(ctx, ixti);
        std::uint16_t row = in.u16();
        push(sheet + RefText(row, in.u16(), false, ctx), kPrecAtom);
        break;
      }
      case kArea3d: {
        const int ixti = in.u16();
        if (DeletedSheet(ctx, ixti)) {
          in.skip(8);
          push("#REF!", kPrecAtom);
          break;
        }
        std::string sheet = SheetPrefix(ctx, ixti);
        std::uint16_t r1 = in.u16(), r2 = in.u16(), c1 = in.u16(), c2 = in.u16();
        push(sheet + AreaText(r1, r2, c1, c2, false, ctx), kPrecAtom);
        break;
      }
      case kRefErr:
        in.skip(4);
        push("#REF!", kPrecAtom);
        break;
      case kAreaErr:
        in.skip(8);
        push("#REF!", kPrecAtom);
        break;
      case kRefErr3d:
        in.skip(6);
        push("#REF!", kPrecAtom);
        break;
      case kAreaErr3d:
        in.skip(10);
        push("#REF!", kPrecAtom);
        break;
      case kMemArea:
      case kMemErr:
      case kMemNoMem:
        in.skip(6);  // the reference tokens that follow stand for themselves
        break;
      case kMemFunc:
        in.skip(2);
        break;
      case kExp:
        throw XlsError("shared or array formula outside its range");
      case kTbl:
        throw XlsError("data tables are not supported");
      default:
        throw XlsError(
            "formula holds an unknown token 0x" + std::string(1, "0123456789ABCDEF"[ptg >> 4]) +
            std::string(1, "0123456789ABCDEF"[ptg & 15]) + " at token byte " + std::to_string(at));
    }
  }
  if (stack.size() != 1) throw XlsError("damaged formula: its tokens do not form one expression");
  return stack.back().text;
}

}  // namespace numora::xls

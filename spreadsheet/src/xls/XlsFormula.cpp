// Formula tokens to text and back.
#include "numora/xls/XlsFormula.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "formula/FunctionTable.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsRecords.h"

namespace numora::xls {

namespace {

// Token ids; classed tokens are given by their reference-class form (0x20 to 0x3F).
enum Ptg : std::uint8_t {
  kExp = 0x01,
  kTbl = 0x02,
  kAdd = 0x03,
  kSub = 0x04,
  kMul = 0x05,
  kDiv = 0x06,
  kPower = 0x07,
  kConcat = 0x08,
  kLt = 0x09,
  kLe = 0x0A,
  kEq = 0x0B,
  kGe = 0x0C,
  kGt = 0x0D,
  kNe = 0x0E,
  kIsect = 0x0F,
  kUnion = 0x10,
  kRange = 0x11,
  kUplus = 0x12,
  kUminus = 0x13,
  kPercent = 0x14,
  kParen = 0x15,
  kMissArg = 0x16,
  kStr = 0x17,
  kAttr = 0x19,
  kErr = 0x1C,
  kBool = 0x1D,
  kInt = 0x1E,
  kNum = 0x1F,
  kArray = 0x20,
  kFunc = 0x21,
  kFuncVar = 0x22,
  kName = 0x23,
  kRef = 0x24,
  kArea = 0x25,
  kMemArea = 0x26,
  kMemErr = 0x27,
  kMemNoMem = 0x28,
  kMemFunc = 0x29,
  kRefErr = 0x2A,
  kAreaErr = 0x2B,
  kRefN = 0x2C,
  kAreaN = 0x2D,
  kNameX = 0x39,
  kRef3d = 0x3A,
  kArea3d = 0x3B,
  kRefErr3d = 0x3C,
  kAreaErr3d = 0x3D,
};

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

bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' ||
         static_cast<unsigned char>(c) >= 0x80;
}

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

struct Item {
  std::string text;
  int prec;
};

std::string CellText(int row, int col, bool rowRel, bool colRel) {
  return (colRel ? "" : "$") + ColumnName(col) + (rowRel ? "" : "$") + std::to_string(row + 1);
}

std::string SheetPrefix(const FormulaDecodeContext& ctx, int ixti) {
  if (!ctx.sheets || ixti < 0 || std::size_t(ixti) >= ctx.sheets->size() ||
      (*ctx.sheets)[std::size_t(ixti)].empty())
    throw XlsError("formula refers to an unknown sheet (reference entry " + std::to_string(ixti) +
                   ")");
  return sheet::QuotedSheetName((*ctx.sheets)[std::size_t(ixti)]) + "!";
}

// A cell reference: ROW and the column word with its relative flags; relative parts of
// shared-formula references are offsets from the formula's own cell.
std::string RefText(std::uint16_t row, std::uint16_t colWord, bool offsets,
                    const FormulaDecodeContext& ctx) {
  bool rowRel = (colWord & 0x8000) != 0;
  bool colRel = (colWord & 0x4000) != 0;
  int r = row;
  int c = colWord & 0xFF;
  if (offsets) {
    if (rowRel) r = (ctx.row + std::int16_t(row)) & 0xFFFF;
    if (colRel) c = (ctx.col + std::int8_t(colWord & 0xFF)) & 0xFF;
  }
  return CellText(r, c, rowRel, colRel);
}

// An area; whole columns read "A:B" and whole rows "1:2".
std::string AreaText(std::uint16_t r1, std::uint16_t r2, std::uint16_t c1, std::uint16_t c2,
                     bool offsets, const FormulaDecodeContext& ctx) {
  if (!offsets && r1 == 0 && r2 == kFileRows - 1)
    return ((c1 & 0x4000) ? "" : "$") + ColumnName(c1 & 0xFF) + ":" + ((c2 & 0x4000) ? "" : "$") +
           ColumnName(c2 & 0xFF);
  if (!offsets && (c1 & 0xFF) == 0 && (c2 & 0xFF) == kFileCols - 1)
    return ((c1 & 0x8000) ? "" : "$") + std::to_string(r1 + 1) + ":" + ((c2 & 0x8000) ? "" : "$") +
           std::to_string(r2 + 1);
  return RefText(r1, c1, offsets, ctx) + ":" + RefText(r2, c2, offsets, ctx);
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
  auto push = [&](std::string text, int prec) {
    if (text.size() > kMaxFormulaText) throw XlsError("formula text too long");
    stack.push_back({std::move(text), prec});
  };
  auto function = [&](int number, int argc) {
    const XlsFunction* f = FindFunction(number);
    if (!f)
      throw XlsError("formula uses an unknown function (number " + std::to_string(number) + ")");
    if (argc < 0) argc = f->minArgs;
    if (std::size_t(argc) > stack.size()) throw XlsError("damaged formula: too few arguments");
    std::string text = std::string(f->name) + "(";
    for (std::size_t i = stack.size() - std::size_t(argc); i < stack.size(); ++i) {
      if (i > stack.size() - std::size_t(argc)) text += ',';
      text += Wrap(stack[i], stack[i].prec == kPrecUnion);
      if (text.size() > kMaxFormulaText) throw XlsError("formula text too long");
    }
    stack.resize(stack.size() - std::size_t(argc));
    push(text + ")", kPrecAtom);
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
      push(Wrap(l, l.prec < prec) + op + Wrap(r, r.prec <= prec), prec);
      continue;
    }
    switch (id) {
      case kUplus:
      case kUminus: {
        Item x = pop();
        push((id == kUminus ? "-" : "+") + Wrap(x, x.prec < kPrecUnary), kPrecUnary);
        break;
      }
      case kPercent: {
        Item x = pop();
        push(Wrap(x, x.prec < kPrecPercent) + "%", kPrecPercent);
        break;
      }
      case kParen: {
        Item x = pop();
        push("(" + x.text + ")", kPrecAtom);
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
          for (std::size_t i = first + 1; i < stack.size(); ++i) {
            if (i > first + 1) text += ',';
            text += Wrap(stack[i], stack[i].prec == kPrecUnion);
          }
          stack.resize(first);
          push(text + ")", kPrecAtom);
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
        std::string sheet = SheetPrefix(ctx, in.u16());
        std::uint16_t row = in.u16();
        push(sheet + RefText(row, in.u16(), false, ctx), kPrecAtom);
        break;
      }
      case kArea3d: {
        std::string sheet = SheetPrefix(ctx, in.u16());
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

// ---- encoding ----

namespace {

struct Node {
  enum Kind {
    Num,
    Str,
    Bool,
    Err,
    Ref,
    Area,
    Func,
    Unary,
    Binary,
    Percent,
    Paren,
    Missing,
    Array,
    Name,
    AddIn
  };
  Kind kind;
  double num = 0;
  std::string str;
  int ixti = -1;  // sheet reference entry, or -1 for the formula's own sheet
  int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  bool r1Rel = true, c1Rel = true, r2Rel = true, c2Rel = true;
  std::uint8_t op = 0;
  const XlsFunction* func = nullptr;
  int nameIndex = 0;  // Name: NAME record index; AddIn: external name index (ixti its entry)
  std::vector<std::unique_ptr<Node>> kids;
  // Constant arrays: rows of values (kind Num, Str, Bool or Err).
  int arrayCols = 0;
};

using NodePtr = std::unique_ptr<Node>;

class Parser {
 public:
  Parser(std::string_view text, const FormulaEncodeContext& ctx) : s_(text), ctx_(ctx) {
    if (!s_.empty() && s_[0] == '=') pos_ = 1;
  }

  NodePtr parse() {
    NodePtr n = comparison();
    space();
    if (pos_ < s_.size()) fail("unexpected '" + std::string(1, s_[pos_]) + "'");
    return n;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw XlsError("cannot store formula \"" + std::string(s_) + "\": " + what + " at character " +
                   std::to_string(pos_ + 1));
  }
  void space() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r')) ++pos_;
  }
  bool eat(std::string_view t) {
    space();
    if (s_.substr(pos_, t.size()) == t) {
      pos_ += t.size();
      return true;
    }
    return false;
  }
  static NodePtr binary(std::uint8_t op, NodePtr l, NodePtr r) {
    auto n = std::make_unique<Node>();
    n->kind = Node::Binary;
    n->op = op;
    n->kids.push_back(std::move(l));
    n->kids.push_back(std::move(r));
    return n;
  }
  NodePtr comparison() {
    NodePtr l = concat();
    for (;;) {
      std::uint8_t op;
      if (eat("<>"))
        op = kNe;
      else if (eat("<="))
        op = kLe;
      else if (eat(">="))
        op = kGe;
      else if (eat("<"))
        op = kLt;
      else if (eat(">"))
        op = kGt;
      else if (eat("="))
        op = kEq;
      else
        return l;
      l = binary(op, std::move(l), concat());
    }
  }
  NodePtr concat() {
    NodePtr l = additive();
    while (eat("&")) l = binary(kConcat, std::move(l), additive());
    return l;
  }
  NodePtr additive() {
    NodePtr l = term();
    for (;;) {
      if (eat("+"))
        l = binary(kAdd, std::move(l), term());
      else if (eat("-"))
        l = binary(kSub, std::move(l), term());
      else
        return l;
    }
  }
  NodePtr term() {
    NodePtr l = power();
    for (;;) {
      if (eat("*"))
        l = binary(kMul, std::move(l), power());
      else if (eat("/"))
        l = binary(kDiv, std::move(l), power());
      else
        return l;
    }
  }
  NodePtr power() {
    NodePtr l = unary();
    while (eat("^")) l = binary(kPower, std::move(l), unary());
    return l;
  }
  NodePtr unary() {
    if (++depth_ > 200) fail("formula nested too deeply");
    NodePtr n;
    if (eat("-") || eat("+")) {
      n = std::make_unique<Node>();
      n->kind = Node::Unary;
      n->op = s_[pos_ - 1] == '-' ? kUminus : kUplus;
      n->kids.push_back(unary());
    } else {
      n = primary();
      // A space between two references is their intersection.
      while ((n->kind == Node::Ref || n->kind == Node::Area || n->kind == Node::Paren ||
              n->kind == Node::Name) &&
             pos_ < s_.size() && s_[pos_] == ' ') {
        std::size_t save = pos_;
        space();
        char d = pos_ < s_.size() ? s_[pos_] : '\0';
        if (!(d == '$' || d == '\'' || d == '(' || std::isalpha(static_cast<unsigned char>(d)))) {
          pos_ = save;
          break;
        }
        n = binary(kIsect, std::move(n), primary());
      }
      while (eat("%")) {
        auto p = std::make_unique<Node>();
        p->kind = Node::Percent;
        p->kids.push_back(std::move(n));
        n = std::move(p);
      }
    }
    --depth_;
    return n;
  }

  NodePtr primary() {
    space();
    if (pos_ >= s_.size()) fail("formula ends early");
    char c = s_[pos_];
    auto n = std::make_unique<Node>();
    if (c == '(') {
      ++pos_;
      n->kind = Node::Paren;
      NodePtr inner = comparison();
      while (eat(",")) inner = binary(kUnion, std::move(inner), comparison());  // (A1,B2)
      n->kids.push_back(std::move(inner));
      if (!eat(")")) fail("missing ')'");
      return n;
    }
    if (c == '"') {
      n->kind = Node::Str;
      n->str = quoted('"');
      if (Utf8ToUtf16(n->str).size() > 255) fail("text constant longer than 255 characters");
      return n;
    }
    if (c == '#') return errorLiteral();
    if (c == '{') return arrayLiteral();
    if (c == '$' || std::isdigit(static_cast<unsigned char>(c))) {
      if (NodePtr rows = lines(-1, false)) return rows;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
      n->kind = Node::Num;
      n->num = number();
      return n;
    }
    int ixti = -1;
    std::size_t start = pos_;
    if (c == '\'') {
      std::string sheet = quoted('\'');
      if (!eat("!")) fail("expected '!' after the sheet name");
      ixti = sheetRef(sheet, start);
    } else {
      std::size_t p = pos_;
      while (p < s_.size() && (IsNameChar(s_[p]) || s_[p] == '$')) ++p;
      if (p == pos_) fail("unexpected '" + std::string(1, c) + "'");
      std::string word(s_.substr(pos_, p - pos_));
      std::size_t q2 = p + 1;
      while (p < s_.size() && s_[p] == ':' && q2 < s_.size() && IsNameChar(s_[q2])) ++q2;
      if (p < s_.size() && s_[p] == '!') {
        pos_ = p + 1;
        ixti = sheetRef(word, start);
      } else if (p < s_.size() && s_[p] == ':' && q2 < s_.size() && s_[q2] == '!' && q2 > p + 1) {
        // Sheet1:Sheet3!A1, a 3-D reference.
        std::string span = word + ":" + std::string(s_.substr(p + 1, q2 - p - 1));
        pos_ = q2 + 1;
        ixti = sheetRef(span, start);
      } else {
        std::size_t q = p;
        while (q < s_.size() && s_[q] == ' ') ++q;
        if (q < s_.size() && s_[q] == '(' && word.find('$') == std::string::npos) {
          pos_ = q + 1;
          return call(word);
        }
        if (word == "TRUE" || word == "FALSE" || word == "true" || word == "false") {
          pos_ = p;
          n->kind = Node::Bool;
          n->num = (word[0] == 'T' || word[0] == 't') ? 1 : 0;
          return n;
        }
        int index = ctx_.nameRef ? ctx_.nameRef(word) : -1;
        if (index > 0 && !(p < s_.size() && s_[p] == ':')) {
          pos_ = p;
          n->kind = Node::Name;
          n->str = word;
          n->nameIndex = index;
          return n;
        }
      }
    }
    return reference(ixti);
  }

  int sheetRef(const std::string& sheet, std::size_t at) {
    int ixti = ctx_.sheetRef ? ctx_.sheetRef(sheet) : -1;
    if (ixti < 0) {
      pos_ = at;
      fail("unknown sheet '" + sheet + "'");
    }
    return ixti;
  }

  // [$]COL[$]ROW, with the position advanced past it.
  bool cell(int& row, int& col, bool& rowRel, bool& colRel) {
    std::size_t p = pos_;
    colRel = !(p < s_.size() && s_[p] == '$');
    if (!colRel) ++p;
    std::size_t l = p;
    long c = 0;
    while (p < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p])) && p - l < 4)
      c = c * 26 + (std::toupper(static_cast<unsigned char>(s_[p++])) - 'A' + 1);
    if (p == l) return false;
    rowRel = !(p < s_.size() && s_[p] == '$');
    if (!rowRel) ++p;
    std::size_t d = p;
    long r = 0;
    while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p])) && p - d < 7)
      r = r * 10 + (s_[p++] - '0');
    if (p == d || (p < s_.size() && (IsNameChar(s_[p]) || s_[p] == '('))) return false;
    if (c > kFileCols || r < 1 || r > kFileRows) fail("reference outside the sheet");
    row = int(r - 1);
    col = int(c - 1);
    pos_ = p;
    return true;
  }

  NodePtr reference(int ixti) {
    auto n = std::make_unique<Node>();
    n->ixti = ixti;
    std::size_t start = pos_;
    if (NodePtr cols = lines(ixti, true)) return cols;
    if (NodePtr rows = lines(ixti, false)) return rows;
    if (!cell(n->r1, n->c1, n->r1Rel, n->c1Rel)) {
      std::size_t p = pos_;
      while (p < s_.size() && IsNameChar(s_[p])) ++p;
      fail("unknown name '" + std::string(s_.substr(start, p - start)) + "'");
    }
    n->kind = Node::Ref;
    std::size_t save = pos_;
    space();
    if (pos_ < s_.size() && s_[pos_] == ':') {
      ++pos_;
      space();
      if (cell(n->r2, n->c2, n->r2Rel, n->c2Rel)) {
        n->kind = Node::Area;
        if (n->r2 < n->r1) std::swap(n->r1, n->r2), std::swap(n->r1Rel, n->r2Rel);
        if (n->c2 < n->c1) std::swap(n->c1, n->c2), std::swap(n->c1Rel, n->c2Rel);
      } else {
        pos_ = save;
      }
    }
    return n;
  }

  // Whole columns (A:C) or whole rows (2:5); null, with the position kept, otherwise.
  NodePtr lines(int ixti, bool columns) {
    std::size_t start = pos_;
    long v[2] = {0, 0};
    bool rel[2] = {true, true};
    for (int k = 0; k < 2; ++k) {
      if (k == 1) {
        if (pos_ >= s_.size() || s_[pos_] != ':') return pos_ = start, nullptr;
        ++pos_;
      }
      rel[k] = !(pos_ < s_.size() && s_[pos_] == '$');
      if (!rel[k]) ++pos_;
      std::size_t from = pos_;
      while (pos_ < s_.size() && pos_ - from < 7 &&
             (columns ? std::isalpha(static_cast<unsigned char>(s_[pos_]))
                      : std::isdigit(static_cast<unsigned char>(s_[pos_])))) {
        v[k] = columns ? v[k] * 26 + (std::toupper(static_cast<unsigned char>(s_[pos_])) - 'A' + 1)
                       : v[k] * 10 + (s_[pos_] - '0');
        ++pos_;
      }
      if (pos_ == from) return pos_ = start, nullptr;
    }
    if (pos_ < s_.size() && (IsNameChar(s_[pos_]) || s_[pos_] == '(' || s_[pos_] == '!'))
      return pos_ = start, nullptr;
    long limit = columns ? kFileCols : kFileRows;
    if (v[0] < 1 || v[1] < 1 || v[0] > limit || v[1] > limit) fail("reference outside the sheet");
    if (v[1] < v[0]) std::swap(v[0], v[1]), std::swap(rel[0], rel[1]);
    auto n = std::make_unique<Node>();
    n->kind = Node::Area;
    n->ixti = ixti;
    if (columns) {
      n->r1 = 0, n->r2 = kFileRows - 1, n->r1Rel = n->r2Rel = false;
      n->c1 = int(v[0] - 1), n->c2 = int(v[1] - 1), n->c1Rel = rel[0], n->c2Rel = rel[1];
    } else {
      n->c1 = 0, n->c2 = kFileCols - 1, n->c1Rel = n->c2Rel = false;
      n->r1 = int(v[0] - 1), n->r2 = int(v[1] - 1), n->r1Rel = rel[0], n->r2Rel = rel[1];
    }
    return n;
  }

  NodePtr call(const std::string& name) {
    const XlsFunction* f = FindFunction(name);
    auto n = std::make_unique<Node>();
    n->kind = Node::Func;
    n->func = f;
    if (!f) {
      // An add-in function: stored by name through an external name.
      const sheet::formula::FunctionInfo* addIn = sheet::formula::FindFunction(name);
      if (!addIn || !ctx_.addInRef || !ctx_.addInRef(addIn->Name, n->ixti, n->nameIndex))
        fail("unknown function " + name);
      n->kind = Node::AddIn;
      n->str = addIn->Name;
      addInInfo_ = addIn;
    }
    const sheet::formula::FunctionInfo* info = f ? nullptr : addInInfo_;
    if (!eat(")")) {
      for (;;) {
        space();
        if (pos_ < s_.size() && (s_[pos_] == ',' || s_[pos_] == ')')) {
          auto m = std::make_unique<Node>();
          m->kind = Node::Missing;
          n->kids.push_back(std::move(m));
        } else {
          n->kids.push_back(comparison());
        }
        if (eat(")")) break;
        if (!eat(",")) fail("expected ',' or ')'");
      }
    }
    int argc = int(n->kids.size());
    int lo = f ? f->minArgs : info->MinArgs, hi = f ? f->maxArgs : info->MaxArgs;
    if (argc < lo || argc > hi)
      fail(std::string(f ? f->name : info->Name) + " takes " + std::to_string(lo) +
           (hi != lo ? " to " + std::to_string(hi) : "") + " arguments, not " +
           std::to_string(argc));
    return n;
  }

  std::string quoted(char q) {
    std::string out;
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size()) fail("missing closing quote");
      char c = s_[pos_++];
      if (c == q) {
        if (pos_ < s_.size() && s_[pos_] == q) {
          out += q;
          ++pos_;
          continue;
        }
        return out;
      }
      out += c;
    }
  }

  double number() {
    std::size_t p = pos_;
    while (p < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[p])) || s_[p] == '.')) ++p;
    if (p < s_.size() && (s_[p] == 'e' || s_[p] == 'E')) {
      std::size_t q = p + 1;
      if (q < s_.size() && (s_[q] == '+' || s_[q] == '-')) ++q;
      if (q < s_.size() && std::isdigit(static_cast<unsigned char>(s_[q]))) {
        p = q;
        while (p < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p]))) ++p;
      }
    }
    double v = 0;
    auto r = std::from_chars(s_.data() + pos_, s_.data() + p, v);
    if (r.ec != std::errc() || r.ptr != s_.data() + p) fail("bad number");
    pos_ = p;
    return v;
  }

  NodePtr errorLiteral() {
    static const char* kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                                    "#NAME?", "#NUM!",   "#N/A"};
    for (const char* e : kErrors) {
      std::size_t len = std::strlen(e);
      if (s_.substr(pos_, len) == e) {
        pos_ += len;
        auto n = std::make_unique<Node>();
        n->kind = Node::Err;
        n->num = ErrorCode(e);
        return n;
      }
    }
    fail("unknown error value");
  }

  NodePtr arrayLiteral() {
    ++pos_;
    auto n = std::make_unique<Node>();
    n->kind = Node::Array;
    int col = 0;
    for (;;) {
      space();
      NodePtr v;
      bool neg = eat("-");
      space();
      if (pos_ >= s_.size()) fail("missing '}'");
      char c = s_[pos_];
      if (c == '"' && !neg) {
        v = std::make_unique<Node>();
        v->kind = Node::Str;
        v->str = quoted('"');
      } else if (c == '#' && !neg) {
        v = errorLiteral();
      } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
        v = std::make_unique<Node>();
        v->kind = Node::Num;
        v->num = neg ? -number() : number();
      } else if (!neg && (eat("TRUE") || eat("FALSE"))) {
        v = std::make_unique<Node>();
        v->kind = Node::Bool;
        v->num = s_[pos_ - 1] == 'E' && s_[pos_ - 2] == 'U' ? 1 : 0;
      } else {
        fail("bad value in a constant array");
      }
      n->kids.push_back(std::move(v));
      ++col;
      if (eat(",")) continue;
      if (n->arrayCols == 0) n->arrayCols = col;
      if (col != n->arrayCols) fail("rows of a constant array differ in length");
      col = 0;
      if (eat(";")) continue;
      if (eat("}")) break;
      fail("expected ',', ';' or '}'");
    }
    if (n->arrayCols > 256 || n->kids.size() / std::size_t(n->arrayCols) > 65536)
      fail("constant array too large");
    return n;
  }

  std::string_view s_;
  const FormulaEncodeContext& ctx_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  const sheet::formula::FunctionInfo* addInInfo_ = nullptr;
};

class Emitter {
 public:
  EncodedFormula out;

  // CLS: the operand class the context wants, 'V', 'R' or 'A'.
  void emit(const Node& n, char cls) {
    RecordBuilder& b = tokens_;
    switch (n.kind) {
      case Node::Num:
        if (n.num >= 0 && n.num <= 65535 && n.num == std::floor(n.num) && !std::signbit(n.num))
          b.u8(kInt).u16(std::uint16_t(n.num));
        else
          b.u8(kNum).f64(n.num);
        break;
      case Node::Str: {
        b.u8(kStr);
        std::u16string u = Utf8ToUtf16(n.str);
        b.u8(std::uint8_t(u.size()));
        bool wide = false;
        for (char16_t c : u) wide |= c > 0xFF;
        b.u8(wide ? 1 : 0);
        for (char16_t c : u) wide ? (void)b.u16(c) : (void)b.u8(std::uint8_t(c));
        break;
      }
      case Node::Bool:
        b.u8(kBool).u8(n.num != 0 ? 1 : 0);
        break;
      case Node::Err:
        b.u8(kErr).u8(std::uint8_t(n.num));
        break;
      case Node::Missing:
        b.u8(kMissArg);
        break;
      case Node::Ref:
      case Node::Area: {
        bool area = n.kind == Node::Area;
        std::uint8_t id = n.ixti >= 0 ? (area ? kArea3d : kRef3d) : (area ? kArea : kRef);
        b.u8(Classed(id, cls));
        if (n.ixti >= 0) b.u16(std::uint16_t(n.ixti));
        auto colWord = [](int c, bool rowRel, bool colRel) {
          return std::uint16_t(c | (colRel ? 0x4000 : 0) | (rowRel ? 0x8000 : 0));
        };
        if (area)
          b.u16(std::uint16_t(n.r1))
              .u16(std::uint16_t(n.r2))
              .u16(colWord(n.c1, n.r1Rel, n.c1Rel))
              .u16(colWord(n.c2, n.r2Rel, n.c2Rel));
        else
          b.u16(std::uint16_t(n.r1)).u16(colWord(n.c1, n.r1Rel, n.c1Rel));
        break;
      }
      case Node::Func: {
        const XlsFunction& f = *n.func;
        std::size_t nc = std::strlen(f.classes);
        for (std::size_t i = 0; i < n.kids.size(); ++i) {
          char pc = f.classes[std::min(i, nc - 1)];
          emit(*n.kids[i], pc == 'V' && cls == 'A' ? 'A' : pc);
        }
        // Functions that answer a reference stay references where one is wanted
        // (SUM(OFFSET(...)) sums the area, not one value of it).
        bool answersReference = f.number == 29 || f.number == 78 || f.number == 148;
        char fc = cls == 'A' ? 'A' : cls == 'R' && answersReference ? 'R' : 'V';
        if (f.minArgs == f.maxArgs)
          b.u8(Classed(kFunc, fc)).u16(std::uint16_t(f.number));
        else
          b.u8(Classed(kFuncVar, fc)).u8(std::uint8_t(n.kids.size())).u16(std::uint16_t(f.number));
        break;
      }
      case Node::Name:
        b.u8(Classed(kName, cls)).u16(std::uint16_t(n.nameIndex)).u16(0);
        break;
      case Node::AddIn: {
        // The function's external name first, then the arguments, then the call of 255.
        b.u8(Classed(kNameX, 'R'))
            .u16(std::uint16_t(n.ixti))
            .u16(std::uint16_t(n.nameIndex))
            .u16(0);
        for (const auto& k : n.kids)
          emit(*k, cls == 'A' ? 'A' : k->kind == Node::Ref || k->kind == Node::Area ? 'R' : 'V');
        char fc = cls == 'A' ? 'A' : 'V';
        b.u8(Classed(kFuncVar, fc)).u8(std::uint8_t(n.kids.size() + 1)).u16(255);
        break;
      }
      case Node::Unary:
        emit(*n.kids[0], cls == 'A' ? 'A' : 'V');
        b.u8(n.op);
        break;
      case Node::Percent:
        emit(*n.kids[0], cls == 'A' ? 'A' : 'V');
        b.u8(kPercent);
        break;
      case Node::Paren: {
        // A union of references is written bare (no tParen), as gnumeric writes it and
        // reads it back; a reader shows it in brackets again where it needs them.
        const Node& inner = *n.kids[0];
        if (inner.kind == Node::Binary && inner.op == kUnion) {
          emit(inner, 'R');
          break;
        }
        emit(inner, cls);
        b.u8(kParen);
        break;
      }
      case Node::Binary: {
        // The reference operators keep references; the others want values.
        bool refOp = n.op == kIsect || n.op == kUnion || n.op == kRange;
        char kc = refOp ? 'R' : cls == 'A' ? 'A' : 'V';
        emit(*n.kids[0], kc);
        emit(*n.kids[1], kc);
        b.u8(n.op);
        break;
      }
      case Node::Array: {
        b.u8(Classed(kArray, 'A')).zeros(7);
        RecordBuilder x;
        int rows = int(n.kids.size()) / n.arrayCols;
        x.u8(std::uint8_t(n.arrayCols - 1)).u16(std::uint16_t(rows - 1));
        for (const auto& v : n.kids) {
          switch (v->kind) {
            case Node::Num:
              x.u8(0x01).f64(v->num);
              break;
            case Node::Str:
              x.u8(0x02).unicodeString16(v->str);
              break;
            case Node::Bool:
              x.u8(0x04).u8(v->num != 0).zeros(7);
              break;
            default:
              x.u8(0x10).u8(std::uint8_t(v->num)).zeros(7);
              break;
          }
        }
        out.extra.insert(out.extra.end(), x.data().begin(), x.data().end());
        break;
      }
    }
  }

  void finish() { out.tokens = std::move(tokens_.data()); }

 private:
  static std::uint8_t Classed(std::uint8_t id, char cls) {
    std::uint8_t base = id & 0x1F;
    return std::uint8_t(base | (cls == 'R' ? 0x20 : cls == 'A' ? 0x60 : 0x40));
  }
  RecordBuilder tokens_;
};

}  // namespace

EncodedFormula EncodeFormula(std::string_view text, const FormulaEncodeContext& ctx,
                             bool arrayFormula) {
  Parser parser(text, ctx);
  NodePtr root = parser.parse();
  Emitter e;
  e.emit(*root, arrayFormula ? 'A' : 'V');
  e.finish();
  if (e.out.tokens.size() > 0xFFFF) throw XlsError("formula too long to store");
  return std::move(e.out);
}

}  // namespace numora::xls

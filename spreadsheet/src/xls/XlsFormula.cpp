// The file's formula tokens to the workbook's own: both are in reverse Polish order, so each
// token of the file becomes one of ours, in place. What the file leaves to the tree (brackets
// a reader needs to read the text as the tokens mean it) becomes a bracket token, so that the
// formula prints as it calculates.
#include "XlsFormula.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "XlsFormulaTokens.h"
#include "XlsRecords.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/Nesting.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

namespace {

using namespace detail;
namespace fm = sheet::formula;
using fm::Op;
using fm::Token;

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

// The longest formula text a file may hold (Excel's own bound); a formula whose text would
// be longer is refused.
constexpr std::size_t kMaxFormulaText = 8192;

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

std::size_t Digits(long v) {
  std::size_t n = 1;
  while (v >= 10) v /= 10, ++n;
  return n;
}

std::size_t NumberLength(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return r.ec == std::errc() ? std::size_t(r.ptr - buf) : 24;
}

std::size_t TextLength(std::string_view s) {
  return 2 + s.size() + std::size_t(std::count(s.begin(), s.end(), '"'));
}

// One corner of a reference as the file has it: the cell, and which parts are relative.
struct Corner {
  int row;
  int col;
  bool rowRel;
  bool colRel;
};

bool IsReference(std::uint8_t id) {
  return id == kRef || id == kRefN || id == kArea || id == kAreaN || id == kRef3d ||
         id == kArea3d || id == kRefErr || id == kAreaErr || id == kRefErr3d || id == kAreaErr3d;
}

class Decoder {
 public:
  Decoder(const std::uint8_t* rgce, std::size_t cce, const std::uint8_t* extra,
          std::size_t extraLen, const FormulaDecodeContext& ctx)
      : in_(rgce, cce), extra_(extra, extraLen), ctx_(ctx) {
    out_.Tokens.reserve(cce / 3 + 1);
  }

  fm::Formula run(bool* positionDependent) {
    while (!in_.done()) step();
    if (stack_.size() != 1)
      throw XlsError("damaged formula: its tokens do not form one expression");
    operandOf(stack_[0]);
    // A union at the top of a cell's formula is read in brackets, as it is written.
    if (stack_[0].prec == kPrecUnion && !ctx_.name) wrap(0);
    if (positionDependent) *positionDependent = positionDependent_;
    return std::move(out_);
  }

 private:
  // An operand on the stack: where its tokens begin, the precedence of its outermost
  // operator, how deep it nests brackets and signs, and how long its text is.
  struct Item {
    std::size_t start;
    int prec;
    int depth;
    std::size_t len;
    bool missing = false;
  };

  void push(Item it) {
    if (it.len > kMaxFormulaText) throw XlsError("formula text too long");
    if (it.depth > sheet::kMaxFormulaNesting)
      throw XlsError("formula nests brackets and signs more than " +
                     std::to_string(sheet::kMaxFormulaNesting) + " levels deep");
    stack_.push_back(it);
  }
  void operand(Token t, std::size_t len) {
    const std::size_t at = out_.Tokens.size();
    out_.Tokens.push_back(t);
    push({at, kPrecAtom, 0, len});
  }
  Item pop() {
    if (stack_.empty()) throw XlsError("damaged formula: an operator lacks its operand");
    Item it = stack_.back();
    stack_.pop_back();
    return it;
  }
  std::size_t end(std::size_t k) const {
    return k + 1 < stack_.size() ? stack_[k + 1].start : out_.Tokens.size();
  }
  // Brackets around stack item K: a bracket token after its tokens.
  void wrap(std::size_t k) {
    const std::size_t at = end(k);
    Token paren = Token::Of(Op::Paren);
    out_.Tokens.insert(out_.Tokens.begin() + std::ptrdiff_t(at), paren);
    for (std::size_t j = k + 1; j < stack_.size(); ++j) ++stack_[j].start;
    stack_[k].depth += 1;
    stack_[k].len += 2;
    stack_[k].prec = kPrecAtom;
  }

  // An argument left out stands only among a function's arguments.
  void operandOf(const Item& it) const {
    if (it.missing)
      throw XlsError("damaged formula: an argument is left out outside a function's arguments");
  }

  void binary(Op op, int prec, std::size_t opLen) {
    if (stack_.size() < 2) throw XlsError("damaged formula: an operator lacks its operand");
    const std::size_t r = stack_.size() - 1, l = r - 1;
    operandOf(stack_[r]);
    operandOf(stack_[l]);
    if (stack_[r].prec <= prec) wrap(r);
    if (stack_[l].prec < prec) wrap(l);
    Item right = pop(), left = pop();
    out_.Tokens.push_back(Token::Of(op));
    push({left.start, prec, std::max(left.depth, right.depth), left.len + opLen + right.len});
  }

  void unary(Op op, int prec, bool nests) {
    if (stack_.empty()) throw XlsError("damaged formula: an operator lacks its operand");
    operandOf(stack_.back());
    if (stack_.back().prec < prec) wrap(stack_.size() - 1);
    Item x = pop();
    out_.Tokens.push_back(Token::Of(op));
    push({x.start, prec, x.depth + (nests ? 1 : 0), x.len + 1});
  }

  // A call of function F with the ARGC operands on top of the stack.
  void call(const fm::FunctionInfo& f, int argc) {
    if (argc < 0 || std::size_t(argc) > stack_.size())
      throw XlsError("damaged formula: too few arguments");
    const std::size_t first = stack_.size() - std::size_t(argc);
    finishCall(
        Token::Call(Op::Function, static_cast<std::uint32_t>(&f - fm::AllFunctions().data()), argc),
        &f, first, std::strlen(f.Name));
  }

  // The call token after the arguments from stack item FIRST on: a union as an argument is
  // bracketed, and the arguments that take arrays are marked so.
  void finishCall(Token t, const fm::FunctionInfo* f, std::size_t first, std::size_t nameLen) {
    std::size_t len = nameLen + 2;
    int depth = 0;
    for (std::size_t k = stack_.size(); k-- > first;) {
      if (stack_[k].prec == kPrecUnion) wrap(k);
      if (f && !stack_[k].missing && fm::ArgClass(*f, k - first) == 'A') {
        for (std::size_t i = stack_[k].start, e = end(k); i < e; ++i)
          out_.Tokens[i].Flags |= Token::kArrayArgument;
      }
      len += stack_[k].len + (k > first ? 1 : 0);
      depth = std::max(depth, stack_[k].depth);
    }
    const std::size_t start = first < stack_.size() ? stack_[first].start : out_.Tokens.size();
    stack_.resize(first);
    out_.Tokens.push_back(t);
    push({start, kPrecAtom, depth + 1, len});
  }

  void function(int number, int argc) {
    const XlsFunction* x = FindFunction(number);
    const fm::FunctionInfo* f = x ? fm::FindFunctionByNumber(number) : nullptr;
    if (!f)
      throw XlsError("formula uses an unknown function (number " + std::to_string(number) + ")");
    call(*f, argc < 0 ? f->MinArgs : argc);
  }

  // An add-in function: its name (an external name) is the first of the ARGC operands.
  void addIn(int argc) {
    if (argc < 1 || std::size_t(argc) > stack_.size())
      throw XlsError("damaged formula: too few arguments");
    const std::size_t first = stack_.size() - std::size_t(argc);
    const Item nameItem = stack_[first];
    const bool lone = end(first) == nameItem.start + 1;
    const Token nameToken = out_.Tokens[nameItem.start];
    if (!lone || nameToken.Kind != Op::Name)
      throw XlsError("formula calls an add-in or macro function that cannot be read");
    std::string name = out_.NameOf(nameToken);
    if (name.rfind("_xlfn.", 0) == 0) name = name.substr(6);
    if (name.empty() || name.find_first_of("(),") != std::string::npos)
      throw XlsError("formula calls an add-in or macro function that cannot be read");
    out_.Tokens.erase(out_.Tokens.begin() + std::ptrdiff_t(nameItem.start));
    stack_.erase(stack_.begin() + std::ptrdiff_t(first));
    for (std::size_t k = first; k < stack_.size(); ++k) --stack_[k].start;
    const int args = argc - 1;
    if (const fm::FunctionInfo* f = fm::FindFunction(name)) {
      if (args < f->MinArgs || args > f->MaxArgs)
        throw XlsError("formula calls " + std::string(f->Name) + " with " + std::to_string(args) +
                       " arguments");
      if (nameToken.Index() + 1 == out_.Names.size()) out_.Names.pop_back();
      call(*f, args);
      return;
    }
    out_.Names[nameToken.Index()] = name;
    finishCall(Token::Call(Op::UnknownFunction, nameToken.Index(), args), nullptr, first,
               name.size());
  }

  void name(std::string text) {
    const std::size_t len = text.size();
    out_.Names.push_back(std::move(text));
    operand(Token::Indexed(Op::Name, static_cast<std::uint32_t>(out_.Names.size() - 1)), len);
  }

  void error(std::uint8_t code) {
    const char* e = ErrorText(code);
    if (!*e) code = kErrNA, e = ErrorText(code);
    operand(Token::Indexed(Op::Error, code), std::strlen(e));
  }

  void text(const std::string& s) {
    if (!ctx_.strings) throw std::logic_error("formula texts need a string pool");
    operand(Token::Indexed(Op::Text, ctx_.strings->Add(s)), TextLength(s));
  }

  // ---- references ----

  // The corner of a cell: ROW and the column word with its relative flags; OFFSETS: the
  // relative parts are offsets from the cell the formula is read at.
  Corner cornerOf(std::uint16_t row, std::uint16_t colWord, bool offsets) {
    Corner k{row, colWord & 0xFF, (colWord & 0x8000) != 0, (colWord & 0x4000) != 0};
    if (offsets) {
      if (k.rowRel) {
        const int r = ctx_.row + std::int16_t(row);
        k.row = r & 0xFFFF;
        positionDependent_ |= r != k.row;
      }
      if (k.colRel) {
        const int c = ctx_.col + std::int8_t(colWord & 0xFF);
        k.col = c & 0xFF;
        positionDependent_ |= c != k.col;
      }
    } else {
      positionDependent_ |= k.rowRel || k.colRel;
    }
    return k;
  }

  fm::address_t address(const Corner& k, int sheet) const {
    fm::address_t a;
    a.abs_sheet = sheet >= 0;
    a.sheet = sheet >= 0 ? sheet : 0;
    a.abs_row = !k.rowRel;
    a.row = k.rowRel ? k.row - ctx_.row : k.row;
    a.abs_column = !k.colRel;
    a.column = k.colRel ? k.col - ctx_.col : k.col;
    return a;
  }

  static std::size_t CornerLength(const Corner& k) {
    return (k.colRel ? 0 : 1) + (k.col >= 26 ? 2 : 1) + (k.rowRel ? 0 : 1) + Digits(k.row + 1);
  }

  // SHEET: the first sheet of a 3-D reference (LAST its last), or -1 for the formula's own.
  void cell(const Corner& k, int sheet, int last) {
    fm::range_t r(address(k, sheet), address(k, sheet));
    Token t = Token::Reference(r, last == sheet);
    if (last != sheet) t.Sheet2 = static_cast<std::int16_t>(last);
    operand(t, CornerLength(k) + (sheet >= 0 ? 1 : 0));
  }

  // An area; whole columns read "A:B" and whole rows "1:2". A file may store the corners
  // from last to first (G13:C2): they are read as the area they span (C2:G13), as Excel,
  // Gnumeric and LibreOffice read them.
  void area(Corner a, Corner b, bool offsets, int sheet, int last) {
    if (a.row > b.row) std::swap(a.row, b.row), std::swap(a.rowRel, b.rowRel);
    if (a.col > b.col) std::swap(a.col, b.col), std::swap(a.colRel, b.colRel);
    if (offsets && (a.rowRel != b.rowRel || a.colRel != b.colRel)) positionDependent_ = true;
    fm::range_t r(address(a, sheet), address(b, sheet));
    std::size_t len = 0;
    if (!offsets && a.row == 0 && b.row == kFileRows - 1) {
      r.whole_columns = true;
      for (fm::address_t* x : {&r.first, &r.last}) x->row = 0, x->abs_row = true;
      len = 5;
    } else if (!offsets && a.col == 0 && b.col == kFileCols - 1) {
      r.whole_rows = true;
      for (fm::address_t* x : {&r.first, &r.last}) x->column = 0, x->abs_column = true;
      len = 3 + Digits(a.row + 1) + Digits(b.row + 1);
    } else {
      len = CornerLength(a) + 1 + CornerLength(b);
    }
    Token t = Token::Reference(r, false);
    t.Sheet2 = static_cast<std::int16_t>(sheet >= 0 ? last : 0);
    operand(t, len + (sheet >= 0 ? 1 : 0));
  }

  // The worksheets of reference entry IXTI; false when they were deleted.
  bool sheetsOf(int ixti, int& first, int& last) const {
    const auto* refs = ctx_.sheetRefs;
    if (!refs || ixti < 0 || std::size_t(ixti) >= refs->size() ||
        (*refs)[std::size_t(ixti)].first == -1 || (*refs)[std::size_t(ixti)].second == -1)
      throw XlsError("formula refers to an unknown sheet (reference entry " + std::to_string(ixti) +
                     ")");
    first = (*refs)[std::size_t(ixti)].first;
    last = (*refs)[std::size_t(ixti)].second;
    if (first == kDeletedSheets || last == kDeletedSheets) return false;
    if (first > last) std::swap(first, last);
    return true;
  }

  void reference(std::uint8_t id) {
    switch (id) {
      case kRef:
      case kRefN: {
        std::uint16_t row = in_.u16();
        cell(cornerOf(row, in_.u16(), id == kRefN), -1, -1);
        break;
      }
      case kArea:
      case kAreaN: {
        std::uint16_t r1 = in_.u16(), r2 = in_.u16(), c1 = in_.u16(), c2 = in_.u16();
        const bool n = id == kAreaN;
        area(cornerOf(r1, c1, n), cornerOf(r2, c2, n), n, -1, -1);
        break;
      }
      case kRef3d: {
        int first, last;
        if (!sheetsOf(in_.u16(), first, last)) {
          in_.skip(4);
          error(kErrRef);
          break;
        }
        std::uint16_t row = in_.u16();
        cell(cornerOf(row, in_.u16(), false), first, last);
        break;
      }
      case kArea3d: {
        int first, last;
        if (!sheetsOf(in_.u16(), first, last)) {
          in_.skip(8);
          error(kErrRef);
          break;
        }
        std::uint16_t r1 = in_.u16(), r2 = in_.u16(), c1 = in_.u16(), c2 = in_.u16();
        area(cornerOf(r1, c1, false), cornerOf(r2, c2, false), false, first, last);
        break;
      }
      case kRefErr:
        in_.skip(4);
        error(kErrRef);
        break;
      case kAreaErr:
        in_.skip(8);
        error(kErrRef);
        break;
      case kRefErr3d:
        in_.skip(6);
        error(kErrRef);
        break;
      default:  // kAreaErr3d
        in_.skip(10);
        error(kErrRef);
        break;
    }
  }

  // The sheet of an Excel 5 or 95 reference to another sheet: a negative index into the
  // EXTERNSHEET records means this workbook, whose sheets follow by their order. False when
  // the sheet was deleted.
  bool sheet5(int& sheet) {
    auto external = std::int16_t(in_.u16());
    in_.skip(8);
    std::uint16_t first = in_.u16(), last = in_.u16();
    if (first == 0xFFFF || last == 0xFFFF) return false;
    const auto* order = ctx_.sheetsInOrder;
    if (external >= 0 || first != last || !order || first >= order->size() || (*order)[first] < 0)
      throw XlsError("formula refers to an unknown sheet (sheet " + std::to_string(first) + ")");
    sheet = (*order)[first];
    return true;
  }

  // A reference token of Excel 5 and 95: rows in words with the relative flags, columns in
  // bytes, other sheets by their order.
  void reference5(std::uint8_t id) {
    bool deleted = false;
    int sheet = -1;
    if (id == kRef3d || id == kArea3d || id == kRefErr3d || id == kAreaErr3d)
      deleted = !sheet5(sheet);
    const bool offsets = id == kRefN || id == kAreaN;
    // The row word with the relative flags in the layout of Excel 97 (row, column word):
    // relative offsets keep their sign in 14 bits.
    auto row = [offsets](std::uint16_t w) {
      int r = w & 0x3FFF;
      if (offsets && (w & 0x8000) && (r & 0x2000)) r -= 0x4000;
      return std::uint16_t(r & 0xFFFF);
    };
    auto col = [](std::uint16_t w, std::uint8_t c) { return std::uint16_t(c | (w & 0xC000)); };
    if (id == kRef || id == kRefN || id == kRef3d || id == kRefErr || id == kRefErr3d) {
      std::uint16_t w = in_.u16();
      std::uint8_t c = in_.u8();
      if (deleted || id == kRefErr || id == kRefErr3d) return error(kErrRef);
      cell(cornerOf(row(w), col(w, c), offsets), sheet, sheet);
      return;
    }
    std::uint16_t w1 = in_.u16(), w2 = in_.u16();
    std::uint8_t c1 = in_.u8(), c2 = in_.u8();
    if (deleted || id == kAreaErr || id == kAreaErr3d) return error(kErrRef);
    // Whole columns reach row 16384 in these files.
    std::uint16_t r2 = row(w2);
    if (!offsets && row(w1) == 0 && r2 == 0x3FFF) r2 = kFileRows - 1;
    area(cornerOf(row(w1), col(w1, c1), offsets), cornerOf(r2, col(w2, c2), offsets), offsets,
         sheet, sheet);
  }

  // ---- constants ----

  void arrayConstant() {
    const int cols = extra_.u8() + 1;
    const int rows = extra_.u16() + 1;
    fm::Matrix m(rows, cols);
    std::size_t len = 2;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        fm::Val& v = m.At(r, c);
        std::uint8_t type = extra_.u8();
        switch (type) {
          case 0x00:
            extra_.skip(8);
            break;
          case 0x01:
            v = fm::Val::Number(extra_.f64());
            len += NumberLength(v.N);
            break;
          case 0x02:
            v = fm::Val::Text(ctx_.biff5 ? extra_.bytes8(ctx_) : extra_.str16());
            len += TextLength(v.S);
            break;
          case 0x04:
            v = fm::Val::Boolean(extra_.u8() != 0);
            extra_.skip(7);
            len += 5;
            break;
          case 0x10: {
            std::uint8_t code = extra_.u8();
            if (!*ErrorText(code)) code = kErrNA;
            v = fm::Val::Error(sheet::ErrorCode(code));
            extra_.skip(7);
            len += 7;
            break;
          }
          default:
            throw XlsError("damaged constant array in formula");
        }
        len += 1;
        if (len > kMaxFormulaText) throw XlsError("formula text too long");
      }
    }
    out_.Arrays.push_back(std::make_shared<const fm::Matrix>(std::move(m)));
    operand(Token::Indexed(Op::Array, static_cast<std::uint32_t>(out_.Arrays.size() - 1)), len);
  }

  void boolean(bool v) {
    const fm::FunctionInfo* f = fm::FindFunction(v ? "TRUE" : "FALSE");
    Token t =
        Token::Call(Op::Function, static_cast<std::uint32_t>(f - fm::AllFunctions().data()), 0);
    t.Flags |= Token::kNoBrackets;
    operand(t, v ? 4 : 5);
  }

  // ---- the loop ----

  void step() {
    const std::size_t at = in_.pos();
    const std::uint8_t ptg = in_.u8();
    std::uint8_t id = ptg < 0x20 ? ptg : std::uint8_t((ptg & 0x1F) | 0x20);
    if (ptg >= 0x80) id = 0xFF;
    if (IsReference(id)) return ctx_.biff5 ? reference5(id) : reference(id);
    if (ctx_.biff5 && (id == kName || id == kNameX))
      throw XlsError("formula uses a defined name, which is not supported in Excel 5 files");
    switch (id) {
      case kAdd:
        return binary(Op::Plus, kPrecAdd, 1);
      case kSub:
        return binary(Op::Minus, kPrecAdd, 1);
      case kMul:
        return binary(Op::Multiply, kPrecMul, 1);
      case kDiv:
        return binary(Op::Divide, kPrecMul, 1);
      case kPower:
        return binary(Op::Power, kPrecPower, 1);
      case kConcat:
        return binary(Op::Concat, kPrecConcat, 1);
      case kLt:
        return binary(Op::Less, kPrecCompare, 1);
      case kLe:
        return binary(Op::LessEqual, kPrecCompare, 2);
      case kEq:
        return binary(Op::Equal, kPrecCompare, 1);
      case kGe:
        return binary(Op::GreaterEqual, kPrecCompare, 2);
      case kGt:
        return binary(Op::Greater, kPrecCompare, 1);
      case kNe:
        return binary(Op::NotEqual, kPrecCompare, 2);
      case kIsect:
        return binary(Op::Intersect, kPrecIsect, 1);
      case kUnion:
        return binary(Op::Union, kPrecUnion, 1);
      case kRange:
        return binary(Op::Range, kPrecRange, 1);
      case kUplus:
        return unary(Op::Plus1, kPrecUnary, true);
      case kUminus:
        return unary(Op::Negate, kPrecUnary, true);
      case kPercent:
        return unary(Op::Percent, kPrecPercent, false);
      case kParen: {
        if (stack_.empty()) throw XlsError("damaged formula: an operator lacks its operand");
        Item x = pop();
        operandOf(x);
        out_.Tokens.push_back(Token::Of(Op::Paren));
        return push({x.start, kPrecAtom, x.depth + 1, x.len + 2});
      }
      case kMissArg: {
        operand(Token::Of(Op::Missing), 0);
        stack_.back().missing = true;
        return;
      }
      case kStr:
        return text(ctx_.biff5 ? in_.bytes8(ctx_) : in_.str8());
      case kAttr: {
        // Jumps of IF and CHOOSE, spaces and the volatile mark serve Excel's own calculation
        // and layout; only the SUM of one argument is an operation.
        std::uint8_t grbit = in_.u8();
        std::uint16_t w = in_.u16();
        if (grbit & 0x04) in_.skip((std::size_t(w) + 1) * 2);  // the jump table of CHOOSE
        if (grbit & 0x10) function(4, 1);
        return;
      }
      case kErr:
        return error(in_.u8());
      case kBool:
        return boolean(in_.u8() != 0);
      case kInt: {
        const std::uint16_t v = in_.u16();
        return operand(Token::Number(v), Digits(v));
      }
      case kNum: {
        const double v = in_.f64();
        return operand(Token::Number(v), NumberLength(v));
      }
      case kArray:
        in_.skip(7);
        return arrayConstant();
      case kFunc:
        return function(in_.u16(), -1);
      case kFuncVar: {
        int argc = in_.u8() & 0x7F;
        int number = in_.u16() & 0x7FFF;
        if (number == 255) return addIn(argc);
        const XlsFunction* f = FindFunction(number);
        if (f && (argc < f->minArgs || argc > f->maxArgs))
          throw XlsError(std::string("formula calls ") + f->name + " with " + std::to_string(argc) +
                         " arguments");
        return function(number, argc);
      }
      case kName: {
        int index = in_.u16();
        in_.skip(2);
        const auto* names = ctx_.names;
        if (!names || index < 1 || std::size_t(index) > names->size() ||
            (*names)[std::size_t(index) - 1].empty())
          throw XlsError("formula uses a built-in or unknown name (name " + std::to_string(index) +
                         ")");
        return name((*names)[std::size_t(index) - 1]);
      }
      case kNameX: {
        int ixti = in_.u16(), index = in_.u16();
        in_.skip(2);
        std::string n = ctx_.externName ? ctx_.externName(ixti, index) : std::string();
        if (n.empty()) throw XlsError("formula uses an external name, which is not supported");
        return name(std::move(n));
      }
      case kMemArea:
        // The areas it caches follow the tokens, in order with the constant arrays.
        in_.skip(6);
        if (!extra_.done()) extra_.skip(std::size_t(extra_.u16()) * 8);
        return;
      case kMemErr:
      case kMemNoMem:
        in_.skip(6);  // the reference tokens that follow stand for themselves
        return;
      case kMemFunc:
        in_.skip(2);
        return;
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

  TokenReader in_;
  TokenReader extra_;
  const FormulaDecodeContext& ctx_;
  fm::Formula out_;
  std::vector<Item> stack_;
  bool positionDependent_ = false;
};

}  // namespace

XlsFormulaTokens DecodeFormula(const std::uint8_t* rgce, std::size_t cce, const std::uint8_t* extra,
                               std::size_t extraLen, const FormulaDecodeContext& ctx,
                               bool* positionDependent) {
  return std::make_shared<const fm::Formula>(
      Decoder(rgce, cce, extra, extraLen, ctx).run(positionDependent));
}

}  // namespace numora::xls

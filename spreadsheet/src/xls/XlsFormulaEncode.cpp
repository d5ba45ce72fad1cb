// Formula text to tokens.
#include <cmath>
#include <cstring>

#include "XlsFormulaParser.h"
#include "XlsFormulaTokens.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"
#include "numora/xls/XlsFormula.h"
#include "numora/xls/XlsRecords.h"

namespace numora::xls {

namespace {

using namespace detail;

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
  NodePtr root = ParseFormulaText(text, ctx);
  Emitter e;
  e.emit(*root, arrayFormula ? 'A' : 'V');
  e.finish();
  if (e.out.tokens.size() > 0xFFFF) throw XlsError("formula too long to store");
  return std::move(e.out);
}

}  // namespace numora::xls

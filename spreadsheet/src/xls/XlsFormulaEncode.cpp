// Formula text to tokens.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "XlsFormula.h"
#include "XlsFormulaParser.h"
#include "XlsFormulaTokens.h"
#include "XlsRecords.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

namespace {

using namespace detail;

class Emitter {
 public:
  EncodedFormula out;

  // The tokens of the tree in reverse Polish order. CLS: the operand class the context
  // wants, 'V', 'R' or 'A'. The walk keeps its own stack: a chain of operators is a tree
  // as deep as the chain is long.
  void emit(const Node& root, char cls) {
    struct Step {
      const Node* n;
      char cls;
      std::size_t next;  // the operand to write next
    };
    std::vector<Step> steps;
    enter(root, cls);
    steps.push_back({&root, cls, 0});
    while (!steps.empty()) {
      Step& s = steps.back();
      if (s.next < Operands(*s.n)) {
        const Node& kid = *s.n->kids[s.next];
        const char kc = OperandClass(*s.n, s.cls, s.next);
        ++s.next;
        enter(kid, kc);
        steps.push_back({&kid, kc, 0});  // s is not used after this
        continue;
      }
      leave(*s.n, s.cls);
      steps.pop_back();
    }
  }

  void finish() { out.tokens = std::move(tokens_.data()); }

 private:
  static bool UnionInBrackets(const Node& n) {
    return n.kind == Node::Paren && n.kids[0]->kind == Node::Binary && n.kids[0]->op == kUnion;
  }

  // How many of a node's kids are operands written before it (an array holds its values).
  static std::size_t Operands(const Node& n) {
    switch (n.kind) {
      case Node::Func:
      case Node::AddIn:
      case Node::Unary:
      case Node::Percent:
      case Node::Paren:
      case Node::Binary:
        return n.kids.size();
      default:
        return 0;
    }
  }

  // The class operand I of node N is written in, N being wanted in class CLS.
  static char OperandClass(const Node& n, char cls, std::size_t i) {
    switch (n.kind) {
      case Node::Func: {
        const XlsFunction& f = *n.func;
        const std::size_t nc = std::strlen(f.classes);
        const char pc = f.classes[std::min(i, nc - 1)];
        return pc == 'V' && cls == 'A' ? 'A' : pc;
      }
      case Node::AddIn: {
        const Node& k = *n.kids[i];
        return cls == 'A' ? 'A' : k.kind == Node::Ref || k.kind == Node::Area ? 'R' : 'V';
      }
      case Node::Paren:
        // A union of references is written bare (no tParen), as gnumeric writes it and
        // reads it back; a reader shows it in brackets again where it needs them.
        return UnionInBrackets(n) ? 'R' : cls;
      case Node::Binary: {
        // The reference operators keep references; the others want values.
        const bool refOp = n.op == kIsect || n.op == kUnion || n.op == kRange;
        return refOp ? 'R' : cls == 'A' ? 'A' : 'V';
      }
      default:  // signs and percent
        return cls == 'A' ? 'A' : 'V';
    }
  }

  // The tokens before a node's operands: all of an operand without operands of its own.
  void enter(const Node& n, char cls) {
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
      case Node::Name:
        b.u8(Classed(kName, cls)).u16(std::uint16_t(n.nameIndex)).u16(0);
        break;
      case Node::AddIn:
        // The function's external name first, then the arguments, then the call of 255.
        b.u8(Classed(kNameX, 'R'))
            .u16(std::uint16_t(n.ixti))
            .u16(std::uint16_t(n.nameIndex))
            .u16(0);
        break;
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
      default:  // operators: written after their operands
        break;
    }
  }

  // The token after a node's operands: its operator or function.
  void leave(const Node& n, char cls) {
    RecordBuilder& b = tokens_;
    switch (n.kind) {
      case Node::Func: {
        const XlsFunction& f = *n.func;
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
      case Node::AddIn: {
        char fc = cls == 'A' ? 'A' : 'V';
        b.u8(Classed(kFuncVar, fc)).u8(std::uint8_t(n.kids.size() + 1)).u16(255);
        break;
      }
      case Node::Unary:
      case Node::Binary:
        b.u8(n.op);
        break;
      case Node::Percent:
        b.u8(kPercent);
        break;
      case Node::Paren:
        if (!UnionInBrackets(n)) b.u8(kParen);
        break;
      default:
        break;
    }
  }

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

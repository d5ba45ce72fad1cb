// The workbook's formula tokens to the file's. Both are in reverse Polish order, so each token
// is written in place; what the file needs beyond ours is each operand's class (value,
// reference or array), which depends on what takes the operand. One pass over the tokens
// finds what takes each, a second, backwards, gives each its class, and a third writes them.
// None of them recurses, so a long chain of operators costs no stack.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "XlsFormula.h"
#include "XlsFormulaTokens.h"
#include "XlsRecords.h"
#include "formula/FormulaContext.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "numora/xls/XlsBook.h"
#include "numora/xls/XlsError.h"

namespace numora::xls {

namespace {

using namespace detail;
namespace fm = sheet::formula;
using fm::Op;
using fm::Token;

// A function of the table that the file stores by number; others go by name (add-ins).
bool BuiltIn(const Token& t) {
  return t.Kind == Op::Function && t.Function().Number >= 0;
}

std::uint8_t Classed(std::uint8_t id, char cls) {
  std::uint8_t base = id & 0x1F;
  return std::uint8_t(base | (cls == 'R' ? 0x20 : cls == 'A' ? 0x60 : 0x40));
}

std::uint8_t BinaryId(Op op) {
  switch (op) {
    case Op::Plus:
      return kAdd;
    case Op::Minus:
      return kSub;
    case Op::Multiply:
      return kMul;
    case Op::Divide:
      return kDiv;
    case Op::Power:
      return kPower;
    case Op::Concat:
      return kConcat;
    case Op::Equal:
      return kEq;
    case Op::NotEqual:
      return kNe;
    case Op::Less:
      return kLt;
    case Op::Greater:
      return kGt;
    case Op::LessEqual:
      return kLe;
    case Op::GreaterEqual:
      return kGe;
    case Op::Range:
      return kRange;
    case Op::Intersect:
      return kIsect;
    default:
      return kUnion;
  }
}

class Encoder {
 public:
  Encoder(const fm::Formula& f, int sheet, int row, int col, const FormulaEncodeContext& ctx,
          bool name)
      : f_(f), pos_(sheet, row, col), ctx_(ctx), name_(name) {}

  EncodedFormula run(bool arrayFormula) {
    const std::size_t n = f_.size();
    if (n == 0) throw XlsError("cannot store an empty formula");
    structure();
    classes(arrayFormula ? 'A' : 'V');
    // The external name of an add-in function comes before its arguments: at the first token
    // of the call, the outer call's name first.
    std::vector<std::pair<std::size_t, std::size_t>> addIns;  // (first token, call)
    for (std::size_t j = 0; j < n; ++j)
      if (f_[j].Kind == Op::Function && !BuiltIn(f_[j])) addIns.push_back({start_[j], j});
    std::sort(addIns.begin(), addIns.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    std::size_t next = 0;
    for (std::size_t j = 0; j < n; ++j) {
      for (; next < addIns.size() && addIns[next].first == j; ++next)
        addInName(addIns[next].second);
      token(j);
    }
    out_.tokens = std::move(tokens_.data());
    if (out_.tokens.size() > 0xFFFF) throw XlsError("formula too long to store");
    return std::move(out_);
  }

 private:
  // What takes each token (its parent, and which operand of it the token is) and where the
  // tokens of each operand begin.
  void structure() {
    const std::size_t n = f_.size();
    parent_.assign(n, n);
    arg_.assign(n, 0);
    start_.assign(n, 0);
    std::vector<std::size_t> roots;
    for (std::size_t j = 0; j < n; ++j) {
      const std::size_t k = std::size_t(f_[j].Operands());
      if (k > roots.size()) throw XlsError("cannot store a damaged formula");
      const std::size_t first = roots.size() - k;
      for (std::size_t i = 0; i < k; ++i) {
        parent_[roots[first + i]] = j;
        arg_[roots[first + i]] = i;
      }
      start_[j] = k > 0 ? start_[roots[first]] : j;
      roots.resize(first);
      roots.push_back(j);
    }
    if (roots.size() != 1) throw XlsError("cannot store a damaged formula");
  }

  // The class each token is written in: from the root down, as what takes it wants it.
  void classes(char root) {
    const std::size_t n = f_.size();
    class_.assign(n, 'V');
    class_[n - 1] = root;
    for (std::size_t j = n - 1; j-- > 0;) {
      const std::size_t p = parent_[j];
      class_[j] = p < n ? operandClass(p, j) : 'V';
    }
  }

  char operandClass(std::size_t p, std::size_t j) const {
    const Token& t = f_[p];
    const char cls = class_[p];
    switch (t.Kind) {
      case Op::Function:
      case Op::UnknownFunction:
        if (BuiltIn(t)) {
          const char pc = fm::ArgClass(t.Function(), arg_[j]);
          return pc == 'V' && cls == 'A' ? 'A' : pc;
        }
        return cls == 'A' ? 'A' : f_[j].IsReference() ? 'R' : 'V';
      case Op::Paren:
        // A union of references is written bare (no tParen), as gnumeric writes it and
        // reads it back; a reader shows it in brackets again where it needs them.
        return f_[j].Kind == Op::Union ? 'R' : cls;
      case Op::Range:
      case Op::Intersect:
      case Op::Union:
        return 'R';
      default:  // the other operators, signs and percent want values
        return cls == 'A' ? 'A' : 'V';
    }
  }

  void addInName(std::size_t call) {
    const fm::FunctionInfo& f = f_[call].Function();
    int ixti = -1, index = 0;
    if (!ctx_.addInRef || !ctx_.addInRef(f.Name, ixti, index))
      throw XlsError(std::string("unknown function ") + f.Name);
    tokens_.u8(Classed(kNameX, 'R')).u16(std::uint16_t(ixti)).u16(std::uint16_t(index)).u16(0);
  }

  void refError() { tokens_.u8(kErr).u8(kErrRef); }

  void reference(const Token& t, char cls) {
    const fm::range_t r = t.Ref();
    const fm::abs_range_t a = r.to_abs(pos_);
    auto off = [](const fm::abs_address_t& x) {
      return x.row < 0 || x.row >= kFileRows || x.column < 0 || x.column >= kFileCols;
    };
    // As the workbook shows it: a reference whose cells or sheets are gone is #REF!.
    const bool oneCell =
        t.Kind == Op::Cell ||
        (r.first.row == r.last.row && r.first.column == r.last.column &&
         r.first.abs_row == r.last.abs_row && r.first.abs_column == r.last.abs_column &&
         !r.all_rows() && !r.all_columns());
    if (a.first.sheet < 0 || off(a.first) || (!oneCell && off(a.last))) return refError();
    // A sheet named in the formula stays named (a copy on another sheet still reads it).
    const bool threeD =
        name_ || r.first.abs_sheet || a.first.sheet != pos_.sheet || a.last.sheet != pos_.sheet;
    int ixti = -1;
    if (threeD) {
      ixti = ctx_.sheetRef ? ctx_.sheetRef(a.first.sheet, a.last.sheet) : -1;
      if (ixti < 0) return refError();
    }
    auto colWord = [](int c, bool absRow, bool absCol) {
      return std::uint16_t(c | (absCol ? 0 : 0x4000) | (absRow ? 0 : 0x8000));
    };
    if (oneCell) {
      tokens_.u8(Classed(threeD ? kRef3d : kRef, cls));
      if (threeD) tokens_.u16(std::uint16_t(ixti));
      tokens_.u16(std::uint16_t(a.first.row))
          .u16(colWord(a.first.column, r.first.abs_row, r.first.abs_column));
      return;
    }
    int r1 = a.first.row, r2 = a.last.row, c1 = a.first.column, c2 = a.last.column;
    bool absR1 = r.first.abs_row, absR2 = r.last.abs_row;
    bool absC1 = r.first.abs_column, absC2 = r.last.abs_column;
    if (r.all_rows()) r1 = 0, r2 = kFileRows - 1, absR1 = absR2 = true;
    if (r.all_columns()) c1 = 0, c2 = kFileCols - 1, absC1 = absC2 = true;
    tokens_.u8(Classed(threeD ? kArea3d : kArea, cls));
    if (threeD) tokens_.u16(std::uint16_t(ixti));
    tokens_.u16(std::uint16_t(r1))
        .u16(std::uint16_t(r2))
        .u16(colWord(c1, absR1, absC1))
        .u16(colWord(c2, absR2, absC2));
  }

  void text(const Token& t) {
    const std::string* s = ctx_.strings ? ctx_.strings->Get(t.Index()) : nullptr;
    const std::u16string u = Utf8ToUtf16(s ? *s : std::string());
    if (u.size() > 255) throw XlsError("text constant longer than 255 characters");
    bool wide = false;
    for (char16_t c : u) wide |= c > 0xFF;
    tokens_.u8(kStr).u8(std::uint8_t(u.size())).u8(wide ? 1 : 0);
    for (char16_t c : u) wide ? (void)tokens_.u16(c) : (void)tokens_.u8(std::uint8_t(c));
  }

  void array(const Token& t) {
    const fm::Matrix& m = *f_.Arrays[t.Index()];
    if (m.Cols < 1 || m.Rows < 1 || m.Cols > 256 || m.Rows > 65536)
      throw XlsError("constant array too large");
    tokens_.u8(Classed(kArray, 'A')).zeros(7);
    RecordBuilder x;
    x.u8(std::uint8_t(m.Cols - 1)).u16(std::uint16_t(m.Rows - 1));
    for (const fm::Val& v : m.Cells) {
      switch (v.T) {
        case fm::Val::Num:
          x.u8(0x01).f64(v.N);
          break;
        case fm::Val::Str:
          x.u8(0x02).unicodeString16(v.S);
          break;
        case fm::Val::Bool:
          x.u8(0x04).u8(v.N != 0).zeros(7);
          break;
        case fm::Val::Err:
          x.u8(0x10).u8(std::uint8_t(v.E)).zeros(7);
          break;
        default:
          x.u8(0x00).zeros(8);
          break;
      }
    }
    out_.extra.insert(out_.extra.end(), x.data().begin(), x.data().end());
  }

  void function(const Token& t, char cls) {
    const fm::FunctionInfo& f = t.Function();
    if (t.Flags & Token::kNoBrackets) {  // TRUE and FALSE written as constants
      tokens_.u8(kBool).u8(std::strcmp(f.Name, "TRUE") == 0 ? 1 : 0);
      return;
    }
    const char ac = cls == 'A' ? 'A' : 'V';
    if (f.Number < 0) {  // an add-in: its name came before the arguments
      tokens_.u8(Classed(kFuncVar, ac)).u8(std::uint8_t(t.Count() + 1)).u16(255);
      return;
    }
    // Functions that answer a reference stay references where one is wanted
    // (SUM(OFFSET(...)) sums the area, not one value of it).
    const bool answersReference = f.Number == 29 || f.Number == 78 || f.Number == 148;
    const char fc = cls == 'R' && answersReference ? 'R' : ac;
    if (f.MinArgs == f.MaxArgs)
      tokens_.u8(Classed(kFunc, fc)).u16(std::uint16_t(f.Number));
    else
      tokens_.u8(Classed(kFuncVar, fc)).u8(std::uint8_t(t.Count())).u16(std::uint16_t(f.Number));
  }

  void token(std::size_t j) {
    const Token& t = f_[j];
    const char cls = class_[j];
    RecordBuilder& b = tokens_;
    switch (t.Kind) {
      case Op::Number: {
        const double v = t.Value();
        if (v >= 0 && v <= 65535 && v == std::floor(v) && !std::signbit(v))
          b.u8(kInt).u16(std::uint16_t(v));
        else
          b.u8(kNum).f64(v);
        return;
      }
      case Op::Text:
        return text(t);
      case Op::Error:
        b.u8(kErr).u8(std::uint8_t(t.Index()));
        return;
      case Op::Cell:
      case Op::Area:
        return reference(t, cls);
      case Op::Name: {
        const std::string& n = f_.NameOf(t);
        const int index = ctx_.nameRef ? ctx_.nameRef(n) : -1;
        if (index < 1) throw XlsError("unknown name '" + n + "'");
        b.u8(Classed(kName, cls)).u16(std::uint16_t(index)).u16(0);
        return;
      }
      case Op::Array:
        return array(t);
      case Op::Missing:
        b.u8(kMissArg);
        return;
      case Op::Function:
        return function(t, cls);
      case Op::UnknownFunction:
        throw XlsError("unknown function " + f_.NameOf(t));
      case Op::Negate:
        b.u8(kUminus);
        return;
      case Op::Plus1:
        b.u8(kUplus);
        return;
      case Op::Percent:
        b.u8(kPercent);
        return;
      case Op::Paren:
        if (j == 0 || f_[j - 1].Kind != Op::Union) b.u8(kParen);
        return;
      default:
        if (t.Kind >= Op::Plus && t.Kind <= Op::Union) {
          b.u8(BinaryId(t.Kind));
          return;
        }
        throw XlsError("cannot store a damaged formula");
    }
  }

  const fm::Formula& f_;
  fm::abs_address_t pos_;
  const FormulaEncodeContext& ctx_;
  bool name_;
  std::vector<std::size_t> parent_, arg_, start_;
  std::vector<char> class_;
  RecordBuilder tokens_;
  EncodedFormula out_;
};

}  // namespace

EncodedFormula EncodeFormula(const sheet::formula::Formula& f, int sheet, int row, int col,
                             const FormulaEncodeContext& ctx, bool arrayFormula, bool name) {
  return Encoder(f, sheet, row, col, ctx, name).run(arrayFormula);
}

}  // namespace numora::xls

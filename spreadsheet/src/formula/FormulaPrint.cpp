// Formula tokens back to text, in A1 or R1C1 style, also as a formula reads after cells
// moved.
#include <functional>

#include "SheetInternal.h"
#include "formula/FormulaText.h"
#include "formula/FormulaTokens.h"
#include "formula/FunctionTable.h"
#include "formula/References.h"

namespace numora::sheet::formula {

namespace {

// A sheet span as a 3-D reference writes it before "!".
std::string SheetSpan(const std::string& a, const std::string& b) {
  std::string plain = a + ":" + b;
  if (QuotedSheetName(a) == a && QuotedSheetName(b) == b) return plain;
  std::string out = "'";
  for (char c : plain) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out + "'";
}

const char* OperatorText(Op op) {
  switch (op) {
    case Op::Plus:
      return "+";
    case Op::Minus:
      return "-";
    case Op::Multiply:
      return "*";
    case Op::Divide:
      return "/";
    case Op::Power:
      return "^";
    case Op::Concat:
      return "&";
    case Op::Equal:
      return "=";
    case Op::NotEqual:
      return "<>";
    case Op::Less:
      return "<";
    case Op::Greater:
      return ">";
    case Op::LessEqual:
      return "<=";
    case Op::GreaterEqual:
      return ">=";
    case Op::Open:
      return "(";
    case Op::Close:
      return ")";
    case Op::Sep:
      return ",";
    case Op::Percent:
      return "%";
    case Op::Range:
      return ":";
    case Op::Intersect:
      return " ";
    default:
      return "";
  }
}

std::string CellRef(const address_t& a, int col, int row) {
  return (a.abs_column ? "$" : "") + ColumnName(col) + (a.abs_row ? "$" : "") +
         std::to_string(row + 1);
}

std::string ArrayText(const Matrix& m) {
  std::string out = "{";
  for (int r = 0; r < m.Rows; ++r) {
    if (r) out += ';';
    for (int c = 0; c < m.Cols; ++c) {
      if (c) out += ',';
      const Val& v = m.At(r, c);
      switch (v.T) {
        case Val::Num:
          out += FormulaNumberText(v.N);
          break;
        case Val::Str:
          out += FormulaStringText(v.S);
          break;
        case Val::Bool:
          out += v.N != 0 ? "TRUE" : "FALSE";
          break;
        case Val::Err:
          out += ErrorText(v.E);
          break;
        default:
          break;
      }
    }
  }
  return out + "}";
}

}  // namespace

std::string PrintToken(const FormulaContext& cxt, const abs_address_t& pos, bool r1c1,
                       const Formula& f, const Token& tok, bool sheetNames) {
  switch (tok.Kind) {
    case Op::Number:
      return FormulaNumberText(tok.Value());
    case Op::Text: {
      const std::string* s = cxt.String(tok.Index());
      return FormulaStringText(s ? *s : std::string());
    }
    case Op::Error:
      return ErrorText(tok.Code());
    case Op::Function:
      return tok.Function().Name;
    case Op::Name:
      return f.NameOf(tok);
    case Op::Array:
      return ArrayText(*f.Arrays[tok.Index()]);
    case Op::Cell:
    case Op::Area: {
      const range_t r = tok.Ref();
      const abs_range_t a = r.to_abs(pos);
      if (a.first.sheet < 0 || a.last.sheet >= static_cast<int>(cxt.SheetCount())) return "#REF!";
      // The cells without a sheet, then the sheet (or the span of sheets) as we quote it.
      const bool oneCell =
          tok.Kind == Op::Cell ||
          (r.first.row == r.last.row && r.first.column == r.last.column &&
           r.first.abs_row == r.last.abs_row && r.first.abs_column == r.last.abs_column &&
           !r.all_rows() && !r.all_columns());
      const std::string cells = PrintReference(r, oneCell, r1c1, pos);
      if (a.first.sheet != a.last.sheet)
        return SheetSpan(cxt.SheetName(a.first.sheet), cxt.SheetName(a.last.sheet)) + "!" + cells;
      if (a.first.sheet == pos.sheet && !sheetNames) return cells;
      return QuotedSheetName(cxt.SheetName(a.first.sheet)) + "!" + cells;
    }
    default:
      return OperatorText(tok.Kind);
  }
}

// The text of a formula from its postfix tokens: each operand's text goes on a stack, each
// operator joins the texts it takes. `refText` (when given) writes the references.
namespace {

std::string PrintWith(const FormulaContext& cxt, const abs_address_t& pos, bool r1c1,
                      const Formula& f, bool sheetNames,
                      const std::function<std::string(const Token&)>* refText) {
  std::vector<std::string> st;
  auto pop = [&]() {
    if (st.empty()) return std::string();
    std::string s = std::move(st.back());
    st.pop_back();
    return s;
  };
  for (const Token& tok : f) {
    switch (tok.Kind) {
      case Op::Cell:
      case Op::Area:
        st.push_back(refText ? (*refText)(tok) : PrintToken(cxt, pos, r1c1, f, tok, sheetNames));
        break;
      case Op::Number:
      case Op::Text:
      case Op::Error:
      case Op::Name:
      case Op::Array:
      case Op::Missing:
        st.push_back(PrintToken(cxt, pos, r1c1, f, tok, sheetNames));
        break;
      case Op::Negate:
        st.push_back("-" + pop());
        break;
      case Op::Plus1:
        st.push_back("+" + pop());
        break;
      case Op::Percent:
        st.push_back(pop() + "%");
        break;
      case Op::Paren:
        st.push_back("(" + pop() + ")");
        break;
      case Op::Function:
      case Op::UnknownFunction: {
        std::string name =
            tok.Kind == Op::Function ? std::string(tok.Function().Name) : f.NameOf(tok);
        if (tok.Flags & Token::kNoBrackets) {
          st.push_back(std::move(name));
          break;
        }
        const size_t n = std::min(st.size(), static_cast<size_t>(std::max(tok.Count(), 0)));
        std::string text = name + "(";
        for (size_t k = st.size() - n; k < st.size(); ++k) {
          if (k > st.size() - n) text += ',';
          text += st[k];
        }
        st.resize(st.size() - n);
        st.push_back(text + ")");
        break;
      }
      default: {
        std::string b = pop();
        std::string a = pop();
        st.push_back(a + (tok.Kind == Op::Union ? "," : OperatorText(tok.Kind)) + b);
        break;
      }
    }
  }
  std::string out;
  for (const std::string& s : st) out += s;
  return out;
}

}  // namespace

std::string PrintTokens(const FormulaContext& cxt, const abs_address_t& pos, bool r1c1,
                        const Formula& f, bool sheetNames) {
  return PrintWith(cxt, pos, r1c1, f, sheetNames, nullptr);
}

std::string PrintMoved(const FormulaContext& cxt, const abs_address_t& from,
                       const abs_address_t& to, const Shift* shift, int deletedSheet,
                       const Formula& f, const BlockMove* block) {
  auto target = [&](const address_t& a, int& sheet, int& col, int& row) {
    abs_address_t t = a.to_abs(from);
    sheet = t.sheet;
    col = t.column;
    row = t.row;
    if (sheet == deletedSheet) return false;
    if (block) return block->MoveCell(sheet, col, row);
    if (shift) return shift->Move(sheet, col, row);
    if (!a.abs_column) col += to.column - from.column;
    if (!a.abs_row) row += to.row - from.row;
    return InGrid(col, row);
  };
  // A block may carry the formula to another sheet; sheet indices stay as they are then.
  const int home = block ? static_cast<int>(to.sheet) : static_cast<int>(from.sheet);
  auto prefix = [&](int sheet) {
    if (sheet == home) return std::string();
    return QuotedSheetName(cxt.SheetName(sheet)) + "!";
  };
  const std::function<std::string(const Token&)> refText = [&](const Token& tok) {
    if (tok.Kind == Op::Cell) {
      address_t a = tok.Corner();
      int sheet, col, row;
      return target(a, sheet, col, row) ? prefix(sheet) + CellRef(a, col, row) : "#REF!";
    }
    range_t r = tok.Ref();
    abs_range_t t = r.to_abs(from);
    if (t.first.sheet != t.last.sheet)  // 3-D references stay as they are
      return PrintToken(cxt, from, false, f, tok);
    if (r.all_rows() || r.all_columns())
      return t.first.sheet == deletedSheet ? std::string("#REF!")
                                           : PrintToken(cxt, from, false, f, tok);
    int sheet = t.first.sheet;
    int c1 = t.first.column, r1 = t.first.row, c2 = t.last.column, r2 = t.last.row;
    bool ok = sheet != deletedSheet;
    if (ok && block) {
      ok = block->MoveRange(sheet, c1, r1, c2, r2);
    } else if (ok && shift) {
      ok = shift->MoveRange(sheet, c1, r1, c2, r2);
    } else if (ok) {
      int dc = to.column - from.column, dr = to.row - from.row;
      if (!r.first.abs_column) c1 += dc;
      if (!r.first.abs_row) r1 += dr;
      if (!r.last.abs_column) c2 += dc;
      if (!r.last.abs_row) r2 += dr;
      ok = InGrid(c1, r1) && InGrid(c2, r2);
    }
    return ok ? prefix(sheet) + CellRef(r.first, c1, r1) + ":" + CellRef(r.last, c2, r2)
              : std::string("#REF!");
  };
  return PrintWith(cxt, from, false, f, false, &refText);
}

}  // namespace numora::sheet::formula

#pragma once
// The tokens a formula is stored as: one flat vector of fixed-size tokens in postfix order
// (operands first, then the operator or function that takes them, as Excel files store
// formulas too), without pointers, so a formula is one allocation for its tokens, is
// calculated with a stack of values instead of recursion, and copying or comparing it is a
// copy or comparison of bytes. Texts are ids in the workbook's string pool; names and array
// constants are kept beside the tokens, in the formula. Formulas are shared, read-only,
// between every cell that holds the same tokens (relative references are offsets).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formula/Address.h"
#include "formula/Value.h"

namespace numora::sheet::formula {

struct FunctionInfo;

enum class Op : uint8_t {
  None,
  // Operands.
  Number,   // the number
  Text,     // Index: id in the string pool
  Error,    // Index: the ErrorCode
  Cell,     // one cell: the first corner
  Area,     // an area, possibly over several sheets (Sheet1:Sheet3!A1:B2)
  Name,     // Index: in the formula's names; a defined name
  Array,    // Index: in the formula's arrays
  Missing,  // an argument left out: SUM(1,,2)
  // Binary operators.
  Plus,
  Minus,
  Multiply,
  Divide,
  Power,
  Concat,
  Equal,
  NotEqual,
  Less,
  Greater,
  LessEqual,
  GreaterEqual,
  Range,      // ":" between reference expressions
  Intersect,  // " " between references
  Union,      // "," between references in brackets: (A1,B2:C3)
  // Unary operators.
  Negate,   // "-" before an operand
  Plus1,    // "+" before an operand
  Percent,  // "%" after an operand
  Paren,    // brackets the formula was written with; no calculation
  // Calls: Count() arguments.
  Function,         // Index: the function in the function table
  UnknownFunction,  // Index: its name in the formula's names; answers #NAME?
  // Only between the reader's two stages, never in a stored formula.
  Open,
  Close,
  Sep,
};

struct Token {
  // Flags of a reference: which parts are absolute, and whole columns or rows.
  enum : uint8_t {
    kAbsCol1 = 1,
    kAbsRow1 = 2,
    kAbsCol2 = 4,
    kAbsRow2 = 8,
    kAbsSheet = 16,
    kWholeColumns = 32,
    kWholeRows = 64,
  };
  // Flags of other tokens: a function written without brackets (TRUE), and any token inside
  // an argument that takes arrays, where operators and functions work element by element.
  enum : uint8_t {
    kNoBrackets = 1,
    kArrayArgument = 128,
  };
  Op Kind = Op::None;
  uint8_t Flags = 0;
  int16_t Sheet1 = 0, Sheet2 = 0;
  int16_t Col1 = 0, Col2 = 0;
  uint16_t Pad = 0;  // keeps every byte defined, so tokens compare as bytes
  int32_t Row1 = 0, Row2 = 0;

  static Token Of(Op op) {
    Token t;
    t.Kind = op;
    return t;
  }
  static Token Indexed(Op op, uint32_t index) {
    Token t = Of(op);
    t.Row1 = static_cast<int32_t>(index);
    return t;
  }
  static Token Number(double v) {
    Token t = Of(Op::Number);
    std::memcpy(&t.Row1, &v, sizeof v);
    return t;
  }
  static Token Reference(const range_t& r, bool cell);
  static Token Call(Op op, uint32_t index, int count) {
    Token t = Indexed(op, index);
    t.Col1 = static_cast<int16_t>(count);
    return t;
  }

  bool IsReference() const { return Kind == Op::Cell || Kind == Op::Area; }
  double Value() const {
    double v;
    std::memcpy(&v, &Row1, sizeof v);
    return v;
  }
  uint32_t Index() const { return static_cast<uint32_t>(Row1); }
  ErrorCode Code() const { return static_cast<ErrorCode>(Row1); }
  int Count() const { return Col1; }  // arguments of a call
  // How many operands before it an operator or call takes (a bracketless TRUE takes none).
  int Operands() const {
    switch (Kind) {
      case Op::Function:
      case Op::UnknownFunction:
        return Count() > 0 ? Count() : 0;
      case Op::Negate:
      case Op::Plus1:
      case Op::Percent:
      case Op::Paren:
        return 1;
      default:
        return Kind >= Op::Plus && Kind <= Op::Union ? 2 : 0;
    }
  }
  bool InArrayArgument() const { return (Flags & kArrayArgument) != 0; }
  const FunctionInfo& Function() const;
  // The reference of a Cell or Area token (a cell as an area of one cell).
  range_t Ref() const;
  address_t Corner() const { return Ref().first; }
};
static_assert(sizeof(Token) == 20, "tokens stay small");

struct Formula {
  std::vector<Token> Tokens;
  std::vector<std::string> Names;
  std::vector<std::shared_ptr<const Matrix>> Arrays;

  size_t size() const { return Tokens.size(); }
  bool empty() const { return Tokens.empty(); }
  const Token& operator[](size_t i) const { return Tokens[i]; }
  auto begin() const { return Tokens.begin(); }
  auto end() const { return Tokens.end(); }
  const std::string& NameOf(const Token& t) const { return Names[t.Index()]; }
};

using FormulaPtr = std::shared_ptr<const Formula>;

inline Token Token::Reference(const range_t& r, bool cell) {
  Token t = Of(cell ? Op::Cell : Op::Area);
  t.Flags =
      static_cast<uint8_t>((r.first.abs_column ? kAbsCol1 : 0) | (r.first.abs_row ? kAbsRow1 : 0) |
                           (r.last.abs_column ? kAbsCol2 : 0) | (r.last.abs_row ? kAbsRow2 : 0) |
                           (r.first.abs_sheet ? kAbsSheet : 0) |
                           (r.whole_columns ? kWholeColumns : 0) | (r.whole_rows ? kWholeRows : 0));
  t.Sheet1 = static_cast<int16_t>(r.first.sheet);
  t.Sheet2 = static_cast<int16_t>(cell ? r.first.sheet : r.last.sheet);
  t.Col1 = static_cast<int16_t>(r.first.column);
  t.Col2 = static_cast<int16_t>(cell ? r.first.column : r.last.column);
  t.Row1 = r.first.row;
  t.Row2 = cell ? r.first.row : r.last.row;
  if (cell)
    t.Flags = static_cast<uint8_t>((t.Flags & ~(kAbsCol2 | kAbsRow2)) |
                                   (t.Flags & kAbsCol1 ? kAbsCol2 : 0) |
                                   (t.Flags & kAbsRow1 ? kAbsRow2 : 0));
  return t;
}

inline range_t Token::Ref() const {
  range_t r;
  const bool absSheet = Flags & kAbsSheet;
  r.first = {Sheet1, Row1, Col1, absSheet, (Flags & kAbsRow1) != 0, (Flags & kAbsCol1) != 0};
  r.last = {Sheet2, Row2, Col2, absSheet, (Flags & kAbsRow2) != 0, (Flags & kAbsCol2) != 0};
  r.whole_columns = Flags & kWholeColumns;
  r.whole_rows = Flags & kWholeRows;
  return r;
}

}  // namespace numora::sheet::formula

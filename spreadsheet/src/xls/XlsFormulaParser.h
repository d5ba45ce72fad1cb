#pragma once
// Formula text to a tree of operations, which the encoder writes as tokens.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "XlsFormula.h"
#include "XlsRecords.h"

namespace numora::xls::detail {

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

  Node() = default;
  ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
};

using NodePtr = std::unique_ptr<Node>;

// Parses TEXT (with or without its leading '='); throws XlsError on text that cannot be stored.
NodePtr ParseFormulaText(std::string_view text, const FormulaEncodeContext& ctx);

}  // namespace numora::xls::detail

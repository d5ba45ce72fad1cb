#pragma once
// The tokens a formula is stored as: libixion's token list (so that its reference types and
// printer serve us), filled with tokens of our own kinds by our reader (FormulaText).

#include <ixion/formula_tokens.hpp>
#include <string>

#include "formula/Value.h"

namespace numora::sheet::formula {

struct FunctionInfo;

class OpToken final : public ixion::formula_token {
 public:
  explicit OpToken(ixion::fopcode_t op) : formula_token(op) {}
};

class NumberToken final : public ixion::formula_token {
 public:
  explicit NumberToken(double v) : formula_token(ixion::fop_value), v_(v) {}
  double get_value() const override { return v_; }

 private:
  double v_;
};

// A text constant: its id in the model context's string pool.
class TextToken final : public ixion::formula_token {
 public:
  explicit TextToken(uint32_t id) : formula_token(ixion::fop_string), id_(id) {}
  uint32_t get_uint32() const override { return id_; }

 private:
  uint32_t id_;
};

// An error constant (#N/A, #DIV/0!, ...): the code as an Excel 97 file stores it.
class ErrorToken final : public ixion::formula_token {
 public:
  explicit ErrorToken(ErrorCode e) : formula_token(ixion::fop_error), e_(e) {}
  uint32_t get_uint32() const override { return static_cast<uint32_t>(e_); }
  ErrorCode Code() const { return e_; }

 private:
  ErrorCode e_;
};

class CellToken final : public ixion::formula_token {
 public:
  explicit CellToken(const ixion::address_t& a) : formula_token(ixion::fop_single_ref), a_(a) {}
  ixion::address_t get_single_ref() const override { return a_; }

 private:
  ixion::address_t a_;
};

// A range; its two corners may lie on different sheets (Sheet1:Sheet3!A1:B2).
class RangeToken final : public ixion::formula_token {
 public:
  explicit RangeToken(const ixion::range_t& r) : formula_token(ixion::fop_range_ref), r_(r) {}
  ixion::range_t get_range_ref() const override { return r_; }

 private:
  ixion::range_t r_;
};

// A function of the function table.
class FunctionToken final : public ixion::formula_token {
 public:
  explicit FunctionToken(const FunctionInfo& f) : formula_token(ixion::fop_function), f_(&f) {}
  uint32_t get_uint32() const override;
  std::string get_name() const override;
  const FunctionInfo& Function() const { return *f_; }

 private:
  const FunctionInfo* f_;
};

// A name: a defined name, or a function the table does not know (followed by "(").
class NameToken final : public ixion::formula_token {
 public:
  explicit NameToken(std::string name)
      : formula_token(ixion::fop_named_expression), name_(std::move(name)) {}
  std::string get_name() const override { return name_; }

 private:
  std::string name_;
};

// Operators libixion has no opcode for: "%" after an operand, " " (intersection of
// references) and ":" between reference expressions.
class SpecialToken final : public ixion::formula_token {
 public:
  explicit SpecialToken(char symbol)
      : formula_token(ixion::fop_named_expression), symbol_(symbol) {}
  std::string get_name() const override { return std::string(1, symbol_); }
  char Symbol() const { return symbol_; }

 private:
  char symbol_;
};

// An array constant such as {1,2;3,4}.
class ArrayToken final : public ixion::formula_token {
 public:
  explicit ArrayToken(Matrix m) : formula_token(ixion::fop_named_expression), m_(std::move(m)) {}
  std::string get_name() const override;
  const Matrix& Values() const { return m_; }

 private:
  Matrix m_;
};

inline const SpecialToken* AsSpecial(const ixion::formula_token& t) {
  return t.get_opcode() == ixion::fop_named_expression ? dynamic_cast<const SpecialToken*>(&t)
                                                       : nullptr;
}
inline const ArrayToken* AsArray(const ixion::formula_token& t) {
  return t.get_opcode() == ixion::fop_named_expression ? dynamic_cast<const ArrayToken*>(&t)
                                                       : nullptr;
}
inline const NameToken* AsName(const ixion::formula_token& t) {
  return t.get_opcode() == ixion::fop_named_expression ? dynamic_cast<const NameToken*>(&t)
                                                       : nullptr;
}
inline const FunctionToken* AsFunction(const ixion::formula_token& t) {
  return t.get_opcode() == ixion::fop_function ? dynamic_cast<const FunctionToken*>(&t) : nullptr;
}

}  // namespace numora::sheet::formula

#pragma once
// Formula text: reading "=..." text into tokens and printing tokens back, in A1 or R1C1
// style. libixion resolves the references; numbers, texts, error constants, array
// constants, 3-D references (Sheet1:Sheet3!A1), "%" after any operand and the reference
// operators are read here, since its own reader gets them wrong.

#include <ixion/formula_name_resolver.hpp>
#include <ixion/formula_tokens.hpp>
#include <string>
#include <string_view>

#include "formula/FormulaContext.h"
#include "formula/Value.h"

namespace numora::sheet {
struct Shift;
struct BlockMove;
}  // namespace numora::sheet

namespace numora::sheet::formula {

class Evaluator;

// The tokens of a formula (without its "="); throws SheetError saying what cannot be read.
ixion::formula_tokens_t ReadFormula(FormulaContext& cxt, const abs_address_t& pos,
                                    const ixion::formula_name_resolver& resolver,
                                    std::string_view text);

// `sheetNames` writes the sheet of every reference, also of those on the formula's own.
std::string PrintToken(const FormulaContext& cxt, const abs_address_t& pos,
                       const ixion::formula_name_resolver& resolver,
                       const ixion::formula_token& tok, bool sheetNames = false);
std::string PrintTokens(const FormulaContext& cxt, const abs_address_t& pos,
                        const ixion::formula_name_resolver& resolver,
                        const ixion::formula_tokens_t& tokens, bool sheetNames = false);

// Prints a formula as it reads after cells moved: its own position goes from `from` to
// `to`; `shift` or `block` (when given) move the targets, otherwise relative parts keep
// their offsets (a copy). Targets that vanish print as #REF!. Sheet names come from `cxt`.
std::string PrintMoved(const FormulaContext& cxt, const ixion::formula_name_resolver& a1,
                       const abs_address_t& from, const abs_address_t& to, const Shift* shift,
                       int deletedSheet, const ixion::formula_tokens_t& tokens,
                       const BlockMove* block = nullptr);

// The reference a text names (INDIRECT): a cell, a range, possibly on another sheet, or a
// defined name that stands for one.
bool ReferenceFromText(Evaluator& ev, const std::string& text, bool r1c1, abs_range_t& out);

}  // namespace numora::sheet::formula

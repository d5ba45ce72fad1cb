#pragma once
// Formula text: reading "=..." text into tokens and printing tokens back, in A1 or R1C1
// style: numbers, texts, error constants, array constants, references (also 3-D ones,
// Sheet1:Sheet3!A1), functions and names, the operators with "%" after any operand and the
// reference operators ":" and " ".

#include <string>
#include <string_view>

#include "formula/FormulaContext.h"
#include "formula/FormulaTokens.h"
#include "formula/Value.h"

namespace numora::sheet {
struct Shift;
struct BlockMove;
}  // namespace numora::sheet

namespace numora::sheet::formula {

class Evaluator;

// The tokens of a formula (without its "="); throws SheetError saying what cannot be read.
Formula ReadFormula(FormulaContext& cxt, const abs_address_t& pos, bool r1c1,
                    std::string_view text);

// `sheetNames` writes the sheet of every reference, also of those on the formula's own.
std::string PrintToken(const FormulaContext& cxt, const abs_address_t& pos, bool r1c1,
                       const Formula& f, const Token& tok, bool sheetNames = false);
std::string PrintTokens(const FormulaContext& cxt, const abs_address_t& pos, bool r1c1,
                        const Formula& f, bool sheetNames = false);

// Prints a formula (A1 style) as it reads after cells moved: its own position goes from
// `from` to `to`; `shift` or `block` (when given) move the targets, otherwise relative parts
// keep their offsets (a copy). Targets that vanish print as #REF!. Sheet names come from
// `cxt`.
std::string PrintMoved(const FormulaContext& cxt, const abs_address_t& from,
                       const abs_address_t& to, const Shift* shift, int deletedSheet,
                       const Formula& f, const BlockMove* block = nullptr);

// The reference a text names (INDIRECT): a cell, a range, possibly on another sheet, or a
// defined name that stands for one.
bool ReferenceFromText(Evaluator& ev, const std::string& text, bool r1c1, abs_range_t& out);

}  // namespace numora::sheet::formula

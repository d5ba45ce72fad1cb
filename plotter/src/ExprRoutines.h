#pragma once
// The operation routines of the steps, and the seeding of the random generator that "rn"
// and "rm" draw from.

#include "numora/plot/ExprCode.h"

namespace numora {

// The routine of OP reading its operands through FIRST and SECOND; null when that
// combination is not prepared (only cells for the operations that take no folding).
TExprRunRoutine ExprRoutine(TExprOp op, TExprFetch first = TExprFetch::efCell,
                            TExprFetch second = TExprFetch::efCell);

// The fetch that computes OP of one cell, when OP is cheap enough to fold into the step
// that uses its result (negation and the literal powers 2, 3, 4).
bool ExprFoldedFetch(TExprOp op, TExprFetch* fetch);

// Whether the operand of OP (FIRST for one-operand operations, FIRST and SECOND for the
// four arithmetic operations) may be fetched through a folded operation.
bool ExprTakesFoldedFirst(TExprOp op);
bool ExprTakesFoldedSecond(TExprOp op);

// Seeds RANDOM from the clock.
void ReseedExprRandom(std::mt19937_64& random);

}  // namespace numora

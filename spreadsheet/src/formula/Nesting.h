#pragma once
// How deep a formula may nest.

namespace numora::sheet {

// Each bracket (also a function's) and each sign before an operand (-, +) is one level.
// Excel 97 itself allows far less (seven nested functions); every reader refuses deeper
// formulas, so that reading and writing one stays within a small part of the stack (the
// calculation keeps a stack of values of its own and does not recurse per level).
constexpr int kMaxFormulaNesting = 100;

}  // namespace numora::sheet

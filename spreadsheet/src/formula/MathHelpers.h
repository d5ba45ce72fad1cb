#pragma once
// Linear algebra for the matrix and regression functions: determinant, inverse, and least
// squares by the normal equations solved with partial pivoting.

#include <vector>

#include "formula/Value.h"

namespace numora::sheet::formula {

// Matrices of numbers (every cell Num).
double Determinant(const Matrix& m);
bool Invert(const Matrix& m, Matrix& out);

// Least squares fit y = b0 + b1 x1 + ... (b0 = 0 without a constant): the coefficients
// (b0 first) and the fit statistics LINEST reports. False when the system is singular.
struct LeastSquares {
  std::vector<double> Coef;    // b0, b1, ..., bk
  std::vector<double> StdErr;  // standard errors of the same
  double R2 = 0, SeY = 0, F = 0, Df = 0, SsReg = 0, SsResid = 0;
};
bool FitLeastSquares(const std::vector<std::vector<double>>& x, const std::vector<double>& y,
                     bool constant, LeastSquares& out);

}  // namespace numora::sheet::formula

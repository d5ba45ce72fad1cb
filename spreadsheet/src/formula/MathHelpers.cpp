#include "formula/MathHelpers.h"

#include <cmath>
#include <utility>

namespace numora::sheet::formula {

namespace {

using Grid = std::vector<std::vector<double>>;

Grid ToGrid(const Matrix& m) {
  Grid g(static_cast<size_t>(m.Rows), std::vector<double>(static_cast<size_t>(m.Cols)));
  for (int r = 0; r < m.Rows; ++r) {
    for (int c = 0; c < m.Cols; ++c)
      g[static_cast<size_t>(r)][static_cast<size_t>(c)] = m.At(r, c).N;
  }
  return g;
}

// Gauss-Jordan elimination of a with the columns of b carried along; false when singular.
bool Solve(Grid& a, Grid& b, double* det = nullptr) {
  size_t n = a.size();
  double d = 1;
  for (size_t col = 0; col < n; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < n; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    if (a[pivot][col] == 0) {
      if (det) *det = 0;
      return false;
    }
    if (pivot != col) {
      std::swap(a[pivot], a[col]);
      std::swap(b[pivot], b[col]);
      d = -d;
    }
    double p = a[col][col];
    d *= p;
    for (size_t c = 0; c < n; ++c) a[col][c] /= p;
    for (auto& x : b[col]) x /= p;
    for (size_t r = 0; r < n; ++r) {
      if (r == col || a[r][col] == 0) continue;
      double f = a[r][col];
      for (size_t c = 0; c < n; ++c) a[r][c] -= f * a[col][c];
      for (size_t c = 0; c < b[r].size(); ++c) b[r][c] -= f * b[col][c];
    }
  }
  if (det) *det = d;
  return true;
}

}  // namespace

double Determinant(const Matrix& m) {
  Grid a = ToGrid(m), b(a.size());
  double det = 0;
  Solve(a, b, &det);
  return det;
}

bool Invert(const Matrix& m, Matrix& out) {
  Grid a = ToGrid(m);
  size_t n = a.size();
  Grid b(n, std::vector<double>(n, 0));
  for (size_t i = 0; i < n; ++i) b[i][i] = 1;
  if (!Solve(a, b)) return false;
  out = Matrix(m.Rows, m.Cols);
  for (int r = 0; r < m.Rows; ++r) {
    for (int c = 0; c < m.Cols; ++c)
      out.At(r, c) = Val::Number(b[static_cast<size_t>(r)][static_cast<size_t>(c)]);
  }
  return true;
}

bool FitLeastSquares(const std::vector<std::vector<double>>& x, const std::vector<double>& y,
                     bool constant, LeastSquares& out) {
  size_t n = y.size(), k = x.size();
  size_t p = k + 1;  // b0 always has a slot; without a constant it stays 0
  std::vector<std::vector<double>> rows(n, std::vector<double>(p));
  double meanY = 0;
  for (size_t i = 0; i < n; ++i) {
    rows[i][0] = constant ? 1 : 0;
    for (size_t j = 0; j < k; ++j) rows[i][j + 1] = x[j][i];
    meanY += y[i];
  }
  meanY /= static_cast<double>(n);
  size_t first = constant ? 0 : 1, q = p - first;
  // Centre the data with a constant, for accuracy.
  Grid ata(q, std::vector<double>(q, 0)), atb(q, std::vector<double>(1, 0));
  std::vector<double> meanX(p, 0);
  if (constant) {
    for (size_t j = 1; j < p; ++j) {
      for (size_t i = 0; i < n; ++i) meanX[j] += rows[i][j];
      meanX[j] /= static_cast<double>(n);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t a = first; a < p; ++a) {
      double va = a == 0 ? 1 : rows[i][a] - meanX[a];
      for (size_t b = first; b < p; ++b) {
        double vb = b == 0 ? 1 : rows[i][b] - meanX[b];
        ata[a - first][b - first] += va * vb;
      }
      atb[a - first][0] += va * (y[i] - (constant ? meanY : 0));
    }
  }
  Grid inv(q, std::vector<double>(q, 0));
  for (size_t i = 0; i < q; ++i) inv[i][i] = 1;
  Grid a2 = ata;
  if (!Solve(a2, inv)) return false;
  std::vector<double> coef(p, 0);
  for (size_t a = first; a < p; ++a) {
    for (size_t b = first; b < p; ++b) coef[a] += inv[a - first][b - first] * atb[b - first][0];
  }
  if (constant) {
    coef[0] = meanY;
    for (size_t j = 1; j < p; ++j) coef[0] -= coef[j] * meanX[j];
  }
  double ssResid = 0, ssTotal = 0;
  for (size_t i = 0; i < n; ++i) {
    double fit = coef[0];
    for (size_t j = 1; j < p; ++j) fit += coef[j] * rows[i][j];
    ssResid += (y[i] - fit) * (y[i] - fit);
    double dy = y[i] - (constant ? meanY : 0);
    ssTotal += dy * dy;
  }
  out.Coef = coef;
  out.Df = static_cast<double>(n) - static_cast<double>(k) - (constant ? 1 : 0);
  out.SsResid = ssResid;
  out.SsReg = ssTotal - ssResid;
  out.R2 = ssTotal == 0 ? 1 : out.SsReg / ssTotal;
  double s2 = out.Df > 0 ? ssResid / out.Df : 0;
  out.SeY = std::sqrt(s2);
  out.F = out.Df > 0 && ssResid > 0 ? (out.SsReg / static_cast<double>(k)) / s2 : 0;
  out.StdErr.assign(p, 0);
  for (size_t a = first; a < p; ++a) {
    if (a > 0) out.StdErr[a] = std::sqrt(s2 * inv[a - first][a - first]);
  }
  if (constant) {
    // Standard error of the intercept: from the uncentred normal equations.
    double v = 1.0 / static_cast<double>(n);
    for (size_t a = 1; a < p; ++a) {
      for (size_t b = 1; b < p; ++b) v += meanX[a] * meanX[b] * inv[a][b];
    }
    out.StdErr[0] = std::sqrt(s2 * v);
  }
  return true;
}

}  // namespace numora::sheet::formula

/*
** mth_band.cpp -- band storage of square matrices and the banded LU
** solver used by curve fitting.
**
** Row i of the band holds columns i - bw .. i + bw, the diagonal at index
** bw.  The Doolittle factors overwrite the band: the unit lower factor
** below the diagonal, the upper factor on and above it.  Without pivoting
** the factors keep the band, which is what makes the solver linear in n
** for the fixed small bandwidths of fitting.
*/
#include <cmath>
#include <cstdlib>

#include "toolkit/mth/mth.h"

/* Element (i, j) of the band; |i - j| <= bw. */
#define BAND(band, bw, i, j) ((band)[(size_t)(i) * (2 * (bw) + 1) + ((j) - (i) + (bw))])

static int mth__min(int a, int b) { return a < b ? a : b; }
static int mth__max(int a, int b) { return a > b ? a : b; }

MSG_ID mth_MatToBand(int flags, const double *matrix, int stride, int n, int *bw, double **band) {
  (void)flags;
  *band = nullptr;
  if (n < 1 || stride < n) return msg_Issue(0, MTH_INVALID_OPT, MSG_ERROR);
  int w = *bw;
  if (w < 1) {
    w = 0;
    for (int i = 0; i < n; i++) {
      const double *row = matrix + (size_t)i * stride;
      int first = -1, last = -1;
      for (int j = 0; j < n; j++)
        if (row[j] != 0.0) {
          if (first < 0) first = j;
          last = j;
        }
      if (first >= 0) w = mth__max(w, mth__max(i - first, last - i));
    }
    *bw = w;
  }
  size_t width = 2 * (size_t)w + 1;
  double *out = (double *)std::calloc(width * (size_t)n, sizeof(double));
  if (!out) return msg_Issue(0, MTH_NOMEMORY, MSG_FATAL);
  for (int i = 0; i < n; i++)
    for (int j = mth__max(0, i - w); j <= mth__min(n - 1, i + w); j++)
      BAND(out, w, i, j) = matrix[(size_t)i * stride + j];
  *band = out;
  return 0;
}

MSG_ID mth_BandDecompose(int flags, double *band, int n, int bw) {
  (void)flags;
  if (n == 1 || bw == 0) {
    /* Nothing to factor, but a zero on the diagonal is still singular. */
    for (int k = 0; k < n; k++)
      if (std::fabs(BAND(band, bw, k, k)) <= MTH_PIVOT_TOL) return MTH_SINGULAREQS;
    return 0;
  }
  for (int k = 0; k < n; k++) {
    int lo = mth__max(0, k - bw);
    /* Upper factor: row k over columns k .. k + bw. */
    for (int j = k; j <= mth__min(k + bw, n - 1); j++) {
      double s = BAND(band, bw, k, j);
      for (int i = mth__max(lo, j - bw); i < k; i++) s -= BAND(band, bw, k, i) * BAND(band, bw, i, j);
      BAND(band, bw, k, j) = s;
    }
    double piv = BAND(band, bw, k, k);
    if (std::fabs(piv) <= MTH_PIVOT_TOL) return MTH_SINGULAREQS;
    /* Lower factor: column k below the diagonal. */
    for (int j = k + 1; j <= mth__min(k + bw, n - 1); j++) {
      double s = BAND(band, bw, j, k);
      for (int i = mth__max(0, j - bw); i < k; i++) s -= BAND(band, bw, j, i) * BAND(band, bw, i, k);
      BAND(band, bw, j, k) = s / piv;
    }
  }
  return 0;
}

MSG_ID mth_BandSolve(int flags, const double *band, int n, int bw, double *rhs, double *x) {
  (void)flags;
  for (int k = 1; k < n; k++) {
    double s = rhs[k];
    for (int i = mth__max(0, k - bw); i < k; i++) s -= BAND(band, bw, k, i) * rhs[i];
    rhs[k] = s;
  }
  for (int k = n - 1; k >= 0; k--) {
    double s = rhs[k];
    for (int i = k + 1; i <= mth__min(k + bw, n - 1); i++) s -= BAND(band, bw, k, i) * x[i];
    x[k] = s / BAND(band, bw, k, k);
  }
  return 0;
}

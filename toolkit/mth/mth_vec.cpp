/*
** mth_vec.cpp -- n-dimensional vector arithmetic on arrays of doubles.
**
** Outputs are written element by element after reading the matching
** inputs, so callers may pass an input as the output.
*/
#include <cmath>
#include <cstdint>
#include <cstring>

#include "toolkit/mth/mth.h"

void mth_VecAdd(int n, const double *a, const double *b, double *out) {
  for (int i = 0; i < n; i++) out[i] = a[i] + b[i];
}

void mth_VecSub(int n, const double *a, const double *b, double *out) {
  for (int i = 0; i < n; i++) out[i] = a[i] - b[i];
}

void mth_VecBetween(int n, const double *first, const double *second, double *out) {
  mth_VecSub(n, second, first, out);
}

void mth_VecScale(int n, const double *in, double factor, double *out) {
  for (int i = 0; i < n; i++) out[i] = in[i] * factor;
}

MSG_ID mth_VecDivide(int n, const double *in, double divisor, double *out) {
  if (std::fabs(divisor) < MTH_ZERO_TOL) return MTH_DIVZERO;
  for (int i = 0; i < n; i++) out[i] = in[i] / divisor;
  return 0;
}

void mth_VecCopy(int n, double *dst, const double *src) {
  if (n > 0 && dst != src) std::memmove(dst, src, (size_t)n * sizeof(double));
}

double mth_VecDot(int n, const double *a, const double *b) {
  double s = 0.0;
  for (int i = 0; i < n; i++) s += a[i] * b[i];
  return s;
}

double mth_VecLength(int n, const double *v) {
  return std::sqrt(mth_VecDot(n, v, v));
}

double mth_DistanceSq(int n, const double *a, const double *b) {
  double s = 0.0;
  for (int i = 0; i < n; i++) {
    double d = b[i] - a[i];
    s += d * d;
  }
  return s;
}

double mth_Distance(int n, const double *a, const double *b) {
  return std::sqrt(mth_DistanceSq(n, a, b));
}

void mth_VecCross(const double *a, const double *b, double *out) {
  double x = a[1] * b[2] - a[2] * b[1];
  double y = a[2] * b[0] - a[0] * b[2];
  double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

/*
** A unit vector that is an axis within the zero tolerance is made exactly
** that axis, so later tests against 0 and 1 by callers come out exact.
*/
MSG_ID mth_VecNormalize(int n, const double *in, double *out) {
  double len = mth_VecLength(n, in);
  if (len <= MTH_ZERO_TOL) {
    mth_VecCopy(n, out, in);
    return MTH_ZEROVECTOR;
  }
  int big = -1, nbig = 0;
  for (int i = 0; i < n; i++) {
    out[i] = in[i] / len;
    if (std::fabs(out[i]) >= MTH_ZERO_TOL) {
      big = i;
      nbig++;
    }
  }
  if (nbig == 1) {
    double one = out[big] > 0 ? 1.0 : -1.0; /* out may be in */
    for (int i = 0; i < n; i++) out[i] = 0.0;
    out[big] = one;
  }
  return 0;
}

double mth_VecCosAngle(const double *a, const double *b, int n) {
  double la = mth_VecLength(n, a), lb = mth_VecLength(n, b);
  if (la <= MTH_ZERO_TOL || lb <= MTH_ZERO_TOL) return 0.0;
  double c = mth_VecDot(n, a, b) / (la * lb);
  if (c > 1.0) return 1.0;
  if (c < -1.0) return -1.0;
  return c;
}

int mth_VecFirstDiff(int n, const double *a, const double *b) {
  for (int i = 0; i < n; i++)
    if (std::fabs(a[i] - b[i]) > MTH_ZERO_TOL) return i;
  return -1;
}

void mth_VecSwap(int n, double *a, double *b) {
  for (int i = 0; i < n; i++) {
    double t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}

/* Words are moved with memcpy: the arrays may hold floats or ints. */
void mth_SwapWords(int n, void *a, void *b) {
  unsigned char *pa = (unsigned char *)a, *pb = (unsigned char *)b;
  for (int i = 0; i < n; i++) {
    uint32_t wa, wb;
    std::memcpy(&wa, pa + 4 * (size_t)i, 4);
    std::memcpy(&wb, pb + 4 * (size_t)i, 4);
    std::memcpy(pa + 4 * (size_t)i, &wb, 4);
    std::memcpy(pb + 4 * (size_t)i, &wa, 4);
  }
}

int mth_PointsEqualRel(int n, const double *a, const double *b, double tol) {
  double la = mth_VecLength(n, a), lb = mth_VecLength(n, b);
  double big = la > lb ? la : lb;
  if (big <= tol || big <= MTH_ZERO_TOL) return 1;
  return mth_Distance(n, a, b) / big <= tol;
}

/*
** mth_intersect.cpp -- intersections of plane lines, closest points of
** space lines, and crossings of a segment with polylines.
*/
#include <cmath>
#include <cstdlib>

#include "toolkit/mth/mth.h"

static double mth__Cross2(const double *a, const double *b) { return a[0] * b[1] - a[1] * b[0]; }

MSG_ID mth_IntersectLines2D(int flags, double tol, const double *p1, const double *d1,
                            const double *p2, const double *d2,
                            double *t1, double *t2, double *point) {
  double l1 = mth_VecLength(2, d1), l2 = mth_VecLength(2, d2);
  double den = mth__Cross2(d1, d2);
  if (l1 < MTH_ZERO_TOL || l2 < MTH_ZERO_TOL || std::fabs(den) / (l1 * l2) <= tol)
    return MTH_PARALLELLINES;
  double w[2] = {p2[0] - p1[0], p2[1] - p1[1]};
  double s = mth__Cross2(w, d2) / den;
  double u = mth__Cross2(w, d1) / den;
  if ((flags & MTH_F_PARAMS) || !(flags & MTH_F_POINT)) {
    *t1 = s;
    *t2 = u;
  }
  if (flags & MTH_F_POINT) {
    point[0] = p2[0] + u * d2[0];
    point[1] = p2[1] + u * d2[1];
  }
  return 0;
}

/*
** The parameters come from the cross product of the directions rather than
** from the normal equations: |d1 x d2|^2 equals |d1|^2 |d2|^2 - (d1.d2)^2
** but keeps its digits when the lines are nearly parallel.
*/
MSG_ID mth_ClosestPointsOfLines(int flags, double tol, const double *p1, const double *d1,
                                const double *p2, const double *d2,
                                double *t1, double *t2, double *point) {
  double a = mth_VecDot(3, d1, d1), c = mth_VecDot(3, d2, d2);
  if (a <= tol || c <= tol) return MTH_PARALLELLINES;
  double nrm[3], w[3], x[3];
  mth_VecCross(d1, d2, nrm);
  double den = mth_VecDot(3, nrm, nrm);
  if (den / (a * c) <= tol) return MTH_PARALLELLINES; /* 1 - cos^2 */
  mth_VecSub(3, p2, p1, w);
  mth_VecCross(w, d2, x);
  double s = mth_VecDot(3, x, nrm) / den;
  mth_VecCross(w, d1, x);
  double u = mth_VecDot(3, x, nrm) / den;
  if (flags & MTH_F_PARAMS) {
    *t1 = s;
    *t2 = u;
  }
  if (flags & MTH_F_POINT) {
    double q[3];
    for (int i = 0; i < 3; i++) {
      double on2 = p2[i] + u * d2[i];
      q[i] = (flags & MTH_F_ONSECOND) ? on2 : 0.5 * (p1[i] + s * d1[i] + on2);
    }
    mth_VecCopy(3, point, q);
  }
  return 0;
}

/* Growing array of segment parameters. */
typedef struct MthHits {
  double *v;
  int n, cap;
} MthHits;

static MSG_ID mth__AddHit(MthHits *h, double s) {
  if (h->n == h->cap) {
    int cap = h->cap ? 2 * h->cap : 16;
    double *v = (double *)std::realloc(h->v, (size_t)cap * sizeof(double));
    if (!v) return msg_Issue(0, MTH_NOMEMORY, MSG_FATAL);
    h->v = v;
    h->cap = cap;
  }
  h->v[h->n++] = s;
  return 0;
}

/* True when a hit of the current polyline (from index first on) lies within
** the zero tolerance of s. */
static int mth__NearHit(const MthHits *h, int first, double s) {
  for (int i = first; i < h->n; i++)
    if (std::fabs(h->v[i] - s) <= MTH_ZERO_TOL) return 1;
  return 0;
}

/*
** A crossing through a polyline vertex is found on both edges that meet
** there.  Where the polyline turns back at that vertex (the edges' dot
** product is not positive) the second hit is dropped.
*/
MSG_ID mth_IntersectSegmentPolylines(const double *segment, int npoly, const int *counts,
                                     const double *points, int *nhits, double **params) {
  *nhits = 0;
  *params = nullptr;
  if (npoly < 0) return msg_Issue(0, MTH_INVALID_OPT, MSG_ERROR);
  for (int k = 0; k < npoly; k++)
    if (counts[k] < 0) return msg_Issue(0, MTH_INVALID_OPT, MSG_ERROR);
  const double *a = segment;
  double r[2] = {segment[2] - segment[0], segment[3] - segment[1]};
  MthHits h = {nullptr, 0, 0};
  const double *poly = points;
  for (int k = 0; k < npoly; poly += 2 * (size_t)counts[k], k++) {
    int cnt = counts[k], first = h.n;
    if (cnt < 2) continue;
    int closed = mth_Distance(2, poly, poly + 2 * (size_t)(cnt - 1)) <= MTH_ZERO_TOL;
    for (int i = 0; i + 1 < cnt; i++) {
      const double *p = poly + 2 * (size_t)i;
      double e[2] = {p[2] - p[0], p[3] - p[1]};
      double den = mth__Cross2(r, e);
      if (std::fabs(den) <= MTH_ZERO_TOL) continue;
      double w[2] = {p[0] - a[0], p[1] - a[1]};
      double s = mth__Cross2(w, e) / den;
      double u = mth__Cross2(w, r) / den;
      if (s < 0.0 || s > 1.0 || u < 0.0 || u > 1.0) continue;
      int nb = -1; /* the other edge at the vertex hit */
      if (u <= MTH_ZERO_TOL)
        nb = i > 0 ? i - 1 : closed ? cnt - 2 : -1;
      else if (u >= 1.0 - MTH_ZERO_TOL)
        nb = i + 2 < cnt ? i + 1 : closed ? 0 : -1;
      if (nb >= 0 && nb != i && mth__NearHit(&h, first, s)) {
        const double *q = poly + 2 * (size_t)nb;
        double f[2] = {q[2] - q[0], q[3] - q[1]};
        if (mth_VecDot(2, e, f) <= 0.0) continue;
      }
      MSG_ID st = mth__AddHit(&h, s);
      if (st) {
        std::free(h.v);
        return st;
      }
    }
  }
  *nhits = h.n;
  *params = h.v;
  return 0;
}

/*
** gdx__GetCurveBreakParms.cpp -- the parameters strictly inside (t0, t1)
** at which a curve may lose smoothness, by kind: knots of NURB curves and
** splines, inner vertices of polylines, members' breaks and joints of
** composites, the base's breaks for offset curves (which share their
** base's parameter) and for trim curves (mapped into the trim's own
** parameter, a closed base's seam among them).  Conics and arcs have
** none.  With GDX__BREAK_NORMAL the values are normalised over the
** curve's range.
*/
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "geometry/curves/gdx_curves.h"

MSG_ID gdx__HandBreakParms(const double *v, int n, double t0, double t1, double **parms,
                           int *count) {
  std::vector<double> keep;
  try {
    for (int i = 0; i < n; i++)
      if (v[i] > t0 && v[i] < t1) keep.push_back(v[i]);
  } catch (...) {
    return gdx__NoMemory();
  }
  std::sort(keep.begin(), keep.end());
  keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
  double *out = nullptr;
  if (!keep.empty()) {
    out = (double *)gdx__Malloc(sizeof(double) * keep.size());
    if (!out) return gdx__NoMemory();
    std::copy(keep.begin(), keep.end(), out);
  }
  *parms = out;
  *count = (int)keep.size();
  return 0;
}

/* A trim curve's breaks: its base's over the base's range (and the seam
** of a closed base) in the trim's parameter. */
static MSG_ID gdx__TrimBreakParms(const gdx_trim_curve *tc, double t0, double t1, double **parms,
                                  int *count) {
  int closed;
  double r[2];
  MSG_ID st = gdx_IsCurveClosed(0, tc->curve, &closed);
  if (!st) st = gdx_GetCurveParmRange(0, tc->curve, r);
  double *base;
  int n;
  if (!st) st = gdx__GetCurveBreakParms(0, tc->curve, r[0], r[1], &base, &n);
  if (st) return st;
  const std::unique_ptr<double, decltype(&std::free)> hold(base, &std::free);
  std::vector<double> mapped;
  try {
    for (int k = 0; k <= n; k++) {
      if (k == n && !closed) break;
      double s;
      gdx__BaseToTrimParm(0, k < n ? base[k] : r[0], closed, tc->sense, tc->t0, r, &s);
      mapped.push_back(s);
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  return gdx__HandBreakParms(mapped.data(), (int)mapped.size(), t0, t1, parms, count);
}

MSG_ID gdx__GetCurveBreakParms(int flags, MDA_PTR curve, double t0, double t1, double **parms,
                               int *count) {
  if (curve == MDA_NULL_PTR) return gdx__Error(GDX_INVALIDENTITYTYPE);
  double *v = nullptr;
  int n = 0;
  MSG_ID st = gdx__WithLocked(
      curve, GDX_INVALIDENTITYTYPE, "gdx__GetCurveBreakParms", __LINE__, [&](void *rec) -> MSG_ID {
        if (!GDX_IS_CURVE(((const gdx_header *)rec)->dtf)) return gdx__Error(GDX_INVALIDENTITYTYPE);
        /* Only what lies inside the curve's own range counts. */
        double r[2];
        MSG_ID s = gdx__GetCurveParmRange(0, rec, r);
        if (s) return s;
        const double lo = t0 > r[0] ? t0 : r[0], hi = t1 < r[1] ? t1 : r[1];
        switch (((const gdx_header *)rec)->dtf) {
          case GDX_NURB_CURVE:
            s = gdx__GetNurbBreakParms(0, (const gdx_nurb_curve *)rec, lo, hi, &v, &n);
            break;
          case GDX_CONIC:
          case GDX_ARC: s = 0; break;
          case GDX_SPLINE_CURVE:
            s = gdx__GetSplineBreakParms((const gdx_spline_curve *)rec, lo, hi, &v, &n);
            break;
          case GDX_POLYLINE:
            s = gdx__GetPolylineBreakParms((const gdx_polyline *)rec, lo, hi, &v, &n);
            break;
          case GDX_COMP_CURVE:
            s = gdx__GetCompCurveBreakParms((const gdx_comp_curve *)rec, lo, hi, &v, &n);
            break;
          case GDX_OFFSET_CURVE:
            s = gdx__GetCurveBreakParms(0, ((const gdx_offset_curve *)rec)->curve, lo, hi, &v, &n);
            break;
          case GDX_TRIM_CURVE: s = gdx__TrimBreakParms((const gdx_trim_curve *)rec, lo, hi, &v, &n); break;
          default: return gdx__Error(GDX_INVALIDENTITYTYPE);
        }
        if (s || !(flags & GDX__BREAK_NORMAL) || n == 0) return s;
        for (int i = 0; i < n; i++) {
          double x = r[1] != r[0] ? (v[i] - r[0]) / (r[1] - r[0]) : 0.0;
          if (x <= GDX__EPS) x = 0.0;
          if (x >= GDX__ONE_EPS) x = 1.0;
          v[i] = x;
        }
        return 0;
      });
  if (st) {
    std::free(v);
    return st;
  }
  *parms = v;
  *count = n;
  return 0;
}

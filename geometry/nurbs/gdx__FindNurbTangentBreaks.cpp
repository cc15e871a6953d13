/*
** gdx__FindNurbTangentBreaks.cpp -- the interior knots of a NURB curve
** where its tangent turns: knots of enough multiplicity whose left and
** right tangents differ in direction (taken from the control polygon
** where the curve stops at a run of coincident control points).
*/
#include <cmath>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

// Finds the interior knots at which the curve's direction jumps. It works on a clamped piece that
// starts and ends at the bounds: the input itself if it has that form, else a temporary extract.
// Runs of coincident control points are collected first, since the longest one sets the
// multiplicity a knot needs to be examined. Left and right derivatives are then compared, or the
// polygon legs beside a run where a derivative vanishes. Without a break the result stays null
// with count 0.
MSG_ID gdx__FindNurbTangentBreaks(int flags, const gdx_nurb_curve *c, double tol, double **parms,
                                  int *count) {
  (void)flags;
  *parms = nullptr;
  *count = 0;
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  if (!(tol >= 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  const gdx_nurb_curve *w = c;
  gdx_nurb_curve *sub = nullptr;
  const int m0 = c->num_of_knots;
  if (!(c->knots[0] == c->bounds[0] && c->knots[m0 - 1] == c->bounds[1] &&
        gdx__KnotsClamped(c->knots, m0, c->degree))) {
    if ((st = gdx__ExtractSubNurbCurve(0, gdx__RecordModel(c), c, c->bounds[0], c->bounds[1], tol,
                                       &sub)))
      return st;
    w = sub;
  }
  // Releases the extract on each return below, error paths included; the caller's own curve is
  // never put in r.
  struct Free {
    gdx_nurb_curve *r;
    ~Free() { gdx__FreeRecord(r); }
  } free_sub{sub};
  const int p = w->degree, n = w->num_of_ctrl_pts, m = w->num_of_knots;
  const double *U = w->knots;
  std::vector<double> out;
  std::vector<int> run_of; /* run id of each control point, -1 alone */
  std::vector<std::pair<int, int>> runs;
  try {
    run_of.assign(n, -1);
    int longest = 1;
    double A[3], B[3];
    for (int i = 0; i < n;) {
      int e = i;
      gdx__NurbCtrlPnt3D(w, i, A);
      while (e + 1 < n) {
        gdx__NurbCtrlPnt3D(w, e + 1, B);
        if (mth_DistanceSq(3, A, B) > tol * tol) break;
        // The comparison point moves along, so a run is a chain of close neighbours and may span
        // more than tol in all.
        mth_VecCopy(3, A, B);
        e++;
      }
      if (e > i) {
        for (int k = i; k <= e; k++) run_of[k] = (int)runs.size();
        runs.push_back({i, e});
      }
      if (e - i + 1 > longest) longest = e - i + 1;
      i = e + 1;
    }
    if (longest >= n) return 0; /* the curve is one point */
    // A cubic without runs needs 3 - 1 + 1 = 3 equal knots; with a pair of coincident points, 2
    // are enough.
    const int need = p - longest + 1;
    for (int j = p + 1; j < n;) {
      int e = j;
      while (e + 1 < n && U[e + 1] - U[j] <= KNOT_TOL) e++;
      const int s = e - j + 1;
      const double u = U[j];
      const int jj = e + 1;
      if (s < need || !(u > U[p]) || !(u < U[n])) {
        j = jj;
        continue;
      }
      gdx_point L[2], R[2];
      if ((st = gdx__NurbCurveDerivsKernel(GDX_PARM_LEFT, w, u, 1, L)) ||
          (st = gdx__NurbCurveDerivsKernel(0, w, u, 1, R)))
        return st;
      double d1[3], d2[3];
      mth_VecCopy(3, d1, L[1]);
      mth_VecCopy(3, d2, R[1]);
      if (mth_VecLength(3, d1) <= tol || mth_VecLength(3, d2) <= tol) {
        /* A run of coincident control points at the joint: its legs. */
        const int lo = j - 1 - (p - s) < 0 ? 0 : j - 1 - (p - s);
        // The p - s + 1 control points ending at j - 1 carry the curve at u; for p = 3, s = 2, j =
        // 4 these are points 2 and 3. The first run among them decides.
        for (int k = lo; k <= j - 1 && k < n; k++) {
          if (run_of[k] < 0) continue;
          const auto [i0, i1] = runs[run_of[k]];
          if (i0 > 0 && i1 + 1 < n) {
            double a[3], b[3];
            gdx__NurbCtrlPnt3D(w, i0 - 1, a);
            gdx__NurbCtrlPnt3D(w, i0, b);
            mth_VecSub(3, b, a, d1);
            gdx__NurbCtrlPnt3D(w, i1, a);
            gdx__NurbCtrlPnt3D(w, i1 + 1, b);
            mth_VecSub(3, b, a, d2);
          }
          break;
        }
      }
      bool brk;
      const double l1 = mth_VecLength(3, d1), l2 = mth_VecLength(3, d2);
      if (l1 <= ZERO_TOL || l2 <= ZERO_TOL) {
        brk = true;
      } else {
        mth_VecScale(3, d1, 1.0 / l1, d1);
        mth_VecScale(3, d2, 1.0 / l2, d2);
        double x[3];
        mth_VecCross(d1, d2, x);
        // The dot product is needed because an exact reversal also has a zero cross product.
        brk = !(mth_VecDot(3, x, x) <= ANGLE_TOL && mth_VecDot(3, d1, d2) > ZERO_TOL);
      }
      if (brk) out.push_back(u);
      j = jj;
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  if (out.empty()) return 0;
  double *a = (double *)gdx__Malloc(sizeof(double) * out.size());
  if (!a) return gdx__NoMemory();
  for (size_t i = 0; i < out.size(); i++) a[i] = out[i];
  *parms = a;
  *count = (int)out.size();
  (void)m;
  return 0;
}

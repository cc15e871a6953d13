/*
** gdx__RefineOffsetIsoSamples.cpp -- the sample parameters, knots and
** control-point count of one direction of an offset surface fit, refined
** along one iso-line until the least-squares curve through the offset
** points keeps the offset distance from the surface within a step.
**
** Each pass fits the offset points of the current samples with the
** current knots and checks the fitted curve in every knot interval still
** marked: its points are projected back onto the surface and must lie
** |d| from it within the step.  A failing interval is halved by a new knot
** and the runs of new intervals get new samples; an interval that passes
** is checked once more in the next pass and then left alone.  A fit that
** cannot be made (too few samples for the control points, or a singular
** system in many places) doubles the samples instead.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/gdx_int.h"
#include "toolkit/mth/mth.h"

namespace {

struct IsoLine {
  const gdx_nurb_surf *s;
  bool along_v;
  double fixed, d;
};

/* The offset points of the iso-line at the parameters T. */
MSG_ID gdx__IsoOffsetPnts(const IsoLine &L, const std::vector<double> &T, std::vector<double> &pts) {
  const int n = (int)T.size();
  std::vector<double> P(3 * (size_t)n), N(3 * (size_t)n);
  MSG_ID st = L.along_v ? gdx__NurbSurfGridPntsNormals(0, L.s, &L.fixed, 1, T.data(), n, P.data(), N.data())
                        : gdx__NurbSurfGridPntsNormals(0, L.s, T.data(), n, &L.fixed, 1, P.data(), N.data());
  if (st) return st;
  pts.resize(3 * (size_t)n);
  for (size_t i = 0; i < pts.size(); i++) pts[i] = P[i] + L.d * N[i];
  return 0;
}

/* The distinct knots of K[p .. n] (runs within KNOT_TOL as one). */
std::vector<double> gdx__Breaks(const std::vector<double> &K, int p, int n) {
  std::vector<double> v;
  for (int i = p; i <= n; i++)
    if (v.empty() || K[i] - v.back() > KNOT_TOL) v.push_back(K[i]);
  return v;
}

/* T sorted with the values closer than the fit's gap to the one before
** them left out (the ends kept). */
void gdx__TidySamples(std::vector<double> &T) {
  std::sort(T.begin(), T.end());
  std::vector<double> out;
  for (size_t i = 0; i < T.size(); i++) {
    if (!out.empty() && T[i] - out.back() <= gdx__FitSampleGap(out.back(), T[i])) {
      if (i + 1 == T.size()) out.back() = T[i];
      continue;
    }
    out.push_back(T[i]);
  }
  T.swap(out);
}

/* New samples in every run of intervals marked 1: 2 k of them evenly
** between the samples on either side of a run of k intervals, and the
** middle of an interval that would otherwise hold none. */
void gdx__RunSamples(const std::vector<double> &br, const std::vector<int> &marks, std::vector<double> &T) {
  std::vector<double> add;
  for (size_t k = 0; k < marks.size();) {
    if (marks[k] != 1) {
      k++;
      continue;
    }
    size_t e = k;
    while (e + 1 < marks.size() && marks[e + 1] == 1) e++;
    const double A = br[k], B = br[e + 1];
    double lo = T.front(), hi = T.back();
    for (double t : T) {
      if (t <= A) lo = t;
      if (t >= B) {
        hi = t;
        break;
      }
    }
    const int runs = (int)(e - k + 1);
    for (int j = 1; j <= 2 * runs; j++) add.push_back(lo + j * (hi - lo) / (2 * runs + 1));
    for (size_t i = k; i <= e; i++) {
      bool held = false;
      for (double t : T) held = held || (t > br[i] && t < br[i + 1]);
      for (double t : add) held = held || (t > br[i] && t < br[i + 1]);
      if (!held) add.push_back((br[i] + br[i + 1]) / 2);
    }
    k = e + 1;
  }
  T.insert(T.end(), add.begin(), add.end());
  gdx__TidySamples(T);
}

/* The arrays back to the caller (grown where they must be). */
MSG_ID gdx__HandBack(const std::vector<double> &T, const std::vector<double> &K, double **parms, int *nparms,
                     double **knots) {
  double *p = (double *)gdx__Realloc(*parms, sizeof(double) * T.size());
  if (!p) return gdx__NoMemory();
  *parms = p;
  std::memcpy(p, T.data(), sizeof(double) * T.size());
  *nparms = (int)T.size();
  double *k = (double *)gdx__Realloc(*knots, sizeof(double) * K.size());
  if (!k) return gdx__NoMemory();
  *knots = k;
  std::memcpy(k, K.data(), sizeof(double) * K.size());
  return 0;
}

}  // namespace

MSG_ID gdx__RefineOffsetIsoSamples(int flags, const gdx_nurb_surf *s, double fixed_parm, double d,
                                   double **parms, int *nparms, double **knots, int degree, int *ncp,
                                   double step_tol, int max_iters) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const IsoLine L{s, (flags & GDX__ALONG_V) != 0, fixed_parm, d};
  const int ps = L.along_v ? s->v_degree : s->u_degree;
  const double *bounds = L.along_v ? s->v_bounds : s->u_bounds;
  if (!parms || !*parms || !nparms || !knots || !*knots || !ncp || degree < 1 || degree > GDX__MAX_DEGREE ||
      *ncp < degree + 1 || *nparms < 2 || !(step_tol > 0.0) || !std::isfinite(step_tol) || !std::isfinite(d) ||
      !std::isfinite(fixed_parm))
    return gdx__Error(GDX_BADDATA);
  try {
    std::vector<double> T(*parms, *parms + *nparms), K(*knots, *knots + *ncp + degree + 1), pts;
    int n_ctrl = *ncp;
    bool sound = K[degree] < K[n_ctrl] && T.front() >= K[degree] && T.back() <= K[n_ctrl];
    for (size_t i = 1; i < K.size(); i++) sound = sound && K[i - 1] <= K[i];
    for (size_t i = 1; i < T.size(); i++) sound = sound && T[i - 1] < T[i];
    if (!sound) return gdx__Error(GDX_BADDATA);
    const int k = std::max(ps, degree), m = std::min(k + 1 + (k % 2), 7);
    const int model = gdx__RecordModel(s);
    if ((st = gdx__IsoOffsetPnts(L, T, pts))) return st;
    std::vector<double> br = gdx__Breaks(K, degree, n_ctrl);
    std::vector<int> marks(br.size() - 1, 1);
    for (int pass = 0; pass < max_iters; pass++) {
      gdx_nurb_curve *fit = nullptr;
      double *Tp = T.data(), *Kp = K.data();
      st = (int)T.size() > n_ctrl + 5 ? gdx__FitNurbCurveLsq(0, pts.data(), (int)T.size(), 3, &Tp, 1, &Kp, 1,
                                                             nullptr, 0, n_ctrl, degree + 1, MODEL_SPACE_PNT_TOL,
                                                             model, &fit)
                                      : GDX_BADDATA;
      const int marked = (int)std::count(marks.begin(), marks.end(), 1);
      if (!st) {
        /* Check the marked intervals on the fitted curve. */
        std::vector<bool> failed(marks.size(), false);
        bool any = false;
        for (size_t i = 0; i < marks.size() && !st; i++) {
          if (marks[i] < 0) continue;
          const double a = br[i], b = br[i + 1];
          bool fail = false;
          for (int j = 0; j < m && !fail; j++) {
            const double t = std::fmin(a + j * (b - a) / (m - 1), b);
            gdx_point C[1];
            if ((st = gdx__NurbCurveDerivsKernel(0, fit, t, 0, C))) break;
            double u, v, foot[3];
            const int r = gdx__ProjectPntNurbSurf(0, s, C[0], L.along_v ? fixed_parm : t,
                                                  L.along_v ? t : fixed_parm, 10, PNT_PROJ_TOL, ANGLE_TOL, &u, &v,
                                                  foot);
            fail = r < 1 || std::fabs(std::fabs(d) - mth_Distance(3, C[0], foot)) > step_tol;
          }
          if (fail) {
            failed[i] = any = true;
            marks[i] = 1;
          } else {
            marks[i]--;
          }
        }
        gdx__FreeRecord(fit);
        if (st) break;
        if (!any) {
          *ncp = n_ctrl;
          return gdx__HandBack(T, K, parms, nparms, knots);
        }
        /* Halve the failing intervals; new samples in the runs. */
        std::vector<double> mids;
        std::vector<int> next;
        for (size_t i = 0; i < marks.size(); i++) {
          if (!failed[i]) {
            next.push_back(marks[i]);
            continue;
          }
          const double mid = (br[i] + br[i + 1]) / 2;
          if (!(mid - br[i] > KNOT_TOL && br[i + 1] - mid > KNOT_TOL)) {
            st = msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
            break;
          }
          mids.push_back(mid);
          next.insert(next.end(), {1, 1});
        }
        if (st) break;
        if ((size_t)n_ctrl + mids.size() > (size_t)GDX__FIT_MAX_CTRL) {
          st = msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
          break;
        }
        K.insert(K.end(), mids.begin(), mids.end());
        std::sort(K.begin(), K.end());
        n_ctrl += (int)mids.size();
        br = gdx__Breaks(K, degree, n_ctrl);
        marks.swap(next);
        gdx__RunSamples(br, marks, T);
      } else if (st == GDX_BADDATA || (st == GDX_SINGULAREQS && 2 * marked >= (int)marks.size())) {
        /* Twice the samples, evenly over the bounds. */
        const size_t n2 = 2 * T.size();
        T.resize(n2);
        for (size_t i = 0; i < n2; i++)
          T[i] = i + 1 == n2 ? bounds[1] : bounds[0] + (bounds[1] - bounds[0]) * (double)i / (double)(n2 - 1);
        st = 0;
      } else if (st == GDX_SINGULAREQS) {
        gdx__RunSamples(br, marks, T);
        st = 0;
      } else {
        break;
      }
      if (T.size() > (size_t)GDX__FIT_MAX_SAMPLES) {
        st = msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
        break;
      }
      if ((st = gdx__IsoOffsetPnts(L, T, pts))) break;
    }
    *ncp = n_ctrl;
    MSG_ID back = gdx__HandBack(T, K, parms, nparms, knots);
    if (st) return st;
    if (back) return back;
    return msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
  } catch (...) {
    return gdx__NoMemory();
  }
}

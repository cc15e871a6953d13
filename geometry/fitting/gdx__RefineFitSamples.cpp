/*
** gdx__RefineFitSamples.cpp -- the sample parameters, knots and
** control-point count of a least-squares curve fit, refined until every
** knot interval of the fitted curve passes a check.
**
** The job says what is fitted (the points at given parameters) and how a
** point of the fitted curve is checked.  Each pass fits the points at the
** current samples with the current knots and checks the fitted curve at a
** few points of every knot interval still marked.  A failing interval is
** halved by a new knot and the runs of new intervals get new samples; an
** interval that passes is checked once more in the next pass and then
** left alone, unless a new knot comes within one degree of it (its
** control points move).  Before a pass is taken as the last, the
** intervals it left alone are checked on its fit as well.  A fit that
** cannot be made (too few samples for the control points, or a singular
** system in many places) doubles the samples instead.
**
** The iso-line refinement of the surface offset and the curve refit of
** the surface conversion are its two jobs.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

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

MSG_ID gdx__RefineFitSamples(const gdx__refine_job *job, double **parms, int *nparms, double **knots,
                             int degree, int *ncp, int max_iters, gdx_nurb_curve **out) {
  if (out) *out = nullptr;
  if (!job || !parms || !*parms || !nparms || !knots || !*knots || !ncp || degree < 1 ||
      degree > GDX__MAX_DEGREE || *ncp < degree + 1 || *ncp > GDX__FIT_MAX_CTRL || *nparms < 2 ||
      *nparms > GDX__FIT_MAX_SAMPLES || job->per_interval < 2)
    return gdx__Error(GDX_BADDATA);
  const int m = job->per_interval;
  const double *bounds = job->bounds;
  try {
    std::vector<double> T(*parms, *parms + *nparms), K(*knots, *knots + *ncp + degree + 1), pts;
    int n_ctrl = *ncp;
    bool sound = K[degree] < K[n_ctrl] && T.front() >= K[degree] && T.back() <= K[n_ctrl];
    for (size_t i = 1; i < K.size(); i++) sound = sound && K[i - 1] <= K[i];
    for (size_t i = 1; i < T.size(); i++) sound = sound && T[i - 1] < T[i];
    if (!sound) return gdx__Error(GDX_BADDATA);
    MSG_ID st;
    auto sample = [&]() -> MSG_ID {
      pts.resize(3 * T.size());
      return job->points(job->ctx, (int)T.size(), T.data(), pts.data());
    };
    if ((st = sample())) return st;
    std::vector<double> br = gdx__Breaks(K, degree, n_ctrl);
    std::vector<int> marks(br.size() - 1, 1);
    for (int pass = 0; pass < max_iters; pass++) {
      gdx_nurb_curve *fit = nullptr;
      double *Tp = T.data(), *Kp = K.data();
      st = (int)T.size() > n_ctrl + 5 ? gdx__FitNurbCurveLsq(0, pts.data(), (int)T.size(), 3, &Tp, 1, &Kp, 1,
                                                             nullptr, 0, n_ctrl, degree + 1, MODEL_SPACE_PNT_TOL,
                                                             job->model, &fit)
                                      : GDX_BADDATA;
      const int marked = (int)std::count(marks.begin(), marks.end(), 1);
      if (!st) {
        /* The fitted curve at m points of interval i. */
        auto fails = [&](size_t i, bool *fail) -> MSG_ID {
          const double a = br[i], b = br[i + 1];
          *fail = false;
          for (int j = 0; j < m && !*fail; j++) {
            const double t = std::fmin(a + j * (b - a) / (m - 1), b);
            gdx_point C[1];
            int ok;
            MSG_ID s2 = gdx__NurbCurveDerivsKernel(0, fit, t, 0, C);
            if (!s2) s2 = job->check(job->ctx, C[0], t, &ok);
            if (s2) return s2;
            *fail = !ok;
          }
          return 0;
        };
        std::vector<bool> failed(marks.size(), false), first(marks.size());
        for (size_t i = 0; i < marks.size(); i++) first[i] = marks[i] >= 0;
        bool any = false;
        /* The marked intervals, then (when they all pass) the others. */
        for (int round = 0; round < 2 && !any && !st; round++)
          for (size_t i = 0; i < marks.size() && !st; i++) {
            if ((round == 0) != first[i]) continue;
            bool fail;
            if ((st = fails(i, &fail))) break;
            if (fail) {
              failed[i] = any = true;
              marks[i] = 1;
            } else if (round == 0) {
              marks[i]--;
            }
          }
        if (st || !any) {
          if (!st && out)
            *out = fit;
          else
            gdx__FreeRecord(fit);
          if (st) break;
          *ncp = n_ctrl;
          if ((st = gdx__HandBack(T, K, parms, nparms, knots)) && out) {
            gdx__FreeRecord(*out);
            *out = nullptr;
          }
          return st;
        }
        gdx__FreeRecord(fit);
        /* Halve the failing intervals; their neighbours within one degree
        ** are checked again; new samples in the runs. */
        std::vector<double> mids;
        std::vector<int> next;
        std::vector<size_t> split;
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
          split.push_back(next.size());
          next.insert(next.end(), {1, 1});
        }
        if (st) break;
        if ((size_t)n_ctrl + mids.size() > (size_t)GDX__FIT_MAX_CTRL) {
          st = msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
          break;
        }
        for (size_t at : split)
          for (size_t i = at >= (size_t)degree ? at - degree : 0; i < next.size() && i <= at + 1 + degree; i++)
            next[i] = std::max(next[i], 0);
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
      if ((st = sample())) break;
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

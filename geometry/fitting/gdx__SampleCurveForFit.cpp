/*
** gdx__SampleCurveForFit.cpp -- samples of a curve for a fit within a
** tolerance, taken from its evaluator.
**
** Fifteen even pre-samples measure the curve.  A curve shorter than the
** point tolerance is one or two points; one shorter than ten tolerances
** is its pre-samples, with parameters over [0, 1].  A straight curve is
** its two ends.  Any other curve is walked in even steps (the count from
** the length and the tolerance, as for a circle of the curve's length
** whose chords stay within nine tolerances); each step adds points where
** the tangent turns, the chord leaves the tangents, the chords change
** length abruptly or the step is long.  Inside a straight run the steps
** add nothing: the run keeps its two ends, which carry a large allowance
** so that knot removal keeps them as the run's ends.
*/
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "toolkit/mth/mth.h"

namespace {

constexpr double kStraightCos = 0.9999999;

struct Samples {
  std::vector<double> P, T, A; /* points (x, y, z), parameters, allowances */
  void Add(const double *p, double t, double a) {
    P.insert(P.end(), p, p + 3);
    T.push_back(t);
    A.push_back(a);
  }
  int Count() const { return (int)T.size(); }
};

/* Every pre-sample within ptol of the chord from the first to the last,
** every tangent along it. */
bool gdx__PreSamplesStraight(const double (*P)[3], const double (*D)[3], int n, double ptol) {
  double dir[3];
  mth_VecSub(3, P[n - 1], P[0], dir);
  const double len = mth_VecLength(3, dir);
  if (!(len > ptol)) return false;
  for (int i = 0; i < n; i++) {
    if (mth_DistancePointToLine(0, 3, P[i], P[0], P[n - 1], nullptr, nullptr) > ptol) return false;
    if (mth_VecLength(3, D[i]) > 0.0 && mth_VecCosAngle(D[i], dir, 3) < kStraightCos) return false;
  }
  return true;
}

/* The plane of the pre-samples, with the best-spread triple first: the
** first point, the one farthest from it and the one farthest from the
** line through both. */
int gdx__PreSamplesPlane(const double (*P)[3], int n, double ptol) {
  int far = 0, off = 0;
  double best = -1.0;
  for (int i = 0; i < n; i++) {
    const double d = mth_DistanceSq(3, P[0], P[i]);
    if (d > best) best = d, far = i;
  }
  best = -1.0;
  for (int i = 0; i < n; i++) {
    const double d = mth_DistancePointToLine(0, 3, P[i], P[0], P[far], nullptr, nullptr);
    if (d > best) best = d, off = i;
  }
  std::vector<double> q;
  for (int i : {0, far, off}) q.insert(q.end(), P[i], P[i] + 3);
  for (int i = 0; i < n; i++) q.insert(q.end(), P[i], P[i] + 3);
  double normal[3], offset;
  return mth_PlaneOfPoints(0, q.data(), n + 3, ptol, normal, &offset);
}

/* The arrays to the caller, from malloc. */
MSG_ID gdx__HandSamples(const Samples &s, double **points, double **parms, double **allow) {
  const size_t n = s.T.size();
  double *P = (double *)gdx__Malloc(sizeof(double) * 3 * n);
  double *T = P ? (double *)gdx__Malloc(sizeof(double) * n) : nullptr;
  double *A = T ? (double *)gdx__Malloc(sizeof(double) * n) : nullptr;
  if (!A) {
    gdx__Free(P);
    gdx__Free(T);
    return gdx__NoMemory();
  }
  std::memcpy(P, s.P.data(), sizeof(double) * 3 * n);
  std::memcpy(T, s.T.data(), sizeof(double) * n);
  std::memcpy(A, s.A.data(), sizeof(double) * n);
  *points = P;
  *parms = T;
  *allow = A;
  return 0;
}

}  // namespace

MSG_ID gdx__SampleCurveForFit(int, const gdx__curve_eval *eval, double t0, double t1, int degree,
                              double tol, double ptol, int parm_mode, int *count, double **points,
                              double **parms, double *length, int *closed_smooth, int *planar,
                              int *straight, double **allowances) {
  if (!eval || !eval->fn || !std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1) ||
      !(tol > 0.0) || !std::isfinite(tol) || !(ptol >= 0.0) || (parm_mode != 1 && parm_mode != 2))
    return GDX_BADDATA;
  constexpr int NP = 15;
  double P[NP][3], D[NP][3], T[NP];
  MSG_ID st;
  for (int i = 0; i < NP; i++) {
    T[i] = i == NP - 1 ? t1 : t0 + i * (t1 - t0) / (NP - 1);
    double out[6];
    if ((st = eval->fn(eval->data, T[i], 1, out))) return st;
    std::memcpy(P[i], out, sizeof P[i]);
    std::memcpy(D[i], out + 3, sizeof D[i]);
  }
  double L = 0.0;
  for (int i = 1; i < NP; i++) L += std::sqrt(mth_DistanceSq(3, P[i - 1], P[i]));

  Samples s;
  int cs = 0, pl = 0, sl = 0;
  double len = L;
  try {
    if (L <= ptol) {
      /* Tiny: a point, or its two ends. */
      s.Add(P[0], t0, 0.0);
      if (L <= ZERO_TOL)
        len = 0.0;
      else
        s.Add(P[NP - 1], t1, 0.0);
    } else if (L <= 10 * tol) {
      /* Short: the pre-samples apart from the point tolerance, over
      ** [0, 1]; the last always, in place of a close one before it. */
      std::vector<int> keep = {0};
      for (int i = 1; i < NP; i++) {
        const bool close = std::sqrt(mth_DistanceSq(3, P[keep.back()], P[i])) <= ptol;
        if (!close || (i == NP - 1 && keep.size() == 1))
          keep.push_back(i);
        else if (i == NP - 1)
          keep.back() = i;
      }
      double chord = 0.0, total = 0.0;
      for (size_t k = 1; k < keep.size(); k++) total += std::sqrt(mth_DistanceSq(3, P[keep[k - 1]], P[keep[k]]));
      for (size_t k = 0; k < keep.size(); k++) {
        if (k) chord += std::sqrt(mth_DistanceSq(3, P[keep[k - 1]], P[keep[k]]));
        double u = parm_mode == 2 ? (total > 0.0 ? chord / total : 0.0) : (double)keep[k] / (NP - 1);
        if (k + 1 == keep.size()) u = 1.0;
        s.Add(P[keep[k]], u, 0.0);
      }
    } else if (gdx__PreSamplesStraight(P, D, NP, ptol)) {
      s.Add(P[0], t0, 0.0);
      s.Add(P[NP - 1], t1, 0.0);
      sl = 1;
    } else {
      pl = gdx__PreSamplesPlane(P, NP, ptol) != 0;
      /* Even steps: the turn of a circle of length L whose chords keep
      ** within k of it. */
      constexpr double two_pi = 2 * std::numbers::pi;
      const double k = (!pl && degree == 2 ? 6.0 : 9.0) * tol;
      double c = 1.0 - two_pi * k / L;
      if (c < -1.0) c = -1.0;
      const double theta = std::acos(c);
      int n = theta * 1300 < two_pi ? 1300 : (int)std::floor(two_pi / theta + 1);
      if (L > 1000 * tol && n < 200) n = 200;
      if (L > 100 * tol && L <= 1000 * tol && n < 80) n = 80;
      if (n < 2) n = 2;

      /* The walk. */
      const double dt = (t1 - t0) / (n - 1), h = L / (n - 1);
      double Pp[3], Dp[3], tp = t0, cp = 0.0, run_dir[3] = {0, 0, 0}, walked = 0.0;
      std::memcpy(Pp, P[0], sizeof Pp);
      std::memcpy(Dp, D[0], sizeof Dp);
      s.Add(Pp, t0, 0.0);
      bool in_run = false;
      for (int i = 1; i < n; i++) {
        const double t = i == n - 1 ? t1 : t0 + i * dt;
        double out[6];
        if ((st = eval->fn(eval->data, t, 1, out))) return st;
        const double *Pc = out, *Dc = out + 3;
        double chord[3], up[3], uc[3], mean[3];
        mth_VecSub(3, Pc, Pp, chord);
        const double cl = mth_VecLength(3, chord);
        walked += cl;
        const double cos_t = mth_VecCosAngle(Dp, Dc, 3);
        mth_VecNormalize(3, Dp, up);
        mth_VecNormalize(3, Dc, uc);
        for (int d = 0; d < 3; d++) mean[d] = up[d] + uc[d];
        const double cos_c = cl > 0.0 ? mth_VecCosAngle(chord, mean, 3) : 1.0;
        /* A zero chord gives ratio 1, never 0 / 0. */
        double r = 1.0;
        if (i > 1 && cl > 0.0 && !(cp > 10000 * cl)) r = cp / cl;
        const double cos_r = in_run ? mth_VecCosAngle(run_dir, Dc, 3) : 1.0;
        int extra = 0;
        bool flat = false;
        const bool long_chord = cl >= h;
        if (cos_t < 0.6)
          extra = long_chord ? 7 : 5;
        else if (cos_t < 0.95)
          extra = long_chord ? 6 : 4;
        else if (cos_t >= kStraightCos && cos_c >= kStraightCos && cos_r >= kStraightCos)
          flat = true;
        else if (cos_c < 0.9 || r > 7 || r < 0.14)
          extra = long_chord ? 6 : 4;
        else if (cl > 3 * h)
          extra = cl < 4 * h ? 1 : cl < 6 * h ? 3 : 4;

        if (flat && i < n - 1) {
          if (!in_run) {
            in_run = true;
            s.A.back() = 1000 * tol;
            std::memcpy(run_dir, Dp, sizeof run_dir);
          }
        } else {
          if (in_run) {
            s.Add(Pp, tp, 1000 * tol);
            in_run = false;
          }
          for (int j = 1; j <= extra; j++) {
            const double tj = tp + j * (t - tp) / (extra + 1);
            double q[3];
            if ((st = eval->fn(eval->data, tj, 0, q))) return st;
            s.Add(q, tj, 0.0);
          }
          s.Add(Pc, t, 0.0);
        }
        std::memcpy(Pp, Pc, sizeof Pp);
        std::memcpy(Dp, Dc, sizeof Dp);
        tp = t;
        cp = cl;
      }
      if (walked > len) len = walked;

      /* A closed curve whose ends meet smoothly: one end point for both. */
      const int last = s.Count() - 1;
      if (std::sqrt(mth_DistanceSq(3, P[0], P[NP - 1])) <= ptol &&
          mth_VecCosAngle(D[0], D[NP - 1], 3) >= kStraightCos) {
        for (int d = 0; d < 3; d++) {
          const double avg = (s.P[d] + s.P[3 * (size_t)last + d]) / 2;
          s.P[d] = s.P[3 * (size_t)last + d] = avg;
        }
        cs = 1;
      }
    }
  } catch (...) {
    return gdx__NoMemory();
  }
  double *Pout = nullptr, *Tout = nullptr, *Aout = nullptr;
  if ((st = gdx__HandSamples(s, &Pout, &Tout, &Aout))) return st;
  *count = s.Count();
  *points = Pout;
  *parms = Tout;
  *allowances = Aout;
  *length = s.Count() == 1 ? 0.0 : len;
  *closed_smooth = cs;
  *planar = pl;
  *straight = sl;
  return 0;
}

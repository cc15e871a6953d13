/*
** gdx__FitNurbCurve.cpp -- a NURB curve of a requested degree within a
** model-space tolerance of a NURB curve: a copy, an exact degree
** elevation, a degree-1 curve through a linear approximation, or a
** piecewise least-squares refit whose knots are refined where the fit
** strays, piece by piece between the tangent breaks, then joined.
**
** The source is never changed; every step works on copies.  The refit's
** samples and control points are bounded (GDX__FIT_MAX_SAMPLES,
** GDX__FIT_MAX_CTRL): growth past a bound ends the fit with NOCONVERGE
** however many passes remain.
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

gdx__fit_stats gdx__fit_last;

namespace {

/* Records freed at the end of a scope unless released. */
struct Held {
  std::vector<gdx_nurb_curve *> r;
  ~Held() {
    for (gdx_nurb_curve *c : r) gdx__FreeRecord(c);
  }
  gdx_nurb_curve *Add(gdx_nurb_curve *c) {
    r.push_back(c);
    return c;
  }
  gdx_nurb_curve *Release(gdx_nurb_curve *c) {
    r.erase(std::remove(r.begin(), r.end(), c), r.end());
    return c;
  }
};

/* MODEL_SPACE_PNT_TOL at most `to` while a least-squares call runs,
** restored on every way out. */
struct TolLowered {
  double saved;
  bool lowered = false;
  explicit TolLowered(double to) : saved(MODEL_SPACE_PNT_TOL) {
    if (to < MODEL_SPACE_PNT_TOL) {
      MODEL_SPACE_PNT_TOL = to;
      lowered = true;
    }
  }
  ~TolLowered() {
    if (lowered) MODEL_SPACE_PNT_TOL = saved;
  }
  TolLowered(const TolLowered &) = delete;
  TolLowered &operator=(const TolLowered &) = delete;
};

MSG_ID NoConverge() { return msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR); }

/* The fit's state for one piece [a, b] of the working curve W. */
struct Piece {
  const gdx_nurb_curve *W;
  int model, q, k, mcheck, passes;
  double a, b, tol, proj_tol, angle_tol;
  std::vector<double> T, Pts, U; /* samples, their points, current knots */
  std::vector<signed char> state; /* per span of U */
  int nc = 0;

  MSG_ID Sample(const double *knots, int nknots, int N) {
    if (N > GDX__FIT_MAX_SAMPLES) return NoConverge();
    double *t = nullptr;
    int count = N;
    MSG_ID st = gdx__FitSampleParms(0, knots, nknots, a, b, &t, &count);
    if (st) return st;
    try {
      T.assign(t, t + count);
    } catch (...) {
      gdx__Free(t);
      return gdx__NoMemory();
    }
    gdx__Free(t);
    return Evaluate();
  }
  MSG_ID Evaluate() {
    try {
      Pts.resize(3 * T.size());
    } catch (...) {
      return gdx__NoMemory();
    }
    for (size_t i = 0; i < T.size(); i++) {
      gdx_point D[1];
      MSG_ID st = gdx__NurbCurveDerivsKernel(0, W, T[i], 0, D);
      if (st) return st;
      std::memcpy(&Pts[3 * i], D[0], sizeof D[0]);
    }
    return 0;
  }
  /* Clamped knots over [a, b] with nc - q - 1 even interior knots. */
  MSG_ID UniformKnots() {
    const int m = nc + q + 1, inner = m - 2 * (q + 1);
    try {
      U.assign(m, a);
      state.assign(nc - q, 1);
    } catch (...) {
      return gdx__NoMemory();
    }
    for (int j = 0; j < inner; j++) U[q + 1 + j] = a + (j + 1) * (b - a) / (inner + 1);
    for (int j = 0; j <= q; j++) U[m - 1 - j] = b;
    return 0;
  }
  int Spans() const { return (int)state.size(); }

  /* Samples added evenly around every run of spans still marked.  The
  ** gap around a run already holds samples, and one of the new ones may
  ** fall on one of them (or a rounding away): such a sample adds nothing
  ** and is left out, as one within a rounding of another new one, so no
  ** two samples reach the least-squares kernel as coincident.  The gaps
  ** of two runs may overlap, so the new samples are sorted first. */
  MSG_ID Densify() {
    std::vector<double> add;
    try {
      const int S = Spans();
      for (int j = 0; j < S;) {
        if (state[j] != 1) {
          j++;
          continue;
        }
        int e = j;
        while (e + 1 < S && state[e + 1] == 1) e++;
        const int r = e - j + 1;
        const double ka = U[q + j], kb = U[q + e + 1];
        /* The last sample at or before ka, the first beyond kb. */
        size_t lo = std::upper_bound(T.begin(), T.end(), ka) - T.begin();
        lo = lo ? lo - 1 : 0;
        size_t hi = std::upper_bound(T.begin(), T.end(), kb) - T.begin();
        if (hi >= T.size()) hi = T.size() - 1;
        const double g0 = T[lo], g1 = T[hi], step = (g1 - g0) / (2 * r + 1);
        for (int i = 1; i <= 2 * r; i++) add.push_back(g0 + i * step);
        j = e + 1;
      }
      std::sort(add.begin(), add.end());
      const double gap = gdx__FitSampleGap(a, b);
      size_t kept = 0;
      for (size_t i = 0; i < add.size(); i++) {
        const double x = add[i];
        const size_t at = std::lower_bound(T.begin(), T.end(), x) - T.begin();
        const bool near_old = (at < T.size() && T[at] - x <= gap) || (at > 0 && x - T[at - 1] <= gap);
        const bool near_new = kept > 0 && x - add[kept - 1] <= gap;
        if (!near_old && !near_new) add[kept++] = x;
      }
      add.resize(kept);
      if (T.size() + add.size() > (size_t)GDX__FIT_MAX_SAMPLES) return NoConverge();
      std::vector<double> merged(T.size() + add.size());
      std::merge(T.begin(), T.end(), add.begin(), add.end(), merged.begin());
      T.swap(merged);
    } catch (...) {
      return gdx__NoMemory();
    }
    return Evaluate();
  }

  /* Checks the fit span by span; bad_now marks the spans that strayed. */
  std::vector<char> bad_now;
  MSG_ID Check(const gdx_nurb_curve *fit, bool retired, int *bad) {
    *bad = 0;
    const int S = Spans();
    try {
      if (!retired) bad_now.assign(S, 0);
    } catch (...) {
      return gdx__NoMemory();
    }
    const double tol2 = tol * tol;
    for (int j = 0; j < S; j++) {
      if ((state[j] == -1) != retired) continue;
      const double u0 = U[q + j], u1 = U[q + j + 1];
      bool ok = true;
      for (int i = 0; i < mcheck && ok; i++) {
        double t = u0 + i * (u1 - u0) / (mcheck - 1);
        if (t > b) t = b;
        gdx_point F[1];
        MSG_ID st = gdx__NurbCurveDerivsKernel(0, fit, t, 0, F);
        if (st) return st;
        double tw, foot[3];
        gdx__ProjectPntNurbCurve(0, W, F[0], t, 8, proj_tol, angle_tol, &tw, foot);
        ok = mth_DistanceSq(3, F[0], foot) <= tol2;
      }
      if (!ok) {
        state[j] = 1;
        bad_now[j] = 1;
        (*bad)++;
      } else if (state[j] > -1) {
        state[j]--;
      }
    }
    return 0;
  }

  /* Midpoints of the bad spans become knots; both halves are checked. */
  MSG_ID Refine(int bad) {
    try {
      std::vector<double> V;
      std::vector<signed char> S2;
      V.reserve(U.size() + bad);
      S2.reserve(state.size() + bad);
      for (int i = 0; i <= q; i++) V.push_back(U[i]);
      for (int j = 0; j < Spans(); j++) {
        if (bad_now[j]) {
          const double mid = (U[q + j] + U[q + j + 1]) / 2;
          /* A span too short to halve cannot be refined any further. */
          if (!(mid > U[q + j] && mid < U[q + j + 1])) return NoConverge();
          V.push_back(mid);
          S2.push_back(1);
          S2.push_back(1);
        } else {
          S2.push_back(state[j]);
        }
        V.push_back(U[q + j + 1]);
      }
      for (size_t i = q + 1 + Spans(); i < U.size(); i++) V.push_back(U[i]);
      U.swap(V);
      state.swap(S2);
    } catch (...) {
      return gdx__NoMemory();
    }
    nc += bad;
    return 0;
  }

  MSG_ID Run(gdx_nurb_curve **out) {
    const int p = W->degree;
    /* Distinct knot spans inside the piece. */
    int s = 0;
    for (int i = 0; i + 1 < W->num_of_knots; i++)
      if (W->knots[i] < W->knots[i + 1] && W->knots[i] >= a && W->knots[i + 1] <= b) s++;
    if (s < 1) s = 1;
    nc = s + s / 10 + 3 * k + q;
    long long N = (long long)s * (3 * p + 4 * k);
    while (N <= s + s / 10 + 3 * k + 1 + 4 + q) N = N * 3 / 2;
    if (nc > GDX__FIT_MAX_CTRL || N > GDX__FIT_MAX_SAMPLES) return NoConverge();
    MSG_ID st = Sample(W->knots, W->num_of_knots, (int)N);
    if (st) return st;
    bool have_knots = false;
    for (int pass = 1; pass <= passes; pass++) {
      gdx__fit_last.passes++;
      gdx__fit_last.samples = (int)T.size();
      if (!have_knots && (st = UniformKnots())) return st;
      const bool given = have_knots;
      gdx_nurb_curve *fit = nullptr;
      {
        TolLowered lowered(tol * 0.001);
        double *tp = T.data(), *kp = U.data();
        st = gdx__FitNurbCurveLsq(0, Pts.data(), (int)T.size(), 3, &tp, 1, &kp, 1, nullptr, 0, nc,
                                  q + 1, tol * 0.1, model, &fit);
      }
      if (st == GDX_BADDATA || st == GDX_SINGULAREQS) {
        int F = 0;
        for (signed char x : state) F += x == 1;
        if (st == GDX_BADDATA || Spans() <= 2 * F) {
          const long long N2 = 2 * (long long)N;
          if (N2 > GDX__FIT_MAX_SAMPLES) return NoConverge();
          N = N2;
          if (given || st == GDX_SINGULAREQS)
            st = Sample(U.data(), (int)U.size(), (int)N);
          else
            st = Sample(W->knots, W->num_of_knots, (int)N);
        } else {
          st = Densify();
        }
        if (st) return st;
        have_knots = true; /* the next pass keeps these knots */
        continue;
      }
      /* Statuses the kernel returns without a message end the fit issued. */
      if (st == GDX_COINPNTS) return gdx__Error(st);
      if (st) return st;
      int bad = 0;
      /* A fit that passes is accepted only when the spans no longer
      ** checked still pass: the refit moved them too. */
      if ((st = Check(fit, false, &bad)) || (!bad && (st = Check(fit, true, &bad)))) {
        gdx__FreeRecord(fit);
        return st;
      }
      if (!bad) {
        *out = fit;
        return 0;
      }
      gdx__FreeRecord(fit);
      const int S = nc - q;
      if (3 * bad < 2 * S) {
        if (nc + bad > GDX__FIT_MAX_CTRL) return NoConverge();
        if ((st = Refine(bad))) return st;
        have_knots = true;
      } else {
        const int grown = pass == 1 && bad == S ? 2 * nc : nc + nc / 2;
        if (grown > GDX__FIT_MAX_CTRL || grown >= GDX__FIT_MAX_SAMPLES) return NoConverge();
        nc = grown;
        have_knots = false;
      }
    }
    return NoConverge();
  }
};

}  // namespace

MSG_ID gdx__FitNurbCurve(int flags, int model, const gdx_nurb_curve *src, double tol,
                         int max_passes, int degree, void *out) {
  MSG_ID st = gdx__CheckNurbEntry(src);
  if (st) return st;
  if (degree > GDX__MAX_DEGREE) return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (degree < 1 || !(tol > 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  if ((st = gdx__CheckGdxModel(model))) return st;
  const int p = src->degree, q = degree;
  const bool keep = (flags & GDX__FIT_KEEP_RATIONAL) != 0;
  if (q < p && src->rational && keep) return gdx__Error(GDX_NORAT);
  Held held;

  /* The working curve: the source, or its piece over the bounds. */
  const gdx_nurb_curve *W = src;
  const int m = src->num_of_knots;
  if (!(src->knots[0] == src->bounds[0] && src->knots[m - 1] == src->bounds[1])) {
    gdx_nurb_curve *sub;
    if ((st = gdx__ExtractSubNurbCurve(0, model, src, src->bounds[0], src->bounds[1],
                                       MODEL_SPACE_PNT_TOL, &sub)))
      return st;
    W = held.Add(sub);
  }
  auto own_copy = [&](gdx_nurb_curve **c) -> MSG_ID {
    if (W != src) {
      *c = (gdx_nurb_curve *)W;
      return 0;
    }
    MSG_ID s2 = gdx__CopyNurbCurve(0, model, src, c);
    if (!s2) held.Add(*c);
    return s2;
  };
  auto finish = [&](gdx_nurb_curve *c) -> MSG_ID {
    held.Release(c);
    return gdx__HandOver(flags & GDX__STORE, c, src->hdr.owner, out);
  };

  if (q >= p && (!src->rational || keep)) {
    gdx_nurb_curve *c;
    if ((st = own_copy(&c))) return st;
    while (c->degree < q)
      if ((st = gdx__ElevateNurbDegree(0, c))) return st;
    return finish(c);
  }
  if (q == 1 && flags == 0) {
    gdx_nurb_curve *c;
    if ((st = gdx__FitNurbCurveDeg1(0, model, W, tol, &c))) return st;
    c->hdr.owner = src->hdr.owner;
    return finish(c);
  }

  /* The refit. */
  int k = 1;
  if (p - q >= 2 && q < 3) k = 2;
  if (src->rational) k++;
  if (tol * 0.099 <= MODEL_SPACE_PNT_TOL) k++;
  const int big = std::max(p, q);
  const int mcheck = std::min(big % 2 == 0 ? big + 1 : big + 2, 7);
  const double proj_tol = PNT_PROJ_TOL, angle_tol = ANGLE_TOL;

  gdx_nurb_curve *Wc;
  if ((st = own_copy(&Wc))) return st;
  if (!gdx__KnotsClamped(Wc->knots, Wc->num_of_knots, Wc->degree) &&
      (st = gdx__ClampNurbCurveEnds(0, Wc)))
    return st;
  int changed;
  if ((st = gdx__ReparmNurbPiecesByLength(0, Wc, &changed))) return st;

  /* Tiny C0 spans whose two sides meet within tol / 10 go: the span's
  ** later joint run and the control points up to its joint point. */
  {
    const double range = Wc->bounds[1] - Wc->bounds[0];
    double *U = Wc->knots, *P = Wc->ctrl_pts;
    int mm = Wc->num_of_knots, n = Wc->num_of_ctrl_pts;
    int prev_e = p; /* last index of the previous C0 run (the clamped start) */
    for (int i = p + 1; i < n && mm > 2 * (p + 1);) {
      int e = i;
      while (e + 1 < n && U[e + 1] == U[i]) e++;
      const int s = e - i + 1;
      if (s < p) {
        i = e + 1;
        continue;
      }
      double A[3], B[3];
      gdx__NurbCtrlPnt3D(Wc, prev_e - p, A);
      gdx__NurbCtrlPnt3D(Wc, e - p, B);
      if (i == prev_e + 1 && U[i] - U[i - 1] <= 1e-8 * range && mth_Distance(3, A, B) <= tol * 0.1 &&
          mm - s >= 2 * (p + 1)) {
        std::memmove(U + i, U + e + 1, sizeof(double) * (size_t)(mm - e - 1));
        std::memmove(P + 4 * (size_t)(prev_e - p + 1), P + 4 * (size_t)(e - p + 1),
                     sizeof(double) * 4 * (size_t)(n - (e - p + 1)));
        mm -= s;
        n -= s;
        Wc->num_of_knots = mm;
        Wc->num_of_ctrl_pts = n;
        continue; /* the run now at i follows the previous joint */
      }
      prev_e = e;
      i = e + 1;
    }
  }

  double *breaks = nullptr;
  int nb = 0;
  if ((st = gdx__FindNurbTangentBreaks(0, Wc, MODEL_SPACE_PNT_TOL, &breaks, &nb))) return st;
  std::vector<double> ends;
  try {
    ends.push_back(Wc->knots[p]);
    for (int i = 0; i < nb; i++) ends.push_back(breaks[i]);
    ends.push_back(Wc->knots[Wc->num_of_ctrl_pts]);
  } catch (...) {
    gdx__Free(breaks);
    return gdx__NoMemory();
  }
  gdx__Free(breaks);

  std::vector<gdx_nurb_curve *> pieces;
  gdx__fit_last = {0, 0, (int)ends.size() - 1};
  int samples = 0;
  for (size_t i = 0; i + 1 < ends.size(); i++) {
    Piece pc;
    pc.W = Wc;
    pc.model = model;
    pc.q = q;
    pc.k = k;
    pc.mcheck = mcheck;
    pc.passes = max_passes;
    pc.a = ends[i];
    pc.b = ends[i + 1];
    pc.tol = tol;
    pc.proj_tol = proj_tol;
    pc.angle_tol = angle_tol;
    gdx_nurb_curve *fit = nullptr;
    st = pc.Run(&fit);
    samples += gdx__fit_last.samples;
    gdx__fit_last.samples = samples;
    if (st) return st;
    held.Add(fit);
    try {
      pieces.push_back(fit);
    } catch (...) {
      return gdx__NoMemory();
    }
  }
  gdx_nurb_curve *result;
  if (pieces.size() == 1) {
    result = pieces[0];
  } else {
    if ((st = gdx__JoinNurbCurves(0, model, (int)pieces.size(), pieces.data(), MODEL_SPACE_PNT_TOL,
                                  &result)))
      return st;
    held.Add(result);
  }
  result->type = 0;
  if ((st = gdx__NurbCurvePlaneFlags(0, result, COPLANAR_TOL)) ||
      (st = gdx__NurbCurveClosedFlag(0, result, tol)))
    return st;
  return finish(result);
}

/*
** gdx__FitNurbSurf.cpp -- a NURB surface refitted to u_degree x v_degree:
** exactly where it can be (the same degrees copied, higher degrees by
** elevation, a swept surface by refitting its one curve), else within the
** tolerance by least squares through a grid of its points, the grid and
** the knots refined along the worst iso-curves until every grid point
** lies within the tolerance of the fit.
**
** A pass succeeds only after every grid point was checked (both colours
** of the checkerboard, whatever the pass), and a point passes only when a
** point of the fit within the tolerance of it was found: a projection
** that breaks down elsewhere is a failure, never a pass.
*/
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

namespace {

/* Control points and samples of one direction of the grid fit. */
void gdx__GridCounts(int have, int want, bool rational, int spans, int *ncp, int *ns) {
  int s = spans;
  if (have > 1) {
    int e = have - want > 1 && want < 3 ? 2 : 1;
    if (rational) e++;
    s += s / 10 + 2 * e;
  }
  int n = want + s;
  int m = s < 5 ? 12 * s : s < 15 ? 7 * s : 4 * s;
  if (m <= n + 5) {
    if (want / 2 + s > want) n = want / 2 + s;
    while (m <= n + 5) m += std::max(m / 2, 1);
  }
  *ncp = n;
  *ns = m;
}

struct Grid {
  const gdx_nurb_surf *W;
  int model;
  double tol;
  int passes, pu, pv;
  double *U = nullptr, *V = nullptr, *Ku = nullptr, *Kv = nullptr;
  int nsu = 0, nsv = 0, ncpu = 0, ncpv = 0;
  std::vector<double> pts;
  Grid(const gdx_nurb_surf *w, int model_, double tol_, int passes_, int pu_, int pv_)
      : W(w), model(model_), tol(tol_), passes(passes_), pu(pu_), pv(pv_) {}
  Grid(const Grid &) = delete;
  Grid &operator=(const Grid &) = delete;
  ~Grid() {
    gdx__Free(U);
    gdx__Free(V);
    gdx__Free(Ku);
    gdx__Free(Kv);
  }

  MSG_ID Sample() {
    if ((size_t)nsu * (size_t)nsv > (size_t)GDX__FIT_MAX_SAMPLES) return gdx__Error(GDX_NOCONVERGE);
    pts.resize(3 * (size_t)nsu * nsv);
    return gdx__EvalNurbSurfGrid(0x8000000, W, U, nsu, V, nsv, pts.data());
  }

  /* One direction's samples and knots refined along W's iso-curve at
  ** the fixed parameter (GDX__ALONG_V: the curve along v at a fixed u). */
  MSG_ID Refine(int along_v, double fixed, double step) {
    gdx_nurb_curve *iso = nullptr;
    MSG_ID st = gdx__ExtractNurbIsoCurve(along_v ? GDX__ALONG_V : 0, W, model, fixed, &iso);
    if (st) return st;
    st = along_v ? gdx__RefitNurbCurveSamples(0, model, iso, &V, &nsv, &Kv, pv, &ncpv, step, 3 * passes, nullptr)
                 : gdx__RefitNurbCurveSamples(0, model, iso, &U, &nsu, &Ku, pu, &ncpu, step, 3 * passes, nullptr);
    gdx__FreeRecord(iso);
    return st;
  }

  MSG_ID Run(gdx_nurb_surf **out) {
    if (passes < 1) return GDX_NOCONVERGE;
    const int su = gdx__CountKnotSpans(W->u_knots, W->num_of_u_knots, 0, W->u_bounds[0], W->u_bounds[1]);
    const int sv = gdx__CountKnotSpans(W->v_knots, W->num_of_v_knots, 0, W->v_bounds[0], W->v_bounds[1]);
    gdx__GridCounts(W->u_degree, pu, W->rational != 0, su, &ncpu, &nsu);
    gdx__GridCounts(W->v_degree, pv, W->rational != 0, sv, &ncpv, &nsv);
    MSG_ID st;
    if ((st = gdx__FitSampleParms(0, W->u_knots, W->num_of_u_knots, W->u_bounds[0], W->u_bounds[1], &U, &nsu)) ||
        (st = gdx__FitSampleParms(0, W->v_knots, W->num_of_v_knots, W->v_bounds[0], W->v_bounds[1], &V, &nsv)))
      return st;
    ncpu = std::min(ncpu, nsu);
    ncpv = std::min(ncpv, nsv);
    if ((st = Sample())) return st;
    double step = 0.5 * tol;
    std::vector<int> col_fail, row_fail;
    for (int pass = 1;; pass++) {
      gdx_nurb_surf *r = nullptr;
      if ((st = gdx__LsqFitNurbSurfGrid(0, pts.data(), model, nsu, nsv, &U, &V, 1, &Ku, &Kv, Ku ? 1 : 0, ncpu,
                                        ncpv, pu + 1, pv + 1, &r)))
        return st;
      col_fail.assign((size_t)nsu, 0);
      row_fail.assign((size_t)nsv, 0);
      const int failures = gdx__CheckGridFit(r, pts.data(), U, nsu, V, nsv, tol, col_fail.data(), row_fail.data());
      if (!failures) {
        *out = r;
        return 0;
      }
      gdx__FreeRecord(r);
      if (pass >= passes) return GDX_NOCONVERGE;
      if (pass == 2) step /= 2;
      const double worst_u = U[std::max_element(col_fail.begin(), col_fail.end()) - col_fail.begin()];
      const double worst_v = V[std::max_element(row_fail.begin(), row_fail.end()) - row_fail.begin()];
      bool grown = false;
      for (int rep = 0; rep < GDX__OFFSET_STEP_REPEATS && !grown; rep++, step /= 3) {
        if (!(step >= ZERO_TOL)) break;
        const int before_u = ncpu, before_v = ncpv;
        if ((st = Refine(1, worst_u, step)) || (st = Refine(0, worst_v, step))) return st;
        grown = ncpu != before_u || ncpv != before_v;
      }
      if (!grown) return gdx__Error(GDX_NOCONVERGE);
      if ((st = Sample())) return st;
    }
  }
};

/* Degree elevation of r until u_degree and v_degree are reached. */
MSG_ID gdx__ElevateTo(gdx_nurb_surf *r, int pu, int pv) {
  MSG_ID st = 0;
  while (!st && r->u_degree < pu) st = gdx__ElevateNurbSurfDegree(GDX__ELEVATE_U, r);
  while (!st && r->v_degree < pv) st = gdx__ElevateNurbSurfDegree(0, r);
  return st;
}

/* W swept along a fixed direction: its curve refitted to the degree of
** the curve's direction, swept again, the straight direction raised. */
MSG_ID gdx__RefitSwept(int flags, int model, const gdx_nurb_surf *W, double tol, int passes, int pu, int pv,
                       int *found, gdx_nurb_surf **out) {
  void *directrix = nullptr;
  int reversed = 0, normal_ok = 0;
  double normal[3], vector[3];
  MSG_ID st = gdx__NurbSurfExtDirectrix(0, model, W, found, &directrix, &reversed, normal, &normal_ok, vector);
  if (st || !*found) return st;
  /* reversed: the straight direction is v and the curve runs along u. */
  void *fit = nullptr;
  st = gdx__FitNurbCurve(flags & GDX__FIT_KEEP_RATIONAL, model, (const gdx_nurb_curve *)directrix, tol,
                         3 * passes, reversed ? pu : pv, &fit);
  gdx__FreeRecord(directrix);
  if (st) return st;
  void *r = nullptr;
  st = gdx__ExtNurbSurfFromCurve(reversed ? 0 : GDX__EXT_CURVE_IN_V, model, vector, (const gdx_nurb_curve *)fit,
                                 &r);
  gdx__FreeRecord(fit);
  if (!st) st = gdx__ElevateTo((gdx_nurb_surf *)r, pu, pv);
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  *out = (gdx_nurb_surf *)r;
  return 0;
}

/* W of the revolved form: its profile raised or refitted to the profile
** direction's degree, turned again (non-rational of degree 2 to 4 across,
** or the rational circle when rationality is kept), the circular
** direction raised to its degree. */
MSG_ID gdx__RefitRevolved(int flags, int model, const gdx_nurb_surf *W, double tol, int passes, int pu, int pv,
                          int *found, gdx_nurb_surf **out) {
  void *profile = nullptr;
  double P[3], A[3], a0 = 0.0, a1 = 0.0;
  int circle_in_v = 0;
  MSG_ID st = gdx__NurbSurfRevProfile(0, model, W, found, &profile, P, A, &a0, &a1, &circle_in_v);
  if (st || !*found) return st;
  gdx_nurb_curve *c = (gdx_nurb_curve *)profile;
  const int pp = circle_in_v ? pu : pv, pc = circle_in_v ? pv : pu;
  if (!c->rational && c->degree <= pp) {
    while (!st && c->degree < pp) st = gdx__ElevateNurbDegree(0, c);
  } else {
    void *fit = nullptr;
    st = gdx__FitNurbCurve(flags & GDX__FIT_KEEP_RATIONAL, model, c, tol / 2, 3 * passes, pp, &fit);
    gdx__FreeRecord(c);
    c = (gdx_nurb_curve *)fit;
  }
  void *r = nullptr;
  const int in_u = circle_in_v ? 0 : GDX__REV_CIRCLE_IN_U;
  if (!st) {
    if (flags & GDX__FIT_KEEP_RATIONAL)
      st = gdx__RevNurbSurfFromProfile(in_u, model, P, A, c, a0, a1, &r);
    else
      st = gdx__FitRevNurbSurfNonRat(in_u, model, P, A, c, a1 - a0, std::clamp(pc, 2, 4), tol, &r);
    if (!st && !(flags & GDX__FIT_KEEP_RATIONAL)) ((gdx_nurb_surf *)r)->type = 6;
  }
  gdx__FreeRecord(c);
  if (!st) st = gdx__ElevateTo((gdx_nurb_surf *)r, pu, pv);
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  *out = (gdx_nurb_surf *)r;
  return 0;
}

}  // namespace

MSG_ID gdx__FitNurbSurf(int flags, int model, const gdx_nurb_surf *s, double tol, int max_passes,
                        int u_degree, int v_degree, void *out) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  if (u_degree > GDX__MAX_DEGREE || v_degree > GDX__MAX_DEGREE)
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  if (u_degree < 1 || v_degree < 1 || !(tol > 0.0) || !std::isfinite(tol)) return gdx__Error(GDX_BADDATA);
  const bool keep = (flags & GDX__FIT_KEEP_RATIONAL) != 0;
  const bool lower = u_degree < s->u_degree || v_degree < s->v_degree;
  if (lower && keep && s->rational) return gdx__Error(GDX_NORAT);

  /* The working surface: the piece over the bounds when the knots reach
  ** beyond them. */
  gdx_nurb_surf *cut = nullptr;
  const gdx_nurb_surf *W = s;
  if (s->u_knots[0] != s->u_bounds[0] || s->u_knots[s->num_of_u_knots - 1] != s->u_bounds[1] ||
      s->v_knots[0] != s->v_bounds[0] || s->v_knots[s->num_of_v_knots - 1] != s->v_bounds[1]) {
    if ((st = gdx__SubNurbSurf(0, s, s->u_bounds[0], s->u_bounds[1], s->v_bounds[0], s->v_bounds[1],
                               MODEL_SPACE_PNT_TOL, model, &cut)))
      return st;
    W = cut;
  }
  gdx_nurb_surf *r = nullptr;
  const bool exact = !W->rational || keep;
  if (exact && !(u_degree < W->u_degree || v_degree < W->v_degree)) {
    if (cut) {
      r = cut;
      cut = nullptr;
    } else {
      st = gdx__CopyNurbSurf(0, model, W, &r);
    }
    if (!st) st = gdx__ElevateTo(r, u_degree, v_degree);
  } else if (u_degree == 1 && v_degree == 1 && !keep) {
    void *rec = nullptr;
    st = gdx__BilinearNurbSurfApprox(0, model, W, tol, &rec);
    r = (gdx_nurb_surf *)rec;
  } else {
    int found = 0;
    st = gdx__RefitSwept(flags, model, W, tol, max_passes, u_degree, v_degree, &found, &r);
    if (!st && !found && W->type == 6)
      st = gdx__RefitRevolved(flags, model, W, tol, max_passes, u_degree, v_degree, &found, &r);
    if (!st && !found) {
      try {
        gdx__ModelTolGuard guard(tol);
        Grid g(W, model, tol, max_passes, u_degree, v_degree);
        st = g.Run(&r);
        if (!st) {
          r->type = 0;
          st = gdx__SetNurbSurfClosedFlags(0, r, MODEL_SPACE_PNT_TOL);
        }
      } catch (...) {
        st = gdx__NoMemory();
      }
    }
  }
  gdx__FreeRecord(cut);
  if (st) {
    gdx__FreeRecord(r);
    return st;
  }
  return gdx__HandOver(flags & GDX__STORE, r, s->hdr.owner, out);
}

/*
** gdx_ProjectPointCurve.cpp -- the point of a curve nearest to a point in
** space, and its parameter.
**
** Arcs, conics and trim curves have cases of their own.  Every other kind
** starts from the caller's parameter or from samples of the curve, is
** refined by Newton steps, resampled locally around the nearest samples
** when Newton does not settle, and tried again on denser samples while
** the attempts last.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/mth/mth.h"

namespace {

/* Samples of a curve: points and their normalised parameters. */
struct gdx__Samples {
  std::vector<double> xyz;
  std::vector<double> s;
  int N = 0;
  const gdx_point *Points() const { return (const gdx_point *)xyz.data(); }
};

/* The curve with its range, closure, degree and natural segment count. */
struct gdx__ProjCurve {
  MDA_PTR ptr;
  DTF kind;
  double range[2];
  int closed;
  int degree;
  int segs;
};

}  // namespace

/* Approximates the curve in a workspace of its own: NURB, spline and
** straight curves by points per segment (2 when straight), other kinds by
** m points a natural segment; one more point on a closed curve. */
static MSG_ID gdx__SampleCurve(const gdx__ProjCurve &c, int m, gdx__Samples *out) {
  gdx_approx_stack_desc desc;
  MSG_ID st = gdx_GetApproxStackSpec(0, &desc);
  if (st) return st;
  const int depth = gdx__ApproxDepth();
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, 500, 300, 0, &desc))) return st;
  if (c.closed) m++;
  const bool by_segment = c.kind == GDX_NURB_CURVE || c.kind == GDX_SPLINE_CURVE || c.degree == 1;
  if (!(st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS)) &&
      !(st = gdx_SetApproxWorkspaceWord23(0))) {
    if (by_segment) {
      if (!(st = gdx_SetApproxMethod(GDX_APPROX_PNTS_PER_SEG)) &&
          !(st = gdx_SetApproxTolerance(0.0)))
        st = gdx_SetApproxPntsPerSeg(c.degree == 1 ? 2 : std::max(m, 2));
    } else {
      const long n = std::min<long>((long)std::max(m, 2) * std::max(c.segs, 1), GDX_APPROX_MAX_POINTS);
      if (!(st = gdx_SetApproxMethod(GDX_APPROX_NUM_POINTS))) st = gdx_SetApproxNumPoints((int)n);
    }
  }
  if (!st) {
    st = gdx_ApproxCurveEntity(0, c.ptr);
    if (gdx__IsApproxWarning(st)) st = 0;
  }
  if (!st && gdx__ApproxDepth() == depth + 1) {
    const gdx_approx_ws *ws = gdx__approx_top;
    try {
      out->N = ws->count;
      out->xyz.assign(&ws->points[0][0], &ws->points[0][0] + 3 * (size_t)ws->count);
      out->s.resize(ws->count);
      for (int i = 0; i < ws->count; i++) out->s[i] = ws->parms ? ws->parms[i][0] : 0.0;
    } catch (const std::bad_alloc &) {
      st = gdx__NoMemory();
    }
    if (!st && out->N < 1) st = gdx__Error(GDX_NOAPPROXDATA);
  }
  gdx__PopApproxTo(depth);
  return st;
}

/* The parameter handed back: normalised under flag 1, else mapped onto
** the range with exact ends. */
static double gdx__ResultParm(int flags, double s, const double range[2]) {
  if (s <= GDX__EPS) s = 0.0;
  if (s >= GDX__ONE_EPS) s = 1.0;
  return (flags & GDX_PARM_NORMALISED) ? s : gdx__MapNormalised(s, range[0], range[1]);
}

static MSG_ID gdx__ProjectPointGeneral(int flags, const gdx__ProjCurve &c, const double P[3],
                                       double start, int max_iters, double foot[3], double *t) {
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;
  const double t0 = c.range[0], t1 = c.range[1];
  const int d = c.degree;
  const int m0 = d == 1 ? 4 : d >= 2 ? 2 * d : 1;
  /* The result so far: normalised parameter, point, squared distance. */
  double rs = 0.0, rp[3] = {0.0, 0.0, 0.0}, rd = DBL_MAX;
  double bs = 0.0, bp[3] = {0.0, 0.0, 0.0}, bd = DBL_MAX;
  auto keep_best = [&](double s, const double p[3], double d2) {
    if (d2 < bd) {
      bd = d2;
      bs = s;
      for (int k = 0; k < 3; k++) bp[k] = p[k];
    }
  };
  auto answer = [&](double s, const double p[3]) {
    for (int k = 0; k < 3; k++) foot[k] = p[k];
    *t = gdx__ResultParm(flags, s, c.range);
    return (MSG_ID)0;
  };
  auto newton = [&](double s, double *ns, double np[3], int *outcome) {
    return gdx__ProjectPointCurveNewton(GDX_PARM_NORMALISED, c.ptr, c.closed, c.range, P, s,
                                        max_iters, PNT_PROJ_TOL, ANGLE_TOL, ns, np, outcome);
  };

  /* A curve taken as open whose ends meet: a result at one end may have
  ** its foot just across, at the other. */
  bool joined = false;
  if (!c.closed) {
    gdx_point A[1], B[1];
    MSG_ID st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c.ptr, 0.0, 0, A);
    if (!st) st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c.ptr, 1.0, 0, B);
    if (st) return st;
    joined = mth_DistanceSq(3, A[0], B[0]) <= tol2;
  }
  auto across = [&](int *outcome) -> MSG_ID {
    if (!joined || (rs != 0.0 && rs != 1.0)) return 0;
    double ns, np[3];
    int o;
    MSG_ID st = newton(1.0 - rs, &ns, np, &o);
    if (st) return st;
    const double nd = mth_DistanceSq(3, np, P);
    if (nd < rd) {
      rs = ns;
      rd = nd;
      std::copy(np, np + 3, rp);
      *outcome = o;
    }
    return 0;
  };
  MSG_ID status = GDX_NOCONVERGE;
  for (int attempt = 1; status == GDX_NOCONVERGE && attempt <= max_iters; attempt++) {
    const bool sampled = attempt > 1 || (flags & 0x40);
    gdx__Samples smp;
    int si = 0, sj = 0;
    double s, sp[3], sd;
    MSG_ID st;
    if (sampled) {
      if ((st = gdx__SampleCurve(c, m0 * 2 * attempt, &smp))) return st;
      if (smp.N == 1) return answer(smp.s[0], smp.Points()[0]);
      if (c.closed) {
        bool point = true;
        for (int k = 1; k < smp.N && point; k++)
          point = mth_DistanceSq(3, smp.Points()[k - 1], smp.Points()[k]) <= tol2;
        if (point) return answer(0.0, smp.Points()[0]);
      }
      sd = DBL_MAX;
      if ((st = gdx__ProjectPointCurveStart(P, c.ptr, d, c.closed, smp.N, smp.Points(),
                                            smp.s.data(), &si, &sj, &s, &sd, sp)))
        return st;
      if (sd < tol2) return answer(s, sp);
    } else {
      s = (flags & GDX_PARM_NORMALISED) ? start : (start - t0) / (t1 - t0);
      if (!(flags & GDX_PARM_NORMALISED)) {
        if (start <= t0) s = 0.0;
        if (start >= t1) s = 1.0;
      }
      s = std::clamp(s, 0.0, 1.0);
      gdx_point D[1];
      if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c.ptr, s, 0, D))) return st;
      for (int k = 0; k < 3; k++) sp[k] = D[0][k];
      sd = mth_DistanceSq(3, sp, P);
    }
    keep_best(s, sp, sd);

    /* Refinement. */
    int outcome = 1;
    if (sd > tol2) {
      if ((st = newton(s, &rs, rp, &outcome))) return st;
      rd = mth_DistanceSq(3, rp, P);
    } else {
      rs = s;
      rd = sd;
      for (int k = 0; k < 3; k++) rp[k] = sp[k];
    }
    if ((st = across(&outcome))) return st;
    if (rd < tol2 || (sampled && outcome >= 1)) return answer(rs, rp);
    keep_best(rs, rp, rd);

    if (!sampled) {
      /* The nearest samples bracket the resampling. */
      if ((st = gdx__SampleCurve(c, m0, &smp))) return st;
      double fs, fp[3], fd = DBL_MAX;
      if ((st = gdx__ProjectPointCurveStart(P, c.ptr, d, c.closed, smp.N, smp.Points(),
                                            smp.s.data(), &si, &sj, &fs, &fd, fp)))
        return st;
      keep_best(fs, fp, fd);
    }

    /* Local resampling around the segment of the nearest samples. */
    const int lo_i = std::min(si, sj), hi_i = std::max(si, sj);
    double lo = smp.s[lo_i > 0 ? lo_i - 1 : lo_i];
    double hi = smp.s[hi_i < smp.N - 1 ? hi_i + 1 : hi_i];
    int n = m0;
    bool done = false;
    for (int pass = 1; pass <= max_iters && !done; pass++) {
      n = n < (1 << 24) ? 2 * n : n;
      const double h = (hi - lo) / n;
      double ns = lo, nd = DBL_MAX, np[3] = {0.0, 0.0, 0.0};
      for (int k = 0; k <= n; k++) {
        const double u = std::min(lo + k * h, 1.0);
        gdx_point D[1];
        if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c.ptr, std::clamp(u, 0.0, 1.0), 0, D)))
          return st;
        const double d2 = mth_DistanceSq(3, D[0], P);
        if (d2 < tol2) return answer(u, D[0]);
        if (d2 < nd) {
          nd = d2;
          ns = u;
          for (int q = 0; q < 3; q++) np[q] = D[0][q];
        }
      }
      keep_best(ns, np, nd);
      if ((st = newton(ns, &rs, rp, &outcome))) return st;
      rd = mth_DistanceSq(3, rp, P);
      if ((st = across(&outcome))) return st;
      lo = std::max(ns - h, 0.0);
      hi = std::min(ns + h, 1.0);
      done = rd < tol2 || outcome >= 1 || h <= CONVERGE_TOL;
    }

    /* The nearer of the last result and the best kept. */
    keep_best(rs, rp, rd);
    answer(bs, bp);
    status = bd > tol2 && outcome < 1 ? GDX_NOCONVERGE : 0;
    if (status) {
      /* Newton cannot settle at a corner (a polyline's vertex, a kink
      ** between members), where the nearest point often lies: a point that
      ** no neighbour on either side improves on is a foot all the same. */
      bool corner = true;
      for (double side : {-1e-9, 1e-9}) {
        const double u = std::clamp(bs + side, 0.0, 1.0);
        if (u == bs) continue;
        gdx_point D[1];
        if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c.ptr, u, 0, D))) return st;
        corner = corner && mth_DistanceSq(3, D[0], P) >= bd;
      }
      if (corner) status = 0;
    }
  }
  return status;
}

MSG_ID gdx_ProjectPointCurve(int flags, MDA_PTR curve, const double P[3], double start,
                             int max_iters, double foot[3], double *t) {
  if (max_iters < 1 || !std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]) ||
      (!(flags & 0x40) && !std::isfinite(start)))
    return gdx__Error(GDX_BADDATA);
  gdx__ProjCurve c{curve, 0, {0.0, 0.0}, 0, 0, 1};
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_ProjectPointCurve", __LINE__,
                              [&](void *rec) -> MSG_ID {
                                c.kind = ((const gdx_header *)rec)->dtf;
                                if (!GDX_IS_CURVE(c.kind)) return gdx__Error(GDX_ENTITYNOTCURVE);
                                if (c.kind == GDX_ARC || c.kind == GDX_TRIM_CURVE) return 0;
                                MSG_ID s2 = gdx__GetCurveDegree(0, rec, &c.degree);
                                if (!s2) s2 = gdx_GetCurveNumSegs(0, rec, &c.segs);
                                return s2;
                              });
  if (st) return st;
  double conic_foot[3], conic_t = 0.0;
  MSG_ID conic_st = 0;
  switch (c.kind) {
    case GDX_CONIC:
      conic_st = gdx__ProjectPointInfiniteConic(flags, curve, P, start, max_iters, conic_foot, &conic_t);
      if (conic_st && conic_st != GDX_NOCONVERGE) return conic_st;
      break;
    case GDX_ARC: return gdx__ProjectPointArc(flags, curve, P, start, max_iters, foot, t);
    case GDX_TRIM_CURVE: return gdx__ProjectPointTrimCurve(flags, curve, P, start, max_iters, foot, t);
    default: break;
  }
  if ((st = gdx_GetCurveParmRange(0, curve, c.range))) return st;
  if (!(flags & 0x20) && (st = gdx_IsCurveClosed(0, curve, &c.closed))) return st;
  if (c.kind == GDX_CONIC) {
    /* The coordinates of the point narrow the conic's range to the wrong
    ** branch now and then (inside an ellipse, beyond the vertex of a
    ** parabola): the search on samples has the last word. */
    double f[3], u;
    MSG_ID st2 = c.range[1] > c.range[0]
                     ? gdx__ProjectPointGeneral(flags | GDX_PROJ_SAMPLE, c, P, start, max_iters, f, &u)
                     : GDX_NOCONVERGE;
    if (st2 && st2 != GDX_NOCONVERGE) return st2;
    if (st2 || mth_DistanceSq(3, conic_foot, P) <= mth_DistanceSq(3, f, P)) {
      std::copy(conic_foot, conic_foot + 3, foot);
      *t = conic_t;
      return conic_st;
    }
    std::copy(f, f + 3, foot);
    *t = u;
    return 0;
  }
  if (!(c.range[1] > c.range[0])) {
    /* A range of no length has one point, at its start. */
    gdx_point D[1];
    if ((st = gdx_EvalCurveDerivs(0, curve, c.range[0], 0, D))) return st;
    for (int k = 0; k < 3; k++) foot[k] = D[0][k];
    *t = (flags & GDX_PARM_NORMALISED) ? 0.0 : c.range[0];
    return 0;
  }
  return gdx__ProjectPointGeneral(flags, c, P, start, max_iters, foot, t);
}

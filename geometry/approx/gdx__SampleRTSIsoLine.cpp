/*
** gdx__SampleRTSIsoLine.cpp -- one iso-line of a rectangular trimmed
** surface: the values mapped onto the trim bounds, the line laid by the
** sampler of the base's kind with pairs normalised over the bounds.  A
** trim that crosses its closed base's seam is laid in pieces, one on each
** side of the seam.
*/
#include <algorithm>
#include <cmath>

#include "geometry/approx/gdx_approx.h"

/* A normalised value within 2.22e-16 of an end taken as that end. */
static double gdx__SnapUnit(double x) {
  const double eps = 2.220446049250313e-16;
  return x <= eps ? 0.0 : x >= 1.0 - eps ? 1.0 : x;
}

/* A normalised value x on the bounds [lo, hi]; the ends exactly. */
static double gdx__OntoBounds(double x, const double lo_hi[2]) {
  x = gdx__SnapUnit(x);
  return x == 0.0 ? lo_hi[0] : x == 1.0 ? lo_hi[1] : lo_hi[0] + x * (lo_hi[1] - lo_hi[0]);
}

/* One direction of the trim on its base: the base's range and period,
** and whether the trim runs across the seam (its second bound then lies
** one period on, below or above the range, as the trim's sense says). */
struct gdx__TrimSide {
  double r0 = 0, r1 = 0, period = 0;
  bool wraps = false;
};

/* A base value x of a wrapping side, outside the range by whole periods,
** brought into it: k periods were taken off. */
static double gdx__IntoRange(const gdx__TrimSide &w, double x, int *k) {
  *k = 0;
  if (!w.wraps) return x;
  while (*k < 2 && x > w.r1 + PARM_SPACE_PNT_TOL) x -= w.period, ++*k;
  while (*k > -2 && x < w.r0 - PARM_SPACE_PNT_TOL) x += w.period, --*k;
  return std::clamp(x, w.r0, w.r1);
}

MSG_ID gdx__SampleRTSIsoLine(int mode, const gdx_rect_trim_surf *t, int direction, double c, double a, double b) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  double bounds[4] = {t->u0, t->u1, t->v0, t->v1};
  if (!gcr__Finite(4, bounds)) return gdx__Error(GDX_BADDATA);
  /* A side of a closed base whose trim runs past the seam (sense 1 with
  ** its second bound below the first, sense 0 with it above) gets its
  ** second bound one period on: the trim's values then run straight from
  ** the first bound, as the trimmed surface's evaluator takes them. */
  gdx__TrimSide side[2];
  {
    int closed[2] = {0, 0};
    double range[4];
    if (!gdx_GetSurfaceClosed(0, t->surface, &closed[0], &closed[1]) &&
        !gdx_GetSurfaceParmRange(0, t->surface, range))
      for (int d = 0; d < 2; d++) {
        const double r0 = range[2 * d], r1 = range[2 * d + 1], t0 = bounds[2 * d], t1 = bounds[2 * d + 1];
        if (!closed[d] || !std::isfinite(r0) || !std::isfinite(r1) || !(r1 > r0)) continue;
        const int sense = d == 0 ? t->u_sense : t->v_sense;
        double L = 0;
        gdx__BaseToTrimParm(0, t1, 1, sense, t0, range + 2 * d, &L);
        const double end = sense ? t0 + L : t0 - L;
        if (!(std::fabs(end - t1) > PARM_SPACE_PNT_TOL)) continue;
        side[d] = {r0, r1, r1 - r0, true};
        bounds[2 * d + 1] = end;
      }
  }
  const int fixed_dir = direction == 0 ? 0 : 1, run_dir = 1 - fixed_dir;
  const double in_c = c, in_a = a, in_b = b;
  if (mode & GDX_PARM_NORMALISED) {
    const double *fixed = direction == 0 ? bounds : bounds + 2, *running = direction == 0 ? bounds + 2 : bounds;
    c = gdx__OntoBounds(c, fixed);
    a = gdx__OntoBounds(a, running);
    b = gdx__OntoBounds(b, running);
  } else {
    /* Base values of a wrapping side are taken within the trim's span. */
    auto unwrap = [&](int d, double x) {
      if (!side[d].wraps) return x;
      const double lo = std::fmin(bounds[2 * d], bounds[2 * d + 1]);
      return gdx__ReduceByPeriod(x, lo, lo + side[d].period, PARM_SPACE_PNT_TOL);
    };
    c = unwrap(fixed_dir, c);
    a = unwrap(run_dir, a);
    b = unwrap(run_dir, b);
  }
  /* A bound running against the base (sense 0) is stored as the bounds
  ** in order and its pairs turned round afterwards. */
  const bool u_back = bounds[1] < bounds[0], v_back = bounds[3] < bounds[2];
  const double ordered[4] = {std::fmin(bounds[0], bounds[1]), std::fmax(bounds[0], bounds[1]),
                             std::fmin(bounds[2], bounds[3]), std::fmax(bounds[2], bounds[3])};
  gdx__approx_top->run_start = gdx__approx_top->count;
  const int first = gdx__approx_top->count;
  int c_turns = 0;
  const double c_base = gdx__IntoRange(side[fixed_dir], c, &c_turns);
  MSG_ID st = gdx__WithLocked(t->surface, GDX_ENTITYNOTSURFACE, "gdx__SampleRTSIsoLine", __LINE__, [&](void *rec) {
    /* The base's line from lo to hi (lo <= hi) with its values taken k
    ** periods back into the base's range: the bounds its pairs are
    ** normalised over go back with them, so each pair is the one of the
    ** value before it was taken back. */
    auto lay = [&](double lo, double hi, int k) -> MSG_ID {
      double b4[4];
      std::copy(ordered, ordered + 4, b4);
      for (int e = 0; e < 2; e++) {
        b4[2 * run_dir + e] -= k * side[run_dir].period;
        b4[2 * fixed_dir + e] -= c_turns * side[fixed_dir].period;
      }
      const DTF kind = ((const gdx_header *)rec)->dtf;
      switch (kind) {
        case GDX_TORUS: return gdx__SampleRTSTorusIsoLine((const gdx_torus *)rec, direction, c_base, lo, hi, b4);
        case GDX_SPHERE: return gdx__SampleRTSSphereIsoLine((const gdx_sphere *)rec, direction, c_base, lo, hi, b4);
        case GDX_CONE: return gdx__SampleRTSConeIsoLine((const gdx_cone *)rec, direction, c_base, lo, hi, b4);
        case GDX_CYLINDER:
          return gdx__SampleRTSCylinderIsoLine((const gdx_cylinder *)rec, direction, c_base, lo, hi, b4);
        case GDX_PLANE: return gdx__SampleRTSPlaneIsoLine((const gdx_plane *)rec, direction, c_base, lo, hi, b4);
        case GDX_EXT_SURF:
          return gdx__SampleRTSExtSurfIsoLine((const gdx_ext_surf *)rec, direction, c_base, lo, hi, b4);
        default:
          /* A surface this sampler cannot lay is not "no surface". */
          return gdx__Error(GDX_IS_SURFACE(kind) ? GDX_ENTITYNOTSUPPORTED : GDX_ENTITYNOTSURFACE);
      }
    };
    return gdx__SampleUpwards(a, b, [&](double lo, double hi) -> MSG_ID {
      const gdx__TrimSide &w = side[run_dir];
      if (!w.wraps) return lay(lo, hi, 0);
      /* One piece per side of the seam the line crosses; the seam point
      ** both neighbouring pieces hold is kept once. */
      MSG_ID worst = 0;
      for (int k = -1; k <= 1; k++) {
        const double p_lo = std::fmax(lo, w.r0 + k * w.period), p_hi = std::fmin(hi, w.r1 + k * w.period);
        if (p_hi < p_lo || (p_hi == p_lo && lo < hi)) continue;
        gdx_approx_ws *ws = gdx__approx_top;
        const int before = ws->count;
        MSG_ID e = lay(std::clamp(p_lo - k * w.period, w.r0, w.r1), std::clamp(p_hi - k * w.period, w.r0, w.r1), k);
        if (e && !gdx__IsApproxWarning(e)) return e;
        if (e) worst = e;
        if (before > first && ws->count > before) {
          for (int i = before; i + 1 < ws->count; i++) {
            std::copy(ws->points[i + 1], ws->points[i + 1] + 3, ws->points[i]);
            if (ws->parms) std::copy(ws->parms[i + 1], ws->parms[i + 1] + 2, ws->parms[i]);
          }
          ws->count--;
        }
      }
      return worst;
    });
  });
  gdx_approx_ws *ws = gdx__approx_top;
  if ((st && !gdx__IsApproxWarning(st)) || !ws->parms || ws->count <= first) return st;
  const int run = direction == 0 ? 1 : 0, last = ws->count - 1;
  for (int i = first; i <= last; i++) {
    if (u_back) ws->parms[i][0] = 1.0 - ws->parms[i][0];
    if (v_back) ws->parms[i][1] = 1.0 - ws->parms[i][1];
    /* Asked in normalised values, the line holds them exactly. */
    if (mode & GDX_PARM_NORMALISED) ws->parms[i][1 - run] = gdx__SnapUnit(in_c);
  }
  if (mode & GDX_PARM_NORMALISED) {
    ws->parms[first][run] = gdx__SnapUnit(in_a);
    ws->parms[last][run] = gdx__SnapUnit(in_b);
  }
  return st;
}

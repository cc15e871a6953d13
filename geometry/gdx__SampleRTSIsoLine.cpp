/*
** gdx__SampleRTSIsoLine.cpp -- one iso-line of a rectangular trimmed
** surface: the values mapped onto the trim bounds, the line laid by the
** sampler of the base's kind with pairs normalised over the bounds.
*/
#include <cmath>

#include "geometry/gdx_int.h"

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

MSG_ID gdx__SampleRTSIsoLine(int mode, const gdx_rect_trim_surf *t, int direction, double c, double a, double b) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const double bounds[4] = {t->u0, t->u1, t->v0, t->v1};
  if (!gcr__Finite(4, bounds)) return gdx__Error(GDX_BADDATA);
  const double in_c = c, in_a = a, in_b = b;
  if (mode & GDX_PARM_NORMALISED) {
    const double *fixed = direction == 0 ? bounds : bounds + 2, *running = direction == 0 ? bounds + 2 : bounds;
    c = gdx__OntoBounds(c, fixed);
    a = gdx__OntoBounds(a, running);
    b = gdx__OntoBounds(b, running);
  }
  /* A bound running against the base (sense 0) is stored as the bounds
  ** in order and its pairs turned round afterwards. */
  const bool u_back = bounds[1] < bounds[0], v_back = bounds[3] < bounds[2];
  const double ordered[4] = {std::fmin(bounds[0], bounds[1]), std::fmax(bounds[0], bounds[1]),
                             std::fmin(bounds[2], bounds[3]), std::fmax(bounds[2], bounds[3])};
  gdx__approx_top->run_start = gdx__approx_top->count;
  const int first = gdx__approx_top->count;
  MSG_ID st = gdx__WithLocked(t->surface, GDX_ENTITYNOTSURFACE, "gdx__SampleRTSIsoLine", __LINE__, [&](void *rec) {
    return gdx__SampleUpwards(a, b, [&](double lo, double hi) -> MSG_ID {
      const DTF kind = ((const gdx_header *)rec)->dtf;
      switch (kind) {
        case GDX_TORUS: return gdx__SampleRTSTorusIsoLine((const gdx_torus *)rec, direction, c, lo, hi, ordered);
        case GDX_SPHERE: return gdx__SampleRTSSphereIsoLine((const gdx_sphere *)rec, direction, c, lo, hi, ordered);
        case GDX_CONE: return gdx__SampleRTSConeIsoLine((const gdx_cone *)rec, direction, c, lo, hi, ordered);
        case GDX_CYLINDER:
          return gdx__SampleRTSCylinderIsoLine((const gdx_cylinder *)rec, direction, c, lo, hi, ordered);
        case GDX_PLANE: return gdx__SampleRTSPlaneIsoLine((const gdx_plane *)rec, direction, c, lo, hi, ordered);
        case GDX_EXT_SURF:
          return gdx__SampleRTSExtSurfIsoLine((const gdx_ext_surf *)rec, direction, c, lo, hi, ordered);
        default:
          /* A surface this sampler cannot lay is not "no surface". */
          return gdx__Error(GDX_IS_SURFACE(kind) ? GDX_ENTITYNOTSUPPORTED : GDX_ENTITYNOTSURFACE);
      }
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

/*
** gdx__ProjectPointRectTrimSurf.cpp -- projection onto a rectangular
** trimmed surface through its base: planes, cylinders, spheres and tori in
** closed form, the base parameters then mapped onto the trimmed rectangle.
** Other bases need the trimmed surface as a plain surface of its own,
** which the conversion layer makes; until it is in the build they answer
** ENTITYNOTSUPPORTED.
*/
#include <algorithm>
#include <cmath>

#include "geometry/gdx_proj.h"

MSG_ID gdx__ProjectPointRectTrimSurf(int flags, int, const void *surface, gdx_rect_mesh **,
                                     const double P[3], int, double point[3], double *out_u,
                                     double *out_v) {
  const gdx_rect_trim_surf *t = (const gdx_rect_trim_surf *)surface;
  double bu = 0.0, bv = 0.0, range[4];
  int uc = 0, vc = 0;
  MSG_ID st = gdx__WithLocked(t->surface, GDX_ENTITYNOTSURFACE, "gdx__ProjectPointRectTrimSurf", __LINE__,
                              [&](void *base) -> MSG_ID {
                                MSG_ID s2 = gdx__GetSurfaceParmRange(0, base, range);
                                if (!s2) s2 = gdx__GetSurfaceClosed(0, base, &uc, &vc);
                                if (s2) return s2;
                                switch (((const gdx_header *)base)->dtf) {
                                  case GDX_PLANE:
                                  case GDX_CYLINDER:
                                  case GDX_SPHERE:
                                  case GDX_TORUS: {
                                    double p[3];
                                    return gdx__ProjectPointAnalytic(0, base, P, p, &bu, &bv);
                                  }
                                  default: return gdx__Error(GDX_ENTITYNOTSUPPORTED);
                                }
                              });
  if (st) return st;
  /* Base parameters onto the trimmed rectangle, direction by direction. */
  auto onto = [](double b, int closed, int sense, double t0, double t1, double lo, double hi, double *L) {
    const double r[2] = {lo, hi};
    double s;
    gdx__BaseToTrimParm(0, b, closed, sense, t0, r, &s);
    gdx__BaseToTrimParm(0, t1, closed, sense, t0, r, L);
    if (!closed) return std::clamp(s, 0.0, std::max(*L, 0.0));
    if (s > *L) s = s <= (*L - lo + hi) / 2 ? *L : 0.0;
    return std::max(s, 0.0);
  };
  double Lu, Lv;
  double u = onto(bu, uc, t->u_sense, t->u0, t->u1, range[0], range[1], &Lu);
  double v = onto(bv, vc, t->v_sense, t->v0, t->v1, range[2], range[3], &Lv);
  if ((st = gdx__EvalSurfacePnt(0, surface, u, v, point))) return st;
  if (flags & GDX_PARM_NORMALISED) {
    u = Lu > 0.0 ? gdx__NormaliseSnap(u, 0.0, Lu) : 0.0;
    v = Lv > 0.0 ? gdx__NormaliseSnap(v, 0.0, Lv) : 0.0;
  }
  *out_u = u;
  *out_v = v;
  return 0;
}

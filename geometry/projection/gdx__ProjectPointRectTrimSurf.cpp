/*
** gdx__ProjectPointRectTrimSurf.cpp -- projection onto a rectangular
** trimmed surface through its base: planes, cylinders, spheres and tori in
** closed form; other bases through the trimmed surface made plain (and,
** where that plain surface only approximates the base, once more onto the
** base from the point found), the base parameters then mapped onto the
** trimmed rectangle.  The plain surface is the base's sub-surface over
** the rectangle, not turned to the trim's senses: the same points.
*/
#include <algorithm>
#include <cmath>

#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* MODEL_SPACE_PNT_TOL halved while a scope runs. */
struct gdx__HalfTolGuard {
  double saved = 0.0;
  bool on = false;
  void Halve() {
    saved = MODEL_SPACE_PNT_TOL;
    MODEL_SPACE_PNT_TOL = saved / 2;
    on = true;
  }
  ~gdx__HalfTolGuard() {
    if (on && gdx_tolerances) MODEL_SPACE_PNT_TOL = saved;
  }
};

/* P projected onto a stored surface from its grid; the grid freed. */
static MSG_ID gdx__ProjectOnGrid(int model, MDA_PTR s, const double P[3], int max_iters, double point[3], double *u,
                                 double *v) {
  gdx_rect_mesh *grid = nullptr;
  MSG_ID st = gdx_ProjectPointSurface(GDX_PROJ_SAMPLE, model, s, &grid, P, 0.0, 0.0, max_iters, point, u, v);
  if (grid) mda_FreeMemory(0, grid);
  return st == GDX_NOCONVERGE ? 0 : st;
}

MSG_ID gdx__ProjectPointRectTrimSurf(int flags, int model, const void *surface, gdx_rect_mesh **,
                                     const double P[3], int max_iters, double point[3], double *out_u,
                                     double *out_v) {
  const gdx_rect_trim_surf *t = (const gdx_rect_trim_surf *)surface;
  double bu = 0.0, bv = 0.0, range[4];
  int uc = 0, vc = 0;
  bool analytic = false;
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
                                    analytic = true;
                                    return gdx__ProjectPointAnalytic(0, base, P, p, &bu, &bv);
                                  }
                                  default: return 0;
                                }
                              });
  if (st) return st;
  if (!analytic) {
    /* The trimmed surface as a plain one (its senses do not matter to the
    ** nearest point); its parameters are the base's unless the extraction
    ** changed them. */
    gdx__HalfTolGuard half;
    int changed = 1;
    MDA_PTR plain = MDA_NULL_PTR;
    if ((st = gdx__RectTrimSubSurf(t, model, 10 * MODEL_SPACE_PNT_TOL, &changed, &plain))) return st;
    if (changed) half.Halve();
    double q[3];
    st = gdx__ProjectOnGrid(model, plain, P, max_iters, q, &bu, &bv);
    if (!st && changed) {
      double q2[3];
      st = gdx__ProjectOnGrid(model, t->surface, q, max_iters, q2, &bu, &bv);
    }
    MSG_ID del = gdx__DeleteTemp(plain, "gdx__ProjectPointRectTrimSurf", __LINE__);
    if (!st) st = del;
    if (st) return st;
  }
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

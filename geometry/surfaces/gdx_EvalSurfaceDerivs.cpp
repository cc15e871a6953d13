/*
** gdx_EvalSurfaceDerivs.cpp -- point and partial derivatives of any
** surface: the locked entry, the dispatch by kind, and rectangular
** trimmed surfaces mapped onto their base.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

/* One direction of a trimmed surface: its own parameter s (0 .. L, or
** normalised) to the base's parameter. */
static MSG_ID gdx__TrimDirToBase(int flags, double s, int closed, int sense, double t0, double t1,
                                 const double range[2], double *t) {
  // L is the trim's end t1 expressed in the trim's own parameter, so it is found with the same
  // closure, sense and start as the mapping back at the end.
  double L;
  gdx__BaseToTrimParm(0, t1, closed, sense, t0, range, &L);
  // The clamp must see s in the caller's form, with the flag that says which form it is. Scaling
  // comes after: with L = 3, a normalised 0.5 becomes 1.5.
  MSG_ID st = gdx__ClampParm(flags, &s, 0.0, L);
  if (st) return st;
  if (flags & GDX_PARM_NORMALISED) s = gdx__MapNormalised(s, 0.0, L);
  return gdx__TrimToBaseParm(0, s, closed, sense, t0, range, t);
}

// Maps (u, v) to the base's parameters, evaluates the base through its handle, then corrects the
// signs for reversed directions. The base may itself be trimmed, in which case the dispatch comes
// back here one level down.
MSG_ID gdx__EvalRectTrimSurfDerivs(int flags, const gdx_rect_trim_surf *s, double u, double v,
                                   int n, gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  int cu, cv;
  double r[4];
  if (!st) st = gdx_GetSurfaceClosed(0, s->surface, &cu, &cv);
  if (!st) st = gdx_GetSurfaceParmRange(0, s->surface, r);
  if (st) return st;
  double bu, bv;
  // Only the normalised bit concerns the mapping; the side bits are translated separately below.
  // The base is then called with true parameters, so that bit must not reach it.
  const int pflags = flags & GDX_PARM_NORMALISED;
  if ((st = gdx__TrimDirToBase(pflags, u, cu, s->u_sense, s->u0, s->u1, r, &bu)) ||
      (st = gdx__TrimDirToBase(pflags, v, cv, s->v_sense, s->v0, s->v1, r + 2, &bv)))
    return st;
  /* Against the base the side at a knot is the other one. */
  int side = 0;
  // With sense 0, a request for the left becomes no left bit, and a request without it becomes
  // left. With sense 1 the bit passes unchanged.
  if ((flags & GDX_PARM_LEFT) != 0 ? s->u_sense : !s->u_sense) side |= GDX_PARM_LEFT;
  if ((flags & GDX_PARM_LEFT_V) != 0 ? s->v_sense : !s->v_sense) side |= GDX_PARM_LEFT_V;
  gdx_point T[GDX_SD_ROWS * GDX_SD_COLS];
  if ((st = gdx_EvalSurfaceDerivs(side, s->surface, bu, bv, n, T))) return st;
  for (int b = 0; b <= n; b++)
    for (int a = 0; a + b <= n; a++) {
      // Each derivative along a reversed direction brings a factor of -1, so only odd orders
      // matter and two reversals cancel. With u alone reversed, (1, 0) and (1, 1) change sign
      // while (2, 0) does not; with both reversed, (1, 1) keeps its sign.
      const bool flip = ((a & 1) && !s->u_sense) != ((b & 1) && !s->v_sense);
      for (int c = 0; c < 3; c++) T[GDX_SD(a, b)][c] = flip ? -T[GDX_SD(a, b)][c] : T[GDX_SD(a, b)][c];
    }
  return gdx__PutSurfDerivs(T, n, n, out);
}

MSG_ID gdx__EvalSurfaceDerivs(int flags, const void *rec, double u, double v, int n,
                              gdx_point *out) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF: return gdx__EvalNurbSurfUV(flags, (const gdx_nurb_surf *)rec, u, v, n, n, out);
    case GDX_SPLINE_SURF:
      return gdx__EvalSplineSurfDerivs(flags, (const gdx_spline_surf *)rec, u, v, n, out);
    case GDX_RULED_SURF:
      return gdx__EvalRuledSurfDerivs(flags, (const gdx_ruled_surf *)rec, u, v, n, out);
    case GDX_REV_SURF: return gdx__EvalRevSurfDerivs(flags, (const gdx_rev_surf *)rec, u, v, n, out);
    case GDX_EXT_SURF: return gdx__EvalExtSurfDerivs(flags, (const gdx_ext_surf *)rec, u, v, n, out);
    // From here to the torus, n goes before u and v, unlike in the other calls. A mix-up would
    // still compile, since int and double convert silently.
    case GDX_PLANE: return gdx__EvalPlaneDerivs(flags, (const gdx_plane *)rec, n, u, v, out);
    case GDX_CYLINDER: return gdx__EvalCylinderDerivs(flags, (const gdx_cylinder *)rec, n, u, v, out);
    case GDX_CONE: return gdx__EvalConeDerivs(flags, (const gdx_cone *)rec, n, u, v, out);
    case GDX_SPHERE: return gdx__EvalSphereDerivs(flags, (const gdx_sphere *)rec, n, u, v, out);
    case GDX_TORUS: return gdx__EvalTorusDerivs(flags, (const gdx_torus *)rec, n, u, v, out);
    case GDX_OFFSET_SURF:
      return gdx__EvalOffsetSurfDerivs(flags, (const gdx_offset_surf *)rec, u, v, n, out);
    case GDX_RECT_TRIM_SURF:
      return gdx__EvalRectTrimSurfDerivs(flags, (const gdx_rect_trim_surf *)rec, u, v, n, out);
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
}

MSG_ID gdx_EvalSurfaceDerivs(int flags, MDA_PTR surface, double u, double v, int n,
                             gdx_point *table) {
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_EvalSurfaceDerivs", __LINE__,
                         [&](void *rec) { return gdx__EvalSurfaceDerivs(flags, rec, u, v, n, table); });
}

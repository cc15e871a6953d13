/*
** gdx__offset_pnt.cpp -- points of offset surfaces: the base's point moved
** along its unit normal (the limit normal on a collapsed edge), one entry
** per base kind, the offset point of one spline patch, and a surface's
** unit normal.
*/
#include <cfloat>

#include "geometry/surfaces/gdx_surfaces.h"

// Computes offset points as base point plus distance times unit normal. gdx__PntAndNormal does the
// shared work: it evaluates the base with derivatives and lets the table form of
// gdx__SurfUnitNormal derive the normal, or its limit on a collapsed side. The entries per base
// kind all lead to gdx__OffsetPnt, the spline patch entry repeats the steps on a bare patch, and
// the offset surface entry first checks the parameters and locks its base.
int gdx__NearSide(int flags, double t, double lo, double hi);

/* The surface's point and its unit normal (the limit on a collapsed
** side) at (u, v). */
static MSG_ID gdx__PntAndNormal(int flags, const void *surface, double u, double v, double p[3],
                                double m[3]) {
  double range[4];
  gdx_point D[GDX_SD(0, 3)];
  MSG_ID st = gdx__GetSurfaceParmRange(0, surface, range);
  // A regular normal needs first derivatives only; the second ones are there for the limit, where
  // a first derivative vanishes.
  if (!st) st = gdx__EvalSurfaceDerivs(flags, surface, u, v, 2, D);
  if (st) return st;
  // Tells the normal, for each direction, which end of the range the parameter lies at, so that a
  // limit is taken from inside the surface.
  const int near[2] = {gdx__NearSide(flags, u, range[0], range[1]),
                       gdx__NearSide(flags, v, range[2], range[3])};
  int limit;
  if ((st = gdx__SurfUnitNormal(D, near, m, &limit))) return st;
  for (int c = 0; c < 3; c++) p[c] = D[0][c];
  return 0;
}

MSG_ID gdx__SurfUnitNormal(int flags, const void *surface, double u, double v, double out[3]) {
  double p[3];
  return gdx__PntAndNormal(flags, surface, u, v, p, out);
}

MSG_ID gdx__OffsetPnt(int flags, const void *base, double d, double u, double v, double p[3]) {
  double m[3];
  MSG_ID st = gdx__PntAndNormal(flags, base, u, v, p, m);
  if (st) return st;
  // The distance is signed: d = -0.25 with normal (0, 0, 1) takes height 1 to 0.75. Reversing one
  // direction of the base flips the normal, which is why gdx__ReverseSurfaceParms negates
  // off_distance.
  for (int c = 0; c < 3; c++) p[c] += d * m[c];
  return 0;
}

// The types only give callers a checked signature; the kind is read from the record's header
// further down, so all the bodies are the same.
#define GDX__OFFSET_PNT(name, type)                                                      \
  MSG_ID name(int flags, const type *b, double d, double u, double v, double p[3]) {     \
    return gdx__OffsetPnt(flags, b, d, u, v, p);                                         \
  }
GDX__OFFSET_PNT(gdx__OffsetPntPlane, gdx_plane)
GDX__OFFSET_PNT(gdx__OffsetPntRevSurf, gdx_rev_surf)
GDX__OFFSET_PNT(gdx__OffsetPntRuledSurf, gdx_ruled_surf)
GDX__OFFSET_PNT(gdx__OffsetPntCylinder, gdx_cylinder)
GDX__OFFSET_PNT(gdx__OffsetPntCone, gdx_cone)
GDX__OFFSET_PNT(gdx__OffsetPntSphere, gdx_sphere)
GDX__OFFSET_PNT(gdx__OffsetPntTorus, gdx_torus)
GDX__OFFSET_PNT(gdx__OffsetPntOffsetSurf, gdx_offset_surf)
GDX__OFFSET_PNT(gdx__OffsetPntExtSurf, gdx_ext_surf)
GDX__OFFSET_PNT(gdx__OffsetPntNurbSurf, gdx_nurb_surf)
GDX__OFFSET_PNT(gdx__OffsetPntSplineSurf, gdx_spline_surf)
#undef GDX__OFFSET_PNT

MSG_ID gdx__EvalOffsetSplinePatchPnt(int flags, gdx_point *const *patch, int u_degree, int v_degree,
                                     const double width[2], double d, double u, double v,
                                     double p[3]) {
  (void)flags;
  gdx_point D[GDX_SD(0, 3)];
  MSG_ID st = gdx__EvalSplinePatchDerivs(patch, u_degree, v_degree, 2, 2, u, v, D);
  if (st) return st;
  // A patch knows only its own width, so the nearer end is chosen by halves: with width 4, u = 1
  // gives -1 and u = 3 gives 1, the middle counting as the lower end.
  const int near[2] = {u <= width[0] / 2 ? -1 : 1, v <= width[1] / 2 ? -1 : 1};
  double m[3];
  int limit;
  if ((st = gdx__SurfUnitNormal(D, near, m, &limit))) return st;
  for (int c = 0; c < 3; c++) p[c] = D[0][c] + d * m[c];
  return 0;
}

MSG_ID gdx__EvalOffsetSurfPnt(int flags, const gdx_offset_surf *s, double u, double v, double p[3]) {
  double range[4];
  MSG_ID st = gdx_GetSurfaceParmRange(0, s->surface, range);
  if (st) return st;
  const double ur[2] = {range[0], range[1]}, vr[2] = {range[2], range[3]};
  // An offset surface has the parameter range of its base, so (u, v) are checked against that and
  // passed on under the same flags.
  if ((st = gdx__CheckSurfaceParms(flags, &u, &v, ur, vr))) return st;
  const double dist = s->off_distance;
  return gdx__WithLocked(s->surface, GDX_ENTITYNOTSURFACE, "gdx__EvalOffsetSurfPnt", __LINE__,
                         [&](void *base) -> MSG_ID {
                           // The record's kind is checked before anything reads it as a surface;
                           // the base stays locked while the point is computed.
                           if (!GDX_IS_SURFACE(((const gdx_header *)base)->dtf))
                             return gdx__Error(GDX_ENTITYNOTSURFACE);
                           return gdx__OffsetPnt(flags, base, dist, u, v, p);
                         });
}

/*
** gdx__ApproxOffsetSurf.cpp -- approximation of an offset surface: the
** mesh of the offset's iso-lines over each base kind (sampled as single
** lines are), a sphere's or a torus's as the concentric surface of the
** offset radius; or (grid layout) the points of two parameter lists read
** off the offset's own iso-lines, evaluated all at once.  Nested offsets
** add their distances on the way down to the first base that is not one.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"

namespace {

/* Deeper nesting than this is taken for a damaged (cyclic) chain. */
const int kMaxNesting = 64;

/* The offset by d of a base, as one record for the line samplers. */
struct Offset {
  const void *base;
  double d;
};

MSG_ID OffsetLine(const void *o, int direction, double c) {
  const Offset *f = (const Offset *)o;
  return gdx__SampleOffsetByBase(GDX_PARM_NORMALISED, f->base, f->d, direction, c, 0.0, 1.0);
}

/* The mesh of U lines of fixed u, then V lines of fixed v, each sampled
** over the whole running range. */
MSG_ID Lines(const void *base, double d) {
  const Offset f{base, d};
  return gdx__LayIsoLines([&f](int direction, double c) { return OffsetLine(&f, direction, c); });
}

/* The grid: under method 0 evenly spread lists; otherwise u from the
** lines at v = 0 and v = 1, v from the lines at every such u, and u again
** from the lines at the inner values of v. */
MSG_ID Grid(const void *base, double d) {
  const Offset f{base, d};
  gdx__grid_lists g;
  MSG_ID st;
  if (gdx__approx_top->method == GDX_APPROX_NUM_POINTS) {
    const int n = gdx__SettingsCount(false, false);
    g.U = (double *)gdx__Malloc(sizeof(double) * (size_t)n);
    g.V = (double *)gdx__Malloc(sizeof(double) * (size_t)n);
    if (!g.U || !g.V) return gdx__NoMemory();
    for (int k = 0; k < n; k++) g.U[k] = g.V[k] = gdx__StepParm(0.0, 1.0, k, n);
    g.nu = g.nv = n;
  } else {
    if ((st = gdx__MergeLineParms(OffsetLine, &f, 1, 0.0, 1, nullptr, &g.nu, &g.U)) ||
        (st = gdx__MergeLineParms(OffsetLine, &f, 1, 1.0, 1, nullptr, &g.nu, &g.U)))
      return st;
    for (int k = 0; k < g.nu; k++)
      if ((st = gdx__MergeLineParms(OffsetLine, &f, 0, g.U[k], 2, nullptr, &g.nv, &g.V))) return st;
    for (int l = 1; l + 1 < g.nv; l++)
      if ((st = gdx__MergeLineParms(OffsetLine, &f, 1, g.V[l], 1, nullptr, &g.nu, &g.U))) return st;
    if ((st = gdx__GridListEnds(&g))) return st;
  }
  return gdx__LayGridPoints(g.U, g.nu, g.V, g.nv, [&](double *out) {
    MSG_ID e = 0;
    for (int k = 0; !e && k < g.nu; k++)
      for (int l = 0; !e && l < g.nv; l++)
        e = gdx__OffsetSurfPntByBase(GDX_PARM_NORMALISED, base, d, g.U[k], g.V[l],
                                     out + 3 * ((size_t)k * g.nv + l));
    return e;
  });
}

/* The offset radius of a sphere or a torus tube: the normal (Su x Sv)
** points away from the centre wherever the radius and, for a torus, the
** major radius have one sign. */
MSG_ID OffsetRadius(double r, double side, double d, double *out) {
  *out = r + side * d;
  if (!std::isfinite(*out)) return gdx__Error(GDX_BADDATA);
  if (!(std::fabs(*out) > ZERO_TOL)) return msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);
  return 0;
}

MSG_ID Dispatch(const void *base, double d, int depth, bool grid) {
  const DTF kind = ((const gdx_header *)base)->dtf;
  switch (kind) {
    case GDX_OFFSET_SURF: return gdx__ApproxOffsetOfOffsetSurf((const gdx_offset_surf *)base, d, depth + 1, grid);
    case GDX_SPHERE:
      if (!depth) return gdx__ApproxOffsetSphere((const gdx_sphere *)base, d, grid);
      break;
    case GDX_TORUS:
      if (!depth) return gdx__ApproxOffsetTorus((const gdx_torus *)base, d, grid);
      break;
    case GDX_NURB_SURF:
    case GDX_SPLINE_SURF:
    case GDX_RULED_SURF:
    case GDX_REV_SURF:
    case GDX_EXT_SURF:
    case GDX_PLANE:
      if (grid) return Grid(base, d);
      switch (kind) {
        case GDX_NURB_SURF: return gdx__ApproxOffsetNurbSurf((const gdx_nurb_surf *)base, d);
        case GDX_SPLINE_SURF: return gdx__ApproxOffsetSplineSurf((const gdx_spline_surf *)base, d);
        case GDX_RULED_SURF: return gdx__ApproxOffsetRuledSurf((const gdx_ruled_surf *)base, d);
        case GDX_REV_SURF: return gdx__ApproxOffsetRevSurf((const gdx_rev_surf *)base, d);
        case GDX_EXT_SURF: return gdx__ApproxOffsetExtSurf((const gdx_ext_surf *)base, d);
        default: return gdx__ApproxOffsetPlane((const gdx_plane *)base, d);
      }
    default: break;
  }
  return gdx__Error(GDX_IS_SURFACE(kind) ? GDX_ENTITYNOTSUPPORTED : GDX_ENTITYNOTSURFACE);
}

MSG_ID Approx(const gdx_offset_surf *s, bool grid) {
  if (!gdx__approx_top) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  /* The run start as it was, whichever approximator ran and however it
  ** ended. */
  gdx__RunStartGuard keep;
  return gdx__ApproxOffsetOfOffsetSurf(s, 0.0, 0, grid);
}

}  // namespace

MSG_ID gdx__ApproxOffsetPlane(const gdx_plane *b, double d) { return Lines(b, d); }
MSG_ID gdx__ApproxOffsetExtSurf(const gdx_ext_surf *b, double d) { return Lines(b, d); }
MSG_ID gdx__ApproxOffsetRevSurf(const gdx_rev_surf *b, double d) { return Lines(b, d); }
MSG_ID gdx__ApproxOffsetRuledSurf(const gdx_ruled_surf *b, double d) { return Lines(b, d); }

MSG_ID gdx__ApproxOffsetSplineSurf(const gdx_spline_surf *b, double d) {
  if (b->nusegs < 1 || b->nvsegs < 1) return 0; /* no patch, no point */
  return Lines(b, d);
}

MSG_ID gdx__ApproxOffsetNurbSurf(const gdx_nurb_surf *b, double d) {
  MSG_ID st = gdx__CheckNurbSurf(b);
  if (st) return st;
  return gdx__LayIsoLines([b, d](int direction, double c) { return gdx__NurbMeshLine(b, direction, c, &d); });
}

MSG_ID gdx__ApproxOffsetSphere(const gdx_sphere *b, double d, bool grid) {
  gdx_sphere copy = *b;
  MSG_ID st = OffsetRadius(b->radius, 1.0, d, &copy.radius);
  if (st) return st;
  return grid ? gdx__ApproxSphereGrid(0, &copy) : gdx__ApproxSphere(0, &copy);
}

MSG_ID gdx__ApproxOffsetTorus(const gdx_torus *b, double d, bool grid) {
  gdx_torus copy = *b;
  const double side = (b->min_radius < 0.0) != (b->maj_radius < 0.0) ? -1.0 : 1.0;
  MSG_ID st = OffsetRadius(b->min_radius, side, d, &copy.min_radius);
  if (st) return st;
  return grid ? gdx__ApproxTorusGrid(0, &copy) : gdx__ApproxTorus(0, &copy);
}

MSG_ID gdx__ApproxOffsetOfOffsetSurf(const gdx_offset_surf *inner, double d, int depth, bool grid) {
  const double sum = d + inner->off_distance;
  if (!std::isfinite(sum) || depth > kMaxNesting) return gdx__Error(GDX_BADDATA);
  return gdx__WithLocked(inner->surface, GDX_ENTITYNOTSURFACE, "gdx__ApproxOffsetOfOffsetSurf", __LINE__,
                         [&](void *base) { return Dispatch(base, sum, depth, grid); });
}

MSG_ID gdx__ApproxOffsetSurf(int flags, const gdx_offset_surf *s) {
  const gdx_approx_ws *ws = gdx__approx_top;
  if (ws && ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__ApproxOffsetSurfMesh(flags, s);
  return Approx(s, false);
}

MSG_ID gdx__ApproxOffsetSurfMesh(int, const gdx_offset_surf *s) { return Approx(s, true); }

/*
** gdx__ApproxSurface.cpp -- the dispatch of a locked surface record to the
** approximator of its kind, with MODEL_SPACE_PNT_TOL lowered to a
** hundredth of the workspace tolerance while it runs.
**
** Rectangular trimmed surfaces are approximated through the plain
** surface covering them.  A curve bounded surface whose boundary lay
** farther off its surface than MODEL_SPACE_PNT_TOL is reported with that
** distance (CURVENOTONSURF, a warning) when the settings' word 18 asks
** for it.
*/
#include "geometry/approx/gdx_approx.h"

typedef MSG_ID (*gdx__surface_approximator)(int flags, const void *surface);

template <typename R, MSG_ID (*fn)(int, const R *)>
static MSG_ID gdx__As(int flags, const void *surface) {
  return fn(flags, (const R *)surface);
}

/* By kind number - 10 (NURB surface .. rectangular trimmed surface). */
static const gdx__surface_approximator gdx__surface_approximators[12] = {
    gdx__As<gdx_nurb_surf, gdx__ApproxNurbSurf>,
    gdx__As<gdx_spline_surf, gdx__ApproxSplineSurf>,
    gdx__As<gdx_ruled_surf, gdx__ApproxRuledSurf>,
    gdx__As<gdx_rev_surf, gdx__ApproxRevSurf>,
    gdx__As<gdx_ext_surf, gdx__ApproxExtSurf>,
    gdx__As<gdx_plane, gdx__ApproxPlane>,
    gdx__As<gdx_cylinder, gdx__ApproxCylinder>,
    gdx__As<gdx_cone, gdx__ApproxCone>,
    gdx__As<gdx_sphere, gdx__ApproxSphere>,
    gdx__As<gdx_torus, gdx__ApproxTorus>,
    gdx__As<gdx_offset_surf, gdx__ApproxOffsetSurf>,
    gdx__As<gdx_rect_trim_surf, gdx__ApproxRectTrimSurf>,
};
/* Curve bounded surfaces. */
static MSG_ID gdx__ApproxCBSReported(int flags, const void *surface) {
  gdx_approx_ws *ws = gdx__approx_top;
  double deviation = 0.0;
  MSG_ID st = gdx__ApproxCBS(flags, (const gdx_curve_bounded_surf *)surface, &deviation);
  if (st && !gdx__IsApproxWarning(st)) return st;
  if (deviation > MODEL_SPACE_PNT_TOL && gdx__approx_top == ws && ws->settings && ws->settings->report_off_surface) {
    const MSG_ID w = msg_Issue(0, GDX_CURVENOTONSURF, GDX__WARNING, deviation);
    if (!st) st = w;
  }
  return st;
}
static const gdx__surface_approximator gdx__cbs_approximator = gdx__ApproxCBSReported;

MSG_ID gdx__ApproxSurface(int flags, const void *surface) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  gdx__ModelTolGuard lowered(ws->tolerance);
  const DTF kind = ((const gdx_header *)surface)->dtf;
  gdx__surface_approximator fn;
  if (GDX_IS_SURFACE(kind))
    fn = gdx__surface_approximators[(kind >> 16) - (GDX_NURB_SURF >> 16)];
  else if (kind == GDX_CURVE_BOUNDED_SURF)
    fn = gdx__cbs_approximator;
  else
    return gdx__Error(GDX_ENTITYNOTSURFACE);
  if (!fn) return gdx__Error(GDX_ENTITYNOTSUPPORTED);
  return fn(flags, surface);
}

/*
** gdx__ProjectPointAnalytic.cpp -- projection onto planes, cylinders,
** cones, spheres and tori in closed form, from the point's coordinates in
** the surface's frame.
**
** Decisions: a cone whose tan(angle) is not finite is DEGEN_PARM; with
** tan(angle) 0 (no apex) the apex test is skipped and the generator is the
** cylinder's.  The foot is computed in the same frame the evaluators use
** (the stored axis and reference vectors, the third axis their unit cross
** product), so unbounded planes, cylinders and cones give their points for
** any parameters.
*/
#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {
struct gdx__Frame3 {
  const double *c, *A, *X;
  double Y[3];
  /* c + a X + b Y + h A */
  void At(double a, double b, double h, double out[3]) const {
    for (int i = 0; i < 3; i++) out[i] = c[i] + a * X[i] + b * Y[i] + h * A[i];
  }
};
}  // namespace

MSG_ID gdx__ProjectPointAnalytic(int flags, const void *rec, const double P[3], double point[3],
                                 double *u_out, double *v_out) {
  const DTF kind = ((const gdx_header *)rec)->dtf;
  const double *c, *A, *X;
  switch (kind) {
    case GDX_PLANE: {
      const gdx_plane *s = (const gdx_plane *)rec;
      c = s->center, A = s->axis_vec, X = s->ref_vec;
      break;
    }
    case GDX_CYLINDER: {
      const gdx_cylinder *s = (const gdx_cylinder *)rec;
      c = s->center, A = s->axis_vec, X = s->ref_vec;
      break;
    }
    case GDX_CONE: {
      const gdx_cone *s = (const gdx_cone *)rec;
      c = s->center, A = s->axis_vec, X = s->ref_vec;
      break;
    }
    case GDX_SPHERE: {
      const gdx_sphere *s = (const gdx_sphere *)rec;
      c = s->center, A = s->axis_vec, X = s->ref_vec;
      break;
    }
    case GDX_TORUS: {
      const gdx_torus *s = (const gdx_torus *)rec;
      c = s->center, A = s->axis_vec, X = s->ref_vec;
      break;
    }
    default: return gdx__Error(GDX_NOT_ANAL_SURF);
  }
  gdx__Frame3 f{c, A, X, {0.0, 0.0, 0.0}};
  double w[3];
  mth_VecCross(A, X, w);
  const double len = mth_VecLength(3, w);
  if (!(len > 0.0) || !std::isfinite(len)) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < 3; i++) f.Y[i] = w[i] / len;
  double d[3];
  mth_VecSub(3, P, c, d);
  const double x = mth_VecDot(3, d, X), y = mth_VecDot(3, d, f.Y), z = mth_VecDot(3, d, A);

  double u = 0.0, v = 0.0, p[3];
  bool bounded = true;
  switch (kind) {
    case GDX_PLANE: {
      const gdx_plane *s = (const gdx_plane *)rec;
      u = x;
      v = y;
      bounded = !(s->u_parm <= 0.0 && s->v_parm <= 0.0);
      if (bounded) {
        u = std::clamp(u, 0.0, std::max(s->u_parm, 0.0));
        v = std::clamp(v, 0.0, std::max(s->v_parm, 0.0));
      }
      f.At(u, v, 0.0, p);
      break;
    }
    case GDX_CYLINDER: {
      const gdx_cylinder *s = (const gdx_cylinder *)rec;
      u = mth_Angle2D(y, x);
      v = z;
      bounded = s->top_parm > 0.0;
      if (bounded) v = std::clamp(v, 0.0, s->top_parm);
      f.At(s->radius * std::cos(u), s->radius * std::sin(u), v, p);
      break;
    }
    case GDX_CONE: {
      const gdx_cone *s = (const gdx_cone *)rec;
      const double t = std::tan(s->angle), rad = s->radius;
      if (!std::isfinite(t) || !std::isfinite(rad)) return gdx__Error(GDX_DEGEN_PARM);
      /* Beyond the apex the nearest generator is the opposite one. */
      const bool beyond = t != 0.0 && rad / t + z < 0.0;
      u = beyond ? mth_Angle2D(-y, -x) : mth_Angle2D(y, x);
      const double cu = std::cos(u), su = std::sin(u);
      const double a[3] = {rad * cu, rad * su, 0.0}, dir[3] = {t * cu, t * su, 1.0};
      const double q[3] = {x - a[0], y - a[1], z};
      v = mth_VecDot(3, q, dir) / mth_VecDot(3, dir, dir);
      bounded = s->top_parm > 0.0;
      if (bounded) v = std::clamp(v, 0.0, s->top_parm);
      const double R = rad + v * t;
      f.At(R * cu, R * su, v, p);
      break;
    }
    case GDX_SPHERE: {
      const gdx_sphere *s = (const gdx_sphere *)rec;
      u = mth_Angle2D(y, x);
      const double rho = std::hypot(x, y);
      v = std::atan2(std::fabs(z), rho);
      if (z < 0.0) v = -v;
      const double r = s->radius;
      f.At(r * std::cos(v) * std::cos(u), r * std::cos(v) * std::sin(u), r * std::sin(v), p);
      break;
    }
    case GDX_TORUS: {
      const gdx_torus *s = (const gdx_torus *)rec;
      v = mth_Angle2D(-y, x);
      const double rho = std::hypot(x, y);
      u = mth_Angle2D(z, rho - s->maj_radius);
      const double G = s->maj_radius + s->min_radius * std::cos(u);
      f.At(G * std::cos(v), -G * std::sin(v), s->min_radius * std::sin(u), p);
      break;
    }
  }
  for (int i = 0; i < 3; i++)
    if (!std::isfinite(p[i])) return gdx__Error(GDX_BADDATA);
  if ((flags & GDX_PARM_NORMALISED) && bounded) {
    double range[4];
    MSG_ID st = gdx__GetSurfaceParmRange(0, rec, range);
    if (st) return st;
    u = range[1] > range[0] ? gdx__NormaliseSnap(u, range[0], range[1]) : 0.0;
    v = range[3] > range[2] ? gdx__NormaliseSnap(v, range[2], range[3]) : 0.0;
  }
  std::copy(p, p + 3, point);
  *u_out = u;
  *v_out = v;
  return 0;
}

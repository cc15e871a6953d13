/*
** gdx__GetSurfaceParmRange.cpp -- the parameter range of a surface
** record by kind: u0, u1, v0, v1.
*/
#include <cfloat>
#include <numbers>

#include "geometry/surfaces/gdx_surfaces.h"

static void gdx__SetRange(double range[4], double u0, double u1, double v0, double v1) {
  range[0] = u0;
  range[1] = u1;
  range[2] = v0;
  range[3] = v1;
}

/* The length of a trimmed stretch from a to b in the sense's direction
** over the base's range [lo, hi].  A stretch across the seam of a closed
** base comes out negative (or beyond the period) and is wrapped by the
** period; a trim of an open base never crosses its ends, so the wrap
** leaves it alone. */
static double gdx__TrimmedLength(double a, double b, int sense, double lo, double hi) {
  const double range[2] = {lo, hi};
  double s;
  gdx__BaseToTrimParm(0, b, 1, sense, a, range, &s);
  return s;
}

MSG_ID gdx__GetSurfaceParmRange(int flags, const void *rec, double range[4]) {
  const double D = DBL_MAX, pi = std::numbers::pi;
  double r[4];
  MSG_ID st = 0;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF: {
      const gdx_nurb_surf *s = (const gdx_nurb_surf *)rec;
      gdx__SetRange(r, s->u_bounds[0], s->u_bounds[1], s->v_bounds[0], s->v_bounds[1]);
      break;
    }
    case GDX_SPLINE_SURF: {
      const gdx_spline_surf *s = (const gdx_spline_surf *)rec;
      if (s->nusegs < 1 || s->nvsegs < 1 || !s->ubrkpt || !s->vbrkpt) return gdx__Error(GDX_BADDATA);
      gdx__SetRange(r, s->ubrkpt[0], s->ubrkpt[s->nusegs], s->vbrkpt[0], s->vbrkpt[s->nvsegs]);
      break;
    }
    case GDX_RULED_SURF: gdx__SetRange(r, 0.0, 1.0, 0.0, 1.0); break;
    case GDX_REV_SURF: {
      const gdx_rev_surf *s = (const gdx_rev_surf *)rec;
      double c[2];
      if ((st = gdx_GetCurveParmRange(0, s->gen_curve, c))) return st;
      gdx__SetRange(r, c[0], c[1], s->start_angle, s->end_angle);
      break;
    }
    case GDX_EXT_SURF: {
      const gdx_ext_surf *s = (const gdx_ext_surf *)rec;
      if (s->v_parm > 0.0) {
        gdx__SetRange(r, 0.0, 1.0, 0.0, s->v_parm);
      } else {
        double c[2];
        if ((st = gdx_GetCurveParmRange(0, s->gen_curve, c))) return st;
        gdx__SetRange(r, c[0], c[1], -D, D);
      }
      break;
    }
    case GDX_PLANE: {
      const gdx_plane *s = (const gdx_plane *)rec;
      if (s->u_parm >= 0.0)
        gdx__SetRange(r, 0.0, s->u_parm, 0.0, s->v_parm);
      else
        gdx__SetRange(r, -D, D, -D, D);
      break;
    }
    case GDX_CYLINDER: {
      const gdx_cylinder *s = (const gdx_cylinder *)rec;
      gdx__SetRange(r, 0.0, 2 * pi, s->top_parm >= 0.0 ? 0.0 : -D, s->top_parm >= 0.0 ? s->top_parm : D);
      break;
    }
    case GDX_CONE: {
      const gdx_cone *s = (const gdx_cone *)rec;
      gdx__SetRange(r, 0.0, 2 * pi, s->top_parm >= 0.0 ? 0.0 : -D, s->top_parm >= 0.0 ? s->top_parm : D);
      break;
    }
    case GDX_SPHERE: gdx__SetRange(r, 0.0, 2 * pi, -pi / 2, pi / 2); break;
    case GDX_TORUS: gdx__SetRange(r, 0.0, 2 * pi, 0.0, 2 * pi); break;
    case GDX_OFFSET_SURF:
      if ((st = gdx_GetSurfaceParmRange(flags, ((const gdx_offset_surf *)rec)->surface, r))) return st;
      break;
    case GDX_RECT_TRIM_SURF: {
      const gdx_rect_trim_surf *s = (const gdx_rect_trim_surf *)rec;
      double b[4];
      if ((st = gdx_GetSurfaceParmRange(flags, s->surface, b))) return st;
      gdx__SetRange(r, 0.0, gdx__TrimmedLength(s->u0, s->u1, s->u_sense, b[0], b[1]), 0.0,
                    gdx__TrimmedLength(s->v0, s->v1, s->v_sense, b[2], b[3]));
      break;
    }
    default: return gdx__Error(GDX_ENTITYNOTSURFACE);
  }
  for (int i = 0; i < 4; i++) range[i] = r[i];
  return 0;
}

/*
** gdx_TransformSurface.cpp -- moves, turns or mirrors a stored surface in
** place by a 3 x 4 matrix.
*/
#include <cmath>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

namespace {

/* Plane and the analytic kinds: the frame moved; a mirror turns only a
** plane (its normal flips), the others keep their handedness in their
** parametrisation and are refused. */
MSG_ID gdx__TransformAnalyticSurf(void *rec, const double m[12], double det, bool *changed) {
  const DTF kind = ((const gdx_header *)rec)->dtf;
  if (det < 0.0 && kind != GDX_PLANE) return gdx__Error(GDX_NEG_DET_MATRIX);
  /* Every analytic record starts with centre, axis and reference. */
  double *c = ((gdx_plane *)rec)->center, *a = ((gdx_plane *)rec)->axis_vec, *x = ((gdx_plane *)rec)->ref_vec;
  gdx_TransformPoints(0, 1, m, c, c);
  gdx_TransformPoints(GDX_XFORM_VECTORS, 1, m, a, a);
  gdx_TransformPoints(GDX_XFORM_VECTORS, 1, m, x, x);
  if (kind == GDX_PLANE && det < 0.0)
    for (int i = 0; i < 3; i++) a[i] = -a[i];
  *changed = true;
  return 0;
}

MSG_ID gdx__TransformSplineSurf(gdx_spline_surf *s, const double m[12], bool *changed) {
  MSG_ID st = gdx__CheckSplineSurf(s);
  if (st) return st;
  for (int i = 0; i < s->nusegs; i++)
    for (int j = 0; j < s->nvsegs; j++) {
      gdx_point **pt = s->poly_surf[i][j].patches;
      for (int b = 0; b < s->v_order; b++)
        for (int a = 0; a < s->u_order; a++)
          gdx_TransformPoints(a + b == 0 ? 0 : GDX_XFORM_VECTORS, 1, m, pt[b][a], pt[b][a]);
    }
  *changed = true;
  return 0;
}

MSG_ID gdx__TransformNurbSurf(gdx_nurb_surf *s, const double m[12], bool *changed) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  const int n = s->num_of_u_ctrl_pts * s->num_of_v_ctrl_pts;
  gdx__TransformCtrlPnts(0, n, m, s->rational, s->ctrl_pts[0], s->ctrl_pts[0]);
  *changed = true;
  return 0;
}

}  // namespace

MSG_ID gdx_TransformSurface(int flags, MDA_PTR surface, const double m[12]) {
  (void)flags;
  if (!m || !gcr__Finite(12, m)) return gdx__Error(GDX_BADDATA);
  void *rec;
  if (gdx__ForeignPtr(surface)) return gdx__Error(GDX_ENTITYNOTSURFACE);
  MSG_ID st = mda_LockEntity(MDA_LOCK_WRITE, surface, &rec);
  if (st) return st;
  const double det = gdx__MatrixDet(m);
  bool changed = false;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_PLANE: case GDX_CYLINDER: case GDX_CONE: case GDX_SPHERE: case GDX_TORUS:
      st = gdx__TransformAnalyticSurf(rec, m, det, &changed);
      break;
    case GDX_REV_SURF: {
      /* A revolution stays one only under a similarity; under a mirror
      ** the turn runs the other way about the moved axis, so the axis
      ** flips and every angle keeps its point. */
      gdx_rev_surf *s = (gdx_rev_surf *)rec;
      if (!(gdx__UniformScale(m) > 0.0)) {
        st = gdx__Error(GDX_BADDATA);
        break;
      }
      if ((st = gdx_TransformCurve(0, s->gen_curve, m))) break;
      gdx_TransformPoints(0, 1, m, s->revolve_pnt, s->revolve_pnt);
      gdx_TransformPoints(GDX_XFORM_VECTORS, 1, m, s->revolve_vec, s->revolve_vec);
      if (det < 0.0)
        for (double &v : s->revolve_vec) v = -v;
      changed = true;
      break;
    }
    case GDX_EXT_SURF: {
      gdx_ext_surf *s = (gdx_ext_surf *)rec;
      if ((st = gdx_TransformCurve(0, s->gen_curve, m))) break;
      gdx_TransformPoints(GDX_XFORM_VECTORS, 1, m, s->extrude_vec, s->extrude_vec);
      changed = true;
      break;
    }
    case GDX_RULED_SURF: {
      /* The second rail failing puts the first back. */
      gdx_ruled_surf *s = (gdx_ruled_surf *)rec;
      if ((st = gdx_TransformCurve(0, s->first_curve, m))) break;
      if (s->second_curve != s->first_curve && (st = gdx_TransformCurve(0, s->second_curve, m))) {
        double inv[12];
        gdx__InvertMatrix(m, inv);
        gdx_TransformCurve(0, s->first_curve, inv);
      }
      break;
    }
    case GDX_OFFSET_SURF: {
      gdx_offset_surf *s = (gdx_offset_surf *)rec;
      st = gdx_TransformSurface(0, s->surface, m);
      /* A mirror turns the base's normal against the moved one: the
      ** distance changes sign so the offset lands where it was, moved. */
      if (!st && det < 0.0) {
        s->off_distance = -s->off_distance;
        changed = true;
      }
      break;
    }
    case GDX_RECT_TRIM_SURF: st = gdx_TransformSurface(0, ((gdx_rect_trim_surf *)rec)->surface, m); break;
    case GDX_SPLINE_SURF: st = gdx__TransformSplineSurf((gdx_spline_surf *)rec, m, &changed); break;
    case GDX_NURB_SURF: st = gdx__TransformNurbSurf((gdx_nurb_surf *)rec, m, &changed); break;
    default: st = gdx__Error(GDX_ENTITYNOTSURFACE); break;
  }
  if (mda_UnlockEntity(changed ? MDA_UNLOCK_MODIFIED : 0, surface)) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx_TransformSurface", __LINE__);
    return st ? st : un;
  }
  return st;
}

/*
** gdx_GetCurvePlane.cpp -- the plane a curve lies in: whether it is planar,
** whether that plane is parallel to z = 0, its offset d and unit normal n
** (the plane holds the points p with n . p = d).
**
** Decisions: trim curves answer their base's plane, as offset curves do;
** the depth of an arc or conic placed by a matrix that turns its plane
** over (normal (0, 0, -1)) counts downwards, so d is the plane's real z.
*/
#include <cmath>
#include <new>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/mth/mth.h"

// Works out a curve's plane by kind and reports it through four outputs: a planar flag, a flag for
// planes parallel to z = 0, the offset and the unit normal. The record worker clears the outputs
// first, so helpers that find no plane simply leave them alone. Arcs and conics use their matrix,
// NURB curves recomputed flags, splines a temporary NURB, polylines their stored flags, and
// composites a plane test on sampled points. Offset and trim curves recurse through the public
// entry. This helper writes the answer for planes parallel to z = 0.
static void gdx__SetXY(int planar, double d, double sign, int *p, int *xy, double *offset,
                       double normal[3]) {
  *p = planar;
  *xy = 1;
  *offset = d;
  normal[0] = normal[1] = 0.0;
  normal[2] = sign < 0.0 ? -1.0 : 1.0;
}

/* Arcs and conics: their own plane z = depth, placed by the matrix. */
static void gdx__FramedPlane(const double *m, double depth, int *planar, int *xy, double *offset,
                             double normal[3]) {
  if (!m) {
    gdx__SetXY(1, depth, 1.0, planar, xy, offset, normal);
    return;
  }
  // The matrix is three rows of four: entries 2, 6 and 10 are the image of the z axis, 3, 7 and 11
  // the translation. A point of the plane is the translation plus depth times n, so with a unit n
  // the offset is n . translation + depth.
  const double n[3] = {m[2], m[6], m[10]};
  if (1.0 - std::fabs(n[2]) > NORMAL_MAG_TOL) {
    *planar = 1;
    *xy = 0;
    *offset = m[3] * n[0] + m[7] * n[1] + m[11] * n[2] + depth;
    for (int k = 0; k < 3; k++) normal[k] = n[k];
    return;
  }
  // The normal is reported as +z even when the frame is turned over, so the depth changes sign
  // instead: translation z 5 and depth 2 give 7 upright and 3 turned over.
  gdx__SetXY(1, m[11] + (n[2] < 0.0 ? -depth : depth), 1.0, planar, xy, offset, normal);
}

static MSG_ID gdx__NurbPlane(const gdx_nurb_curve *src, double tol, int *planar, int *xy,
                             double *offset, double normal[3]) {
  gdx_nurb_curve c = *src; /* the flags are recomputed on a copy */
  MSG_ID st = gdx__NurbCurvePlaneFlags(0, &c, tol);
  if (st) return st;
  double first[3];
  gdx__NurbCtrlPnt3D(&c, 0, first);
  const double *q = c.ctrl_pts;
  // Rational control points hold z multiplied by the weight, so it is divided out; z = 6 with
  // weight 2 lies at 3.
  const double z = q[2] / (c.rational ? q[3] : 1.0);
  const double *n = c.plane_normal;
  // True when the normal runs along the z axis in either direction.
  const bool vertical = 1.0 - std::fabs(n[2]) < NORMAL_MAG_TOL;
  if (c.xy_planar || vertical) {
    // The offset follows the normal's sign to keep n . p = d: at z = 3 a normal of (0, 0, -1)
    // gives d = -3.
    const double sign = n[2] < 0.0 ? -1.0 : 1.0;
    gdx__SetXY(c.planar ? 1 : 0, sign * z, sign, planar, xy, offset, normal);
    return 0;
  }
  // A curve that is not planar keeps the zeros set by the record worker and still returns success.
  if (c.planar) {
    *planar = 1;
    *offset = mth_VecDot(3, n, first);
    for (int k = 0; k < 3; k++) normal[k] = n[k];
  }
  return 0;
}

static MSG_ID gdx__CompPlane(const gdx_comp_curve *c, double tol, int *planar, int *xy,
                             double *offset, double normal[3]) {
  gdx_approx_stack_desc desc;
  MSG_ID st = gdx_GetApproxStackSpec(0, &desc);
  if (st) return st;
  // Remembered before the push, so that popping back to it removes whatever this function and the
  // approximation left on the stack.
  const int depth = gdx__ApproxDepth();
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc))) return st;
  if (!(st = gdx_SetApproxMethod(GDX_APPROX_PNTS_PER_SEG)) && !(st = gdx_SetApproxTolerance(0.0)) &&
      !(st = gdx_SetApproxPntsPerSeg(20))) {
    st = gdx__ApproxCurve(0, c);
    // Approximation warnings are accepted; the points are still used for the plane test.
    if (gdx__IsApproxWarning(st)) st = 0;
  }
  // The top workspace is read only if the stack is exactly one level deeper than before.
  if (!st && gdx__ApproxDepth() == depth + 1) {
    const gdx_approx_ws *ws = gdx__approx_top;
    if (ws->count < 1) {
      st = gdx__Error(GDX_NOAPPROXDATA);
    } else {
      /* The plane test takes its plane from the first three points: they
      ** must span it, which the points of a straight first member do not. */
      const int N = ws->count;
      std::vector<double> pts;
      try {
        // Room for all points plus the three leading ones is reserved at once, so the later
        // inserts need no allocation and this is the only place that has to catch a failure.
        pts.reserve(3 * ((size_t)N + 3));
      } catch (const std::bad_alloc &) {
        gdx__PopApproxTo(depth);
        return gdx__NoMemory();
      }
      const gdx_point *q = ws->points;
      // The three leading points are the first, the one farthest from it, and the one farthest
      // from the line through those two. For (0,0), (1,0), (2,0), (2,1) the farthest is (2,1);
      // (2,0) lies about 0.89 off that line and (1,0) about 0.45, so (2,0) is the third.
      int far = 0, off = 0;
      for (int i = 1; i < N; i++)
        if (mth_DistanceSq(3, q[i], q[0]) > mth_DistanceSq(3, q[far], q[0])) far = i;
      double best = -1.0;
      for (int i = 1; i < N; i++) {
        const double h = mth_DistancePointToLine(1, 3, q[i], q[0], q[far], nullptr, nullptr);
        if (h > best) {
          best = h;
          off = i;
        }
      }
      for (int i : {0, far, off}) pts.insert(pts.end(), q[i], q[i] + 3);
      for (int i = 0; i < N; i++) pts.insert(pts.end(), q[i], q[i] + 3);
      double n[3] = {0.0, 0.0, 1.0}, d = 0.0;
      const int r = mth_PlaneOfPoints(0, pts.data(), N + 3, tol, n, &d);
      // A result of 1 with a tilted normal gives a general plane. Results 0 and -1 leave the
      // cleared outputs. Everything else is reported as parallel to z = 0, and a negative result
      // there clears the planar flag and takes the first point's z as offset.
      if (r == 1 && 1.0 - std::fabs(n[2]) > NORMAL_MAG_TOL) {
        *planar = 1;
        *offset = d;
        for (int k = 0; k < 3; k++) normal[k] = n[k];
      } else if (r != 0 && r != -1) {
        gdx__SetXY(r > 0, r > 0 ? d : ws->points[0][2], 1.0, planar, xy, offset, normal);
      }
    }
  }
  // Failures after the push also arrive here, except the allocation failure, which pops for
  // itself.
  gdx__PopApproxTo(depth);
  return st;
}

MSG_ID gdx__GetCurvePlane(int flags, const void *rec, double tol, int *planar, int *xy,
                          double *offset, double normal[3]) {
  *planar = *xy = 0;
  *offset = 0.0;
  normal[0] = normal[1] = normal[2] = 0.0;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_CONIC: {
      const gdx_conic *c = (const gdx_conic *)rec;
      gdx__FramedPlane(c->matrix, c->coeffs[4], planar, xy, offset, normal);
      return 0;
    }
    case GDX_ARC: {
      const gdx_arc *a = (const gdx_arc *)rec;
      gdx__FramedPlane(a->matrix, a->z_depth, planar, xy, offset, normal);
      return 0;
    }
    case GDX_NURB_CURVE:
      return gdx__NurbPlane((const gdx_nurb_curve *)rec, tol, planar, xy, offset, normal);
    case GDX_SPLINE_CURVE: {
      const gdx_spline_curve *s = (const gdx_spline_curve *)rec;
      // The conversion below needs the record's model, so a record without its own handle is
      // refused.
      if (MDA_PTR_IS_NULL(s->hdr.self)) return gdx__Error(GDX_BADDATA);
      gdx_spline_curve copy = *s;
      // Cleared on a shallow copy, so the stored flag does not reach the conversion and the locked
      // record stays unchanged.
      copy.xy_planar = 0;
      gdx_nurb_curve *nurb = nullptr;
      MSG_ID st = gdx__ParmSplToNurbCurve(0, gdx__RecordModel(s), &copy, tol, &nurb);
      if (st) return st;
      st = gdx__NurbPlane(nurb, tol, planar, xy, offset, normal);
      // The temporary NURB is released whether or not its plane could be found; the outputs hold
      // plain values and do not refer to it.
      gdx__FreeRecord(nurb);
      return st;
    }
    case GDX_POLYLINE: {
      const gdx_polyline *p = (const gdx_polyline *)rec;
      if (p->num_of_pnts < 1 || !p->points) return gdx__Error(GDX_BADDATA);
      const double *n = p->plane_normal;
      // Polylines rely on their stored flags and normal; tol plays no part here.
      if (p->xy_planar || (p->planar && 1.0 - std::fabs(n[2]) <= NORMAL_MAG_TOL)) {
        gdx__SetXY(p->planar ? 1 : 0, p->points[0][2], 1.0, planar, xy, offset, normal);
      } else if (p->planar) {
        *planar = 1;
        *offset = mth_VecDot(3, n, p->points[0]);
        for (int k = 0; k < 3; k++) normal[k] = n[k];
      }
      return 0;
    }
    case GDX_COMP_CURVE:
      return gdx__CompPlane((const gdx_comp_curve *)rec, tol, planar, xy, offset, normal);
    case GDX_OFFSET_CURVE:
      return gdx_GetCurvePlane(flags, ((const gdx_offset_curve *)rec)->curve, tol, planar, xy,
                               offset, normal);
    case GDX_TRIM_CURVE:
      return gdx_GetCurvePlane(flags, ((const gdx_trim_curve *)rec)->curve, tol, planar, xy,
                               offset, normal);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

MSG_ID gdx_GetCurvePlane(int flags, MDA_PTR curve, double tol, int *planar, int *xy,
                         double *offset, double normal[3]) {
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_GetCurvePlane", __LINE__, [&](void *rec) {
    return gdx__GetCurvePlane(flags, rec, tol, planar, xy, offset, normal);
  });
}

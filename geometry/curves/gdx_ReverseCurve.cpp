/*
** gdx_ReverseCurve.cpp -- reverses the direction of parametrisation of a
** stored curve of any kind in place, and the array reversal the NURB
** records share.
**
** A curve that cannot be reversed is left as it was: records are checked
** before they change, and a composite whose member fails puts the members
** already reversed back before it returns the failure.
*/
#include <cmath>
#include <utility>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

constexpr int kMaxDepth = 64;
const double kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
const double kFlip[12] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0};
constexpr double kTwoPi = 2.0 * M_PI;

MSG_ID gdx__Reverse(MDA_PTR curve, int depth);

/* An angular range turned round about B = 2 pi (ceil(a1 / 2 pi) +
** floor(a0 / 2 pi)): 2 pi for a range inside [0, 2 pi], 4 pi for one that
** starts below 2 pi and ends above it, and in general a B that the
** reversed range gives again, so that a second reversal restores it. */
void gdx__ReverseAngles(double *a0, double *a1) {
  const double base = kTwoPi * (std::ceil(*a1 / kTwoPi) + std::floor(*a0 / kTwoPi));
  const double n0 = base - *a1, n1 = base - *a0;
  *a0 = n0;
  *a1 = n1;
}

/* The plane's y and z turn over (the matrix gains the flip); a matrix
** that became the identity in all 12 entries is dropped. */
MSG_ID gdx__FlipFrame(void *rec, double **field) {
  if (!*field) {
    MSG_ID st = gcr__HangMatrix(rec, field, kFlip);
    return st;
  }
  gdx__ConcatMatrix(0, *field, kFlip, *field);
  if (gdx__MatrixEqual(0, *field, kIdentity)) {
    mda_FreeSubMemory(0, rec, *field);
    *field = nullptr;
  }
  return 0;
}

MSG_ID gdx__ReverseConic(gdx_conic *c) {
  if (c->crvtyp < 1 || c->crvtyp > 3) return gdx__Error(GDX_BADDATA);
  /* The matrix first: it is the only step that can fail. */
  MSG_ID st = gdx__FlipFrame(c, &c->matrix);
  if (st) return st;
  if (c->crvtyp == 2) {
    gdx__ReverseAngles(&c->t0, &c->t1);
    c->coeffs[3] = -c->coeffs[3];
  } else {
    const double t0 = -c->t1;
    c->t1 = -c->t0;
    c->t0 = t0;
    if (c->crvtyp == 1)
      c->coeffs[1] = -c->coeffs[1];
    else
      c->coeffs[3] = -c->coeffs[3];
  }
  c->coeffs[4] = -c->coeffs[4];
  c->angle = -c->angle;
  return 0;
}

MSG_ID gdx__ReverseArc(gdx_arc *a) {
  MSG_ID st = gdx__FlipFrame(a, &a->matrix);
  if (st) return st;
  gdx__ReverseAngles(&a->start_angle, &a->end_angle);
  a->center[1] = -a->center[1];
  a->z_depth = -a->z_depth;
  return 0;
}

/* Segment j over [t_j, t_j + h] becomes segment n - 1 - j: the local
** parameter v of the new segment is h - u of the old, so the power form
** sum a_k u^k becomes sum_m (-1)^m v^m sum_{k >= m} C(k, m) h^(k - m) a_k.
** Exact and in place: no allocation can fail. */
MSG_ID gdx__ReverseSplineCurve(gdx_spline_curve *s) {
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  const int n = s->nsegs, k = s->order;
  if (k > GDX__MAX_ORDER) return gdx__Error(GDX_MAXDEGEXCEEDED);
  double binom[GDX__MAX_ORDER][GDX__MAX_ORDER];
  for (int a = 0; a < k; a++) {
    binom[a][0] = binom[a][a] = 1.0;
    for (int b = 1; b < a; b++) binom[a][b] = binom[a - 1][b - 1] + binom[a - 1][b];
  }
  for (int j = 0; j < n; j++) {
    const double h = s->t[j + 1] - s->t[j];
    double *co = s->xyz_coefs[j];
    for (int c = 0; c < 3; c++) {
      double in[GDX__MAX_ORDER], hp[GDX__MAX_ORDER];
      hp[0] = 1.0;
      for (int i = 1; i < k; i++) hp[i] = hp[i - 1] * h;
      for (int i = 0; i < k; i++) in[i] = co[c * k + i];
      for (int m = 0; m < k; m++) {
        double sum = 0.0;
        for (int i = m; i < k; i++) sum += binom[i][m] * hp[i - m] * in[i];
        co[c * k + m] = (m & 1) ? -sum : sum;
      }
    }
  }
  for (int j = 0; j < n / 2; j++) std::swap(s->xyz_coefs[j], s->xyz_coefs[n - 1 - j]);
  const double first = s->t[0], last = s->t[n], sum = first + last;
  for (int i = 0; i <= n / 2; i++) {
    const double a = sum - s->t[n - i], b = sum - s->t[i];
    s->t[i] = a;
    s->t[n - i] = b;
  }
  /* The range itself does not move. */
  s->t[0] = first;
  s->t[n] = last;
  return 0;
}

/* Members 0 .. count - 1 reversed back after a later one failed. */
void gdx__UndoMembers(const MDA_PTR *members, int count, int depth) {
  for (int i = 0; i < count; i++) gdx__Reverse(members[i], depth);
}

template <typename T>
void gdx__ReverseRange(T *a, int n) {
  for (int i = 0, j = n - 1; i < j; i++, j--) std::swap(a[i], a[j]);
}

MSG_ID gdx__ReverseComp(gdx_comp_curve *c, int depth) {
  const int n = c->num_of_curves;
  if (n < 0 || (n > 0 && !c->curves)) return gdx__Error(GDX_BADDATA);
  if (c->sense) {
    for (int i = 0; i < n; i++) c->sense[i] = !c->sense[i];
  } else {
    for (int i = 0; i < n; i++) {
      MSG_ID st = gdx__Reverse(c->curves[i], depth + 1);
      if (st) {
        gdx__UndoMembers(c->curves, i, depth + 1);
        return st;
      }
    }
  }
  gdx__ReverseRange(c->curves, n);
  if (c->sense) gdx__ReverseRange(c->sense, n);
  /* One entry per joint, the closing joint last: it stays the closing one. */
  if (c->trans_code && n > 1) gdx__ReverseRange(c->trans_code, n - 1);
  if (c->parm_range) gdx__ReverseRange(c->parm_range, n);
  for (double &v : c->plane_normal) v = -v;
  return 0;
}

MSG_ID gdx__ReverseOffset(gdx_offset_curve *o, int depth) {
  double a[2], b[2];
  MSG_ID st = gdx_GetCurveParmRange(0, o->curve, a);
  if (st) return st;
  if ((st = gdx__Reverse(o->curve, depth + 1))) return st;
  if ((st = gdx_GetCurveParmRange(0, o->curve, b))) {
    gdx__Reverse(o->curve, depth + 1);
    return st;
  }
  const double t0 = b[1] - (o->t1 - a[0]), t1 = b[1] - (o->t0 - a[0]);
  o->t0 = t0;
  o->t1 = t1;
  for (double &v : o->plane_normal) v = -v;
  return 0;
}

MSG_ID gdx__ReverseRec(void *rec, int depth) {
  MSG_ID st = 0;
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_CURVE: {
      gdx_nurb_curve *c = (gdx_nurb_curve *)rec;
      st = gdx__CheckNurbEntry(c);
      if (!st)
        st = gdx__ReverseNurbArrays(c->knots, c->num_of_knots, c->degree, c->ctrl_pts,
                                    c->num_of_ctrl_pts, 4, nullptr, 0, c->bounds);
      break;
    }
    case GDX_CONIC: st = gdx__ReverseConic((gdx_conic *)rec); break;
    case GDX_ARC: st = gdx__ReverseArc((gdx_arc *)rec); break;
    case GDX_SPLINE_CURVE: st = gdx__ReverseSplineCurve((gdx_spline_curve *)rec); break;
    case GDX_POLYLINE: {
      gdx_polyline *p = (gdx_polyline *)rec;
      if (p->num_of_pnts < 0 || (p->num_of_pnts > 0 && !p->points)) {
        st = gdx__Error(GDX_BADDATA);
      } else if (p->num_of_pnts > 1) {
        gdx__ReverseRange(p->points, p->num_of_pnts);
        for (double &v : p->plane_normal) v = -v;
      }
      break;
    }
    case GDX_COMP_CURVE: st = gdx__ReverseComp((gdx_comp_curve *)rec, depth); break;
    case GDX_OFFSET_CURVE: st = gdx__ReverseOffset((gdx_offset_curve *)rec, depth); break;
    case GDX_TRIM_CURVE: {
      gdx_trim_curve *t = (gdx_trim_curve *)rec;
      std::swap(t->t0, t->t1);
      t->sense = !t->sense;
      break;
    }
    default: st = gdx__Error(GDX_ENTITYNOTCURVE); break;
  }
  return st;
}

MSG_ID gdx__Reverse(MDA_PTR curve, int depth) {
  if (depth > kMaxDepth) return gdx__Error(GDX_BADDATA);
  void *rec;
  MSG_ID st = gdx__ForeignPtr(curve) ? gdx__Error(GDX_ENTITYNOTCURVE)
                                     : mda_LockEntity(MDA_LOCK_WRITE, curve, &rec);
  if (st) return st;
  st = gdx__ReverseRec(rec, depth);
  if (mda_UnlockEntity(st ? 0 : MDA_UNLOCK_MODIFIED, curve)) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx_ReverseCurve", __LINE__);
    return st ? st : un;
  }
  return st;
}

}  // namespace

MSG_ID gdx__ReverseNurbArrays(double *knots, int m, int degree, double *pts, int n, int per_pnt,
                              double *extra, int extra_n, double bounds[2]) {
  (void)degree;
  const double s = knots[0] + knots[m - 1];
  for (int i = 0, j = m - 1; i <= j; i++, j--) {
    const double a = s - knots[j], b = s - knots[i];
    knots[i] = a;
    knots[j] = b;
  }
  for (int i = 0, j = n - 1; i < j; i++, j--)
    for (int c = 0; c < per_pnt; c++) std::swap(pts[(size_t)per_pnt * i + c], pts[(size_t)per_pnt * j + c]);
  if (extra) gdx__ReverseRange(extra, extra_n);
  if (bounds) {
    const double b0 = s - bounds[1], b1 = s - bounds[0];
    bounds[0] = b0;
    bounds[1] = b1;
  }
  return 0;
}

MSG_ID gdx__ParmSplPtrToNurbCurve(int flags, int model, MDA_PTR spline, double tol, void *out) {
  return gdx__WithLocked(spline, GDX_ENTITYNOTCURVE, "gdx__ParmSplPtrToNurbCurve", __LINE__,
                         [&](void *rec) -> MSG_ID {
                           if (((const gdx_header *)rec)->dtf != GDX_SPLINE_CURVE)
                             return gdx__Error(GDX_ENTITYNOTCURVE);
                           return gdx__ParmSplToNurbCurve(flags, model, (const gdx_spline_curve *)rec,
                                                          tol, out);
                         });
}

MSG_ID gdx__ReverseCurveRecord(int flags, void *record) {
  (void)flags;
  return gdx__ReverseRec(record, 0);
}

MSG_ID gdx_ReverseCurve(int flags, MDA_PTR curve) {
  (void)flags;
  return gdx__Reverse(curve, 0);
}

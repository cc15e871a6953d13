/*
** gdx__ReverseSurfaceParms.cpp -- turns a stored surface's u and/or v
** direction round in place, so that the surface afterwards gives at
** (u, v) the point it gave at the mirrored parameters; reversing twice
** gives the surface back.
**
** A failure leaves the surface as it was: a kind whose u and v steps
** both ran turns u back when v fails, and a ruled surface whose first
** rail fails turns its second rail back.
*/
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

namespace {

constexpr double kTwoPi = 2.0 * M_PI;

/* A polynomial sum c[a] x^a (k coefficients of 3 doubles, stride apart)
** re-expanded in x' = h - x: c'[m] = (-1)^m sum_{a >= m} C(a, m) h^(a-m) c[a].
** The new values are computed into a copy first and then written back. */
void gdx__MirrorPolynomial(double *c, int k, size_t stride, double h) {
  double binom[GDX__MAX_ORDER][GDX__MAX_ORDER] = {};
  double hp[GDX__MAX_ORDER];
  hp[0] = 1.0;
  for (int a = 0; a < k; a++) {
    binom[a][0] = binom[a][a] = 1.0;
    for (int b = 1; b < a; b++) binom[a][b] = binom[a - 1][b - 1] + binom[a - 1][b];
    if (a > 0) hp[a] = hp[a - 1] * h;
  }
  double out[GDX__MAX_ORDER][3];
  for (int m = 0; m < k; m++)
    for (int x = 0; x < 3; x++) {
      double sum = 0.0;
      for (int a = m; a < k; a++) sum += binom[a][m] * hp[a - m] * c[a * stride + x];
      out[m][x] = (m & 1) ? -sum : sum;
    }
  for (int m = 0; m < k; m++)
    for (int x = 0; x < 3; x++) c[m * stride + x] = out[m][x];
}

/* Breakpoints t[0..n] mirrored within their range (the ends stay). */
void gdx__MirrorBreakpoints(double *t, int n) {
  const double first = t[0], last = t[n], sum = first + last;
  std::vector<double> old(t, t + n + 1);
  for (int i = 0; i <= n; i++) t[i] = sum - old[n - i];
  t[0] = first;
  t[n] = last;
}

/* A spline surface in power form: every patch re-expanded about the
** other end of its own interval in the turned direction, and the patches
** of that direction taken in the opposite order.  Every patch is copied
** out, then the record is filled from the copies, so no patch is read
** after it was written. */
MSG_ID gdx__ReverseSplineSurf(gdx_spline_surf *s, bool in_u) {
  MSG_ID st = gdx__CheckSplineSurf(s);
  if (st) return st;
  const int nu = s->nusegs, nv = s->nvsegs, ku = s->u_order, kv = s->v_order;
  if (ku < 1 || kv < 1 || ku > GDX__MAX_ORDER || kv > GDX__MAX_ORDER) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      gdx_point **p = s->poly_surf[i][j].patches;
      if (!p) return gdx__Error(GDX_BADDATA);
      for (int b = 0; b < kv; b++)
        if (!p[b]) return gdx__Error(GDX_BADDATA);
    }
  /* Copy: patch (i, j) at (i nv + j) ku kv points, row b of u_order points. */
  const size_t per = (size_t)ku * kv * 3;
  std::vector<double> copy((size_t)nu * nv * per);
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      double *q = copy.data() + ((size_t)i * nv + j) * per;
      for (int b = 0; b < kv; b++)
        for (int a = 0; a < ku; a++)
          for (int x = 0; x < 3; x++) q[((size_t)b * ku + a) * 3 + x] = s->poly_surf[i][j].patches[b][a][x];
    }
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      double *q = copy.data() + ((size_t)i * nv + j) * per;
      if (in_u) {
        const double h = s->ubrkpt[i + 1] - s->ubrkpt[i];
        for (int b = 0; b < kv; b++) gdx__MirrorPolynomial(q + (size_t)b * ku * 3, ku, 3, h);
      } else {
        const double h = s->vbrkpt[j + 1] - s->vbrkpt[j];
        for (int a = 0; a < ku; a++) gdx__MirrorPolynomial(q + (size_t)a * 3, kv, (size_t)ku * 3, h);
      }
    }
  /* Fill: the record's patch (i, j) takes the turned copy of its mirror. */
  for (int i = 0; i < nu; i++)
    for (int j = 0; j < nv; j++) {
      const int si = in_u ? nu - 1 - i : i, sj = in_u ? j : nv - 1 - j;
      const double *q = copy.data() + ((size_t)si * nv + sj) * per;
      for (int b = 0; b < kv; b++)
        for (int a = 0; a < ku; a++)
          for (int x = 0; x < 3; x++) s->poly_surf[i][j].patches[b][a][x] = q[((size_t)b * ku + a) * 3 + x];
    }
  if (in_u)
    gdx__MirrorBreakpoints(s->ubrkpt, nu);
  else
    gdx__MirrorBreakpoints(s->vbrkpt, nv);
  return 0;
}

/* The generating curve moved by a vector. */
MSG_ID gdx__MoveCurve(MDA_PTR curve, const double d[3]) {
  const double m[12] = {1, 0, 0, d[0], 0, 1, 0, d[1], 0, 0, 1, d[2]};
  return gdx_TransformCurve(0, curve, m);
}

MSG_ID gdx__ReverseRuledU(gdx_ruled_surf *s) {
  /* One curve used as both rails turns once; the first rail's flag then
  ** still describes it against the turned curve. */
  MSG_ID st = gdx_ReverseCurve(0, s->second_curve);
  if (st || s->first_curve == s->second_curve) return st;
  if (s->end_flag) {
    s->end_flag = 0;
    return 0;
  }
  if ((st = gdx_ReverseCurve(0, s->first_curve))) gdx_ReverseCurve(0, s->second_curve);
  return st;
}

MSG_ID gdx__ReverseRuledV(gdx_ruled_surf *s) {
  /* One curve as both rails: the rails are equal unless the first runs
  ** backwards; then the curve turns and the flag stays, which exchanges
  ** the two. */
  if (s->first_curve == s->second_curve) return s->end_flag ? gdx_ReverseCurve(0, s->first_curve) : 0;
  if (s->end_flag) {
    MSG_ID st = gdx_ReverseCurve(0, s->first_curve);
    if (st) return st;
    s->end_flag = 0;
  }
  const MDA_PTR a = s->first_curve;
  s->first_curve = s->second_curve;
  s->second_curve = a;
  return 0;
}

/* One direction of one record (u when in_u). */
MSG_ID gdx__ReverseOne(void *rec, bool in_u) {
  switch (((const gdx_header *)rec)->dtf) {
    case GDX_NURB_SURF:
      return gdx__ReverseNurbSurf(in_u ? GDX__REVERSE_U : GDX__REVERSE_V, (gdx_nurb_surf *)rec);
    case GDX_SPLINE_SURF: return gdx__ReverseSplineSurf((gdx_spline_surf *)rec, in_u);
    case GDX_REV_SURF: {
      gdx_rev_surf *s = (gdx_rev_surf *)rec;
      if (in_u) return gdx_ReverseCurve(0, s->gen_curve);
      double a0 = kTwoPi - s->end_angle, a1 = kTwoPi - s->start_angle;
      if (a0 < 0.0) {
        a0 += kTwoPi;
        a1 += kTwoPi;
      }
      s->start_angle = a0;
      s->end_angle = a1;
      for (double &c : s->revolve_vec) c = -c;
      return 0;
    }
    case GDX_RULED_SURF:
      return in_u ? gdx__ReverseRuledU((gdx_ruled_surf *)rec) : gdx__ReverseRuledV((gdx_ruled_surf *)rec);
    case GDX_EXT_SURF: {
      gdx_ext_surf *s = (gdx_ext_surf *)rec;
      if (in_u) return gdx_ReverseCurve(0, s->gen_curve);
      if (s->v_parm > 0.0) {
        const double d[3] = {s->extrude_vec[0] * s->v_parm, s->extrude_vec[1] * s->v_parm,
                             s->extrude_vec[2] * s->v_parm};
        MSG_ID st = gdx__MoveCurve(s->gen_curve, d);
        if (st) return st;
      }
      for (double &c : s->extrude_vec) c = -c;
      return 0;
    }
    case GDX_PLANE: {
      gdx_plane *s = (gdx_plane *)rec;
      const double extent = in_u ? s->u_parm : s->v_parm;
      if (extent > 0.0) {
        double p[3];
        MSG_ID st = gdx__EvalPlanePnt(0, s, in_u ? extent : 0.0, in_u ? 0.0 : extent, p);
        if (st) return st;
        for (int k = 0; k < 3; k++) s->center[k] = p[k];
      }
      for (int k = 0; k < 3; k++) {
        s->axis_vec[k] = -s->axis_vec[k];
        if (in_u) s->ref_vec[k] = -s->ref_vec[k];
      }
      return 0;
    }
    case GDX_OFFSET_SURF: {
      gdx_offset_surf *s = (gdx_offset_surf *)rec;
      MSG_ID st = gdx__ReverseSurfaceParms(in_u ? GDX__REVERSE_U : GDX__REVERSE_V, s->surface);
      if (!st) s->off_distance = -s->off_distance;
      return st;
    }
    case GDX_RECT_TRIM_SURF: {
      gdx_rect_trim_surf *s = (gdx_rect_trim_surf *)rec;
      if (in_u) {
        s->u_sense = !s->u_sense;
        std::swap(s->u0, s->u1);
      } else {
        s->v_sense = !s->v_sense;
        std::swap(s->v0, s->v1);
      }
      return 0;
    }
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS: return GDX_ENTITYNOTSUPPORTED;
    default: return GDX_BADDATA;
  }
}

}  // namespace

MSG_ID gdx__ReverseSurfaceParms(int flags, MDA_PTR surface) {
  const bool ru = (flags & GDX__REVERSE_U) != 0, rv = (flags & GDX__REVERSE_V) != 0;
  if (!ru && !rv) return 0;
  void *rec;
  MSG_ID st = gdx__ForeignPtr(surface) ? gdx__Error(GDX_ENTITYNOTSURFACE)
                                       : mda_LockEntity(MDA_LOCK_WRITE, surface, &rec);
  if (st) return st;
  if (ru) st = gdx__ReverseOne(rec, true);
  if (!st && rv && (st = gdx__ReverseOne(rec, false)) && ru) gdx__ReverseOne(rec, true);
  if (mda_UnlockEntity(st ? 0 : MDA_UNLOCK_MODIFIED, surface)) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ReverseSurfaceParms", __LINE__);
    return st ? st : un;
  }
  return st;
}

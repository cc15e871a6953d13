/*
** gdx__NurbToSplineCurve.cpp -- a NURB curve as a parametric spline curve
** over [0, 1].
**
** The curve is taken over its bounds and its range mapped onto [0, 1];
** its Bezier pieces become the segments, each piece's points turned into
** the coefficients of (t - t_i)^k by the power matrix and the powers of
** the segment's width.  A curve in a plane parallel to xy gets a constant
** z.  A rational curve whose weights differ has no such form: BADDATA.
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

MSG_ID gdx__NurbToSplineCurve(int flags, int model, const gdx_nurb_curve *c, void *out) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const int p = c->degree, order = p + 1;
  gdx__Net net;
  if ((st = gdx__NetFromCurve(c, &net))) return st;
  if (c->rational) {
    const double w = net.P[3];
    for (int i = 1; i < net.n; i++)
      if (net.P[4 * (size_t)i + 3] != w) return gdx__Error(GDX_BADDATA);
    for (int i = 0; i < net.n; i++)
      for (int d = 0; d < 4; d++) net.P[4 * (size_t)i + d] /= w;
  }
  const int m = c->num_of_knots;
  int cut;
  if (!(c->knots[0] == c->bounds[0] && c->knots[m - 1] == c->bounds[1]) &&
      (st = gdx__NetCut(&net, c->bounds[0], c->bounds[1], &cut)))
    return st == GDX_BADSUBPARMS ? gdx__Error(GDX_BADDATA) : st;
  gdx__Net pieces;
  int segs;
  if ((st = gdx__NetClamp(&net))) return st;
  gdx__MapKnots(net.U, net.m, p, 0.0, 1.0, nullptr);
  if ((st = gdx__NetBezierPieces(&net, &pieces, &segs))) return st;

  const bool flat = c->xy_planar || (c->planar && std::fabs(c->plane_normal[0]) <= GDX__EPS &&
                                     std::fabs(c->plane_normal[1]) <= GDX__EPS);
  double **M;
  if ((st = gdx__BezierPowerMatrix(0, order, &M))) return st;
  gdx_spline_curve *s;
  if ((st = gdx__NewSplineCurve(model, p, segs, &s))) {
    gdx__FreeBasisMatrix(0, M);
    return st;
  }
  s->type = 6;
  s->xy_planar = c->xy_planar;
  for (int j = 0; j <= segs; j++) s->t[j] = pieces.U[j];
  const double z = net.P[2];
  for (int j = 0; j < segs; j++) {
    const double *B = pieces.P + 4 * (size_t)j * order;
    const double h = s->t[j + 1] - s->t[j];
    double *co = s->xyz_coefs[j];
    for (int d = 0; d < 3; d++) {
      double hk = 1.0;
      for (int i = 0; i < order; i++) {
        double v = 0.0;
        for (int l = 0; l <= i; l++) v += M[i][l] * B[4 * l + d];
        co[d * order + i] = v / hk;
        hk *= h;
      }
      if (d == 2 && flat)
        for (int i = 0; i < order; i++) co[2 * order + i] = i ? 0.0 : z;
    }
  }
  gdx__FreeBasisMatrix(0, M);
  return gdx__HandOver(flags, s, c->hdr.owner, out);
}

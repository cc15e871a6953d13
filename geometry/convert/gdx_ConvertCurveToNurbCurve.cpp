/*
** gdx_ConvertCurveToNurbCurve.cpp -- any curve as one NURB curve: arcs and
** conics as exact quadratic curves, polylines as degree-1 curves,
** composites joined, splines converted exactly, NURB curves refitted, trim
** curves cut out of their base first, offset curves fitted within the
** tolerance; with the line and polyline builders
** and the conic point-and-tangent evaluator the conversions share.
**
** Every record made here goes into the caller's model and gets the source
** curve's owner; what a failing conversion made is freed before it
** returns.
*/
#include <cmath>
#include <vector>

#include "geometry/approx/gdx_approx.h"
#include "geometry/convert/gdx_convert.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

namespace {

constexpr double kHalfPi = M_PI / 2.0;

/* Segments of a sweep: one per started quarter turn, a bound belonging to
** the lower count. */
int gdx__SweepSegments(double s) {
  // The bounds are inclusive, so an exact quarter turn stays one piece; a sweep of 3.0 lies
  // between pi/2 and pi and gives 2.
  if (s <= kHalfPi) return 1;
  if (s <= M_PI) return 2;
  if (s <= 3.0 * kHalfPi) return 3;
  return 4;
}

/* Knots 0 0 0, each i/n twice, 1 1 1. */
void gdx__QuadraticKnots(int n, double *U) {
  // For n = 3 this writes 0 0 0 1/3 1/3 2/3 2/3 1 1 1, which is 2n + 4 knots for the 2n + 1
  // control points of degree 2. The doubled inner knots make the curve pass through every second
  // control point, so each piece can be shaped on its own.
  int k = 0;
  for (int i = 0; i < 3; i++) U[k++] = 0.0;
  for (int i = 1; i < n; i++) {
    U[k++] = (double)i / n;
    U[k++] = (double)i / n;
  }
  for (int i = 0; i < 3; i++) U[k++] = 1.0;
}

// Control points are stored with x, y and z already multiplied by the weight, so a reader has to
// divide by P[3] to get the position.
void gdx__SetPnt(double *P, double x, double y, double z, double w) {
  P[0] = w * x;
  P[1] = w * y;
  P[2] = w * z;
  P[3] = w;
}

/* The plane placed by the curve's matrix: control points as homogeneous
** points, the normal through the inverse transpose. */
void gdx__PlaceNurb(gdx_nurb_curve *c, const double *m) {
  // The control points are source and target at once: the transform works in place.
  gdx__TransformCtrlPnts(0, c->num_of_ctrl_pts, m, c->rational, c->ctrl_pts, c->ctrl_pts);
  gdx__TransformNormal(m, c->plane_normal);
}

}  // namespace

/* Corner of the tangents at two ends; the status of the line
** intersection when they do not meet. */
MSG_ID gdx__TangentCorner(double tol, const double P0[2], const double T0[2], const double P1[2],
                          const double T1[2], double X[2]) {
  // s measures along the first line in units of T0, so the tangents need not be unit vectors. With
  // P0 = (1, 0), T0 = (0, 1), P1 = (0, 1), T1 = (-1, 0), s is 1 and the corner is (1, 1). X is
  // written only on success.
  double s, t, pt[2];
  MSG_ID st = mth_IntersectLines2D(0, tol, P0, T0, P1, T1, &s, &t, pt);
  if (st) return st;
  (void)pt;
  X[0] = P0[0] + s * T0[0];
  X[1] = P0[1] + s * T0[1];
  return 0;
}

// Cosine of the angle between a and b. Neither may have zero length, or the division yields NaN.
double gdx__UnitDot(const double a[2], const double b[2]) {
  const double la = std::hypot(a[0], a[1]), lb = std::hypot(b[0], b[1]);
  return (a[0] * b[0] + a[1] * b[1]) / (la * lb);
}

// Splits the sweep into equal pieces of about a quarter turn at most. Each piece has its two end
// points on the arc with weight 1 and, between them, the corner of the end tangents with weight w.
// The curve is built in the arc's own plane and only then placed by the matrix.
MSG_ID gdx__ConvertArcToNurbCurve(int flags, const gdx_arc *a, int model, void *out) {
  const double s = a->end_angle - a->start_angle;
  // The comparisons are written negated so that a NaN fails them too. That also covers end_angle,
  // which has no test of its own: a bad value shows up in s.
  if (!std::isfinite(a->center[0]) || !std::isfinite(a->center[1]) || !std::isfinite(a->z_depth) ||
      !(a->radius > 0.0) || !std::isfinite(a->radius) || !(s > 0.0) ||
      !(s <= 2.0 * M_PI + ANGLE_TOL) || !std::isfinite(a->start_angle))
    return gdx__Error(GDX_BADDATA);
  const int n = gdx__SweepSegments(s);
  gdx_nurb_curve *c;
  MSG_ID st = gdx__NewNurbCurve(model, 2, 2 * n + 1, &c);
  if (st) return st;
  c->type = 2;
  c->rational = 1;
  c->planar = 1;
  c->plane_normal[2] = 1.0;
  c->bounds[0] = 0.0;
  c->bounds[1] = 1.0;
  c->xy_planar = std::fabs(a->z_depth) <= COPLANAR_TOL;
  // A full turn within ANGLE_TOL counts as closed, and its last point is then computed from the
  // start angle.
  const bool closed = n == 4 && std::fabs(s - 2.0 * M_PI) <= ANGLE_TOL;
  c->closed = closed;
  gdx__QuadraticKnots(n, c->knots);
  const double r = a->radius, z = a->z_depth;
  // Point and derivative at an angle. Sines and cosines within 1e-13 of zero are snapped, so that
  // at pi/2, where cos returns about 6e-17, the point lands exactly above the centre and the
  // tangent is exactly horizontal.
  auto at = [&](double ang, double P[2], double T[2]) {
    double cs = std::cos(ang), sn = std::sin(ang);
    if (std::fabs(cs) <= 1e-13) {
      cs = 0.0;
      sn = sn < 0.0 ? -1.0 : 1.0;
    } else if (std::fabs(sn) <= 1e-13) {
      sn = 0.0;
      cs = cs < 0.0 ? -1.0 : 1.0;
    }
    P[0] = a->center[0] + r * cs;
    P[1] = a->center[1] + r * sn;
    T[0] = -r * sn;
    T[1] = r * cs;
  };
  double P0[2], T0[2], P1[2], T1[2], w = 1.0;
  at(a->start_angle, P0, T0);
  gdx__SetPnt(c->ctrl_pts, P0[0], P0[1], z, 1.0);
  for (int i = 0; i < n; i++) {
    // The last piece ends at the stored angle, not at a rounded sum; when closed it reuses the
    // start angle, so the first and last control points match exactly.
    const double ang = i + 1 == n ? (closed ? a->start_angle : a->end_angle) : a->start_angle + (i + 1) * s / n;
    at(ang, P1, T1);
    double X[2];
    // The record has not been handed over yet, so it must be freed here.
    if ((st = gdx__TangentCorner(PARALLEL_LINES_TOL, P0, T0, P1, T1, X))) {
      gdx__FreeRecord(c);
      return msg_Issue(0, st, GDX__ERROR);
    }
    // All pieces span the same angle, so one weight serves them all: the cosine of half that
    // angle, found between the first leg and the chord. For a quarter turn from (1, 0), leg (0, 1)
    // and chord (-1, 1) give 0.7071.
    if (i == 0) {
      const double toX[2] = {X[0] - P0[0], X[1] - P0[1]}, chord[2] = {P1[0] - P0[0], P1[1] - P0[1]};
      w = gdx__UnitDot(toX, chord);
    }
    // Piece i writes points 2i + 1 and 2i + 2; point 2i is already there as the end of the piece
    // before. Each point takes four doubles.
    gdx__SetPnt(c->ctrl_pts + 4 * (2 * i + 1), X[0], X[1], z, w);
    gdx__SetPnt(c->ctrl_pts + 4 * (2 * i + 2), P1[0], P1[1], z, 1.0);
    P0[0] = P1[0], P0[1] = P1[1], T0[0] = T1[0], T0[1] = T1[1];
  }
  // The xy_planar flag was set from z_depth before placement; here it can only be cleared.
  if (a->matrix) {
    gdx__PlaceNurb(c, a->matrix);
    for (int i = 0; i < c->num_of_ctrl_pts; i++)
      if (std::fabs(c->ctrl_pts[4 * i + 2]) > ZERO_TOL) c->xy_planar = 0;
  }
  return gdx__HandOver(flags, c, a->hdr.owner, out);
}

// Works piece by piece like the arc conversion, but takes points and unit tangents from the conic
// evaluator and finds the weight from a point on the curve, as the angle rule for circles does not
// hold here. The curve is built unrotated, then turned by the conic's angle, then placed by its
// matrix.
MSG_ID gdx__ConvertConicToNurbCurve(int flags, const gdx_conic *k, int model, void *out) {
  const int form = k->crvtyp;
  const double t0 = k->t0, t1 = k->t1, sweep = t1 - t0;
  bool sound = form >= 1 && form <= 3 && gcr__Finite(5, k->coeffs) && std::isfinite(t0) &&
               std::isfinite(t1) && std::isfinite(k->angle) && sweep > 0.0;
  // Form 2 may run at most one full turn; form 3 must stay strictly between -pi/2 and pi/2.
  if (form == 2) sound = sound && sweep <= 2.0 * M_PI + ANGLE_TOL;
  if (form == 3) sound = sound && t0 > -kHalfPi && t1 < kHalfPi;
  if (!sound) return gdx__Error(GDX_BADDATA);
  // Only form 2 is split; the other forms become a single piece with three control points.
  const int n = form == 2 ? gdx__SweepSegments(sweep) : 1;
  const bool closed = form == 2 && n == 4 && std::fabs(sweep - 2.0 * M_PI) <= ANGLE_TOL;
  gdx_nurb_curve *c;
  MSG_ID st = gdx__NewNurbCurve(model, 2, 2 * n + 1, &c);
  if (st) return st;
  c->type = form == 1 ? 4 : form == 2 ? 3 : 5;
  // A quadratic piece with equal weights is a parabola, so form 1 needs no rational curve; the
  // other forms do.
  c->rational = form != 1;
  c->closed = closed;
  c->planar = 1;
  c->plane_normal[2] = 1.0;
  c->bounds[0] = 0.0;
  c->bounds[1] = 1.0;
  // The fifth coefficient is the height of the whole curve; the z the evaluator returns is not
  // used.
  const double z = k->coeffs[4];
  c->xy_planar = std::fabs(z) <= COPLANAR_TOL;
  gdx__QuadraticKnots(n, c->knots);
  double P0[3], T0[3], P1[3], T1[3], w = 1.0;
  bool weighed = false;
  gdx__EvalConicPntDeriv(k->coeffs, 3, t0, P0, T0, form);
  gdx__SetPnt(c->ctrl_pts, P0[0], P0[1], z, 1.0);
  double pa = t0;
  for (int i = 0; i < n; i++) {
    const double pb = i + 1 == n ? (closed ? t0 : t1) : t0 + (i + 1) * sweep / n;
    gdx__EvalConicPntDeriv(k->coeffs, 3, pb, P1, T1, form);
    double X[2];
    bool met = false;
    // Nearly parallel tangents get further tries with a tolerance ten times smaller each time,
    // down to ZERO_TOL, before the piece is taken as straight.
    for (double tol = PARALLEL_LINES_TOL; !met && tol > ZERO_TOL; tol /= 10.0)
      met = gdx__TangentCorner(tol, P0, T0, P1, T1, X) == 0;
    if (!met) {
      /* Tangents that never meet: the chord's midpoint, a straight piece. */
      X[0] = (P0[0] + P1[0]) / 2.0;
      X[1] = (P0[1] + P1[1]) / 2.0;
      w = 1.0;
    } else if (form != 1 && !weighed) {
      // The weight is computed once and kept for later pieces, which span equal parameter steps.
      weighed = true;
      double M[3], T[3];
      // On the last piece of a closed curve pb was set back to t0, so the true end t0 + sweep is
      // used. With t0 = 0 and pa = 3pi/2, the middle is 7pi/4; averaging with pb would give 3pi/4,
      // on the other side.
      const double mid = (pa + (i + 1 == n && closed ? t0 + sweep : pb)) / 2.0;
      gdx__EvalConicPntDeriv(k->coeffs, 3, mid, M, T, form);
      const double dm[2] = {M[0] - X[0], M[1] - X[1]}, chord[2] = {P1[0] - P0[0], P1[1] - P0[1]};
      double sigma, tau, pt[2];
      // The line from corner X through the curve point M meets the chord at fraction tau, sigma
      // times as far from X as M is. The weight formula needs that crossing strictly between the
      // chord's ends.
      if (mth_IntersectLines2D(0, PARALLEL_LINES_TOL, X, dm, P0, chord, &sigma, &tau, pt) == 0 &&
          tau > 0.0 && tau < 1.0 && sigma != 0.0) {
        // u is the piece's parameter at M, from u^2 / (1 - u)^2 = tau / (1 - tau); d is the middle
        // basis function there and e the share of X in M. Solving e = d w / (1 - d + d w) gives w.
        // For a unit quarter circle, tau = 0.5 and sigma = 1.7071 give d = 0.5, e = 0.4142 and w =
        // 0.7071.
        const double q = std::sqrt(tau / (1.0 - tau)), u = q / (q + 1.0), d = 2.0 * u * (1.0 - u),
                     e = (sigma - 1.0) / sigma;
        w = (1.0 - d) * e / ((1.0 - e) * d);
        // A weight that is not positive and finite falls back to 1, which keeps the control points
        // usable as homogeneous points.
        if (!(w > 0.0) || !std::isfinite(w)) w = 1.0;
      } else {
        w = 1.0;
      }
    }
    const double wm = form == 1 ? 1.0 : w;
    gdx__SetPnt(c->ctrl_pts + 4 * (2 * i + 1), X[0], X[1], z, wm);
    gdx__SetPnt(c->ctrl_pts + 4 * (2 * i + 2), P1[0], P1[1], z, 1.0);
    std::copy(P1, P1 + 3, P0);
    std::copy(T1, T1 + 3, T0);
    pa = pb;
  }
  // Rotation is linear, so it can act on the weighted x and y directly and leave the weights
  // alone. It must come before the matrix, since the angle is measured in the conic's own plane.
  if (std::fabs(k->angle) > ANGLE_TOL)
    for (int i = 0; i < c->num_of_ctrl_pts; i++) mth_Rotate2D(k->angle, c->ctrl_pts + 4 * i, c->ctrl_pts + 4 * i);
  if (k->matrix) {
    gdx__PlaceNurb(c, k->matrix);
    for (int i = 0; i < c->num_of_ctrl_pts; i++)
      if (c->ctrl_pts[4 * i + 2] != 0.0) c->xy_planar = 0;
  }
  return gdx__HandOver(flags, c, k->hdr.owner, out);
}

// Picks the builder by shape: a line for two points, a flat polyline at one height, or a polyline
// in space. The builders run without GDX__STORE; the caller's flags and the owner are applied
// once, in the final hand-over.
MSG_ID gdx__ConvertPolyToNurbCurve(int flags, const gdx_polyline *p, int model, void *out) {
  const int n = p->num_of_pnts;
  /* A single point has no line to become. */
  if (n < 2 || !p->points) return gdx__Error(GDX_BADDATA);
  // Every point is checked before any record is made, so there is nothing to free on this exit.
  for (int i = 0; i < n; i++)
    if (!gcr__Finite(3, p->points[i])) return gdx__Error(GDX_BADDATA);
  void *rec = nullptr;
  MSG_ID st;
  if (n == 2) {
    st = gdx__NurbLineForm(flags & ~GDX__STORE, model, p->points[0], p->points[1], &rec);
  } else if (p->xy_planar || (p->planar && std::fabs(p->plane_normal[2]) == 1.0)) {
    // Only x and y are passed on; the first point's z becomes the height of all of them.
    std::vector<double> xy;
    try {
      xy.resize(2 * (size_t)n);
    } catch (...) {
      return msg_Issue(0, GDX_NOMEMORY, GDX__FATAL);
    }
    for (int i = 0; i < n; i++) xy[2 * i] = p->points[i][0], xy[2 * i + 1] = p->points[i][1];
    st = gdx__NurbPolylineCurve(flags & ~GDX__STORE, model, 1, p->points[0][2], n, xy.data(),
                                MODEL_SPACE_PNT_TOL, &rec);
  } else {
    // The points are read as one packed run of x, y, z triples.
    st = gdx__NurbPolylineCurve(flags & ~GDX__STORE, model, 0, 0.0, n, &p->points[0][0],
                                MODEL_SPACE_PNT_TOL, &rec);
  }
  if (st) return st;
  return gdx__HandOver(flags, rec, p->hdr.owner, out);
}

// Makes a NURB copy of each member, turns round those used backwards, joins the copies and frees
// them. Members may be composites themselves, as they go through the general conversion again.
MSG_ID gdx__ConvertCompToNurbCurve(int flags, const gdx_comp_curve *cc, int model, double tol,
                                   int passes, void *out) {
  const int n = cc->num_of_curves;
  if (n < 0 || (n > 0 && !cc->curves)) return gdx__Error(GDX_BADDATA);
  std::vector<gdx_nurb_curve *> parts;
  try {
    // Starting from null lets free_parts run after a failure at any member, when the later slots
    // are still unfilled.
    parts.assign((size_t)n, nullptr);
  } catch (...) {
    return msg_Issue(0, GDX_NOMEMORY, GDX__FATAL);
  }
  auto free_parts = [&]() {
    for (gdx_nurb_curve *c : parts) gdx__FreeRecord(c);
  };
  MSG_ID st = 0;
  for (int i = 0; i < n && !st; i++) {
    void *rec;
    if ((st = gdx__LockEntity(cc->curves[i], GDX_ENTITYNOTCURVE, &rec))) break;
    // A NURB member is copied as it is; the general conversion would refit it.
    if (((const gdx_header *)rec)->dtf == GDX_NURB_CURVE) {
      st = gdx__CheckNurbEntry((const gdx_nurb_curve *)rec);
      if (!st) st = gdx__CopyNurbCurve(0, model, (const gdx_nurb_curve *)rec, &parts[i]);
    } else {
      st = gdx__ConvertCurveToNurbCurve(0, rec, model, tol, 3, passes, &parts[i]);
    }
    // The member is unlocked even when its conversion failed, and the earlier error wins over one
    // from unlocking.
    MSG_ID un = gdx__UnlockEntity(cc->curves[i], "gdx__ConvertCompToNurbCurve", __LINE__);
    if (!st) st = un;
    /* A member used backwards: its copy is reversed, the member is not. */
    if (!st && cc->sense && cc->sense[i] == 0) {
      gdx_nurb_curve *c = parts[i];
      gdx__ReverseNurbArrays(c->knots, c->num_of_knots, c->degree, c->ctrl_pts, c->num_of_ctrl_pts, 4,
                             nullptr, 0, c->bounds);
    }
  }
  if (st) {
    free_parts();
    return st;
  }
  gdx_nurb_curve *joined = nullptr;
  st = gdx__JoinNurbCurves(flags & ~GDX__STORE, model, n, parts.data(), tol, &joined);
  // The copies are freed whether or not the join worked.
  free_parts();
  if (st) return st;
  return gdx__HandOver(flags, joined, cc->hdr.owner, out);
}

namespace {

/* A trim curve: the piece of its base as a plain curve of the base's
** kind, then that piece converted (or handed out when it is a NURB). */
MSG_ID gdx__ConvertTrimToNurbCurve(int flags, const gdx_trim_curve *tc, int model, double tol,
                                   int degree, int passes, void *out) {
  // The piece is a temporary record owned by this function until it is handed over or discarded.
  // If it is already a NURB it goes out without a refit, so tol, degree and passes have no effect
  // on it.
  void *piece = nullptr;
  MSG_ID st = gdx__ConvertTrimCurve(0, tc->curve, tc->t0, tc->t1, tc->sense, model, &piece);
  if (st) return st;
  if (((const gdx_header *)piece)->dtf == GDX_NURB_CURVE)
    return gdx__HandOver(flags, piece, tc->hdr.owner, out);
  st = gdx__ConvertCurveToNurbCurve(flags, piece, model, tol, degree, passes, out);
  gdx_DiscardEntityRecord(0, piece);
  return st;
}

}  // namespace

void gdx__EvalConicPntDeriv(const double *co, int dim, double t, double P[3], double T[3], int form) {
  // An unknown form leaves P and T untouched, so callers must check the form first.
  if (form < 0 || form > 3) return;
  double d[3];
  gdx__SegFormDeriv(co, dim, t, d, form);
  gdx__EvalSegForm(co, dim, t, P, form);
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // T has unit length; a vanishing derivative gives a zero vector instead of a division by zero.
  for (int k = 0; k < 3; k++) T[k] = len > 0.0 ? d[k] / len : 0.0;
}

MSG_ID gdx__NurbLineForm(int flags, int model, const double p0[3], const double p1[3], void *out) {
  gdx_nurb_curve *c;
  MSG_ID st = gdx__NewNurbCurve(model, 1, 2, &c);
  if (st) return st;
  c->type = 1;
  c->xy_planar = std::fabs(p0[2]) <= COPLANAR_TOL && std::fabs(p1[2]) <= COPLANAR_TOL;
  c->knots[0] = c->knots[1] = 0.0;
  c->knots[2] = c->knots[3] = 1.0;
  c->bounds[0] = 0.0;
  c->bounds[1] = 1.0;
  gdx__SetPnt(c->ctrl_pts, p0[0], p0[1], p0[2], 1.0);
  gdx__SetPnt(c->ctrl_pts + 4, p1[0], p1[1], p1[2], 1.0);
  return gdx__HandOver(flags, c, c->hdr.owner, out);
}

// pts holds n packed points, two doubles each when planar_2d, with z as the common height, and
// three otherwise.
MSG_ID gdx__NurbPolylineCurve(int flags, int model, int planar_2d, double z, int n, const double *pts,
                              double closed_tol, void *out) {
  if (n < 2 || !pts) return gdx__Error(GDX_BADDATA);
  gdx_nurb_curve *c;
  MSG_ID st = gdx__NewNurbCurve(model, 1, n, &c);
  if (st) return st;
  c->type = 0;
  // The knots make parameter i fall on point i: n = 4 gives 0 0 1 2 3 3, with bounds 0 to 3.
  c->knots[0] = 0.0;
  for (int i = 0; i < n; i++) c->knots[i + 1] = (double)i;
  c->knots[n + 1] = (double)(n - 1);
  c->bounds[0] = 0.0;
  c->bounds[1] = (double)(n - 1);
  const int dim = planar_2d ? 2 : 3;
  for (int i = 0; i < n; i++) {
    const double *q = pts + (size_t)dim * i;
    gdx__SetPnt(c->ctrl_pts + 4 * (size_t)i, q[0], q[1], planar_2d ? z : q[2], 1.0);
  }
  if (planar_2d) {
    c->planar = 1;
    c->plane_normal[2] = 1.0;
    c->xy_planar = std::fabs(z) <= COPLANAR_TOL;
  } else {
    double normal[3] = {0, 0, 0}, offset = 0.0;
    // A result of 1 or more means the points share a plane, and 2 that it is the xy plane;
    // otherwise the normal is stored as zero.
    const int r = mth_PlaneOfPoints(0, pts, n, COPLANAR_TOL, normal, &offset);
    c->planar = r >= 1;
    c->xy_planar = r == 2;
    for (int k = 0; k < 3; k++) c->plane_normal[k] = r >= 1 ? normal[k] : 0.0;
  }
  const double *first = c->ctrl_pts, *last = c->ctrl_pts + 4 * (size_t)(n - 1);
  // All weights are 1 here, so the stored coordinates are the real ones and can be compared
  // directly.
  c->closed = std::hypot(first[0] - last[0], first[1] - last[1], first[2] - last[2]) <= closed_tol;
  return gdx__HandOver(flags, c, c->hdr.owner, out);
}

// Dispatches on the record's type; curve is the record itself, not an entity handle. Only the NURB
// refit and the trim branch take degree, and arcs, conics and polylines ignore tol and passes as
// well.
MSG_ID gdx__ConvertCurveToNurbCurve(int flags, const void *curve, int model, double tol, int degree,
                                    int passes, void *out) {
  switch (((const gdx_header *)curve)->dtf) {
    case GDX_CONIC: return gdx__ConvertConicToNurbCurve(flags, (const gdx_conic *)curve, model, out);
    case GDX_NURB_CURVE:
      return gdx__FitNurbCurve(flags, model, (const gdx_nurb_curve *)curve, tol, passes, degree, out);
    case GDX_ARC: return gdx__ConvertArcToNurbCurve(flags, (const gdx_arc *)curve, model, out);
    case GDX_SPLINE_CURVE:
      return gdx__ParmSplToNurbCurve(flags, model, (const gdx_spline_curve *)curve, tol, out);
    case GDX_POLYLINE: return gdx__ConvertPolyToNurbCurve(flags, (const gdx_polyline *)curve, model, out);
    case GDX_COMP_CURVE:
      return gdx__ConvertCompToNurbCurve(flags, (const gdx_comp_curve *)curve, model, tol, passes, out);
    case GDX_OFFSET_CURVE: return gdx__ConvertOffsetToNurbCurve(flags, (const gdx_offset_curve *)curve, model, tol, passes, out);
    case GDX_TRIM_CURVE:
      return gdx__ConvertTrimToNurbCurve(flags, (const gdx_trim_curve *)curve, model, tol, degree, passes, out);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

/* An offset curve: its base's piece over t0 .. t1 (the range the offset
** evaluator walks) as a NURB curve, offset within the tolerance. */
MSG_ID gdx__ConvertOffsetToNurbCurve(int flags, const gdx_offset_curve *o, int model, double tol,
                                     int passes, void *out) {
  // The finiteness tests come first; the order test then refuses an empty or reversed range.
  if (!std::isfinite(o->t0) || !std::isfinite(o->t1) || !(o->t0 < o->t1)) return gdx__Error(GDX_BADDATA);
  void *piece = nullptr;
  MSG_ID st = gdx__ConvertTrimCurve(0, o->curve, o->t0, o->t1, 1, model, &piece);
  if (st) return st;
  gdx_nurb_curve *nurb = nullptr;
  if (((const gdx_header *)piece)->dtf == GDX_NURB_CURVE) {
    // Ownership moves to nurb, which is freed at the end, so piece must not be discarded as well.
    nurb = (gdx_nurb_curve *)piece;
    piece = nullptr;
  } else {
    st = gdx__ConvertCurveToNurbCurve(0, piece, model, tol, 3, passes, &nurb);
    gdx_DiscardEntityRecord(0, piece);
    if (st) return st;
  }
  // The offset call sees only nurb and not the offset curve, so the owner is put on nurb
  // beforehand.
  nurb->hdr.owner = o->hdr.owner;
  st = gdx__OffsetNurbCurve(flags, nurb, model, o->plane_normal, o->off_distance, tol, passes, out);
  gdx__FreeRecord(nurb);
  return st;
}

// Entry point for an entity handle: checks the model before touching the curve, then runs the
// conversion on the locked record.
MSG_ID gdx_ConvertCurveToNurbCurve(int flags, MDA_PTR curve, int model, double tol, int degree,
                                   int passes, void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  return gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx_ConvertCurveToNurbCurve", __LINE__,
                         [&](void *rec) -> MSG_ID {
                           return gdx__ConvertCurveToNurbCurve(flags, rec, model, tol, degree, passes, out);
                         });
}

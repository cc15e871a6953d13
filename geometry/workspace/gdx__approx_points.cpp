/*
** gdx__approx_points.cpp -- appending points and their normalised
** parameters to the current approximation workspace, and the chord count
** of circular arcs.
*/
#include <cmath>
#include <numbers>

#include "geometry/workspace/gdx_workspace.h"

static double gdx__Dot(const double *a, const double *b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

static double gdx__Dist(const double *a, const double *b) {
  double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(gdx__Dot(d, d));
}

/* Distance from q to the line through a and b, with the foot of q; a
** degenerate line gives the distance to a. */
static double gdx__DistToLine(const double *q, const double *a, const double *b, double foot[3]) {
  double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  double dd = gdx__Dot(d, d);
  double s = 0.0;
  if (dd > 0.0) {
    double w[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
    s = gdx__Dot(w, d) / dd;
  }
  for (int i = 0; i < 3; i++) foot[i] = a[i] + s * d[i];
  return gdx__Dist(q, foot);
}

/* Appends p to the current run.  Collinear middle points are merged away
** while the chord that replaces them stays within the deviation d; the
** chord remembers a bound of the deviation of every point merged into it,
** so a long run of slightly curving points cannot drift further than d.
** Points coincident with the last one are not appended. */
MSG_ID gdx__AddApproxPnt(const double p[3], double d, int *what) {
  int dummy;
  if (!what) what = &dummy;
  *what = GDX__PNT_DROPPED;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (!ws->points) {
    MSG_ID st = gdx__AllocApproxBuffers();
    if (st) return st;
  }
  const double zero = gdx_tolerances ? ZERO_TOL : gdx_tolerance_defaults[GDX_ZERO_TOL];
  int n = ws->count;
  int k = n - ws->run_start;
  double chord_dev = ws->merge_at == n ? ws->merge_dev : 0.0;

  if (k >= 2 && !(d == 0.0 && ws->method == GDX_APPROX_PNTS_PER_SEG)) {
    const double *p0 = ws->points[n - 2], *p1 = ws->points[n - 1];
    double a[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    double b[3] = {p1[0] - p[0], p1[1] - p[1], p1[2] - p[2]};
    if (gdx__Dot(a, b) > GDX__EPS) {
      double foot[3];
      double h = gdx__DistToLine(p1, p0, p, foot);
      double mid[3] = {(p0[0] + p[0]) / 2, (p0[1] + p[1]) / 2, (p0[2] + p[2]) / 2};
      double half = gdx__Dist(mid, p);
      double e = half - gdx__Dist(foot, mid);
      if (e <= zero) return 0; /* ignored */
      double dev = h * half / e;
      if (chord_dev + dev < d) {
        ws->points[n - 1][0] = p[0];
        ws->points[n - 1][1] = p[1];
        ws->points[n - 1][2] = p[2];
        ws->merge_dev = chord_dev + h;
        ws->merge_at = n;
        *what = GDX__PNT_REPLACED;
        return 0;
      }
    }
  }

  if (k >= 1 && ws->settings && ws->settings->remove_coincident) {
    if (gdx__Dist(p, ws->points[n - 1]) <= zero) {
      if (k >= 2) {
        ws->points[n - 1][0] = p[0];
        ws->points[n - 1][1] = p[1];
        ws->points[n - 1][2] = p[2];
        *what = GDX__PNT_REPLACED;
      }
      return 0;
    }
    if (k == 2 && gdx__Dist(ws->points[n - 1], ws->points[n - 2]) <= zero) {
      n--;
      ws->count = n;
    }
  }

  if (n >= ws->capacity) {
    MSG_ID st = gdx__GrowApproxBuffers();
    if (st) return st;
    ws = gdx__approx_top;
  }
  gdx__StorePnt(ws, p);
  *what = GDX__PNT_APPENDED;
  return 0;
}

/* A point that was not stored keeps its parameter to itself: the last
** point's parameter belongs to the last point. */
MSG_ID gdx__AddApproxCurvePnt(const double p[3], double d, double t, double t0, double t1) {
  int what;
  MSG_ID st = gdx__AddApproxPnt(p, d, &what);
  if (st || what == GDX__PNT_DROPPED) return st;
  return gdx__StoreApproxT(t, t0, t1);
}

MSG_ID gdx__AddApproxSurfPnt(const double p[3], double d, double u, double v, double u0,
                             double v0, double u1, double v1) {
  int what;
  MSG_ID st = gdx__AddApproxPnt(p, d, &what);
  if (st || what == GDX__PNT_DROPPED) return st;
  return gdx__StoreApproxUV(u, v, u0, v0, u1, v1);
}

/* The parameter slot of the last point, allocating the pair buffer when
** the point type asks for pairs; null when it does not. */
static MSG_ID gdx__LastPair(double **pair) {
  *pair = nullptr;
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (ws->point_type != 1 && ws->point_type != 2) return 0;
  if (ws->count < 1) return 0;
  if (!ws->parms) {
    MSG_ID st = gdx__AllocUVBuffer();
    if (st) return st;
  }
  *pair = ws->parms[ws->count - 1];
  return 0;
}

MSG_ID gdx__StoreApproxT(double t, double t0, double t1) {
  double *pair;
  MSG_ID st = gdx__LastPair(&pair);
  if (st || !pair) return st;
  double range = t1 - t0;
  if (range <= 0.0) {
    pair[0] = 0.0;
  } else {
    double s = (t - t0) / range;
    pair[0] = s < 0.0 ? 0.0 : s > 1.0 ? 1.0 : s;
  }
  return 0;
}

static double gdx__Normalise(double x, double lo, double hi) {
  double range = hi - lo;
  if (range <= 0.0) return 0.0;
  double s = (x - lo) / range;
  if (s <= GDX__EPS) return 0.0;
  if (s >= GDX__ONE_EPS) return 1.0;
  return s;
}

MSG_ID gdx__StoreApproxUV(double u, double v, double u0, double v0, double u1, double v1) {
  double *pair;
  MSG_ID st = gdx__LastPair(&pair);
  if (st || !pair) return st;
  pair[0] = gdx__Normalise(u, u0, u1);
  pair[1] = gdx__Normalise(v, v0, v1);
  return 0;
}

MSG_ID gdx__ArcNumSegs(double a0, double a1, double r, double *step, int *count) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  const double pi = std::numbers::pi;
  const double zero = gdx_tolerances ? ZERO_TOL : gdx_tolerance_defaults[GDX_ZERO_TOL];
  double tol = ws->tolerance;
  double s = a1 - a0;
  double x;
  if (tol >= r) {
    x = s / pi;
  } else {
    double c = 2.0 * std::acos((r - tol) / r);
    if (c <= GDX__EPS) return msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
    x = s / c;
  }
  if (!(x < 1e9)) x = 1e9; /* keeps the count an int for absurd inputs */
  int n = (int)std::ceil(x) + 1;
  if (s >= 2.0 * pi - zero) {
    if (n < 4) n = 4;
  } else if (n < 4) {
    n = 3;
  }
  *count = n;
  *step = s / (n - 1);
  return 0;
}

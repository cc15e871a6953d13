/*
** gdx__ApproxOffsetPolyline.cpp -- the offset of a polyline over [t0, t1]
** (vertex parameters): each segment moved sideways by d along N x its
** direction, the offset segments joined at the vertices inside the range
** by an arc of radius |d| about the vertex (convex corners) or at the
** crossing of the two offset lines (concave corners).  Every point lies
** at |d| from the polyline, in parameter order.
*/
#include <array>
#include <cmath>
#include <vector>

#include "geometry/approx/gdx_approx.h"
#include "toolkit/mth/mth.h"

namespace {

using V3 = std::array<double, 3>;

struct OffsetPolyline {
  const gdx_polyline *p;
  const double *N;
  double d;
  double lo, hi;
  std::vector<int> seg_ok;      /* segment i has a direction */
  std::vector<V3> normal; /* N x unit direction of segment i */

  double T(double t) const { return gdx__Normalised(t, lo, hi); }

  /* The nearest segment with a direction at or after i (before it when
  ** none follows); -1 for none at all. */
  int Usable(int i, bool forward) const {
    const int segs = (int)seg_ok.size();
    for (int j = i; forward && j < segs; j++)
      if (seg_ok[j]) return j;
    for (int j = i < segs ? i : segs - 1; j >= 0; j--)
      if (seg_ok[j]) return j;
    for (int j = i; j < segs; j++)
      if (seg_ok[j]) return j;
    return -1;
  }

  /* The point at t on segment i moved along segment s's normal. */
  void At(int i, double t, int s, double P[3]) const {
    const double *A = p->points[i], *B = p->points[i + 1];
    const double f = t - i;
    for (int k = 0; k < 3; k++)
      P[k] = (f >= 1.0 ? B[k] : f <= 0.0 ? A[k] : A[k] + f * (B[k] - A[k])) + d * normal[s][k];
  }

  /* The corner at vertex v between segments si (in) and so (out), from
  ** the end of the incoming offset to the start of the outgoing one. */
  MSG_ID Corner(int v, int si, int so, std::vector<V3> *pts) const {
    const double *V = p->points[v];
    const double *ni = normal[si].data(), *no = normal[so].data();
    double ui[3], uo[3], c[3];
    mth_VecCross(ni, N, ui); /* n = N x u, so u = n x N */
    mth_VecCross(no, N, uo);
    mth_VecCross(ui, uo, c);
    const double turn_sin = mth_VecDot(3, N, c), turn_cos = mth_VecDot(3, ui, uo);
    auto put = [&](const double *n) {
      pts->push_back({V[0] + d * n[0], V[1] + d * n[1], V[2] + d * n[2]});
    };
    if (d == 0.0 || (std::fabs(turn_sin) <= ANGLE_TOL && turn_cos > 0.0)) { /* straight on */
      put(no);
      return 0;
    }
    if (d * turn_sin > 0.0) { /* concave: the offset lines cross */
      const double w = 1.0 + turn_cos;
      if (w <= 1e-6) { /* almost back on itself: both ends */
        put(ni);
        put(no);
        return 0;
      }
      V3 X;
      for (int k = 0; k < 3; k++) X[k] = V[k] + d * (ni[k] + no[k]) / w;
      pts->push_back(X);
      return 0;
    }
    /* Convex: an arc of radius |d| about V turned by the corner's angle. */
    const double angle = std::atan2(turn_sin, turn_cos);
    int count;
    double step;
    MSG_ID st = gdx__ArcNumSegs(0.0, std::fabs(angle), std::fabs(d), &step, &count);
    if (st) return st;
    put(ni);
    double Nxn[3];
    mth_VecCross(N, ni, Nxn);
    for (int k = 1; k < count - 1; k++) {
      const double phi = gdx__StepParm(0.0, angle, k, count);
      const double cs = std::cos(phi), sn = std::sin(phi);
      double n[3];
      for (int i = 0; i < 3; i++) n[i] = cs * ni[i] + sn * Nxn[i];
      put(n);
    }
    put(no);
    return 0;
  }
};

}  // namespace

MSG_ID gdx__ApproxOffsetPolyline(int, const gdx_polyline *p, const double N[3], double d,
                                 double t0, double t1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (gdx__PolylineIsBad(p)) return gdx__Error(GDX_BADDATA);
  if (p->num_of_pnts < 2) return msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);
  const int last = p->num_of_pnts - 1;
  OffsetPolyline o{p, N, d, std::fmax(t0, 0.0), std::fmin(t1, (double)last), {}, {}};
  if (!(o.lo < o.hi)) return gdx__Error(GDX_BADDATA);
  o.seg_ok.assign(last, 0);
  o.normal.assign(last, {0.0, 0.0, 0.0});
  bool any = false;
  for (int i = 0; i < last; i++) {
    double u[3];
    mth_VecSub(3, p->points[i + 1], p->points[i], u);
    if (mth_VecNormalize(3, u, u)) continue;
    mth_VecCross(N, u, o.normal[i].data());
    /* A segment along N has no sideways direction. */
    o.seg_ok[i] = mth_VecLength(3, o.normal[i].data()) > 0.5;
    any = any || o.seg_ok[i];
  }
  if (!any) return msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);

  const bool outline = ws->settings && ws->settings->bounded_surf_mode == 1 && p->planar && p->closed;
  MSG_ID st;
  if (outline && (st = gdx__AllocApproxMeshBuffers())) return st;
  const int first = gdx__approx_top->count;
  const int method = ws->method;
  double P[3];

  if (method == GDX_APPROX_NUM_POINTS) {
    /* Evenly over the range, each sample on its own segment's offset. */
    int count = ws->settings ? ws->settings->num_points : 2;
    if (count < 2) count = 2;
    if ((st = gdx__EnsureApproxCapacity(0, count))) return st;
    for (int k = 0; k < count; k++) {
      const double t = gdx__StepParm(o.lo, o.hi, k, count);
      const int i = t >= last ? last - 1 : (int)std::floor(t);
      o.At(i, t, o.Usable(i, true), P);
      gdx__PutApproxPnt(P, gdx__StepParm(0.0, 1.0, k, count));
    }
  } else {
    /* The vertices, or points per segment, in the range; the corners at
    ** the vertices inside it. */
    int pp = 1;
    if (method == GDX_APPROX_PNTS_PER_SEG && ws->tolerance == 0.0) {
      pp = ws->settings ? ws->settings->pnts_per_seg - 1 : 1;
      if (pp < 1) pp = 1;
    }
    /* A closed polyline over its whole range turns the corner at its
    ** first vertex too: the run starts where that corner ends and ends
    ** with the corner. */
    const bool closed = p->closed && o.lo == 0.0 && o.hi == last &&
                        mth_Distance(3, p->points[0], p->points[last]) <= ZERO_TOL;
    std::vector<V3> corner;
    auto add = [&](const double *Q, double t) {
      return gdx__AddApproxCurvePnt(Q, 0.0, o.T(t), 0.0, 1.0);
    };
    auto add_corner = [&](int v, int si, int so, double t) -> MSG_ID {
      corner.clear();
      MSG_ID s = o.Corner(v, si, so, &corner);
      for (size_t k = 0; !s && k < corner.size(); k++) s = add(corner[k].data(), t);
      return s;
    };
    const int s_first = o.Usable(0, true), s_last = o.Usable(last - 1, false);
    const int i0 = (int)std::floor(o.lo) < last ? (int)std::floor(o.lo) : last - 1;
    const bool join = closed && s_first != s_last;
    if (join) {
      /* The run starts where the closing corner ends. */
      corner.clear();
      if ((st = o.Corner(0, s_last, s_first, &corner))) return st;
      st = add(corner.back().data(), o.lo);
    } else {
      o.At(i0, o.lo, o.Usable(i0, true), P);
      st = add(P, o.lo);
    }
    if (st) return st;
    for (int i = i0; i < last && i < o.hi; i++) {
      const int s = o.Usable(i, true);
      /* Points inside segment i, then its end. */
      for (int k = 1; k <= pp; k++) {
        const double t = k == pp ? i + 1.0 : i + (double)k / pp;
        if (t <= o.lo) continue;
        if (t >= o.hi) {
          o.At(i, o.hi, s, P);
          if (!join && (st = add(P, o.hi))) return st;
          break;
        }
        if (k < pp) {
          o.At(i, t, s, P);
          if ((st = add(P, t))) return st;
          continue;
        }
        const int next = o.Usable(i + 1, true);
        if (next == s || !o.seg_ok[i]) continue; /* nothing turns here */
        if ((st = add_corner(i + 1, s, next, t))) return st;
      }
    }
    if (join && (st = add_corner(0, s_last, s_first, o.hi))) return st;
  }

  if (outline) {
    if ((st = gdx__AddApproxEdge(first, gdx__approx_top->count - 1))) return st;
    if ((st = gdx__EndApproxEdgeGroup())) return st;
  }
  return 0;
}

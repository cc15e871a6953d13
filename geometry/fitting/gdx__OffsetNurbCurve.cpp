/*
** gdx__OffsetNurbCurve.cpp -- a NURB curve at the signed distance d from a
** NURB curve, in the plane of a normal N, within a tolerance.
**
** The offset point of B(t) is B + d (unit N x unit B'), as the offset
** curve evaluator gives it.  A degree-1 curve is its control polygon: each
** leg is moved by d and neighbouring legs meet where their lines do.  An
** arc whose plane N is normal to scales about its centre.  Any other curve
** is refined until the offset of its control polygon, with the exact
** offset points at both ends, lies within the tolerance of the true
** offset: every knot interval of the working copy is sampled, each
** failing interval is halved by a new knot, and the passes go on until
** none fails (NOCONVERGE after max_iters passes).
*/
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

int gdx__offset_passes = 0;

namespace {

/* The offset vector d (N x unit T); DEGEN_PARM (issued) for a tangent
** shorter than 1e-13. */
MSG_ID gdx__OffsetVector(const double N[3], double d, const double T[3], double out[3]) {
  double t[3];
  if (mth_VecNormalize(3, T, t)) return gdx__Error(GDX_DEGEN_PARM);
  mth_VecCross(N, t, out);
  mth_VecScale(3, out, d, out);
  return 0;
}

/* The offset point of the curve at t, and the unit tangent there. */
MSG_ID gdx__OffsetPntAt(const gdx_nurb_curve *c, const double N[3], double d, double t, double out[3],
                        double tangent[3] = nullptr) {
  gdx_point D[2];
  MSG_ID st = gdx__NurbCurveDerivsKernel(0, c, t, 1, D);
  if (st) return st;
  double o[3];
  if ((st = gdx__OffsetVector(N, d, D[1], o))) return st;
  mth_VecAdd(3, D[0], o, out);
  if (tangent) mth_VecNormalize(3, D[1], tangent);
  return 0;
}

/* The control polygon of c offset leg by leg into Q (n x 3): each leg's
** line moved by d (N x unit leg), a vertex where the lines of its two
** legs meet (see meet below), a leg shorter than
** 1e-13 on its predecessor's line with both its ends at one point; a
** closed polygon mitred at its seam.  OFFSETISPNT (issued) without a leg. */
MSG_ID gdx__OffsetPolygon(const gdx_nurb_curve *c, const double N[3], double d, bool seam,
                          std::vector<double> &Q) {
  const int n = c->num_of_ctrl_pts;
  std::vector<double> P(3 * (size_t)n), O(3 * (size_t)n), dir(3 * (size_t)n);
  std::vector<int> line((size_t)n, -1);
  for (int i = 0; i < n; i++) gdx__NurbCtrlPnt3D(c, i, &P[3 * (size_t)i]);
  int last = -1;
  for (int i = 0; i + 1 < n; i++) {
    double leg[3];
    mth_VecSub(3, &P[3 * (size_t)(i + 1)], &P[3 * (size_t)i], leg);
    if (!mth_VecNormalize(3, leg, &dir[3 * (size_t)i])) {
      double *o = &O[3 * (size_t)i];
      mth_VecCross(N, &dir[3 * (size_t)i], o);
      mth_VecScale(3, o, d, o);
      last = i;
    }
    line[i] = last; /* a zero leg keeps its predecessor's line */
  }
  int first = -1;
  for (int i = 0; i + 1 < n && first < 0; i++) first = line[i];
  if (first < 0) return msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);
  for (int i = 0; i + 1 < n && line[i] < 0; i++) line[i] = first;
  /* The point of leg k's line through vertex i. */
  auto moved = [&](int i, int k, double *out) { mth_VecAdd(3, &P[3 * (size_t)i], &O[3 * (size_t)k], out); };
  /* Vertex i between the lines of legs a and b: P + (oa + ob) / (1 + cos)
  ** is where the lines meet when both lie in a plane normal to N, and a
  ** point that moves smoothly with the legs where they do not (no switch
  ** to another rule as the legs straighten); a leg turned back on the
  ** other keeps the current leg's moved vertex. */
  auto meet = [&](int i, int a, int b, double *out) {
    const double c = mth_VecDot(3, &dir[3 * (size_t)a], &dir[3 * (size_t)b]);
    if (a == b || !(1.0 + c > PARALLEL_LINES_TOL)) {
      moved(i, b, out);
      return;
    }
    for (int k = 0; k < 3; k++) out[k] = P[3 * (size_t)i + k] + (O[3 * (size_t)a + k] + O[3 * (size_t)b + k]) / (1.0 + c);
  };
  Q.assign(3 * (size_t)n, 0.0);
  moved(0, line[0], &Q[0]);
  moved(n - 1, line[n - 2], &Q[3 * (size_t)(n - 1)]);
  for (int i = 1; i + 1 < n; i++) meet(i, line[i - 1], line[i], &Q[3 * (size_t)i]);
  if (seam) {
    meet(0, line[n - 2], line[0], &Q[0]);
    std::memcpy(&Q[3 * (size_t)(n - 1)], &Q[0], 3 * sizeof(double));
  }
  /* Both ends of a zero leg at one point. */
  for (int i = n - 2; i >= 0; i--)
    if (line[i] != i) std::memcpy(&Q[3 * (size_t)i], &Q[3 * (size_t)(i + 1)], 3 * sizeof(double));
  if (seam) std::memcpy(&Q[3 * (size_t)(n - 1)], &Q[0], 3 * sizeof(double));
  return 0;
}

/* Q (n x 3) as the record's homogeneous control points with the weights
** of src. */
void gdx__PutOffsetCtrl(const gdx_nurb_curve *src, const std::vector<double> &Q, std::vector<double> &H) {
  const int n = src->num_of_ctrl_pts;
  H.resize(4 * (size_t)n);
  for (int i = 0; i < n; i++) {
    const double w = src->rational ? src->ctrl_pts[4 * (size_t)i + 3] : 1.0;
    for (int k = 0; k < 3; k++) H[4 * (size_t)i + k] = w * Q[3 * (size_t)i + k];
    H[4 * (size_t)i + 3] = w;
  }
}

/* 1 when the curve is an arc in a plane that N is normal to. */
bool gdx__ArcNormalTo(const gdx_nurb_curve *c, const double N[3], double O[3], double *r) {
  if (c->type != 2 || c->degree != 2 || !c->rational) return false;
  if (gdx__NurbArcParms(0, c, O, r, nullptr)) {
    msg_DiscardPending();
    return false;
  }
  gdx_point D[2];
  if (gdx__NurbCurveDerivsKernel(0, c, c->knots[0], 1, D)) return false;
  double radial[3], plane[3];
  mth_VecSub(3, D[0], O, radial);
  mth_VecCross(radial, D[1], plane);
  return std::fabs(1.0 - std::fabs(mth_VecCosAngle(plane, N, 3))) < ANGLE_TOL;
}

/* The distinct knot values of U[p .. n], runs within KNOT_TOL as one. */
void gdx__DistinctKnots(const gdx_nurb_curve *c, std::vector<double> &v) {
  v.clear();
  for (int i = c->degree; i <= c->num_of_ctrl_pts; i++)
    if (v.empty() || c->knots[i] - v.back() > KNOT_TOL) v.push_back(c->knots[i]);
}

/* The general method on the clamped piece; r holds a copy of it and gets
** the result's knots and control points. */
MSG_ID gdx__OffsetByRefinement(const gdx_nurb_curve *piece, int model, const double N[3], double d,
                               double tol, int max_iters, gdx_nurb_curve *r) {
  const int p = piece->degree, m = p + 1 + (p % 2);
  const double t_first = piece->knots[p], t_last = piece->knots[piece->num_of_ctrl_pts];
  double S0[3], Se[3];
  MSG_ID st;
  if ((st = gdx__OffsetPntAt(piece, N, d, t_first, S0)) || (st = gdx__OffsetPntAt(piece, N, d, t_last, Se)))
    return st;
  gdx_nurb_curve *copy = nullptr;
  if ((st = gdx__CopyNurbCurve(0, model, piece, &copy))) return st;
  struct Free {
    gdx_nurb_curve *c;
    ~Free() { gdx__FreeRecord(c); }
  } held{copy};
  std::vector<double> Q, H, breaks, inserts;
  std::vector<int> marks, next;
  gdx__DistinctKnots(copy, breaks);
  marks.assign(breaks.size() - 1, 1);
  for (int pass = 0; pass < max_iters; pass++) {
    gdx__offset_passes = pass + 1;
    /* The control polygon's offset with the exact ends. */
    if ((st = gdx__OffsetPolygon(copy, N, d, false, Q))) break;
    const int n = copy->num_of_ctrl_pts;
    std::memcpy(&Q[0], S0, sizeof S0);
    std::memcpy(&Q[3 * (size_t)(n - 1)], Se, sizeof Se);
    gdx__PutOffsetCtrl(copy, Q, H);
    if ((st = gdx__SetNurbCurveArrays(r, copy->num_of_knots, copy->knots, n, H.data()))) break;
    /* The check, interval by interval. */
    const size_t count = breaks.size() - 1;
    std::vector<bool> split(count, false);
    inserts.clear();
    for (size_t k = 0; k < count && !st; k++) {
      if (marks[k] < 0) continue;
      const double a = breaks[k], b = breaks[k + 1];
      bool fail = false;
      for (int j = p <= 2 ? 1 : 0; j < m && !fail && !st; j++) {
        const double t = std::fmin(a + j * (b - a) / m, t_last);
        gdx_point R[1];
        if ((st = gdx__NurbCurveDerivsKernel(0, r, t, 0, R))) break;
        double ts, foot[3], O[3];
        if (gdx__ProjectPntNurbCurve(0, piece, R[0], t, 10, PNT_PROJ_TOL, ANGLE_TOL, &ts, foot) < 1) {
          fail = true;
          break;
        }
        if ((st = gdx__OffsetPntAt(piece, N, d, ts, O))) break;
        fail = mth_Distance(3, R[0], O) > tol;
      }
      if (st || !fail) continue;
      const double mid = (a + b) / 2.0;
      if (!(mid - a > KNOT_TOL && b - mid > KNOT_TOL) ||
          (size_t)n + inserts.size() + 1 > (size_t)GDX__FIT_MAX_CTRL) {
        st = msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
        break;
      }
      split[k] = true;
      inserts.push_back(mid);
    }
    if (st) break;
    if (inserts.empty()) {
      /* Intervals accepted in earlier passes have moved with their
      ** neighbours' new knots: one more pass checks them all. */
      const bool all = std::find(marks.begin(), marks.end(), -1) == marks.end();
      if (all) return 0;
      marks.assign(marks.size(), 1);
      continue;
    }
    /* The halves of a split interval are checked in the next pass, and so
    ** are the degree's intervals on either side, whose control points the
    ** new knot moves; the rest stay accepted. */
    next.clear();
    std::vector<size_t> fresh;
    for (size_t k = 0; k < count; k++) {
      if (split[k]) {
        fresh.push_back(next.size());
        next.insert(next.end(), {1, 1});
      } else {
        next.push_back(-1);
      }
    }
    for (size_t f : fresh) {
      const size_t lo = f >= (size_t)p ? f - p : 0, hi = std::min(next.size() - 1, f + 1 + p);
      for (size_t j = lo; j <= hi; j++) next[j] = 1;
    }
    if ((st = gdx__RefineNurbCurveKnots(0, copy, inserts.data(), KNOT_TOL, (int)inserts.size() - 1))) break;
    gdx__DistinctKnots(copy, breaks);
    marks.swap(next);
    if (marks.size() + 1 != breaks.size()) {
      /* A new knot merged with an old one: check every interval again. */
      marks.assign(breaks.size() - 1, 1);
    }
  }
  return st ? st : msg_Issue(0, GDX_NOCONVERGE, GDX__ERROR);
}

}  // namespace

MSG_ID gdx__OffsetNurbCurve(int flags, const gdx_nurb_curve *base, int model, const double normal[3],
                            double d, double tol, int max_iters, void *result) {
  MSG_ID st = gdx__CheckNurbEntry(base);
  if (st) return st;
  double N[3];
  if (!normal || !gcr__Finite(3, normal) || mth_VecNormalize(3, normal, N) || !std::isfinite(d) ||
      !(tol > 0.0) || !std::isfinite(tol))
    return gdx__Error(GDX_BADDATA);
  gdx_nurb_curve *piece = nullptr, *r = nullptr;
  if ((st = gdx__ExtractSubNurbCurve(0, model, base, base->bounds[0], base->bounds[1], MODEL_SPACE_PNT_TOL,
                                     &piece)))
    return st;
  try {
    if ((st = gdx__CopyNurbCurve(0, model, piece, &r))) throw st;
    r->type = piece->type;
    double O[3], rad;
    if (piece->degree == 1) {
      /* A polygon: leg by leg, its form kept. */
      std::vector<double> Q, H;
      double A[3], B[3];
      gdx__NurbCtrlPnt3D(piece, 0, A);
      gdx__NurbCtrlPnt3D(piece, piece->num_of_ctrl_pts - 1, B);
      const bool seam = piece->closed && mth_Distance(3, A, B) <= MODEL_SPACE_PNT_TOL;
      if ((st = gdx__OffsetPolygon(piece, N, d, seam, Q))) throw st;
      gdx__PutOffsetCtrl(piece, Q, H);
      std::memcpy(r->ctrl_pts, H.data(), H.size() * sizeof(double));
      if ((st = gdx__NurbCurveClosedFlag(0, r, tol))) throw st;
    } else if (gdx__ArcNormalTo(piece, N, O, &rad)) {
      /* An arc: scaled about its centre, towards it when the offset
      ** points there. */
      gdx_point D[2];
      double u0[3], toO[3];
      if ((st = gdx__NurbCurveDerivsKernel(0, piece, piece->knots[0], 1, D)) ||
          (st = gdx__OffsetVector(N, d, D[1], u0)))
        throw st;
      mth_VecSub(3, O, D[0], toO);
      const double s = mth_VecDot(3, toO, u0) <= 0.0 ? 1.0 + std::fabs(d) / rad : 1.0 - std::fabs(d) / rad;
      if (std::fabs(s) <= ZERO_TOL) throw msg_Issue(0, GDX_OFFSETISPNT, GDX__ERROR);
      gdx__ScaleNurbCurveAbout(0, r, s, O);
      r->closed = piece->closed;
    } else {
      r->type = 7;
      if ((st = gdx__OffsetByRefinement(piece, model, N, d, tol, max_iters, r))) throw st;
      if ((st = gdx__NurbCurveClosedFlag(0, r, tol))) throw st;
    }
    /* A base out of N's plane leaves its plane: the flags anew. */
    if ((st = gdx__NurbCurvePlaneFlags(0, r, MODEL_SPACE_PNT_TOL))) throw st;
  } catch (MSG_ID failed) {
    gdx__FreeRecord(piece);
    gdx__FreeRecord(r);
    return failed;
  } catch (...) {
    gdx__FreeRecord(piece);
    gdx__FreeRecord(r);
    return gdx__NoMemory();
  }
  gdx__FreeRecord(piece);
  return gdx__HandOver(flags, r, base->hdr.owner, result);
}

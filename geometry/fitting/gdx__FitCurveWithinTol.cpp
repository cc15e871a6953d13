/*
** gdx__FitCurveWithinTol.cpp -- a non-rational NURB curve of degree 2 to
** 5 within a tolerance of any curve that can be evaluated.
**
** The samples (gdx__SampleCurveForFit) decide the road: a point or a
** straight curve becomes a line; a short curve a least-squares curve of
** one or two spans; any other curve is interpolated and then simplified.
** For that, the degree-1 curve through the samples loses every knot that
** 50 tolerances allow: the knots it keeps are where the curve turns
** sharply, and become joints (knots of multiplicity degree) of the
** interpolant, whose other knots are averages of degree consecutive
** sample parameters.  A joint whose neighbouring control points lie
** within the tolerance of a line through it is made smooth; a closed
** curve whose ends meet smoothly gets matching end tangents.  Knot
** removal within 0.6 tolerances, less what those moves spent at each
** sample, then leaves the simplest curve, its knots over [0, 1].
*/
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mth/mth.h"

namespace {

/* The samples and what goes with each: point, curve parameter, fit
** parameter, allowance. */
struct FitSamples {
  std::vector<double> P, T, F, A;
  int Count() const { return (int)T.size(); }
};

/* A curve record freed unless handed on. */
struct CurveHold {
  gdx_nurb_curve *c = nullptr;
  ~CurveHold() {
    if (c) gdx__FreeRecord(c);
  }
};

/* Fit parameters: the curve's own, or chord lengths mapped onto
** [t0, t1]; the ends exact.  A sample not above the one before it by the
** gap carries nothing and goes (the last one stays, the one before it
** goes instead). */
void gdx__FitParms(FitSamples &s, int mode, double t0, double t1) {
  const int n = s.Count();
  s.F.assign(n, t0);
  double total = 0.0;
  for (int i = 1; i < n; i++) total += std::sqrt(mth_DistanceSq(3, &s.P[3 * (i - 1)], &s.P[3 * i]));
  double run = 0.0;
  for (int i = 1; i < n; i++) {
    run += std::sqrt(mth_DistanceSq(3, &s.P[3 * (i - 1)], &s.P[3 * i]));
    s.F[i] = mode == 1 ? s.T[i] : t0 + (total > 0.0 ? run * (t1 - t0) / total : 0.0);
  }
  s.F[0] = t0;
  s.F[n - 1] = t1;
  const double gap = gdx__FitSampleGap(t0, t1);
  std::vector<int> keep = {0};
  for (int i = 1; i < n; i++) {
    if (s.F[i] - s.F[keep.back()] > gap) {
      keep.push_back(i);
    } else if (i == n - 1) {
      if (keep.size() > 1) keep.back() = i;
    }
  }
  if (keep.back() != n - 1) keep.push_back(n - 1); /* two samples at least, ends kept */
  FitSamples out;
  for (int i : keep) {
    out.P.insert(out.P.end(), &s.P[3 * i], &s.P[3 * i] + 3);
    out.T.push_back(s.T[i]);
    out.F.push_back(s.F[i]);
    out.A.push_back(s.A[i]);
  }
  s = std::move(out);
}

/* A single span of degree p over [0, 1]: p + 1 zeros and p + 1 ones. */
std::vector<double> gdx__OneSpan(int p) {
  std::vector<double> U(p + 1, 0.0);
  U.insert(U.end(), p + 1, 1.0);
  return U;
}

/* A short curve: one or two spans by least squares, ends kept; as many
** samples as the order or fewer are interpolated. */
MSG_ID gdx__FitShort(int model, const FitSamples &s, int p, double ptol, gdx_nurb_curve **out) {
  const int n = s.Count();
  double *T = const_cast<double *>(s.T.data());
  if (n <= p + 1) {
    const std::vector<double> U = gdx__OneSpan(n - 1);
    return gdx__LsqNurbCurve(GDX__LSQ_GIVEN, model, s.P.data(), n, n, T, U.data(), 2, ptol, out);
  }
  std::vector<double> U = gdx__OneSpan(p);
  double *Up = U.data();
  MSG_ID st = GDX_SINGULAREQS;
  if (n > p + 2)
    st = gdx__LsqFitNurbCurveEnds(0, s.P.data(), n, 3, &T, 1, nullptr, -1, p + 2, p + 1, ptol, model, out);
  if (st == GDX_SINGULAREQS)
    st = gdx__LsqFitNurbCurveEnds(0, s.P.data(), n, 3, &T, 1, &Up, 1, p + 1, p + 1, ptol, model, out);
  return st;
}

/* The breakpoints: the fit parameters where the degree-1 curve through
** the samples keeps a knot within 50 tolerances. */
MSG_ID gdx__FitBreaks(int model, const FitSamples &s, const std::vector<double> &allow, double tol,
                      double ptol, std::vector<double> &breaks) {
  const int n = s.Count();
  std::vector<double> U(n + 2), A = allow;
  U[0] = s.F[0];
  std::memcpy(&U[1], s.F.data(), sizeof(double) * n);
  U[n + 1] = s.F[n - 1];
  CurveHold poly;
  MSG_ID st = gdx__LsqNurbCurve(GDX__LSQ_GIVEN, model, s.P.data(), n, 2, s.F.data(), U.data(), 1, ptol,
                                &poly.c);
  if (!st) st = gdx__RemoveKnotsBounded(0, poly.c, s.F.data(), A.data(), n, 50 * tol);
  if (st) return st;
  breaks.assign(poly.c->knots + 1, poly.c->knots + poly.c->num_of_knots - 1);
  return 0;
}

/* Spans between breakpoints with fewer than p + 1 samples get more:
** the widest gap halved (in both parameters) until they have them. */
MSG_ID gdx__FillSpans(const gdx__curve_eval *eval, FitSamples &s, const std::vector<double> &breaks, int p) {
  FitSamples out;
  size_t i = 0;
  for (size_t b = 0; b + 1 < breaks.size(); b++) {
    /* Samples of this span: from its start up to and with its end. */
    std::vector<size_t> idx;
    while (i < (size_t)s.Count() && s.F[i] < breaks[b]) i++;
    size_t j = i;
    while (j < (size_t)s.Count() && s.F[j] <= breaks[b + 1]) idx.push_back(j++);
    FitSamples span;
    for (size_t k : idx) {
      span.P.insert(span.P.end(), &s.P[3 * k], &s.P[3 * k] + 3);
      span.T.push_back(s.T[k]);
      span.F.push_back(s.F[k]);
    }
    while (span.Count() < p + 1) {
      int w = 0;
      for (int k = 1; k + 1 < span.Count(); k++)
        if (span.F[k + 1] - span.F[k] > span.F[w + 1] - span.F[w]) w = k;
      const double t = (span.T[w] + span.T[w + 1]) / 2, f = (span.F[w] + span.F[w + 1]) / 2;
      double q[3];
      MSG_ID st = eval->fn(eval->data, t, 0, q);
      if (st) return st;
      span.P.insert(span.P.begin() + 3 * (w + 1), q, q + 3);
      span.T.insert(span.T.begin() + w + 1, t);
      span.F.insert(span.F.begin() + w + 1, f);
    }
    /* The span's first sample is the previous span's last. */
    const int from = b == 0 ? 0 : 1;
    out.P.insert(out.P.end(), span.P.begin() + 3 * from, span.P.end());
    out.T.insert(out.T.end(), span.T.begin() + from, span.T.end());
    out.F.insert(out.F.end(), span.F.begin() + from, span.F.end());
    i = j - 1;
  }
  out.A.assign(out.Count(), 0.0);
  s = std::move(out);
  return 0;
}

/* The interpolant's knots: clamped ends, each breakpoint degree times,
** averages of p consecutive fit parameters inside each span. */
std::vector<double> gdx__FitKnots(const FitSamples &s, const std::vector<double> &breaks, int p) {
  std::vector<double> U(p + 1, s.F.front());
  int a = 0;
  for (size_t b = 1; b < breaks.size(); b++) {
    int e = a;
    while (s.F[e] < breaks[b]) e++;
    for (int i = a + 1; i + p <= e; i++) {
      double sum = 0.0;
      for (int k = i; k < i + p; k++) sum += s.F[k];
      U.push_back(sum / p);
    }
    U.insert(U.end(), b + 1 < breaks.size() ? p : p + 1, breaks[b]);
    a = e;
  }
  return U;
}

/* Control point i's x, y, z. */
double *Ctrl(gdx_nurb_curve *c, int i) { return c->ctrl_pts + 4 * (size_t)i; }

/* Joints made smooth where the moves stay within the tolerance. */
void gdx__SmoothJoints(gdx_nurb_curve *c, std::vector<double> &allow, double tol) {
  const int p = c->degree, n = c->num_of_ctrl_pts, last = (int)allow.size() - 1;
  auto set = [&](int i, double v) {
    if (i >= 0 && i <= last) allow[i] = v;
  };
  for (int r = p + 1; r < n; r++) {
    int first = r;
    while (r + 1 < n && c->knots[r + 1] == c->knots[first]) r++;
    if (r - first + 1 < p) continue;
    const int j = r - p;
    if (j < 1 || j + 1 >= n) continue;
    double *A = Ctrl(c, j - 1), *J = Ctrl(c, j), *B = Ctrl(c, j + 1), d[3], FA[3], FB[3], t;
    for (int k = 0; k < 3; k++) d[k] = (B[k] - A[k]) / 2;
    if (!(mth_VecLength(3, d) > 0.0)) continue;
    if (mth_ProjectPointToLine(MTH_F_DIRECTION, J, d, A, FA, &t) ||
        mth_ProjectPointToLine(MTH_F_DIRECTION, J, d, B, FB, &t))
      continue;
    const double dA = std::sqrt(mth_DistanceSq(3, A, FA)), dB = std::sqrt(mth_DistanceSq(3, B, FB));
    if (dA <= tol && dB <= tol) {
      std::memcpy(A, FA, sizeof FA);
      std::memcpy(B, FB, sizeof FB);
      set(j - 2, 0.4 * dA);
      set(j - 1, 0.4 * dA);
      set(j + 1, 0.4 * dB);
      set(j + 2, 0.4 * dB);
      continue;
    }
    /* Meet half-way: J moves half the tolerance towards the line of A and
    ** B, they move onto the line through the moved J -- only where no
    ** point moves more than the tolerance. */
    double e[3], nJ[3], nA[3], nB[3];
    if (dB > dA)
      mth_VecSub(3, B, FB, e);
    else
      mth_VecSub(3, A, FA, e);
    if (mth_VecNormalize(3, e, e)) continue;
    for (int k = 0; k < 3; k++) {
      nJ[k] = J[k] + tol / 2 * e[k];
      nA[k] = FA[k] + tol / 2 * e[k];
      nB[k] = FB[k] + tol / 2 * e[k];
    }
    if (std::sqrt(mth_DistanceSq(3, A, nA)) > tol || std::sqrt(mth_DistanceSq(3, B, nB)) > tol) continue;
    std::memcpy(A, nA, sizeof nA);
    std::memcpy(J, nJ, sizeof nJ);
    std::memcpy(B, nB, sizeof nB);
    set(j, tol / 2);
    set(j - 2, 0.4 * std::fabs(dA - tol / 2));
    set(j - 1, 0.4 * std::fabs(dA - tol / 2));
    set(j + 1, 0.4 * std::fabs(dB - tol / 2));
    set(j + 2, 0.4 * std::fabs(dB - tol / 2));
  }
}

/* A closed curve that meets itself smoothly: the second and second-last
** control points onto the line of the mean end tangent (each only when
** it moves within the tolerance). */
MSG_ID gdx__MatchEndTangents(const gdx__curve_eval *eval, double t0, double t1, gdx_nurb_curve *c,
                             std::vector<double> &allow, double tol) {
  const int n = c->num_of_ctrl_pts;
  if (n < 4) return 0;
  double a[6], b[6], D[3];
  MSG_ID st = eval->fn(eval->data, t0, 1, a);
  if (!st) st = eval->fn(eval->data, t1, 1, b);
  if (st) return st;
  mth_VecNormalize(3, a + 3, a + 3);
  mth_VecNormalize(3, b + 3, b + 3);
  for (int k = 0; k < 3; k++) D[k] = a[3 + k] + b[3 + k];
  if (mth_VecNormalize(3, D, D)) return 0;
  const int which[2][2] = {{1, 0}, {n - 2, n - 1}};
  const int sample[2] = {1, (int)allow.size() - 2};
  for (int e = 0; e < 2; e++) {
    double *Q = Ctrl(c, which[e][0]), F[3], t;
    if (mth_ProjectPointToLine(MTH_F_DIRECTION, Ctrl(c, which[e][1]), D, Q, F, &t)) continue;
    const double moved = std::sqrt(mth_DistanceSq(3, Q, F));
    if (moved > tol) continue;
    std::memcpy(Q, F, sizeof F);
    allow[sample[e]] = 0.3 * moved;
  }
  return 0;
}

/* The general road: interpolation with joints at the breakpoints, then
** knot removal. */
MSG_ID gdx__FitGeneral(int model, const gdx__curve_eval *eval, FitSamples &s, double t0, double t1, int p,
                       double tol, double ptol, int closed_smooth, gdx_nurb_curve **out) {
  std::vector<double> breaks;
  MSG_ID st = gdx__FitBreaks(model, s, s.A, tol, ptol, breaks);
  if (!st) st = gdx__FillSpans(eval, s, breaks, p);
  if (st) return st;
  const std::vector<double> U = gdx__FitKnots(s, breaks, p);
  const int n = s.Count();
  if ((int)U.size() != n + p + 1) return GDX_BADDATA;
  CurveHold c;
  if ((st = gdx__LsqNurbCurve(GDX__LSQ_GIVEN, model, s.P.data(), n, p + 1, s.F.data(), U.data(), 2, ptol,
                              &c.c)))
    return st;
  std::vector<double> allow(n, 0.0);
  gdx__SmoothJoints(c.c, allow, tol);
  if (closed_smooth && (st = gdx__MatchEndTangents(eval, t0, t1, c.c, allow, tol))) return st;
  if ((st = gdx__RemoveKnotsBounded(0, c.c, s.F.data(), allow.data(), n, 0.6 * tol))) return st;
  if (!(t0 == 0.0 && t1 == 1.0) && (st = gdx__ReparmNurbKnots(0, c.c, 0.0, 1.0))) return st;
  *out = c.c;
  c.c = nullptr;
  return 0;
}

}  // namespace

MSG_ID gdx__FitCurveWithinTol(int flags, int model, const gdx__curve_eval *eval, double t0, double t1,
                              int degree, double tol, double ptol, int parm_mode, MDA_PTR *out) {
  if (degree < 2 || degree > 5 || !out || !eval || !eval->fn || !std::isfinite(t0) || !std::isfinite(t1) ||
      !(t0 < t1) || !(tol > 0.0) || !std::isfinite(tol) || !(ptol >= 0.0) || (parm_mode != 1 && parm_mode != 2))
    return GDX_BADDATA;
  *out = MDA_NULL_PTR;
  if (ptol > tol) ptol = tol;
  gdx__ModelTolGuard guard(tol);

  int n, closed_smooth, planar, straight;
  double *P = nullptr, *T = nullptr, *A = nullptr, length;
  MSG_ID st = gdx__SampleCurveForFit(0, eval, t0, t1, degree, tol, ptol, parm_mode, &n, &P, &T, &length,
                                     &closed_smooth, &planar, &straight, &A);
  if (st) return st;
  FitSamples s;
  CurveHold c;
  try {
    s.P.assign(P, P + 3 * (size_t)n);
    s.T.assign(T, T + n);
    s.A.assign(A, A + n);
    std::free(P);
    std::free(T);
    std::free(A);
    P = T = A = nullptr;
    if (length == 0.0 || n == 1) {
      const double ends[6] = {s.P[0], s.P[1], s.P[2], s.P[0], s.P[1], s.P[2]};
      st = gcr__NurbLine(0, model, ends, &c.c);
    } else if (length <= ptol || straight) {
      const double ends[6] = {s.P[0], s.P[1], s.P[2], s.P[3 * (n - 1)], s.P[3 * (n - 1) + 1], s.P[3 * (n - 1) + 2]};
      st = gcr__NurbLine(0, model, ends, &c.c);
    } else if (length <= 10 * tol) {
      st = gdx__FitShort(model, s, degree, ptol, &c.c);
    } else {
      gdx__FitParms(s, parm_mode, t0, t1);
      st = gdx__FitGeneral(model, eval, s, t0, t1, degree, tol, ptol, closed_smooth, &c.c);
    }
  } catch (...) {
    std::free(P);
    std::free(T);
    std::free(A);
    st = gdx__NoMemory();
  }
  if (st) return st;
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = mda_CreatePointer(flags & GDX__KEEP_LOCKED ? MDA_CREATE_LOCKED : 0, c.c, &ptr))) return st;
  c.c = nullptr;
  *out = ptr;
  return 0;
}

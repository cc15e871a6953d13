/*
** gdx__SampleOffsetNurbIsoLine.cpp -- one iso-line of the offset of a
** NURB surface, walked knot interval by knot interval: points per
** interval, or chords refined within the tolerance; at a knot where the
** running direction breaks, both sides kept (a gap beyond the tolerance
** reported and bridged by a straight segment).
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

namespace {

struct NurbLine {
  const gdx_nurb_surf *s;
  double d;
  bool along_u; /* direction 1 */
  double fixed;

  MSG_ID At(double t, bool left, double P[3]) const {
    const int side = left ? (along_u ? GDX_PARM_LEFT : GDX_PARM_LEFT_V) : 0;
    return gdx__OffsetPntNurbSurf(side, s, d, along_u ? t : fixed, along_u ? fixed : t, P);
  }
  MSG_ID Add(double t, const double P[3]) const {
    return gdx__AddApproxSurfPnt(P, gdx__approx_top->tolerance, along_u ? t : fixed,
                                 along_u ? fixed : t, s->u_bounds[0], s->v_bounds[0], s->u_bounds[1],
                                 s->v_bounds[1]);
  }
};

}  // namespace

MSG_ID gdx__OffsetNurbChordOk(const gdx__offset_iso *l, double ta, double tb, const double Pa[3],
                              const double Pb[3], double *tm, double M[3], int *ok) {
  const NurbLine w{(const gdx_nurb_surf *)l->base, l->d, l->direction == 1, l->fixed};
  *tm = (ta + tb) / 2;
  MSG_ID st = w.At(*tm, false, M);
  if (st) return st;
  *ok = gdx__ChordIsFlat(Pa, Pb, M);
  return 0;
}

MSG_ID gdx__SubdivOffsetNurb(const gdx__offset_iso *l, double ta, double tb, double Pa[3],
                             const double Pb[3]) {
  const NurbLine w{(const gdx_nurb_surf *)l->base, l->d, l->direction == 1, l->fixed};
  auto ok = [l](double a, double b, const double *A, const double *B, double *tm, double *M, int *flat) {
    return gdx__OffsetNurbChordOk(l, a, b, A, B, tm, M, flat);
  };
  auto add = [&w](double t, const double *P) { return w.Add(t, P); };
  return gdx__SubdivideSpanWith(ok, add, ta, tb, Pa, Pb);
}

MSG_ID gdx__SampleOffsetNurbIsoLine(int flags, const gdx_nurb_surf *s, double d, int direction,
                                    double fixed, double s0, double s1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  const bool along_u = direction == 1;
  const double *fb = along_u ? s->v_bounds : s->u_bounds, *rb = along_u ? s->u_bounds : s->v_bounds;
  if ((st = gdx__IsoLineParms(flags & GDX_PARM_NORMALISED, fb, rb, &fixed, &s0, &s1))) return st;
  gdx__RunStartGuard keep;
  const gdx__offset_iso l{0, s, d, direction, fixed, nullptr};
  const NurbLine w{s, d, along_u, fixed};
  const double *K = along_u ? s->u_knots : s->v_knots;
  const int m = along_u ? s->num_of_u_knots : s->num_of_v_knots, p = along_u ? s->u_degree : s->v_degree;
  const int first = gdx__FindKnotSpan(0, K, m, p + 1, s0), last = gdx__FindKnotSpan(GDX__LEFT, K, m, p + 1, s1);
  const int fixed_span = gdx__FindKnotSpan(0, along_u ? s->v_knots : s->u_knots,
                                           along_u ? s->num_of_v_knots : s->num_of_u_knots,
                                           (along_u ? s->v_degree : s->u_degree) + 1, fixed);
  double Pa[3];
  if ((st = w.At(s0, false, Pa))) return st;
  MSG_ID warning = 0;
  double ta = s0;
  for (int i = first; i <= last; i++) {
    const double a = i == first ? s0 : K[i], b = i == last ? s1 : K[i + 1];
    if (!(b > a)) continue; /* an interval of no length */
    /* The interval's steps: points per segment, or a degree's share each
    ** refined by its chords. */
    const bool by_tol = ws->method == GDX_APPROX_TOLERANCE;
    int steps = by_tol ? (p > 1 ? p : 1) : gdx__SettingsCount(false, true) - 1;
    if (!((b - a) / steps >= CONVERGE_TOL)) steps = 1;
    /* Where the running direction breaks at b, its end is taken from the
    ** left. */
    int run_a, run_b;
    gdx__KnotRun(K, m, i + 1, &run_a, &run_b);
    const bool brk = i < last && run_b - run_a + 1 >= p + 1;
    for (int k = 1; k <= steps; k++) {
      const double tb = gdx__StepParm(a, b, k, steps + 1);
      double Pb[3];
      if ((st = w.At(tb, brk && k == steps, Pb))) return st;
      st = by_tol ? gdx__SubdivOffsetNurb(&l, ta, tb, Pa, Pb) : w.Add(ta, Pa);
      if (st) return st;
      for (int c = 0; c < 3; c++) Pa[c] = Pb[c];
      ta = tb;
    }
    if (brk) {
      /* Both sides of the break: the left end, then the start of the next
      ** interval. */
      double R[3];
      if ((st = w.At(b, false, R)) || (st = w.Add(b, Pa))) return st;
      double d2 = 0.0;
      for (int c = 0; c < 3; c++) d2 += (R[c] - Pa[c]) * (R[c] - Pa[c]);
      if (by_tol && d2 > ws->tolerance_sq)
        warning = msg_Issue(0, along_u ? GDX_UDISCONTINUOUS : GDX_VDISCONTINUOUS, GDX__WARNING,
                            fixed_span, i, i + 1);
      for (int c = 0; c < 3; c++) Pa[c] = R[c];
    }
  }
  if ((st = w.Add(s1, Pa))) return st;
  return warning;
}

/*
** gdx__ApproxSplineSurf.cpp -- approximation of a parametric spline
** surface: iso-lines sampled patch by patch (points per segment, or chord
** subdivision within the tolerance), a gap between patches bridged by a
** straight segment and reported; or (grid layout) the points of two
** parameter lists aligned with the breakpoints, evaluated all at once.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"

namespace {

/* The segment of a value: the first with bp[i] <= t <= bp[i + 1] (the
** lower one on an interior breakpoint); -1 outside. */
int Segment(const double *bp, int segs, double t) {
  // Written as a negated range test so that a NaN, for which both comparisons are false, also
  // gives -1.
  if (!(t >= bp[0] && t <= bp[segs])) return -1;
  // With breakpoints 0, 1, 2 a value of 1 stops at segment 0, since 1 <= bp[1]; 1.5 moves on to
  // segment 1. The bound segs - 1 keeps i on the last segment.
  int i = 0;
  while (i < segs - 1 && !(t <= bp[i + 1])) i++;
  return i;
}

// The sampler shared by both layouts: mode 1 with the run 0 to 1 takes the line across the whole
// surface. The untyped surface pointer gives it the form gdx__GridLists is handed.
MSG_ID SplineLine(const void *surface, int direction, double c) {
  return gdx__SampleSplineSurfIsoLine(1, (const gdx_spline_surf *)surface, direction, c, 0.0, 1.0);
}

}  // namespace

// The degree limit comes first so that an excessive degree gets its own message with the limit in
// it; a null surface skips that test and is left to gdx__CheckSplineSurf.
MSG_ID gdx__CheckSplineSurfEntry(const gdx_spline_surf *s) {
  if (s && (s->u_degree > GDX__MAX_DEGREE || s->v_degree > GDX__MAX_DEGREE))
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  return gdx__CheckSplineSurf(s);
}

// Walks one iso-line across the patches it crosses. The fixed value picks one row of patches, then
// each patch from the one holding a to the one holding b is sampled in its local parameter. A null
// d means the surface itself, otherwise the surface offset by *d.
MSG_ID gdx__SampleSplineLine(int mode, const gdx_spline_surf *s, int direction, double c, double a,
                             double b, const double *d) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckSplineSurfEntry(s);
  if (st) return st;
  /* Walking along u (direction 1) or along v (direction 0). */
  const bool along_u = direction == 1;
  const double *run = along_u ? s->ubrkpt : s->vbrkpt, *fix = along_u ? s->vbrkpt : s->ubrkpt;
  const int run_segs = along_u ? s->nusegs : s->nvsegs, fix_segs = along_u ? s->nvsegs : s->nusegs;
  const double fb[2] = {fix[0], fix[fix_segs]}, rb[2] = {run[0], run[run_segs]};
  // Replaces c, a and b by values in the breakpoints' own range; the segment searches and the
  // local parameters below depend on that.
  if ((st = gdx__IsoLineParms(mode & 1, fb, rb, &c, &a, &b))) return st;
  const int j = Segment(fix, fix_segs, c), i0 = Segment(run, run_segs, a);
  gdx__RunStartGuard keep;
  gdx__patch_line l{};
  l.u_degree = s->u_degree;
  l.v_degree = s->v_degree;
  l.direction = direction;
  // Patch polynomials are evaluated from the patch's lower breakpoint, so the fixed value is made
  // local once: c = 2.5 in a segment starting at 2 becomes 0.5. The row j does not change during
  // the walk.
  l.c = c - fix[j];
  l.range[0] = s->ubrkpt[0];
  l.range[1] = s->ubrkpt[s->nusegs];
  l.range[2] = s->vbrkpt[0];
  l.range[3] = s->vbrkpt[s->nvsegs];
  // The pointer decides, not the distance, so an offset of 0 still goes through the offset
  // evaluator.
  l.offset_line = d != nullptr;
  l.d = d ? *d : 0.0;
  /* A gap between patches: beyond the model tolerance on the surface, the
  ** workspace tolerance on an offset. */
  const double gap = d ? ws->tolerance : MODEL_SPACE_PNT_TOL;
  MSG_ID warning = 0;
  for (int i = i0; i < run_segs; i++) {
    // Clips the run to this patch. With breakpoints 0, 1, 3 and a run from 0.5 to 2, patch 0 is
    // walked from 0.5 to 1 and patch 1 from 0 to 1, both local. A start on an interior breakpoint
    // falls at the end of the lower patch, which gives an empty piece there before the next patch
    // takes over.
    const double s0 = a > run[i] ? a - run[i] : 0.0, s1 = std::fmin(b, run[i + 1]) - run[i];
    // The patches are indexed by u segment first, whichever way the line runs.
    l.patch = along_u ? s->poly_surf[i][j].patches : s->poly_surf[j][i].patches;
    l.offset[0] = along_u ? run[i] : fix[j];
    l.offset[1] = along_u ? fix[j] : run[i];
    l.width[0] = along_u ? run[i + 1] - run[i] : fix[j + 1] - fix[j];
    l.width[1] = along_u ? fix[j + 1] - fix[j] : run[i + 1] - run[i];
    double P[3];
    if ((st = gdx__SplinePatchLinePnt(&l, s0, P))) return st;
    ws = gdx__approx_top;
    if (i == i0) {
      // Room is made before the start point is written directly; the later points go through
      // gdx__AddApproxSurfPnt instead.
      if ((st = gdx__ReserveApproxPnts(1))) return st;
      gdx__PutSurfPnt(P, l.offset[0] + (along_u ? s0 : l.c), l.offset[1] + (along_u ? l.c : s0),
                      l.range[0], l.range[2], l.range[1], l.range[3]);
    } else {
      // The last stored point is where the previous patch ended, because sampling a patch finishes
      // by storing its end.
      const double *last = ws->points[ws->count - 1];
      double d2 = 0.0;
      for (int k = 0; k < 3; k++) d2 += (P[k] - last[k]) * (P[k] - last[k]);
      // Squared lengths are compared, which saves a root: a gap of 0.01 is tested as 0.0001.
      if (d2 > gap * gap) {
        /* The next patch starts after a straight segment. */
        if ((st = gdx__AddSplinePatchLinePnt(&l, s0, P))) return st;
        // A gap does not stop the walk. With several gaps each is issued, and the status of the
        // last one is returned.
        warning = msg_Issue(0, along_u ? GDX_UDISCONTINUOUS : GDX_VDISCONTINUOUS, GDX__WARNING, j, i,
                            i + 1);
      }
    }
    if ((st = gdx__SampleSplinePatchIsoLine(0, &l, s0, s1))) return st;
    // An end on a breakpoint finishes in the lower patch, so no empty piece of the next patch is
    // started.
    if (b <= run[i + 1]) return warning;
  }
  // Reached when no segment's upper breakpoint is at or above b.
  return gdx__Error(GDX_PARMOUTOFRANGE);
}

MSG_ID gdx__SampleSplineSurfIsoLine(int mode, const gdx_spline_surf *s, int direction, double c,
                                    double a, double b) {
  return gdx__SampleSplineLine(mode, s, direction, c, a, b, nullptr);
}

// The address of d is passed on, so this is an offset line even for d = 0, and its gaps are
// measured against the workspace tolerance.
MSG_ID gdx__SampleOffsetSplineIsoLine(int flags, const gdx_spline_surf *s, double d, int direction,
                                      double fixed, double s0, double s1) {
  if (!std::isfinite(d)) return gdx__Error(GDX_BADDATA);
  return gdx__SampleSplineLine(flags & GDX_PARM_NORMALISED, s, direction, fixed, s0, s1, &d);
}

// Evaluates at a local parameter s, with the line's fixed value in the other direction. A result
// that overflowed or is NaN becomes an error here, before a caller can store it.
MSG_ID gdx__SplinePatchLinePnt(const gdx__patch_line *l, double s, double P[3]) {
  const bool along_u = l->direction == 1;
  const double u = along_u ? s : l->c, v = along_u ? l->c : s;
  MSG_ID st;
  if (l->offset_line)
    st = gdx__EvalOffsetSplinePatchPnt(0, l->patch, l->u_degree, l->v_degree, l->width, l->d, u, v, P);
  else
    st = gdx__EvalSplinePatchDerivs(l->patch, l->u_degree, l->v_degree, 0, 0, u, v, (gdx_point *)P);
  if (!st && !gcr__Finite(3, P)) st = gdx__Error(GDX_BADDATA);
  return st;
}

// Stores a point under its surface parameters by adding the patch's lower breakpoints back: local
// 0.5 in a patch starting at 2 is stored as 2.5.
MSG_ID gdx__AddSplinePatchLinePnt(const gdx__patch_line *l, double s, const double P[3]) {
  const bool along_u = l->direction == 1;
  const double u = l->offset[0] + (along_u ? s : l->c), v = l->offset[1] + (along_u ? l->c : s);
  return gdx__AddApproxSurfPnt(P, gdx__approx_top->tolerance, u, v, l->range[0], l->range[2],
                               l->range[1], l->range[3]);
}

// The midpoint is evaluated even when bit 1 of the flag forces a flat answer, so a failure there
// is still reported and mid and M are set for the caller. On failure flat is left untouched.
MSG_ID gdx__SplinePatchFlat(const gdx__patch_line *l, int flag, double s, double e, const double Ps[3],
                            const double Pe[3], double *mid, double M[3], int *flat) {
  *mid = (s + e) / 2;
  MSG_ID st = gdx__SplinePatchLinePnt(l, *mid, M);
  if (st) return st;
  *flat = (flag & 1) || gdx__ChordIsFlat(Ps, Pe, M);
  return 0;
}

// Adapts the flatness test and the point store to the general subdivision. Ps is in and out: the
// caller's loop takes it afterwards as the start of the next piece, so it must then hold the end
// of this one.
MSG_ID gdx__SubdivSplinePatch(const gdx__patch_line *l, int flag, double s, double e, double Ps[3],
                              const double Pe[3]) {
  auto is_flat = [l, flag](double a, double b, const double *A, const double *B, double *mid,
                           double *M, int *flat) {
    return gdx__SplinePatchFlat(l, flag, a, b, A, B, mid, M, flat);
  };
  auto add = [l](double t, const double *P) { return gdx__AddSplinePatchLinePnt(l, t, P); };
  return gdx__SubdivideSpanWith(is_flat, add, s, e, Ps, Pe);
}

/* The piece of the line inside one patch from local s0 to s1, its start
** already stored: points per segment, or pieces of a degree's share
** refined until their chords are within the tolerance. */
MSG_ID gdx__SampleSplinePatchIsoLine(int, const gdx__patch_line *l, double s0, double s1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  // An empty piece adds nothing, as its start is already stored; the negated form makes a NaN
  // length end here too.
  if (!(std::fabs(s1 - s0) >= ZERO_TOL)) return 0;
  if (l->u_degree < 0 || l->u_degree > GDX__MAX_DEGREE || l->v_degree < 0 ||
      l->v_degree > GDX__MAX_DEGREE)
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  double P[3];
  MSG_ID st;
  if (ws->method != GDX_APPROX_TOLERANCE) {
    const int p = gdx__SettingsCount(false, true);
    // Five points per segment give four steps, unless a step would be shorter than CONVERGE_TOL;
    // then the end point alone is added.
    const int steps = (s1 - s0) / (p - 1) < CONVERGE_TOL ? 1 : p - 1;
    // Counting starts at 1 because the point at s0 is already in the run.
    for (int k = 1; k <= steps; k++) {
      const double s = gdx__StepParm(s0, s1, k, steps + 1);
      if ((st = gdx__SplinePatchLinePnt(l, s, P)) || (st = gdx__AddSplinePatchLinePnt(l, s, P)))
        return st;
    }
    return 0;
  }
  /* A run that holds only its start point gives it up: the first piece
  ** stores it again as its start. */
  double Ps[3];
  if (ws->count - ws->run_start == 1) {
    ws->count--;
    ws->merge_at = -1;
    // The count has just been lowered, so this index is the point given up; it is copied before
    // anything can be stored over it.
    for (int k = 0; k < 3; k++) Ps[k] = ws->points[ws->count][k];
  } else if ((st = gdx__SplinePatchLinePnt(l, s0, Ps))) {
    return st;
  }
  /* Steps of the walking direction's degree, so a piece that turns back
  ** on itself is not taken for a flat one. */
  const int d = l->direction == 1 ? l->u_degree : l->v_degree;
  // Degree 3 starts with three pieces, degree 1 or 0 with one.
  int steps = d > 1 ? d : 1;
  if (!((s1 - s0) / steps >= CONVERGE_TOL)) steps = 1;
  double s = s0;
  for (int k = 1; k <= steps; k++) {
    const double e = gdx__StepParm(s0, s1, k, steps + 1);
    double Pe[3];
    if ((st = gdx__SplinePatchLinePnt(l, e, Pe)) || (st = gdx__SubdivSplinePatch(l, 0, s, e, Ps, Pe)))
      return st;
    s = e;
  }
  // The subdivision leaves the final end to this call; after the last piece Ps holds the point at
  // s1.
  return gdx__AddSplinePatchLinePnt(l, s1, Ps);
}

MSG_ID gdx__ApproxSplineSurf(int flags, const gdx_spline_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  // The grid layout checks the surface itself, so the choice is made before the check below.
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__ApproxSplineSurfGrid(flags, s);
  MSG_ID st = gdx__CheckSplineSurfEntry(s);
  if (st) return st;
  return gdx__LayIsoLines([s](int direction, double c) { return SplineLine(s, direction, c); });
}

// Builds the two parameter lists by sampling lines with SplineLine, then evaluates all their
// crossings in one call. The evaluator gets flag 1, so the lists are taken as normalised values,
// and the points are laid out with v running fastest.
MSG_ID gdx__ApproxSplineSurfGrid(int, const gdx_spline_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckSplineSurfEntry(s);
  if (st) return st;
  gdx__grid_lists g;
  g.u_degree = s->u_degree;
  g.v_degree = s->v_degree;
  g.u_breaks = s->ubrkpt;
  // One more breakpoint than segments: three segments have four.
  g.nu_breaks = s->nusegs + 1;
  g.v_breaks = s->vbrkpt;
  g.nv_breaks = s->nvsegs + 1;
  st = gdx__GridLists(&g, SplineLine, s);
  if (!st)
    st = gdx__LayGridPoints(g.U, g.nu, g.V, g.nv, [&](double *out) {
      return gdx__EvalSplineSurfGrid(1, s, g.U, g.nu, g.V, g.nv, out);
    });
  return st;
}

// Evaluates the surface at each pair of the two ascending lists. Bit 1 of the flags marks
// normalised values, and 0x8000000 makes u run fastest in the output. The caller provides room for
// 3 * nu * nv doubles.
MSG_ID gdx__EvalSplineSurfGrid(int flags, const gdx_spline_surf *s, const double *U, int nu,
                               const double *V, int nv, double *out) {
  MSG_ID st = gdx__CheckSplineSurfEntry(s);
  if (st) return st;
  if (nu < 1 || nv < 1 || !U || !V || !out) return gdx__Error(GDX_BADDATA);
  const int uo = s->u_order, vo = s->v_order;
  gdx__Scratch<double> u, v;
  gdx__Scratch<int> iu, iv;
  if ((st = u.Alloc((size_t)nu)) || (st = v.Alloc((size_t)nv)) || (st = iu.Alloc((size_t)nu)) ||
      (st = iv.Alloc((size_t)nv)))
    return st;
  /* Values on the breakpoint ranges, each in the lower segment that holds
  ** it; out of range or out of order is refused before anything is
  ** written. */
  auto place = [flags](const double *in, int n, const double *bp, int segs, double *t, int *seg) {
    for (int k = 0; k < n; k++) {
      t[k] = (flags & 1) ? gdx__MapNormalised(in[k], bp[0], bp[segs]) : in[k];
      if (!(t[k] >= bp[0] && t[k] <= bp[segs])) return gdx__Error(GDX_PARMOUTOFRANGE);
      // Equal neighbours are accepted, a descending value or a NaN is not. The ascending order is
      // what lets the loops below treat values of one segment as one consecutive block.
      if (k && !(t[k] >= t[k - 1])) return gdx__Error(GDX_BADDATA);
      // The search resumes from the previous value's segment, so a whole list is placed in one
      // pass over the breakpoints.
      int i = k ? seg[k - 1] : 0;
      while (i < segs - 1 && !(t[k] <= bp[i + 1])) i++;
      seg[k] = i;
    }
    return (MSG_ID)0;
  };
  if ((st = place(U, nu, s->ubrkpt, s->nusegs, u.p, iu.p)) ||
      (st = place(V, nv, s->vbrkpt, s->nvsegs, v.p, iv.p)))
    return st;
  /* The powers of each value's local parameter, once. */
  double **pu = nullptr, **pv = nullptr;
  if ((st = gdx__AllocDoubleMatrix(nu, uo, &pu))) return st;
  if ((st = gdx__AllocDoubleMatrix(nv, vo, &pv))) {
    // The matrices are released by hand, so a failure of the second must free the first.
    gdx__FreeDoubleMatrix(pu);
    return st;
  }
  auto powers = [](const double *t, const int *seg, int n, const double *bp, int order, double **p) {
    for (int k = 0; k < n; k++) {
      const double x = t[k] - bp[seg[k]];
      // For a local value of 0.5 and order 4 the row is 1, 0.5, 0.25, 0.125.
      p[k][0] = 1.0;
      for (int a = 1; a < order; a++) p[k][a] = p[k][a - 1] * x;
    }
  };
  powers(u.p, iu.p, nu, s->ubrkpt, uo, pu);
  powers(v.p, iv.p, nv, s->vbrkpt, vo, pv);
  const bool v_major = (flags & 0x8000000) != 0;
  auto put = [&](int k, int l, const double P[3]) {
    // With nu = 3 and nv = 2, the point k = 1, l = 0 is number 2 by default and number 1 with u
    // running fastest, which puts it at out + 6 or out + 3.
    double *o = out + 3 * (v_major ? (size_t)l * nu + k : (size_t)k * nv + l);
    o[0] = P[0];
    o[1] = P[1];
    o[2] = P[2];
  };
  /* Patch by patch: each value's sums over one direction, then the other,
  ** in the order that takes fewer multiplications. */
  for (int k0 = 0; k0 < nu;) {
    int k1 = k0;
    while (k1 + 1 < nu && iu[k1 + 1] == iu[k0]) k1++;
    for (int l0 = 0; l0 < nv;) {
      int l1 = l0;
      while (l1 + 1 < nv && iv[l1 + 1] == iv[l0]) l1++;
      // Coefficients are indexed by the power of v first, then the power of u.
      gdx_point *const *co = s->poly_surf[iu[k0]][iv[l0]].patches;
      const long nk = k1 - k0 + 1, nl = l1 - l0 + 1;
      double R[GDX__MAX_ORDER][3];
      // For orders 4 by 4 with ten u values and two v values, summing over u first costs 10 * 4 *
      // 6 = 240 products per coordinate and over v first 2 * 4 * 14 = 112, so the second branch is
      // taken.
      if (nk * vo * (uo + nl) <= nl * uo * (vo + nk)) {
        for (int k = k0; k <= k1; k++) {
          for (int b = 0; b < vo; b++)
            for (int c = 0; c < 3; c++) {
              double x = 0.0;
              for (int a = 0; a < uo; a++) x += co[b][a][c] * pu[k][a];
              // R now holds the coefficients in v of the curve at this u, reused for all v values
              // of the block.
              R[b][c] = x;
            }
          for (int l = l0; l <= l1; l++) {
            double P[3] = {0, 0, 0};
            for (int b = 0; b < vo; b++)
              for (int c = 0; c < 3; c++) P[c] += R[b][c] * pv[l][b];
            put(k, l, P);
          }
        }
      } else {
        for (int l = l0; l <= l1; l++) {
          for (int a = 0; a < uo; a++)
            for (int c = 0; c < 3; c++) {
              double x = 0.0;
              for (int b = 0; b < vo; b++) x += co[b][a][c] * pv[l][b];
              // The mirror case: R holds the coefficients in u at this v, reused for the block's u
              // values.
              R[a][c] = x;
            }
          for (int k = k0; k <= k1; k++) {
            double P[3] = {0, 0, 0};
            for (int a = 0; a < uo; a++)
              for (int c = 0; c < 3; c++) P[c] += R[a][c] * pu[k][a];
            put(k, l, P);
          }
        }
      }
      l0 = l1 + 1;
    }
    k0 = k1 + 1;
  }
  gdx__FreeDoubleMatrix(pu);
  gdx__FreeDoubleMatrix(pv);
  return 0;
}

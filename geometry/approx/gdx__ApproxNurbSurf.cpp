/*
** gdx__ApproxNurbSurf.cpp -- approximation of a NURB surface: iso-lines
** extracted as NURB curves and walked by the curve approximator span by
** span (their parameters rewritten as surface pairs), or evenly sampled;
** or (grid layout) the points of two parameter lists aligned with the
** knots, evaluated all at once (gdx__EvalNurbSurfGrid); the point
** evaluator and the basis values it reads.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

// Builds the p + 1 basis values that are non-zero on one knot span, raising the degree by one per
// pass of j and overwriting N in place. The caller must pass a span of positive length, U[span] <
// U[span + 1], because each divisor is a knot difference that covers it. With p = 1, knots 0 and 1
// around the span and t = 0.25, N becomes 0.75, 0.25.
MSG_ID gdx__NurbBasisFuns(const double *U, int span, int p, double t, double *N) {
  if (p < 0 || p > GDX__MAX_DEGREE) return gdx__Error(GDX_BADDATA);
  double left[GDX__MAX_ORDER], right[GDX__MAX_ORDER];
  N[0] = 1.0;
  for (int j = 1; j <= p; j++) {
    left[j] = t - U[span + 1 - j];
    right[j] = U[span + j] - t;
    // Carries the right-hand share of each old value over to the next slot, since N[r] is
    // overwritten before N[r + 1] is formed.
    double saved = 0.0;
    for (int r = 0; r < j; r++) {
      const double temp = N[r] / (right[r + 1] + left[j - r]);
      N[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N[j] = saved;
  }
  return 0;
}

/* Counts and arrays an evaluation reads (the degrees first). */
static MSG_ID gdx__NurbSurfShape(const gdx_nurb_surf *s) {
  if (s && (s->u_degree > GDX__MAX_DEGREE || s->v_degree > GDX__MAX_DEGREE))
    return msg_Issue(0, GDX_MAXDEGEXCEEDED, GDX__ERROR, GDX__MAX_DEGREE);
  // These equalities bound the later indexing into knots and control points. The single rows of
  // ctrl_pts are not looked at here; the evaluator tests each one as it reads it.
  if (!s || s->u_degree < 1 || s->v_degree < 1 || s->u_order != s->u_degree + 1 ||
      s->v_order != s->v_degree + 1 || s->num_of_u_ctrl_pts < s->u_order ||
      s->num_of_v_ctrl_pts < s->v_order || s->num_of_u_knots != s->num_of_u_ctrl_pts + s->u_order ||
      s->num_of_v_knots != s->num_of_v_ctrl_pts + s->v_order || !s->u_knots || !s->v_knots ||
      !s->ctrl_pts)
    return gdx__Error(GDX_BADDATA);
  return 0;
}

/* The first (end 0) or last (end 1) p + 1 knots all equal: the net's
** corner is the surface's. */
static bool gdx__FullEnd(const double *U, int m, int p, int end) {
  for (int i = 1; i <= p; i++)
    if (end ? U[m - 1 - i] != U[m - 1] : U[i] != U[0]) return false;
  return true;
}

// Evaluates one point, either straight from a corner control point or as a tensor product of basis
// values. P is written only after the last check, so it keeps its old contents on failure.
MSG_ID gdx__EvalNurbSurfPntRaw(int flags, const gdx_nurb_surf *s, double u, double v, double P[3]) {
  MSG_ID st = gdx__NurbSurfShape(s);
  if (st) return st;
  const int pu = s->u_degree, pv = s->v_degree, mu = s->num_of_u_knots, mv = s->num_of_v_knots;
  const double *Uk = s->u_knots, *Vk = s->v_knots;
  const int dims = s->rational ? 4 : 3;
  double h[4] = {0, 0, 0, 0};
  /* A corner of a clamped net, read without computation. */
  const int cu = u == Uk[0] && gdx__FullEnd(Uk, mu, pu, 0) ? 0 : u == Uk[mu - 1] && gdx__FullEnd(Uk, mu, pu, 1) ? 1 : -1;
  // As for cu: 0 is the first end, 1 the last, -1 neither. The shortcut below needs both
  // directions at an end, so an edge point that is no corner takes the general path.
  const int cv = v == Vk[0] && gdx__FullEnd(Vk, mv, pv, 0) ? 0 : v == Vk[mv - 1] && gdx__FullEnd(Vk, mv, pv, 1) ? 1 : -1;
  if (cu >= 0 && cv >= 0) {
    const double *q = s->ctrl_pts[cv ? s->num_of_v_ctrl_pts - 1 : 0];
    if (!q) return gdx__Error(GDX_BADDATA);
    // Control points are four doubles apart even when the surface is not rational; dims only
    // limits how many of them are read.
    q += 4 * (size_t)(cu ? s->num_of_u_ctrl_pts - 1 : 0);
    for (int c = 0; c < dims; c++) h[c] = q[c];
  } else {
    int iu, iv;
    // Each direction has its own left flag, so at an inner knot u and v can be taken from
    // different sides.
    if ((st = gdx__NurbSurfSpan(flags & GDX_PARM_LEFT, Uk, mu, pu, u, &iu)) ||
        (st = gdx__NurbSurfSpan(flags & GDX_PARM_LEFT_V, Vk, mv, pv, v, &iv)))
      return st;
    double Nu[GDX__MAX_ORDER], Nv[GDX__MAX_ORDER];
    gdx__NurbBasisFuns(Uk, iu, pu, u, Nu);
    gdx__NurbBasisFuns(Vk, iv, pv, v, Nv);
    // Each of the pv + 1 rows is first summed along u into r, then the row sums are blended along
    // v.
    for (int l = 0; l <= pv; l++) {
      const double *row = s->ctrl_pts[iv - pv + l];
      if (!row) return gdx__Error(GDX_BADDATA);
      row += 4 * (size_t)(iu - pu);
      double r[4] = {0, 0, 0, 0};
      for (int k = 0; k <= pu; k++) {
        // The weight must be positive and finite; a NaN fails the first comparison.
        if (s->rational && !(row[4 * k + 3] > 0.0 && row[4 * k + 3] < HUGE_VAL)) return gdx__Error(GDX_BADDATA);
        for (int c = 0; c < dims; c++) r[c] += Nu[k] * row[4 * k + c];
      }
      for (int c = 0; c < dims; c++) h[c] += Nv[l] * r[c];
    }
  }
  // The sums use the stored coordinates without multiplying by the weight, so these are already
  // weighted: a stored 2, 0, 0 with weight 2 is the point 1, 0, 0.
  if (s->rational) {
    if (!(h[3] > ZERO_TOL)) return gdx__Error(GDX_BADDATA);
    for (int c = 0; c < 3; c++) h[c] /= h[3];
  }
  if (!gcr__Finite(3, h)) return gdx__Error(GDX_BADDATA);
  for (int c = 0; c < 3; c++) P[c] = h[c];
  return 0;
}

// Extracts the line at c as a temporary curve, walks it between a and b, then rewrites the
// parameters of the points just added. The curve is freed before the walk's status is looked at,
// so an error does not leak it.
MSG_ID gdx__SampleNurbSurfIsoLine(int mode, const gdx_nurb_surf *s, int direction, double c, double a,
                                  double b) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  /* Walking along u (direction 1) or along v (direction 0). */
  const bool along_u = direction == 1;
  // fb bounds the direction held fixed at c, rb the one the line runs along.
  const double *fb = along_u ? s->v_bounds : s->u_bounds, *rb = along_u ? s->u_bounds : s->v_bounds;
  const double c_in = c;
  /* The values on the bounds, and normalised again for the pairs. */
  if ((st = gdx__IsoLineParms(mode & 1, fb, rb, &c, &a, &b))) return st;
  const double cn = gdx__Normalised(c, fb[0], fb[1]), an = gdx__Normalised(a, rb[0], rb[1]),
               bn = gdx__Normalised(b, rb[0], rb[1]);
  // A range shorter than ZERO_TOL adds no points and counts as success.
  if (!(b - a >= ZERO_TOL)) return 0;
  void *rec = nullptr;
  if ((st = gdx__ExtractNurbIsoCurve(along_u ? 0 : GDX__ALONG_V, s, gdx__RecordModel(s), c, &rec)))
    return st;
  gdx_nurb_curve *curve = (gdx_nurb_curve *)rec;
  // Narrows the walk to a..b, held within the curve's own knot domain.
  curve->bounds[0] = std::fmax(a, curve->knots[curve->degree]);
  curve->bounds[1] = std::fmin(b, curve->knots[curve->num_of_ctrl_pts]);
  // An index is kept because the workspace is fetched again after the walk; points before it
  // belong to earlier lines and must keep their pairs.
  const int first = ws->count;
  st = gdx__ApproxNurbCurve(0, curve);
  gdx__FreeRecord(curve);
  // A warning goes on, as its points are stored and still need their pairs.
  if (st && !gdx__IsApproxWarning(st)) return st;
  /* The curve's parameters as surface pairs. */
  ws = gdx__approx_top;
  if ((ws->point_type == 1 || ws->point_type == 2) && ws->parms)
    for (int j = first; j < ws->count; j++) {
      /* Exactly an and bn at the line's ends. */
      const double f = ws->parms[j][0], t = (1.0 - f) * an + f * bn;
      // With an = 0.2 and bn = 0.6, a curve parameter of 0.5 becomes 0.4, stored first for a line
      // along u and second for one along v.
      ws->parms[j][0] = along_u ? t : cn;
      ws->parms[j][1] = along_u ? cn : t;
    }
  /* A break in the line (the walk's own report) is one of the surface. */
  if (st == GDX_DISCONTINUOUS)
    return msg_Issue(0, along_u ? GDX_UISODISCONTINUOUS : GDX_VISODISCONTINUOUS, GDX__WARNING, c_in);
  return st;
}

namespace {

// Adapts the sampler to the callback gdx__GridLists takes: a whole line, with c and the range 0 to
// 1 normalised.
MSG_ID NurbLine(const void *surface, int direction, double c) {
  return gdx__SampleNurbSurfIsoLine(1, (const gdx_nurb_surf *)surface, direction, c, 0.0, 1.0);
}

/* The bounds and the distinct knots strictly between them (KNOT_TOL). */
MSG_ID Breaks(const double *K, int m, const double b[2], double **out, int *n) {
  int distinct;
  double *values;
  int *mults;
  MSG_ID st = gdx__GetKnotMultiplicities(0, m, K, &distinct, &values, &mults);
  if (st) return st;
  gdx__Free(mults);
  // Room for every distinct knot plus the two bounds. The caller owns the result and frees it.
  double *B = (double *)gdx__Malloc(sizeof(double) * ((size_t)distinct + 2));
  if (!B) {
    gdx__Free(values);
    return gdx__NoMemory();
  }
  int k = 0;
  B[k++] = b[0];
  // Knots 0, 0, 1, 2, 2 with bounds 0 and 2 give 0, 1, 2.
  for (int i = 0; i < distinct; i++)
    if (values[i] > b[0] + KNOT_TOL && values[i] < b[1] - KNOT_TOL) B[k++] = values[i];
  B[k++] = b[1];
  gdx__Free(values);
  *out = B;
  *n = k;
  return 0;
}

}  // namespace

MSG_ID gdx__ApproxNurbSurf(int flags, const gdx_nurb_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  // Goes ahead of the surface check because the grid path makes that check itself.
  if (ws->settings && ws->settings->bounded_surf_mode == 1) return gdx__ApproxNurbSurfGrid(flags, s);
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  return gdx__LayIsoLines([s](int direction, double c) { return gdx__NurbMeshLine(s, direction, c, nullptr); });
}

// Lays one mesh line at the normalised value c, on the surface itself when d is null and on its
// offset by *d otherwise.
MSG_ID gdx__NurbMeshLine(const gdx_nurb_surf *s, int direction, double c, const double *d) {
  /* Evenly under method 0, and under method 1 along a curved direction;
  ** else knot span by knot span. */
  const int method = gdx__approx_top->method, running_degree = direction == 1 ? s->u_degree : s->v_degree;
  if (!(method == GDX_APPROX_NUM_POINTS || (method == GDX_APPROX_NUM_POINTS_1 && running_degree > 1)))
    return d ? gdx__SampleOffsetNurbIsoLine(GDX_PARM_NORMALISED, s, *d, direction, c, 0.0, 1.0)
             : gdx__SampleNurbSurfIsoLine(1, s, direction, c, 0.0, 1.0);
  const bool along_u = direction == 1;
  const int n = gdx__SettingsCount(false, false);
  const double *fb = along_u ? s->v_bounds : s->u_bounds, *rb = along_u ? s->u_bounds : s->v_bounds;
  const double f = gdx__MapNormalised(c, fb[0], fb[1]);
  // Room for the whole line is reserved up front; a failure here or in an evaluation ends the loop
  // through st.
  MSG_ID st = gdx__ReserveApproxPnts(n);
  for (int j = 0; !st && j < n; j++) {
    const double r = gdx__StepParm(rb[0], rb[1], j, n);
    const double u = along_u ? r : f, v = along_u ? f : r;
    double P[3];
    st = d ? gdx__OffsetPntNurbSurf(0, s, *d, u, v, P) : gdx__EvalNurbSurfPntRaw(0, s, u, v, P);
    if (!st) gdx__PutSurfPnt(P, u, v, s->u_bounds[0], s->v_bounds[0], s->u_bounds[1], s->v_bounds[1]);
  }
  return st;
}

MSG_ID gdx__ApproxNurbSurfGrid(int, const gdx_nurb_surf *s) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  MSG_ID st = gdx__CheckNurbSurf(s);
  if (st) return st;
  gdx__grid_lists g;
  double *ub = nullptr, *vb = nullptr;
  int nub = 0, nvb = 0;
  if (!(st = Breaks(s->u_knots, s->num_of_u_knots, s->u_bounds, &ub, &nub)) &&
      !(st = Breaks(s->v_knots, s->num_of_v_knots, s->v_bounds, &vb, &nvb))) {
    g.u_degree = s->u_degree;
    g.v_degree = s->v_degree;
    g.u_breaks = ub;
    g.nu_breaks = nub;
    g.v_breaks = vb;
    g.nv_breaks = nvb;
    g.nurb = true;
    st = gdx__GridLists(&g, NurbLine, s);
  }
  // Reached on success and failure alike. From here g.u_breaks and g.v_breaks no longer point at
  // live memory; only the U and V lists and their counts are read below.
  gdx__Free(ub);
  gdx__Free(vb);
  if (!st)
    st = gdx__LayGridPoints(g.U, g.nu, g.V, g.nv, [&](double *out) {
      return gdx__EvalNurbSurfGrid(1, s, g.U, g.nu, g.V, g.nv, out);
    });
  return st;
}

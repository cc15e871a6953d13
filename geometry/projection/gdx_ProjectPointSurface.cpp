/*
** gdx_ProjectPointSurface.cpp -- the point of a surface nearest to a point
** in space, and its parameters.
**
** Planes, cylinders, cones, spheres and tori invert in closed form.  Other
** kinds are refined by Newton steps from the caller's start and, when that
** does not reach the point, from up to five starts found on a projection
** grid of the surface (the caller's, or one built from the surface's
** approximation and handed back).  Rectangular trimmed surfaces are
** projected onto their base.
*/
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

int gdx__IsProjectionFoot(int, const void *surface, int u_closed, int v_closed, const double P[3],
                          double u, double v) {
  gdx_point T[GDX_SD_ROWS * GDX_SD_COLS];
  if (gdx__EvalSurfaceDerivs(GDX_PARM_NORMALISED, surface, u, v, 1, T)) return 0;
  const double *S = T[GDX_SD(0, 0)], *Su = T[GDX_SD(1, 0)], *Sv = T[GDX_SD(0, 1)];
  double n[3], w[3];
  mth_VecCross(Su, Sv, n);
  if (mth_VecNormalize(3, n, n)) return 0;
  mth_VecSub(3, P, S, w);
  const double tol = MODEL_SPACE_PNT_TOL / 10, along = mth_VecDot(3, w, n);
  double off[3];
  for (int i = 0; i < 3; i++) off[i] = w[i] - along * n[i];
  if (mth_VecLength(3, off) <= tol) return 1;
  if (u_closed && v_closed) return 0;
  const bool ub = !u_closed && (u == 0.0 || u == 1.0), vb = !v_closed && (v == 0.0 || v == 1.0);
  if (!ub && !vb) return 0;
  if (ub != vb) {
    /* On one edge: P in the plane across that edge's tangent. */
    const double *t = ub ? Sv : Su;
    const double len = mth_VecLength(3, t);
    return len > 0.0 && std::fabs(mth_VecDot(3, w, t)) / len <= tol;
  }
  const double wv = mth_VecDot(3, w, Sv), wu = mth_VecDot(3, w, Su);
  return (v != 0.0 || wv <= 0.0) && (v != 1.0 || wv >= 0.0) && (u != 0.0 || wu <= 0.0) &&
         (u != 1.0 || wu >= 0.0);
}

/* The grid built from the surface's approximation, as a new unstored
** record of the model. */
static MSG_ID gdx__BuildGrid(int model, const void *surface, gdx_rect_mesh **grid) {
  gdx_approx_stack_desc desc;
  MSG_ID st = gdx_GetApproxStackSpec(0, &desc);
  if (st) return st;
  const int depth = gdx__ApproxDepth();
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc))) return st;
  if (!(st = gdx_SetApproxWorkspaceWord23(0)) && !(st = gdx_SetApproxBoundedSurfMode(1)) &&
      !(st = gdx_SetApproxSettingsWord18(0)) && !(st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS)) &&
      !(st = gdx__SetGridDensity(surface))) {
    st = gdx__ApproxSurface(0, surface);
    if (gdx__IsApproxWarning(st)) st = 0;
  }
  if (!st && gdx__ApproxDepth() == depth + 1) {
    const gdx_approx_ws *ws = gdx__approx_top;
    const int N = ws->count, nr = ws->run_count, nc = nr > 0 ? ws->run_ends[0] : 0;
    if (N < 1 || (long)nr * nc != N || !ws->parms) {
      st = GDX_NOCONVERGE; /* an uneven or empty grid cannot be searched */
    } else {
      void *rec = nullptr;
      if (!(st = mda_NewRecord(0, model, GDX_RECT_MESH, &rec))) {
        gdx_rect_mesh *m = (gdx_rect_mesh *)rec;
        m->num_u_points = nr;
        m->num_v_points = nc;
        st = mda_AllocArray(0, rec, (int)sizeof(double), &m->mesh_points, 2, nr, nc * 3);
        if (!st) st = mda_AllocArray(0, rec, (int)sizeof(double), &m->mesh_parms, 2, nr, nc * 2);
        if (!st) st = gdx__CopyApproxPoints(m);
        if (!st) st = gdx__CopyApproxParms(m);
        if (st) {
          if (mda_FreeMemory(0, rec)) st = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, "gdx__ProjectPointSurfaceGrid", 523);
        } else {
          *grid = m;
        }
      }
    }
  }
  gdx__PopApproxTo(depth);
  return st;
}

/* The grid as the search reads it; false for one it cannot use. */
static bool gdx__ReadGrid(const gdx_rect_mesh *m, gdx__ProjGrid *g) {
  if (!m || m->num_u_points < 1 || m->num_v_points < 1 || !m->mesh_points || !m->mesh_parms)
    return false;
  g->nr = m->num_u_points;
  g->nc = m->num_v_points;
  g->N = g->nr * g->nc;
  g->pts = m->mesh_points;
  g->uv = m->mesh_parms;
  for (int r = 0; r < g->nr; r++)
    if (!g->pts[r] || !g->uv[r]) return false;
  return true;
}

/* A foot on a kink line of a NURB surface (a knot of multiplicity at
** least the degree, near the best point): the line's nearest point by
** Newton steps along it, taken when it is nearer and no point across the
** line improves on it.  0 when found (the best point replaced), else
** NOCONVERGE. */
static MSG_ID gdx__KinkLineFoot(const gdx_nurb_surf *s, const double range[4], const double P[3],
                                int max_iters, double *bu, double *bv, double bp[3], double *best) {
  for (int dir = 0; dir < 2; dir++) {
    const double *U = dir ? s->v_knots : s->u_knots;
    const int m = dir ? s->num_of_v_knots : s->num_of_u_knots, p = dir ? s->v_degree : s->u_degree;
    const double r0 = range[2 * dir], r1 = range[2 * dir + 1], at = dir ? *bv : *bu;
    if (!U || m < 2 || p < 1 || !(r1 > r0)) continue;
    double line = -1.0, gap = 1e-3;
    for (int i = 0; i < m;) {
      int j = i;
      while (j < m && U[j] - U[i] <= KNOT_TOL) j++;
      const double w = (U[i] - r0) / (r1 - r0);
      if (j - i >= p && w > 0.0 && w < 1.0 && std::fabs(w - at) < gap) {
        gap = std::fabs(w - at);
        line = w;
      }
      i = j;
    }
    if (line < 0.0) continue;
    /* Newton steps in the other parameter (real), this one held. */
    const double o0 = range[2 * (1 - dir)], o1 = range[2 * (1 - dir) + 1];
    double t = gdx__MapNormalised(dir ? *bu : *bv, o0, o1), q[3] = {0, 0, 0}, d2 = DBL_MAX;
    const double fixed = gdx__MapNormalised(line, r0, r1);
    bool settled = false;
    gdx_point T[GDX_SD_ROWS * GDX_SD_COLS];
    for (int k = 0; k < max_iters && !settled; k++) {
      MSG_ID st = gdx__EvalSurfaceDerivs(0, s, dir ? t : fixed, dir ? fixed : t, 2, T);
      if (st) return st;
      const double *S = T[0], *St = T[dir ? GDX_SD(1, 0) : GDX_SD(0, 1)];
      const double *Stt = T[dir ? GDX_SD(2, 0) : GDX_SD(0, 2)];
      double r[3];
      mth_VecSub(3, S, P, r);
      std::copy(S, S + 3, q);
      d2 = mth_VecDot(3, r, r);
      const double a = mth_VecDot(3, St, St), g = mth_VecDot(3, r, St);
      double h = a + mth_VecDot(3, r, Stt);
      if (!(h > 0.0)) h = a;
      if (!(h > 0.0)) break;
      const double tn = std::clamp(t - g / h, o0, o1);
      settled = (tn - t) * (tn - t) * a <= PNT_PROJ_TOL * PNT_PROJ_TOL;
      if (!settled) t = tn;
    }
    if (!settled || !(d2 < *best)) continue;
    /* Across the line no point may be nearer. */
    const double tn = gdx__NormaliseSnap(t, o0, o1);
    bool kink = true;
    for (double side : {-1e-9, 1e-9}) {
      const double w = std::clamp(line + side, 0.0, 1.0);
      double e[3];
      MSG_ID st = gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, s, dir ? tn : w, dir ? w : tn, e);
      if (st) return st;
      kink = kink && mth_DistanceSq(3, e, P) >= d2;
    }
    if (!kink) continue;
    *best = d2;
    (dir ? *bv : *bu) = line;
    (dir ? *bu : *bv) = tn;
    std::copy(q, q + 3, bp);
    return 0;
  }
  return GDX_NOCONVERGE;
}

MSG_ID gdx__ProjectPointSurfaceGrid(int flags, int model, const void *surface, gdx_rect_mesh **grid,
                                    const double P[3], double u, double v, int max_iters,
                                    double point[3], double *out_u, double *out_v) {
  if (max_iters < 1 || !std::isfinite(P[0]) || !std::isfinite(P[1]) || !std::isfinite(P[2]))
    return gdx__Error(GDX_BADDATA);
  const double tol2 = MODEL_SPACE_PNT_TOL * MODEL_SPACE_PNT_TOL;
  const DTF kind = ((const gdx_header *)surface)->dtf;
  switch (kind) {
    case GDX_PLANE:
    case GDX_CYLINDER:
    case GDX_CONE:
    case GDX_SPHERE:
    case GDX_TORUS: return gdx__ProjectPointAnalytic(flags, surface, P, point, out_u, out_v);
    case GDX_EXT_SURF:
      if (((const gdx_ext_surf *)surface)->v_parm < 0.0)
        return gdx__ProjectPointUnBoundedExt(flags | GDX_PROJ_SAMPLE, model, surface, grid, P, max_iters,
                                             point, out_u, out_v);
      break;
    case GDX_RECT_TRIM_SURF:
      return gdx__ProjectPointRectTrimSurf(flags, model, surface, grid, P, max_iters, point, out_u, out_v);
    default:
      if (!GDX_IS_SURFACE(kind)) return gdx__Error(GDX_ENTITYNOTSURFACE);
      break;
  }
  double range[4];
  MSG_ID st = gdx__GetSurfaceParmRange(0, surface, range);
  if (st) return st;
  for (double r : range)
    if (!std::isfinite(r) || std::fabs(r) == DBL_MAX) return gdx__Error(GDX_ENTITYNOTSUPPORTED);
  int uc = 0, vc = 0;
  if (!(flags & GDX_PROJ_OPEN) && (st = gdx__GetSurfaceClosed(0, surface, &uc, &vc))) return st;
  if (!(flags & GDX_PARM_NORMALISED) && (!std::isfinite(u) || !std::isfinite(v)) && !(flags & GDX_PROJ_SAMPLE))
    return gdx__Error(GDX_BADDATA);

  double best = DBL_MAX, bu = 0.0, bv = 0.0, bp[3] = {0.0, 0.0, 0.0};
  int outcome = -1;
  bool have = false;
  auto refine = [&](double su, double sv) -> MSG_ID {
    double ru, rv, rp[3];
    int o;
    MSG_ID s2 = gdx__ProjectPointSurfNewton(GDX_PARM_NORMALISED, surface, uc, vc, range, P, su, sv,
                                            max_iters, PNT_PROJ_TOL, ANGLE_TOL, &ru, &rv, rp, &o);
    if (s2) return s2;
    const double d2 = mth_DistanceSq(3, rp, P);
    if (d2 < best) {
      best = d2;
      bu = ru;
      bv = rv;
      std::copy(rp, rp + 3, bp);
      outcome = o;
      have = true;
    }
    return 0;
  };

  bool unusable = false;
  if (!(flags & GDX_PROJ_SAMPLE)) {
    double su, sv;
    if (flags & GDX_PARM_NORMALISED) {
      su = std::clamp(std::isfinite(u) ? u : 0.0, 0.0, 1.0);
      sv = std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0);
    } else {
      su = u <= range[0] ? 0.0 : u >= range[1] ? 1.0 : gdx__NormaliseSnap(u, range[0], range[1]);
      sv = v <= range[2] ? 0.0 : v >= range[3] ? 1.0 : gdx__NormaliseSnap(v, range[2], range[3]);
    }
    if ((st = refine(su, sv))) return st;
  }
  if (!have || best >= tol2) {
    /* The grid search: the caller's grid, or one built now. */
    if (!*grid && (st = gdx__BuildGrid(model, surface, grid)) && st != GDX_NOCONVERGE) return st;
    gdx__ProjGrid g;
    unusable = !*grid || !gdx__ReadGrid(*grid, &g);
    if (!unusable) {
      int collapsed[4];
      gdx__GridCollapsedEdges(uc, vc, g, collapsed);
      gdx__Starts starts;
      if ((st = gdx__GridStartCandidates(surface, g, collapsed, P, tol2, GDX__MAX_STARTS, &starts)))
        return st;
      for (int c = 0; c < starts.n && !(best < tol2); c++) {
        double s[2] = {starts.uv[c][0], starts.uv[c][1]};
        if (starts.index[c] != -1 &&
            (st = gdx__GridNeighbourStart(surface, P, starts.index[c], starts.d2[c], g, collapsed, tol2, s)))
          return st;
        if ((st = refine(s[0], s[1]))) return st;
      }
    }
  }
  if (!have) return GDX_NOCONVERGE;
  st = 0;
  if (best >= tol2 && unusable)
    st = GDX_NOCONVERGE;
  else if (best >= tol2 && outcome < 1 && !gdx__IsProjectionFoot(1, surface, uc, vc, P, bu, bv)) {
    /* Newton cannot settle on a kink (knots of full multiplicity), where
    ** the nearest point often lies: a point that no neighbour improves on
    ** is a foot all the same. */
    bool kink = true;
    for (int du = -1; du <= 1 && kink; du++)
      for (int dv = -1; dv <= 1 && kink; dv++) {
        const double nu = std::clamp(bu + du * 1e-9, 0.0, 1.0), nv = std::clamp(bv + dv * 1e-9, 0.0, 1.0);
        if (nu == bu && nv == bv) continue;
        double q[3];
        if ((st = gdx__EvalSurfacePnt(GDX_PARM_NORMALISED, surface, nu, nv, q))) return st;
        kink = mth_DistanceSq(3, q, P) >= best;
      }
    st = kink ? 0 : GDX_NOCONVERGE;
    if (st && kind == GDX_NURB_SURF) {
      MSG_ID k2 = gdx__KinkLineFoot((const gdx_nurb_surf *)surface, range, P, max_iters, &bu, &bv, bp, &best);
      if (k2 && k2 != GDX_NOCONVERGE) return k2;
      st = k2;
    }
  }
  std::copy(bp, bp + 3, point);
  *out_u = (flags & GDX_PARM_NORMALISED) ? bu : gdx__MapNormalised(bu, range[0], range[1]);
  *out_v = (flags & GDX_PARM_NORMALISED) ? bv : gdx__MapNormalised(bv, range[2], range[3]);
  return st;
}

MSG_ID gdx_ProjectPointSurface(int flags, int model, MDA_PTR surface, gdx_rect_mesh **grid,
                               const double P[3], double u, double v, int max_iters, double point[3],
                               double *out_u, double *out_v) {
  if (!grid) return gdx__Error(GDX_BADDATA);
  return gdx__WithLocked(surface, GDX_ENTITYNOTSURFACE, "gdx_ProjectPointSurface", __LINE__, [&](void *rec) {
    return gdx__ProjectPointSurfaceGrid(flags, model, rec, grid, P, u, v, max_iters, point, out_u, out_v);
  });
}

/*
** gdx__RefineGridFit.cpp -- the refinement loop of the least-squares grid
** fits (a NURB surface refitted to other degrees, the general offset of a
** NURB surface): fit the grid, check every sample, refine the worst lines
** until a control-point count grows, and fit again.
*/
#include <algorithm>

#include "geometry/convert/gdx_surf.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__RefineGridFit(gdx__grid_fit *g, gdx_nurb_surf **out) {
  g->stuck = 0;
  if (g->passes < 1) return GDX_NOCONVERGE;
  double step = 0.5 * g->tol;
  std::vector<int> col_fail, row_fail;
  for (int pass = 1;; pass++) {
    if (g->ops->pass) g->ops->pass(g, pass);
    gdx_nurb_surf *r = nullptr;
    MSG_ID st = gdx__LsqFitNurbSurfGrid(0, g->pts.data(), g->model, g->nsu, g->nsv, &g->U, &g->V, 1, &g->Ku,
                                        &g->Kv, g->Ku ? 1 : 0, g->ncpu, g->ncpv, g->pu + 1, g->pv + 1, &r);
    if (st) return st;
    col_fail.assign((size_t)g->nsu, 0);
    row_fail.assign((size_t)g->nsv, 0);
    if (!gdx__CheckGridFit(r, g->pts.data(), g->U, g->nsu, g->V, g->nsv, g->tol, col_fail.data(),
                           row_fail.data())) {
      *out = r;
      return 0;
    }
    gdx__FreeRecord(r);
    if (pass >= g->passes) return GDX_NOCONVERGE;
    if (pass == 2) step /= 2;
    const double worst_u = g->U[std::max_element(col_fail.begin(), col_fail.end()) - col_fail.begin()];
    const double worst_v = g->V[std::max_element(row_fail.begin(), row_fail.end()) - row_fail.begin()];
    /* The worst lines refined until a control-point count grows. */
    bool grown = false;
    for (int rep = 0; rep < GDX__OFFSET_STEP_REPEATS && !grown; rep++, step /= 3) {
      if (!(step >= ZERO_TOL)) break;
      const int before_u = g->ncpu, before_v = g->ncpv;
      if ((st = g->ops->refine(g, 1, worst_u, step)) || (st = g->ops->refine(g, 0, worst_v, step))) return st;
      if ((grown = g->ncpu != before_u || g->ncpv != before_v)) break;
    }
    if (!grown) {
      g->stuck = 1;
      return GDX_NOCONVERGE;
    }
    if ((st = g->ops->sample(g))) return st;
  }
}

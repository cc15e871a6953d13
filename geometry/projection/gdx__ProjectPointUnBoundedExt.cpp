/*
** gdx__ProjectPointUnBoundedExt.cpp -- projection onto an extruded surface
** without bounds in v, through a bounded copy.
**
** The copy is placed in the frame of the extrusion (z along it, origin at
** the surface's point at (u start, 0)) and given an extent that holds the
** whole generating curve with room on either side; the point is slid along
** z to the middle of that extent, which moves the foot along the rulings
** only, and its v is given back afterwards.  The nested projection runs
** in real parameters: its u is the copy's (normalised over the generating
** curve), v is in extrusion units.  The result's u is the curve's own
** parameter, or under GDX_PARM_NORMALISED the normalised one; v stays
** real, as for every unbounded surface.  An extrusion without a direction
** is no surface (DEGEN_SURFACE).
*/
#include <cmath>

#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/projection/gdx_proj.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__ProjectPointUnBoundedExt(int flags, int model, const void *surface, gdx_rect_mesh **, const double *P,
                                     int max_iters, double *point, double *out_u, double *out_v) {
  const char *const where = "gdx__ProjectPointUnBoundedExt";
  const gdx_ext_surf *e = (const gdx_ext_surf *)surface;
  const double *x = e->extrude_vec;
  const double len = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  if (!(len > 0.0) || !std::isfinite(len)) return gdx__Error(GDX_DEGEN_SURFACE);
  double range[4];
  gdx_point D[GDX_SD_COLS * 2];
  MSG_ID st = gdx__GetSurfaceParmRange(0, surface, range);
  if (!st) st = gdx__EvalSurfaceDerivs(0, surface, range[0], 0.0, 1, D);
  if (st) return st;
  /* The frame: e along the rulings, t the curve's tangent without its part
  ** along e, n = t x e. */
  double ev[3], t[3], n[3], w[3];
  mth_VecNormalize(3, D[GDX_SD(0, 1)], ev);
  const double *Su = D[GDX_SD(1, 0)];
  const double along = mth_VecDot(3, Su, ev);
  for (int i = 0; i < 3; i++) t[i] = Su[i] - along * ev[i];
  mth_VecCross(t, ev, w);
  if (mth_VecNormalize(3, w, n) || mth_VecNormalize(3, t, t)) return gdx__Error(GDX_DEGEN_SURFACE);
  double M[12];
  const double *rows[3] = {n, t, ev};
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 3; c++) M[4 * r + c] = rows[r][c];
    M[4 * r + 3] = -mth_VecDot(3, rows[r], D[0]);
  }
  /* The bounded copy in that frame. */
  void *copy = nullptr;
  MDA_PTR cp = MDA_NULL_PTR;
  st = gdx__InjectFailure() ? gdx__NoMemory() : mda_CopyEntity(0, model, nullptr, (void *)surface, &copy);
  if (!st && (st = mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, &cp))) gdx_DiscardEntityRecord(0, copy);
  if (st) return st;
  double zmin = 0.0, zmax = 0.0, ez = 0.0;
  st = gdx_TransformSurface(0, cp, M);
  if (!st) {
    void *rec;
    if (!(st = mda_LockEntity(MDA_LOCK_WRITE, cp, &rec))) {
      gdx_ext_surf *c = (gdx_ext_surf *)rec;
      double box[6];
      st = gdx_GetCurveBox(3, c->gen_curve, MODEL_SPACE_PNT_TOL, 4, 0, box);
      ez = c->extrude_vec[2];
      if (!st && !(ez > 0.0)) st = gdx__Error(GDX_DEGEN_SURFACE);
      if (!st) {
        zmin = box[2];
        zmax = box[5];
        c->v_parm = 2 * (zmax - zmin) / ez + 1;
      }
      MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, cp);
      if (!st) st = un;
    }
  }
  double u = 0.0, v = 0.0;
  if (!st) {
    double Q[3], q[3];
    gdx_TransformPoints(0, 1, M, P, Q);
    const double z = Q[2];
    Q[2] = ez / 2 - zmin + zmax;
    gdx_rect_mesh *grid = nullptr;
    st = gdx_ProjectPointSurface(GDX_PROJ_SAMPLE, model, cp, &grid, Q, 0.0, 0.0, max_iters, q, &u, &v);
    if (grid) mda_FreeMemory(0, grid);
    if (st == 0 || st == GDX_NOCONVERGE) {
      v += (z - Q[2]) / ez;
      const MSG_ID keep = st;
      st = gdx__EvalSurfacePnt(0, surface, gdx__MapNormalised(u, range[0], range[1]), v, point);
      if (!st) st = keep;
    }
  }
  if (gdx_DeleteEntity(0, cp)) {
    MSG_ID un = msg_Issue(0, KTV_CLEANUP_ERR, GDX__ERROR, where, __LINE__);
    if (!st) st = un;
  }
  if (st && st != GDX_NOCONVERGE) return st;
  *out_u = flags & GDX_PARM_NORMALISED ? u : gdx__MapNormalised(u, range[0], range[1]);
  *out_v = v;
  return st;
}

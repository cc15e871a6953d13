/*
** gdx__LoopToMergedEdgeCurve.cpp -- a loop as a composite edge curve of
** one edge curve: its model-space curves copied, turned the way the walk
** runs and joined into one composite curve, and its parameter curves on
** the face's surface into another (the two uses of a seam edge taking its
** two parameter curves).
*/
#include "geometry/faces/gdx_face.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

/* The copies made so far (arrays from gdx__Malloc); deleted with the
** arrays unless handed on. */
struct Members {
  MDA_PTR *mod = nullptr, *parm = nullptr;
  int count = 0;
  bool parm_ok = true;
  ~Members() {
    for (int i = 0; i < count; i++) {
      if (mod) gdx__DeleteTemp(mod[i], "gdx__LoopToMergedEdgeCurve", __LINE__);
      if (parm) gdx__DeleteTemp(parm[i], "gdx__LoopToMergedEdgeCurve", __LINE__);
    }
    gdx__Free(mod);
    gdx__Free(parm);
  }
};

/* A composite of the n curves (an independent pointer block made for the
** constructor, which takes it over). */
MSG_ID Composite(MDA_PTR owner, const double tol[4], int n, const MDA_PTR *curves, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MDA_PTR *block = nullptr;
  MSG_ID st = gdx__InjectFailure() ? gdx__NoMemory()
                                   : mda_AllocMemory(0, nullptr, (uint32_t)(sizeof(MDA_PTR) * (size_t)n), &block);
  if (st) return st;
  for (int i = 0; i < n; i++) block[i] = curves[i];
  return gcr_CompCurve(0, owner, tol, n, block, nullptr, nullptr, model, out);
}

/* The copies of one step: its model-space curve and its parameter curve,
** each turned round when the use runs against the walk. */
MSG_ID CopyStep(const gdx__loop_step &step, int same_sense, MDA_PTR face_surface, int model, Members *m,
                MDA_PTR *owner, int *pref) {
  void *rec;
  MSG_ID st = gdx__LockTopology(step.edge_curve, GDX_EDGE_CURVE, &rec);
  if (st) return st;
  const gdx_edge_curve *e = (const gdx_edge_curve *)rec;
  if (!MDA_PTR_IS_NULL(e->mod_curve)) {
    const int reverse = (step.use_sense + step.edge_sense + (same_sense ? 1 : 0)) % 2 == 0;
    const MDA_PTR source = gdx__FindParmCurve(e, face_surface, !same_sense, step.seam);
    if (m->count == 0) {
      *owner = e->hdr.owner;
      *pref = e->mod_pref_flag;
    }
    MDA_PTR mod = MDA_NULL_PTR, parm = MDA_NULL_PTR;
    st = gdx__CopyBoundaryCurve(e->mod_curve, model, reverse, &mod);
    if (!st && m->parm_ok && !MDA_PTR_IS_NULL(source) &&
        (st = gdx__CopyBoundaryCurve(source, model, reverse, &parm)))
      gdx__DeleteTemp(mod, "gdx__LoopToMergedEdgeCurve", __LINE__);
    if (!st) {
      m->parm_ok = m->parm_ok && !MDA_PTR_IS_NULL(parm);
      m->mod[m->count] = mod;
      m->parm[m->count] = parm;
      m->count++;
    }
  }
  MSG_ID un = gdx__UnlockEntity(step.edge_curve, "gdx__LoopToMergedEdgeCurve", __LINE__);
  return st ? st : un;
}

}  // namespace

MSG_ID gdx__LoopToMergedEdgeCurve(int flags, MDA_PTR loop, int same_sense, MDA_PTR face_surface,
                                  MDA_PTR bound_surface, int model, void *out) {
  if (flags & GDX__STORE)
    *(MDA_PTR *)out = MDA_NULL_PTR;
  else
    *(void **)out = nullptr;
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  void *rec;
  if ((st = gdx__LockTopology(loop, GDX_LOOP, &rec))) return st;
  const gdx_loop *l = (const gdx_loop *)rec;
  const MDA_PTR loop_owner = l->hdr.owner;
  gdx__loop_step *steps = nullptr;
  const int n = l->num_of_edges;
  if (n != 0) st = gdx__WalkLoop(l, same_sense, 1, &steps);
  MSG_ID un = gdx__UnlockEntity(loop, "gdx__LoopToMergedEdgeCurve", __LINE__);
  if (!st) st = un;
  if (st || n == 0) {
    gdx__Free(steps);
    return st;
  }
  Members m;
  MDA_PTR owner = MDA_NULL_PTR;
  int pref = 1;
  m.mod = (MDA_PTR *)gdx__Calloc((size_t)n, sizeof(MDA_PTR));
  m.parm = (MDA_PTR *)gdx__Calloc((size_t)n, sizeof(MDA_PTR));
  if (!m.mod || !m.parm) st = gdx__NoMemory();
  for (int i = 0; !st && i < n; i++) st = CopyStep(steps[i], same_sense, face_surface, model, &m, &owner, &pref);
  gdx__Free(steps);
  /* Nothing with a model-space curve (a bare vertex loop among them). */
  if (st || m.count == 0) return st;

  const double mod_tol[4] = {MODEL_SPACE_PNT_TOL, TANGENT_TOL, CURVATURE_TOL, DERIVATIVE_TOL};
  const double parm_tol[4] = {PARM_SPACE_PNT_TOL, TANGENT_TOL, CURVATURE_TOL, DERIVATIVE_TOL};
  MDA_PTR mod_comp = MDA_NULL_PTR, parm_comp = MDA_NULL_PTR, member = MDA_NULL_PTR;
  if (m.parm_ok && (st = Composite(owner, parm_tol, m.count, m.parm, model, &parm_comp))) return st;
  /* The parameter copies belong to their composite now, or go when some
  ** member had none. */
  for (int i = 0; i < m.count; i++) {
    if (!m.parm_ok) gdx__DeleteTemp(m.parm[i], "gdx__LoopToMergedEdgeCurve", __LINE__);
    m.parm[i] = MDA_NULL_PTR;
  }
  if ((st = Composite(owner, mod_tol, m.count, m.mod, model, &mod_comp))) {
    gdx__DeleteTemp(parm_comp, "gdx__LoopToMergedEdgeCurve", __LINE__);
    return st;
  }
  /* The composites hold the copies now. */
  m.count = 0;
  if ((st = gdx__NewBoundaryEdgeCurve(model, owner, mod_comp, bound_surface, parm_comp,
                                      MDA_PTR_IS_NULL(parm_comp) ? 1 : pref, &member))) {
    gdx__DeleteTemp(mod_comp, "gdx__LoopToMergedEdgeCurve", __LINE__);
    gdx__DeleteTemp(parm_comp, "gdx__LoopToMergedEdgeCurve", __LINE__);
    return st;
  }
  gdx_comp_edge_curve *c;
  if ((st = gdx__NewCompEdgeRecord(model, loop_owner, 1, &c))) {
    gdx__DeleteBoundaryEdge(member);
    return st;
  }
  c->num_of_edge_curves = 1;
  c->surf_curves[0].sense = 1;
  c->surf_curves[0].edge_curve = member;
  c->closed = 1;
  return gdx__HandOverBoundary(flags, c, out);
}

/*
** gdx_LinearApprox.cpp -- turns a curve, surface, face, shell or solid
** into new polylines, meshes or shells within a tolerance, in a given GDX
** model.
**
** A workspace of its own is pushed with the options' settings, the entity
** is approximated into it, and the points become one new record by the
** shape of the data (gdx__LinearApproxResult).  Every way out pops back
** to the depth it found and restores MODEL_SPACE_PNT_TOL.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* The options as workspace settings; the first refusal ends the call. */
static MSG_ID gdx__ApplyOptions(const gdx_lin_approx_opts *o) {
  MSG_ID st;
  const int method = o->method;
  if ((st = gdx_SetApproxWorkspaceWord23(0))) return st;
  if ((st = gdx_SetApproxMethod(method))) return st;
  if (method == GDX_APPROX_TOLERANCE || method == GDX_APPROX_PNTS_PER_SEG) {
    /* The setter takes any tolerance under method 3. */
    if (!std::isfinite(o->tolerance) || o->tolerance < 0.0)
      return msg_Issue(0, GDX_INVALIDTOLERANCE, GDX__ERROR);
    if ((st = gdx_SetApproxTolerance(o->tolerance))) return st;
  }
  if (method == GDX_APPROX_PNTS_PER_SEG && (st = gdx_SetApproxPntsPerSeg(o->pnts_per_seg)))
    return st;
  if ((method == GDX_APPROX_NUM_POINTS || method == GDX_APPROX_NUM_POINTS_1) &&
      (st = gdx_SetApproxNumPoints(o->num_points)))
    return st;
  if (o->mesh_flag == 0)
    st = gdx_SetApproxMesh(o->u_mesh, o->v_mesh);
  else
    st = gdx_SetApproxBoundedSurfMode(1);
  if (st) return st;
  return gdx_SetApproxSettingsWord18(o->report_off_surface);
}

/* The kind and owner of an entity of a GDX model. */
static MSG_ID gdx__EntityKind(MDA_PTR entity, DTF *kind, MDA_PTR *owner) {
  *kind = (DTF)-1;
  *owner = MDA_NULL_PTR;
  if (MDA_PTR_IS_NULL(entity)) return 0;
  return gdx__WithLocked(entity, GDX_INVALIDENTITYTYPE, "gdx_LinearApprox", __LINE__,
                         [&](void *rec) {
                           *kind = ((const gdx_header *)rec)->dtf;
                           *owner = ((const gdx_header *)rec)->owner;
                           return 0;
                         });
}

/* The range a surface's parameters map into: its own, or for a curve
** bounded surface its base surface's. */
static MSG_ID gdx__ApproxRange(MDA_PTR entity, DTF kind, double range[4]) {
  MDA_PTR surface = entity;
  if (kind == GDX_CURVE_BOUNDED_SURF) {
    MSG_ID st = gdx__WithLocked(entity, GDX_ENTITYNOTSURFACE, "gdx_LinearApprox", __LINE__,
                                [&](void *rec) {
                                  surface = ((const gdx_curve_bounded_surf *)rec)->surf;
                                  return 0;
                                });
    if (st) return st;
  }
  return gdx_GetSurfaceParmRange(0, surface, range);
}

/* Steps 3 to 9 for curves and surfaces, inside the caller's workspace. */
static MSG_ID gdx__LinearApproxPoints(int flags, const gdx_lin_approx_opts *o, MDA_PTR entity,
                                      DTF kind, MDA_PTR owner, int model, void **record) {
  MSG_ID st = gdx__ApplyOptions(o);
  if (st) return st;

  const bool curve = GDX_IS_CURVE(kind) || kind == GDX_COMP_EDGE_CURVE;
  const bool surface = GDX_IS_SURFACE(kind) || kind == GDX_CURVE_BOUNDED_SURF;
  double range[4] = {0.0, 1.0, 0.0, 1.0};
  if (curve) {
    st = gdx_ApproxCurveEntity(flags, entity);
  } else if (surface) {
    if (o->want_parms && (st = gdx_SetApproxPointType(GDX_POINTS_AND_PARMS))) return st;
    if ((st = gdx__ApproxRange(entity, kind, range))) return st;
    gdx_approx_ws *ws = gdx__approx_top;
    ws->u_mesh = ws->settings->u_mesh >= 2 ? ws->settings->u_mesh : 5;
    ws->v_mesh = ws->settings->v_mesh >= 2 ? ws->settings->v_mesh : 5;
    st = gdx_ApproxSurfaceEntity(flags, entity);
  } else {
    return gdx__Error(GDX_INVALIDENTITYTYPE);
  }
  /* Warnings let the result through; anything else, with or without a
  ** message, ends the call. */
  if (st && !gdx__IsApproxWarning(st)) return st;

  if (gdx__approx_top->count == 0)
    return msg_Issue(0, GDX_LINAPPROXNODATA, GDX__ERROR, (uint32_t)entity);
  return gdx__LinearApproxResult(flags, o->want_parms && surface, kind == GDX_CURVE_BOUNDED_SURF,
                                 range, owner, model, record);
}

MSG_ID gdx_LinearApprox(int flags, const gdx_lin_approx_opts *options, MDA_PTR entity, int model,
                        int *count, gdx_lin_result **results) {
  *count = 0;
  *results = nullptr;
  MDA_MODEL_INFO info;
  if (!gdx_tolerances || mda_GetModelInfo(model, &info) != 0 || !info.ddf ||
      info.ddf != gdx__model_type)
    return msg_Issue(0, GDX_INVALIDMODEL, GDX__ERROR);

  gdx_lin_approx_opts defaults;
  gdx_DefaultLinearApproxOpts(0, &defaults);
  const gdx_lin_approx_opts *o = options ? options : &defaults;
  DTF kind;
  MDA_PTR owner;
  MSG_ID st = gdx__EntityKind(entity, &kind, &owner);
  if (st) return st;

  if (kind == GDX_FACE) return gdx__LinearApproxFace(flags, o, entity, 1, model, count, results);
  if (kind == GDX_SHELL) return gdx__LinearApproxShell(flags, o, entity, model, count, results);
  if (kind == GDX_SOLID) return gdx__LinearApproxSolid(flags, o, entity, model, count, results);

  const int depth = gdx__ApproxDepth();
  gdx_approx_stack_desc desc;
  gdx_GetApproxStackSpec(0, &desc);
  if ((st = gdx_PushApproxWorkspace(GDX_APPROX_NEST, -1, -1, 0, &desc))) return st;
  void *record = nullptr;
  {
    const bool by_tol = o->method == GDX_APPROX_TOLERANCE || o->method == GDX_APPROX_PNTS_PER_SEG;
    gdx__ModelTolGuard lowered(by_tol ? o->tolerance : 0.0);
    st = gdx__LinearApproxPoints(flags, o, entity, kind, owner, model, &record);
  }
  gdx__PopApproxTo(depth);
  if (st) return st;

  gdx_lin_result *array = (gdx_lin_result *)gdx__Malloc(sizeof(gdx_lin_result));
  if (!array) {
    gdx__DiscardLinApproxRecord(record);
    return gdx__NoMemory();
  }
  if (flags & GDX_LINAPPROX_STORE) {
    if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, record, &array[0].ptr))) {
      gdx__Free(array);
      gdx__DiscardLinApproxRecord(record);
      return st;
    }
  } else {
    array[0].record = record;
  }
  *count = 1;
  *results = array;
  return 0;
}

/*
** gdx_DeleteEntity.cpp -- deletes a stored GDX entity and, depth first,
** the entities it refers to that no other parent holds.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"

/* Status of the sub-entity deletion that stopped the last walk: the
** field walk itself knows only "stop".  Read right after the walk, so a
** nested walk of a sub-entity never leaves it stale. */
static MSG_ID gdx__delete_status;

int gdx__IsLeafKind(DTF kind) {
  switch (kind) {
    case GDX_CONIC: case GDX_NURB_CURVE: case GDX_ARC: case GDX_SPLINE_CURVE: case GDX_POLYLINE:
    case GDX_NURB_SURF: case GDX_SPLINE_SURF: case GDX_PLANE: case GDX_CYLINDER: case GDX_CONE:
    case GDX_SPHERE: case GDX_TORUS: case GDX_RECT_MESH: case GDX_FACET_SHELL:
    case GDX_POLY_SHELL: case GDX_VERTEX:
      return 1;
    default: return 0;
  }
}

MSG_ID gdx__DeleteRefCallback(void *record, int count, int type, void *address,
                              const DDF_FIELD *desc) {
  (void)desc;
  if (type == DDF_SUBENT) return MDA_SKIP_SUBENT;
  if (type != DDF_PTR || count < 1 || !address) return 0;
  MDA_PTR *refs = (MDA_PTR *)address;
  const MDA_PTR self = ((const gdx_header *)record)->self;
  for (int i = 0; i < count; i++) {
    const MDA_PTR child = refs[i];
    if (MDA_PTR_IS_NULL(child)) continue;
    int parents = 0;
    MSG_ID st = mda_GetParentCount(0, child, &parents);
    if (!st && parents > 0 && MDA_PTR_NUMBER(self) != 0)
      st = mda_ReplacePtrField(self, MDA_NULL_PTR, &refs[i]);
    if (!st) st = gdx_DeleteEntity(0, child);
    if (st) {
      gdx__delete_status = st;
      return MDA_WALK_STOPPED;
    }
  }
  return 0;
}

/* The walk's result, with the status of a stopping sub-entity in place
** of the bare "stopped". */
MSG_ID gdx__DeleteRefs(void *record) {
  gdx__delete_status = 0;
  MSG_ID st = mda_VisitFields(0, record, gdx__DeleteRefCallback);
  if (st == MDA_WALK_STOPPED && gdx__delete_status) st = gdx__delete_status;
  gdx__delete_status = 0;
  return st;
}

MSG_ID gdx_DeleteEntity(int flags, MDA_PTR entity) {
  if (MDA_PTR_IS_NULL(entity)) return 0;
  MSG_ID st = gdx__CheckGdxModel(MDA_PTR_MODEL(entity));
  if (st) return st;
  int parents = 0;
  if ((st = mda_GetParentCount(0, entity, &parents))) return st;
  if (parents > 0) return 0;
  if (flags & GDX_DELETE_ONLY) return mda_DeleteEntity(0, entity);

  void *rec;
  if ((st = mda_LockEntity(MDA_LOCK_WRITE, entity, &rec))) return st;
  if (gdx__IsLeafKind(((const gdx_header *)rec)->dtf)) {
    if ((st = mda_UnlockEntity(0, entity))) return st;
    return mda_DeleteEntity(0, entity);
  }
  st = gdx__DeleteRefs(rec);
  if (st) {
    mda_UnlockEntity(0, entity);
    return st;
  }
  if ((st = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, entity))) return st;
  return mda_DeleteEntity(0, entity);
}

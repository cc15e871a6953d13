/*
** gcr_RectMesh.cpp -- makes a rectangular point mesh from the point (and
** parameter) arrays it takes over: num_u rows of num_v points.
*/
#include <cstdint>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

MSG_ID gcr_RectMesh(int flags, MDA_PTR owner, int num_u, int num_v, gdx_point **mesh_points,
                    gdx_pair **mesh_parms, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (!st && !(flags & GCR_NO_CHECK)) {
    if (num_u < 1) st = gcr__Error(GCR_RECT_MESH_NUM_U_POINTS);
    else if (num_v < 1) st = gcr__Error(GCR_RECT_MESH_NUM_V_POINTS);
  }
  /* The arrays' shape is the definition's: num_u rows of 3 num_v (2 num_v)
  ** doubles; a point count beyond 32 bits has no array. */
  const int64_t count = (int64_t)num_u * (int64_t)num_v;
  if (!st && (num_u < 1 || num_v < 1 || count > INT32_MAX / 3 ||
              !gcr__ArrayShaped(mesh_points, num_u, 3 * num_v, (int)sizeof(double)) ||
              !gcr__Finite((int)(3 * count), &mesh_points[0][0][0]) ||
              (mesh_parms && (!gcr__ArrayShaped(mesh_parms, num_u, 2 * num_v, (int)sizeof(double)) ||
                              !gcr__Finite((int)(2 * count), &mesh_parms[0][0][0])))))
    st = gcr__Error(GCR_INVALID_ARG);
  void *rec = nullptr;
  if (!st) st = gcr__NewRecord(model, GDX_RECT_MESH, &rec);
  gdx_rect_mesh *m = (gdx_rect_mesh *)rec;
  if (!st && (st = mda_AddMemory(1, m, mesh_points, &m->mesh_points))) {
    if (MSG_ID clean = gcr__Discard(m, "gcr_RectMesh", __LINE__)) st = clean;
  } else if (!st) {
    mesh_points = nullptr;
    if (mesh_parms && (st = mda_AddMemory(1, m, mesh_parms, &m->mesh_parms))) {
      if (MSG_ID clean = gcr__Discard(m, "gcr_RectMesh", __LINE__)) st = clean;
    } else {
      mesh_parms = nullptr;
    }
  }
  if (st) {
    if (mesh_points) mda_FreeSubMemory(MDA_SUBMEM_ARRAY, nullptr, mesh_points);
    if (mesh_parms && (void *)mesh_parms != (void *)mesh_points)
      mda_FreeSubMemory(MDA_SUBMEM_ARRAY, nullptr, mesh_parms);
    return st;
  }
  m->num_u_points = num_u;
  m->num_v_points = num_v;
  return gcr__Store(0, m, owner, out, "gcr_RectMesh", __LINE__);
}

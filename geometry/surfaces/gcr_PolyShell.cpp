/*
** gcr_PolyShell.cpp -- makes a polygon shell from the points, parameters
** and polygons it takes over: each polygon a list of indices into the
** points.
*/
#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

/* Polygons the block really holds (none for anything but a block). */
static size_t gcr__PolygonsHeld(const gdx_polygon *polygons) {
  uint32_t size = 0;
  if (!polygons || mda_GetMemorySize(MDA_MEMSIZE_PLAIN, polygons, &size) != 0) return 0;
  return size / sizeof(gdx_polygon);
}

/* Every polygon: a block that holds its indices (an empty polygon may
** have none), each index naming one of the points. */
static bool gcr__PolygonsSound(int num_points, int num_polygons, const gdx_polygon *polygons) {
  for (int i = 0; i < num_polygons; i++) {
    const gdx_polygon &g = polygons[i];
    if (g.num_polygon_pnts < 0 ||
        (g.num_polygon_pnts > 0 &&
         !gcr__BlockHolds(g.polygon_pnts, false, sizeof(int32_t) * (size_t)g.num_polygon_pnts)))
      return false;
    for (int k = 0; k < g.num_polygon_pnts; k++)
      if (g.polygon_pnts[k] < 0 || g.polygon_pnts[k] >= num_points) return false;
  }
  return true;
}

MSG_ID gcr_PolyShell(int flags, MDA_PTR owner, int num_points, gdx_point *points, gdx_pair *parms,
                     int num_polygons, gdx_polygon *polygons, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (!st && !(flags & GCR_NO_CHECK)) {
    if (num_points < 1) st = gcr__Error(GCR_POLY_SHELL_NUM_POINTS);
    else if (num_polygons < 1) st = gcr__Error(GCR_POLY_SHELL_NUM_POLYGONS);
  }
  const size_t np = num_points > 0 ? (size_t)num_points : 0;
  const size_t held = gcr__PolygonsHeld(polygons);
  if (!st && (num_points < 1 || num_polygons < 1 || (size_t)num_polygons > held ||
              !gcr__BlockHolds(points, false, sizeof(gdx_point) * np) ||
              !gcr__Finite(3 * num_points, &points[0][0]) ||
              (parms && (!gcr__BlockHolds(parms, false, sizeof(gdx_pair) * np) ||
                         !gcr__Finite(2 * num_points, &parms[0][0]))) ||
              !gcr__PolygonsSound(num_points, num_polygons, polygons)))
    st = gcr__Error(GCR_INVALID_ARG);
  void *rec = nullptr;
  if (!st) st = gcr__NewRecord(model, GDX_POLY_SHELL, &rec);
  if (st) {
    /* The index blocks of the entries in use that the block holds go too. */
    const size_t used = num_polygons > 0 ? (size_t)num_polygons : 0;
    for (size_t i = 0; i < held && i < used; i++)
      if (polygons[i].polygon_pnts) mda_FreeMemory(0, polygons[i].polygon_pnts);
    if (polygons) mda_FreeMemory(0, polygons);
    if (points) mda_FreeMemory(0, points);
    if (parms) mda_FreeMemory(0, parms);
    return st;
  }
  gdx_poly_shell *s = (gdx_poly_shell *)rec;
  /* Hung on in this order: the polygon block, its index blocks, points,
  ** parms.  After a refusal at k the blocks from k on are freed here, the
  ** polygon block last (the index blocks are read from it), and the
  ** record goes with what it holds. */
  const int total = num_polygons + 3;
  auto block = [&](int k) -> void * {
    if (k == 0) return polygons;
    if (k <= num_polygons) return polygons[k - 1].polygon_pnts;
    return k == num_polygons + 1 ? (void *)points : (void *)parms;
  };
  auto holder = [&](int k) -> void * {
    if (k == 0) return &s->polygons;
    if (k <= num_polygons) return &polygons[k - 1].polygon_pnts;
    return k == num_polygons + 1 ? (void *)&s->points : (void *)&s->parms;
  };
  for (int k = 0; k < total; k++) {
    if (!block(k) || !(st = mda_AddMemory(0, s, block(k), holder(k)))) continue;
    for (int j = total - 1; j >= k; j--)
      if (block(j)) mda_FreeMemory(0, block(j));
    const MSG_ID clean = gcr__Discard(s, "gcr_PolyShell", __LINE__);
    return clean ? clean : st;
  }
  s->num_points = num_points;
  s->num_polygons = num_polygons;
  return gcr__Store(0, s, owner, out, "gcr_PolyShell", __LINE__);
}

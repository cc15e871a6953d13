/*
** gdx__subsurf_nurb.cpp -- sub-surfaces of NURB surfaces (cut out
** directly, or in pieces joined across the seam of a closed direction),
** parametric spline surfaces (through their NURB form) and offset
** surfaces (their base's sub-surface, offset again).
*/
#include <cmath>
#include <vector>

#include "geometry/extract/gdx_iso.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mda/mda.h"

/* The stretches of one direction: [a, b], or across the seam [a, end]
** and [start, b]. */
static int gdx__Stretches(double a, double b, int closed, const double bounds[2], double st[2][2]) {
  // With bounds 0 to 1, a = 0.75 and b = 0.25 on a closed direction give the stretches 0.75 to 1
  // and 0 to 0.25. An open direction with b < a comes back as one reversed stretch, which
  // gdx__SubNurbRecord refuses.
  if (closed && b < a) {
    st[0][0] = a;
    st[0][1] = bounds[1];
    st[1][0] = bounds[0];
    st[1][1] = b;
    return 2;
  }
  st[0][0] = a;
  st[0][1] = b;
  return 1;
}

/* The rectangle as an unstored NURB record; crossed 1 when a seam was
** crossed. */
static MSG_ID gdx__SubNurbRecord(const gdx_nurb_surf *s, int model, double u0, double u1, double v0, double v1,
                                 int *crossed, gdx_nurb_surf **out) {
  *out = nullptr;
  double us[2][2], vs[2][2];
  const int nu = gdx__Stretches(u0, u1, s->u_closed, s->u_bounds, us);
  const int nv = gdx__Stretches(v0, v1, s->v_closed, s->v_bounds, vs);
  // Only a closed direction may run from a higher to a lower value. Equal ends are refused in both
  // directions, so a full turn has to be given as the two bounds, not as one value twice.
  if ((!s->u_closed && !(u1 > u0)) || (!s->v_closed && !(v1 > v0)) || u0 == u1 || v0 == v1)
    return gdx__BadSubParms(s);
  *crossed = nu > 1 || nv > 1;
  std::vector<gdx_nurb_surf *> rows; /* one per v stretch, joined in u */
  MSG_ID st = 0;
  // Crossing both seams cuts four pieces: each v stretch has its two u pieces joined into a row
  // first, and the finished rows are joined in v afterwards.
  for (int j = 0; !st && j < nv; j++) {
    gdx_nurb_surf *row = nullptr;
    for (int i = 0; !st && i < nu; i++) {
      gdx_nurb_surf *piece = nullptr;
      // If the second piece of a row fails, the first is still held in row; it is pushed below and
      // so reaches the common clean-up.
      if ((st = gdx__SubNurbSurf(0, s, us[i][0], us[i][1], vs[j][0], vs[j][1], MODEL_SPACE_PNT_TOL, model, &piece)))
        break;
      if (!row) {
        row = piece;
        continue;
      }
      gdx_nurb_surf *joined = nullptr;
      st = gdx__JoinNurbSurfs(GDX__SURF_U, row, piece, MODEL_SPACE_PNT_TOL, model, &joined);
      // Both inputs are released whether or not the join succeeded. After a failure row holds what
      // the join left in joined, which starts as null, and a null row is not pushed.
      gdx__FreeRecord(row);
      gdx__FreeRecord(piece);
      row = joined;
    }
    if (row) rows.push_back(row);
  }
  // From here result owns the first row, which is why the clean-up loop starts at index 1 and
  // frees result separately.
  gdx_nurb_surf *result = rows.empty() ? nullptr : rows[0];
  for (size_t j = 1; !st && j < rows.size(); j++) {
    gdx_nurb_surf *joined = nullptr;
    st = gdx__JoinNurbSurfs(0, result, rows[j], MODEL_SPACE_PNT_TOL, model, &joined);
    gdx__FreeRecord(result);
    gdx__FreeRecord(rows[j]);
    // This row has just been freed, so its entry is cleared to keep the clean-up from freeing it a
    // second time.
    rows[j] = nullptr;
    result = joined;
  }
  if (st) {
    for (size_t j = 1; j < rows.size(); j++) gdx__FreeRecord(rows[j]);
    gdx__FreeRecord(result);
    return st;
  }
  /* A joined direction already runs over [0, 1]; the closed flags follow
  ** the piece. */
  if (*crossed) {
    // A piece that crossed the seam need not be closed itself: from 0.75 over the seam to 0.25
    // covers only half of the range 0 to 1. The flags are therefore cleared and worked out again
    // from the geometry.
    result->u_closed = result->v_closed = 0;
    if ((st = gdx__SetNurbSurfClosedFlags(0, result, MODEL_SPACE_PNT_TOL))) {
      gdx__FreeRecord(result);
      return st;
    }
  }
  *out = result;
  return 0;
}

MSG_ID gdx__ExtractSubNurbSurf(int, const gdx_nurb_surf *s, int model, double u0, double u1, double v0, double v1,
                               int *changed, MDA_PTR *out) {
  MSG_ID st = gdx__CheckNurbSurfEntry(s);
  if (st) return st;
  gdx_nurb_surf *r = nullptr;
  // Kept in a local so that the caller's *changed is written only once the new surface has been
  // stored.
  int crossed = 0;
  if ((st = gdx__SubNurbRecord(s, model, u0, u1, v0, v1, &crossed, &r))) return st;
  // The new surface gets the source's owner here, and r is not used again after this call,
  // whatever it returns.
  if ((st = gdx__HandOver(GDX__STORE, r, s->hdr.owner, out))) return st;
  *changed = crossed;
  return 0;
}

MSG_ID gdx__ExtractSubSplineSurf(int, const gdx_spline_surf *s, int model, double u0, double u1, double v0,
                                 double v1, int *changed, MDA_PTR *out) {
  gdx_nurb_surf *n = nullptr, *r = nullptr;
  int crossed = 0;
  // The rectangle is cut from a NURB form of the spline surface, and the piece is converted back
  // into a stored spline surface, so n and r are both only working records.
  MSG_ID st = gdx__SplineSurfToNurbSurf(0, model, s, MODEL_SPACE_PNT_TOL, &n);
  if (!st) st = gdx__SubNurbRecord(n, model, u0, u1, v0, v1, &crossed, &r);
  if (!st) st = gdx__NurbSurfToSplineSurf(GDX__STORE, model, r, MODEL_SPACE_PNT_TOL, out);
  if (!st) st = gdx__SetEntityOwner(*out, s->hdr.owner);
  gdx__FreeRecord(n);
  gdx__FreeRecord(r);
  // Set even when no seam was crossed, unlike for a NURB surface, where it follows the crossing.
  if (!st) *changed = 1;
  return st;
}

// Cuts the surface under the offset with the same u and v values and builds one new offset over
// the piece. gdx__ExtractSubSurf does the cutting and in turn sends offset surfaces here.
MSG_ID gdx__ExtractSubOffsetSurf(int flags, const gdx_offset_surf *s, int model, double u0, double u1, double v0,
                                 double v1, double tol, int *changed, MDA_PTR *out) {
  // Collects the total distance: an offset of 2 over an offset of 3 over a plane becomes a single
  // offset of 5 from the cut plane.
  double d = s->off_distance;
  MDA_PTR base = s->surface, sub = MDA_NULL_PTR;
  MSG_ID st = 0;
  /* Nested offsets down to the first other base, their distances added. */
  for (int depth = 0; depth < 64; depth++) {
    void *rec;
    // Each base is locked only while it is being read or cut, so every way out of the loop body
    // after this has to unlock it.
    if ((st = gdx__LockEntity(base, GDX_ENTITYNOTSURFACE, &rec))) return st;
    const gdx_header *h = (const gdx_header *)rec;
    // A rectangular trimmed surface is not accepted as a base, at whatever depth it turns up.
    if (h->dtf == GDX_RECT_TRIM_SURF) {
      gdx__UnlockEntity(base, "gdx__ExtractSubOffsetSurf", __LINE__);
      return msg_Issue(0, GDX_BADDATA2, GDX__ERROR, (uint32_t)h->self);
    }
    if (h->dtf == GDX_OFFSET_SURF) {
      // The next base and the distance are read before the unlock, since rec may only be used
      // while the lock is held.
      const MDA_PTR next = ((const gdx_offset_surf *)rec)->surface;
      d += ((const gdx_offset_surf *)rec)->off_distance;
      if ((st = gdx__UnlockEntity(base, "gdx__ExtractSubOffsetSurf", __LINE__))) return st;
      base = next;
      continue;
    }
    // The base is no offset by now, so this call goes to another surface type and does not come
    // back into this function. It also sets *changed.
    st = gdx__ExtractSubSurf(flags, rec, model, u0, u1, v0, v1, tol, changed, &sub);
    MSG_ID un = gdx__UnlockEntity(base, "gdx__ExtractSubOffsetSurf", __LINE__);
    // An error from the cut takes precedence over one from the unlock.
    if (!st) st = un;
    if (!st) st = gcr_OffsetSurf(0, s->hdr.owner, nullptr, d, sub, model, out);
    // On success the new offset is built on sub, so the piece is deleted only when a step failed.
    if (st) gdx__DeleteTemp(sub, "gdx__ExtractSubOffsetSurf", __LINE__);
    return st;
  }
  // Reached when 64 bases in a row were offsets, which also stops a chain that leads back to
  // itself.
  return msg_Issue(0, GDX_BADDATA2, GDX__ERROR, (uint32_t)s->hdr.self);
}

// Chooses the extractor by the type in the record's header, so s must point to a surface record
// that begins with a gdx_header. The tolerance is used only for ruled and offset surfaces; the
// other extractors are not given it.
MSG_ID gdx__ExtractSubSurf(int flags, const void *s, int model, double u0, double u1, double v0, double v1,
                           double tol, int *changed, MDA_PTR *out) {
  switch (((const gdx_header *)s)->dtf) {
    case GDX_PLANE: return gdx__ExtractSubPlaneSurf(flags, (const gdx_plane *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_CYLINDER:
    case GDX_CONE: return gdx__ExtractSubConeCylSurf(flags, s, model, u0, u1, v0, v1, changed, out);
    case GDX_SPHERE: return gdx__ExtractSubSphereSurf(flags, (const gdx_sphere *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_TORUS: return gdx__ExtractSubTorusSurf(flags, (const gdx_torus *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_EXT_SURF: return gdx__ExtractSubExtSurf(flags, (const gdx_ext_surf *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_REV_SURF: return gdx__ExtractSubRevSurf(flags, (const gdx_rev_surf *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_RULED_SURF:
      return gdx__ExtractSubRuledSurf(flags, (const gdx_ruled_surf *)s, model, u0, u1, v0, v1, tol, changed, out);
    case GDX_SPLINE_SURF:
      return gdx__ExtractSubSplineSurf(flags, (const gdx_spline_surf *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_NURB_SURF: return gdx__ExtractSubNurbSurf(flags, (const gdx_nurb_surf *)s, model, u0, u1, v0, v1, changed, out);
    case GDX_OFFSET_SURF:
      return gdx__ExtractSubOffsetSurf(flags, (const gdx_offset_surf *)s, model, u0, u1, v0, v1, tol, changed, out);
    // Types without a case end here, rectangular trimmed surfaces among them, and neither *changed
    // nor *out is written.
    default: return gdx__Error(GDX_ENTITYNOTSUPPORTED);
  }
}

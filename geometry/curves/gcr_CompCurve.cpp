/*
** gcr_CompCurve.cpp -- makes a composite curve of the member curves whose
** pointers it takes over: its plane, whether it closes, and how smoothly
** its members join.
*/
#include <cstring>

#include "geometry/curves/gdx_curves.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

/* Every field to the default its definition declares. */
static MSG_ID gcr__StoreDefault(void *, int count, int type, void *address, const DDF_FIELD *desc) {
  // A field without an address or description is left as it is and does not fail the visit.
  if (!address || !desc || count < 1) return 0;
  if (type == DDF_UNION) {
    const int16_t zero = 0;
    std::memcpy(address, &zero, sizeof zero);
    return 0;
  }
  // Elements lie size bytes apart: with size 8 the third is written at offset 16.
  const int32_t size = ddf_ElementSize(desc);
  for (int i = 0; i < count; i++) {
    MSG_ID st = ddf_StoreTypedValue(desc, (char *)address + (size_t)i * (size_t)(size > 0 ? size : 0));
    if (st) return st;
  }
  return 0;
}

/* planar, xy_planar, plane_normal, closed and continuity of the record. */
static MSG_ID gcr__CompCurveFlags(int flags, gdx_comp_curve *c, const double continuity[4]) {
  // The calls below read the members through the record, so its arrays and count must already be
  // set.
  int planar, xy;
  double offset, normal[3];
  MSG_ID st = gdx__GetCurvePlane(0, c, COPLANAR_TOL, &planar, &xy, &offset, normal);
  if (st) return st;
  c->planar = (char)planar;
  c->xy_planar = (char)xy;
  std::memcpy(c->plane_normal, normal, sizeof normal);
  gdx_point a, b;
  if ((st = gdx__EvalCompCurveDerivs(GDX_PARM_NORMALISED, c, 0.0, 0, &a)) ||
      (st = gdx__EvalCompCurveDerivs(GDX_PARM_NORMALISED, c, 1.0, 0, &b)))
    return st;
  c->closed = mth_Distance(3, a, b) <= MODEL_SPACE_PNT_TOL;
  int order;
  if ((st = gdx__CompCurveContinuity((flags & 1) ? 0x202 : 0x2, c, continuity, &order))) return st;
  c->continuity = (char)order;
  return 0;
}

// Takes over curves, sense and parm_range whether it succeeds or fails, so the caller must not
// free them afterwards. Errors are gathered in st rather than returned at once, because each early
// exit must first release the blocks.
MSG_ID gcr_CompCurve(int flags, MDA_PTR owner, const double continuity[4], int num_curves,
                     MDA_PTR *curves, char *sense, double *parm_range, int model, MDA_PTR *out) {
  *out = MDA_NULL_PTR;
  MSG_ID st = gcr__CheckModel(flags, model);
  if (!st && !(flags & GCR_NO_CHECK) && num_curves < 1) st = gcr__Error(GCR_COMP_CURVE_NUM_CURVES);
  const size_t n = num_curves > 0 ? (size_t)num_curves : 0;
  // The count is tested again because GCR_NO_CHECK skips the test above. sense and parm_range may
  // be null; a block that is given must hold num_curves elements.
  if (!st && (num_curves < 1 || !continuity || !gcr__Finite(4, continuity) ||
              !gcr__BlockHolds(curves, false, sizeof(MDA_PTR) * n) ||
              (sense && !gcr__BlockHolds(sense, false, n)) ||
              (parm_range && (!gcr__BlockHolds(parm_range, false, sizeof(double) * n) ||
                              !gcr__Finite(num_curves, parm_range)))))
    st = gcr__Error(GCR_INVALID_ARG);
  void *rec = nullptr;
  if (!st) st = gcr__NewRecord(model, GDX_COMP_CURVE, &rec);
  // No block hangs on the record yet, so discarding it leaves all three to free_loose.
  if (!st && (st = mda_VisitFields(0, rec, gcr__StoreDefault))) {
    if (MSG_ID clean = gcr__Discard(rec, "gcr_CompCurve", __LINE__)) st = clean;
    rec = nullptr;
  }
  /* The arrays not yet hung on the record go here. */
  void *loose[3] = {curves, sense, parm_range};
  // Frees each distinct block once, even if two arguments are the same pointer: for {p, q, p} the
  // third entry matches the first and is skipped.
  auto free_loose = [&]() {
    for (int i = 0; i < 3; i++) {
      bool seen = false;
      for (int j = 0; j < i; j++) seen |= loose[j] == loose[i];
      if (loose[i] && !seen) mda_FreeMemory(0, loose[i]);
    }
  };
  if (st) {
    free_loose();
    return st;
  }
  gdx_comp_curve *c = (gdx_comp_curve *)rec;
  void **fields[3] = {(void **)&c->curves, (void **)&c->sense, (void **)&c->parm_range};
  // A slot is cleared once the record owns its block. If the third attachment fails, free_loose
  // releases only parm_range, and the first two go with the discarded record.
  for (int i = 0; i < 3; i++) {
    if (!loose[i]) continue;
    if ((st = mda_AddMemory(0, c, loose[i], fields[i]))) {
      free_loose();
      const MSG_ID clean = gcr__Discard(c, "gcr_CompCurve", __LINE__);
      return clean ? clean : st;
    }
    loose[i] = nullptr;
  }
  c->num_of_curves = num_curves;
  // All blocks now belong to the record, so discarding it is enough.
  if ((st = gcr__CompCurveFlags(flags, c, continuity))) {
    const MSG_ID clean = gcr__Discard(c, "gcr_CompCurve", __LINE__);
    return clean ? clean : st;
  }
  return gcr__Store(MDA_CREATE_BACKPTRS, c, owner, out, "gcr_CompCurve", __LINE__);
}

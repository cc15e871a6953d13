/*
** gdx_ExtractSubCurve.cpp -- the part of a curve between two parameters
** as a new curve of the same kind where it can be: polylines give
** polylines, composites composites (or their one piece), trim curves trim
** curves with new bounds, NURB curves NURB curves, and the arc, conic,
** spline and offset pieces.
**
** Parameters that are not finite, not increasing or outside the curve's
** range are BADSUBPARMS naming the curve, at every entry.  What a failing
** extraction made is deleted (stored) or freed (unstored) before it
** returns.
*/
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

namespace {

// The source's own self goes along as the message argument, so callers must pass the source
// record, not the piece being built.
MSG_ID gdx__BadSubParms(const void *curve) {
  return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)((const gdx_header *)curve)->self);
}

/* t0 < t1, both finite and inside [start, end]. */
bool gdx__SubParmsSound(double t0, double t1, double start, double end) {
  // There is no tolerance here: a parameter past an end by one rounding error is refused. Callers
  // that compute parameters must clamp them first, as the composite extraction does.
  return std::isfinite(t0) && std::isfinite(t1) && t0 < t1 && t0 >= start && t1 <= end;
}

/* A new record of the source's kind with its fixed fields copied. */
MSG_ID gdx__NewLike(int model, const void *src, size_t size, void **out) {
  // The header stays as the new record made it, so the piece does not take on the source's self or
  // owner.
  MSG_ID st = gdx__NewCurveRecord(model, ((const gdx_header *)src)->dtf, out);
  if (st) return st;
  /* Everything after the header; pointer fields are put right by the
  ** caller before the record is used. */
  std::memcpy((char *)*out + sizeof(gdx_header), (const char *)src + sizeof(gdx_header),
              size - sizeof(gdx_header));
  return 0;
}

/* The finished record to the caller: stored (with its references as
** parents) under flag 1, else its address. */
MSG_ID gdx__Hand(int flags, void *rec, MDA_PTR owner, void *out) {
  // Without GDX__STORE out receives the record's address, with it an MDA_PTR, so the caller's
  // variable must match the flag.
  if (!(flags & GDX__STORE)) {
    ((gdx_header *)rec)->owner = owner;
    std::memcpy(out, &rec, sizeof rec);
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  MSG_ID st = gcr__Store(MDA_CREATE_BACKPTRS, rec, owner, &ptr, "gdx_ExtractSubCurve", __LINE__);
  // On failure out is left unwritten. The callers here do not free the record after that; they
  // only delete the stored curves they made for it.
  if (st) return st;
  std::memcpy(out, &ptr, sizeof ptr);
  return 0;
}

/* A stored deep copy of a curve. */
MSG_ID gdx__StoredCopy(MDA_PTR curve, int model, MDA_PTR *out) {
  void *rec, *copy = nullptr;
  MSG_ID st = gdx__LockEntity(curve, GDX_ENTITYNOTCURVE, &rec);
  if (st) return st;
  st = mda_CopyEntity(0, model, nullptr, rec, &copy);
  // The curve is unlocked whether or not the copy worked, and an error from the copy takes
  // precedence over one from the unlock.
  MSG_ID un = gdx__UnlockEntity(curve, "gdx_ExtractSubCurve", __LINE__);
  if (!st && un) st = un;
  // A failed unlock after a good copy ends up here too, so copy may be a complete record that has
  // to be discarded.
  if (st) {
    if (copy) gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, out))) gdx_DiscardEntityRecord(0, copy);
  return st;
}

// After gdx__NewLike the field still points at the source's matrix. It is cleared and the new
// record gets a matrix made from the same values; a curve without a matrix needs nothing.
MSG_ID gdx__HangMatrixCopy(void *rec, double **field) {
  if (!*field) return 0;
  const double *m = *field;
  *field = nullptr;
  return gcr__HangMatrix(rec, field, m);
}

}  // namespace

// Only the two angles change, so a point keeps the parameter it had on the source arc.
MSG_ID gdx__ExtractSubArc(int flags, const gdx_arc *a, int model, double t0, double t1, void *out) {
  if (!gdx__SubParmsSound(t0, t1, a->start_angle, a->end_angle)) return gdx__BadSubParms(a);
  void *rec;
  MSG_ID st = gdx__NewLike(model, a, sizeof *a, &rec);
  if (st) return st;
  gdx_arc *n = (gdx_arc *)rec;
  n->start_angle = t0;
  n->end_angle = t1;
  if ((st = gdx__HangMatrixCopy(n, &n->matrix))) {
    // Cleared before the free, so that the record being freed holds no matrix pointer.
    n->matrix = nullptr;
    gdx__FreeRecord(n);
    return st;
  }
  return gdx__Hand(flags, n, a->hdr.owner, out);
}

// Works as for the arc: the conic's shape fields are copied whole and only its bounds t0 and t1
// are narrowed.
MSG_ID gdx__ExtractSubConic(int flags, const gdx_conic *k, int model, double t0, double t1, void *out) {
  if (!gdx__SubParmsSound(t0, t1, k->t0, k->t1)) return gdx__BadSubParms(k);
  void *rec;
  MSG_ID st = gdx__NewLike(model, k, sizeof *k, &rec);
  if (st) return st;
  gdx_conic *n = (gdx_conic *)rec;
  n->t0 = t0;
  n->t1 = t1;
  if ((st = gdx__HangMatrixCopy(n, &n->matrix))) {
    n->matrix = nullptr;
    gdx__FreeRecord(n);
    return st;
  }
  return gdx__Hand(flags, n, k->hdr.owner, out);
}

// A spline is cut by way of NURB form: the whole spline is converted, the NURB curve is cut, and
// the piece is converted back. Both NURB curves are unstored working records that never reach the
// caller.
MSG_ID gdx__ExtractSubSpline(int flags, const gdx_spline_curve *s, int model, double t0, double t1,
                             double tol, void *out) {
  // Must come before the range test, which reads the break array at index nsegs.
  MSG_ID st = gdx__CheckSplineCurve(s);
  if (st) return st;
  if (!gdx__SubParmsSound(t0, t1, s->t[0], s->t[s->nsegs])) return gdx__BadSubParms(s);
  gdx_nurb_curve *nurb = nullptr, *sub = nullptr;
  if ((st = gdx__ParmSplToNurbCurve(0, model, s, tol, &nurb))) return st;
  st = gdx__ExtractSubNurbCurve(0, model, nurb, t0, t1, tol, &sub);
  // Freed before the status is looked at, so the working curve goes on success and on failure
  // alike. The same is done with sub below.
  gdx__FreeRecord(nurb);
  if (st) return st;
  void *spl = nullptr;
  st = gdx__NurbToSplineCurve(0, model, sub, &spl);
  gdx__FreeRecord(sub);
  if (st) return st;
  return gdx__Hand(flags, spl, s->hdr.owner, out);
}

MSG_ID gdx__ExtractSubOffset(int flags, const gdx_offset_curve *o, int model, double t0, double t1,
                             void *out) {
  if (!gdx__SubParmsSound(t0, t1, o->t0, o->t1)) return gdx__BadSubParms(o);
  void *rec;
  MSG_ID st = gdx__NewLike(model, o, sizeof *o, &rec);
  if (st) return st;
  gdx_offset_curve *n = (gdx_offset_curve *)rec;
  n->t0 = t0;
  n->t1 = t1;
  // The copied field still names the source's base. It is cleared so that a record freed after a
  // failed base copy does not refer to a curve it does not own.
  n->curve = MDA_NULL_PTR;
  MDA_PTR base;
  // The base is copied whole, not cut, because the offset's bounds are parameters of its base. The
  // copy is stored even for an unstored result, as the record refers to its base by MDA_PTR.
  if ((st = gdx__StoredCopy(o->curve, model, &base))) {
    gdx__FreeRecord(n);
    return st;
  }
  n->curve = base;
  if ((st = gdx__Hand(flags, n, o->hdr.owner, out))) gdx_DeleteEntity(0, base);
  return st;
}

// Parameter i + f stands for the point at fraction f of the segment from point i to point i + 1,
// so n points give the range 0 to n - 1.
MSG_ID gdx__ExtractSubPolyline(int flags, const gdx_polyline *p, int model, double t0, double t1,
                               double tol, void *out) {
  const int n = p->num_of_pnts;
  if (n < 1 || !p->points) return gdx__Error(GDX_BADDATA);
  if (!gdx__SubParmsSound(t0, t1, 0.0, n - 1.0)) return gdx__BadSubParms(p);
  int i0 = (int)t0;
  const int i1 = (int)t1;
  const bool t1_whole = t1 == (double)i1;
  // Counts the start point, the source points after it up to i1, and a cut point when t1 falls
  // inside a segment. For t0 = 1.25 and t1 = 3.5 that is 3 - 1 + 1 + 1 = 4: a cut on segment 1,
  // points 2 and 3, and a cut on segment 3.
  const int count = i1 - i0 + 1 + (t1_whole ? 0 : 1);
  void *rec;
  MSG_ID st = gdx__NewLike(model, p, sizeof *p, &rec);
  if (st) return st;
  gdx_polyline *q = (gdx_polyline *)rec;
  // The copied pointer is the source's block; it must be gone before any path frees this record.
  q->points = nullptr;
  q->num_of_pnts = count;
  if ((st = gdx__RecordBlock(q, sizeof(gdx_point) * (size_t)count, &q->points))) {
    gdx__FreeRecord(q);
    return st;
  }
  auto blend = [&](int i, double f, double *P) {
    // Reading point i + 1 stays in bounds because blend is called only for a parameter that is not
    // whole, which lies below n - 1.
    for (int c = 0; c < 3; c++) P[c] = p->points[i][c] + f * (p->points[i + 1][c] - p->points[i][c]);
  };
  int k = 0;
  if (t0 == (double)i0) {
    std::memcpy(q->points[k++], p->points[i0], sizeof(gdx_point));
  } else {
    blend(i0, t0 - i0, q->points[k++]);
  }
  for (int i = i0 + 1; i <= i1; i++) std::memcpy(q->points[k++], p->points[i], sizeof(gdx_point));
  if (!t1_whole) blend(i1, t1 - i1, q->points[k++]);
  q->num_of_pnts = k;
  // A piece of a planar polyline lies in the same plane, so the copied flags and normal still
  // hold. A piece of a non-planar one may be flat, so it is tested anew. A result of -2 sets
  // xy_planar but leaves planar 0 and the normal zero.
  if (!p->planar && !p->xy_planar) {
    double normal[3] = {0, 0, 0}, off = 0.0;
    const int r = mth_PlaneOfPoints(0, &q->points[0][0], k, ZERO_TOL, normal, &off);
    q->planar = r > 0;
    q->xy_planar = r == 2 || r == -2;
    for (int c = 0; c < 3; c++) q->plane_normal[c] = r > 0 ? normal[c] : 0.0;
  }
  const double *a = q->points[0], *b = q->points[k - 1];
  // Worked out again because the copied flag describes the whole source: part of a closed polyline
  // is usually open.
  q->closed = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) <= tol;
  return gdx__Hand(flags, q, p->hdr.owner, out);
}

/* A trim curve cut: a deep copy whose base range is the piece's. */
static MSG_ID gdx__ExtractSubTrim(int flags, const gdx_trim_curve *tc, int model, double t0, double t1,
                                  void *out) {
  double range[2], base[2];
  int closed = 0;
  MSG_ID st = gdx__GetCurveParmRange(0, tc, range);
  if (!st) st = gdx_IsCurveClosed(0, tc->curve, &closed);
  if (!st) st = gdx_GetCurveParmRange(0, tc->curve, base);
  if (st) return st;
  // The parameters are the trim's own and are tested against its range, before they are mapped
  // onto the base.
  if (!gdx__SubParmsSound(t0, t1, range[0], range[1])) return gdx__BadSubParms(tc);
  double b0, b1;
  // The mapped values keep the trim's direction and need not increase. On an open base, a trim
  // with sense 0 from 5 to 2 cut at 1 and 2 gives base bounds 4 and 3. The copied sense therefore
  // stays right and the two must not be sorted.
  gdx__TrimToBaseParm(0, t0, closed, tc->sense, tc->t0, base, &b0);
  gdx__TrimToBaseParm(0, t1, closed, tc->sense, tc->t0, base, &b1);
  void *copy = nullptr;
  if ((st = mda_CopyEntity(0, model, nullptr, (void *)tc, &copy))) {
    if (copy) gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  gdx_trim_curve *n = (gdx_trim_curve *)copy;
  n->t0 = b0;
  n->t1 = b1;
  if (!(flags & GDX__STORE)) {
    std::memcpy(out, &copy, sizeof copy);
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, &ptr))) {
    gdx_DiscardEntityRecord(0, copy);
    return st;
  }
  std::memcpy(out, &ptr, sizeof ptr);
  return 0;
}

// Finds the members that the range touches, makes a stored piece of each, and joins them in a new
// composite. A single piece is handed over by itself instead.
MSG_ID gdx__ExtractSubCompCurve(int flags, const gdx_comp_curve *c, int model, double t0, double t1,
                                double tol, void *out) {
  const int n = c->num_of_curves;
  if (n < 1 || !c->curves) return gdx__Error(GDX_BADDATA);
  /* Where each member starts and ends in the composite's parameter. */
  std::vector<double> start((size_t)n + 1), a((size_t)n), b((size_t)n);
  start[0] = 0.0;
  for (int i = 0; i < n; i++) {
    double r[2];
    MSG_ID st = gdx_GetCurveParmRange(0, c->curves[i], r);
    if (st) return st;
    a[i] = r[0], b[i] = r[1];
    // Members lie end to end: lengths 2 and 3 give starts 0, 2 and 5. A stored parm_range takes
    // precedence over the member's own range.
    start[i + 1] = start[i] + (c->parm_range ? c->parm_range[i] : r[1] - r[0]);
  }
  if (!gdx__SubParmsSound(t0, t1, 0.0, start[n])) return gdx__BadSubParms(c);
  const double eps = PARM_SPACE_PNT_TOL;
  int i0 = 0, i1 = n - 1;
  while (i0 < n - 1 && start[i0 + 1] <= t0 + eps) i0++;
  while (i1 > 0 && start[i1] >= t1 - eps) i1--;
  // A very short range around a joint can move i0 past it and i1 before it; one member is then
  // still kept.
  if (i1 < i0) i1 = i0;
  const int pieces = i1 - i0 + 1;
  std::vector<MDA_PTR> made;
  std::vector<char> sense;
  // Until the result is handed over, the pieces are stored entities that only this list keeps
  // track of, so each later failure has to go through here.
  auto drop_all = [&]() {
    for (MDA_PTR p : made) gdx_DeleteEntity(0, p);
  };
  MSG_ID st = 0;
  for (int i = i0; i <= i1 && !st; i++) {
    // The part of the range inside this member, measured from the member's start. With starts 0, 2
    // and 5, the range 1 to 4 gives 1 to 2 on the first member and 0 to 2 on the second.
    const double lo = std::fmax(t0, start[i]) - start[i], hi = std::fmin(t1, start[i + 1]) - start[i];
    const bool backwards = c->sense && c->sense[i] == 0;
    MDA_PTR piece = MDA_NULL_PTR;
    // A member covered to within eps at both ends is copied whole, so rounding at a joint does not
    // cause a needless cut.
    if (lo <= eps && hi >= start[i + 1] - start[i] - eps) {
      st = gdx__StoredCopy(c->curves[i], model, &piece);
    } else {
      /* Local parameters as the evaluator reads them: from the member's
      ** start, mirrored for a member used backwards. */
      const double u0 = backwards ? b[i] - hi : a[i] + lo, u1 = backwards ? b[i] - lo : a[i] + hi;
      // The clamps keep rounding in u0 and u1 from failing the strict range test. The call
      // dispatches on the member's own kind, so a member may itself be a composite or a trim
      // curve.
      st = gdx_ExtractSubCurve(GDX__STORE, c->curves[i], model, std::fmax(u0, a[i]), std::fmin(u1, b[i]),
                               tol, &piece);
    }
    if (!st) {
      made.push_back(piece);
      sense.push_back(backwards ? 0 : 1);
    }
  }
  if (st) {
    drop_all();
    return st;
  }
  if (pieces == 1) {
    /* One piece stands for itself, turned to run the composite's way. */
    MDA_PTR piece = made[0];
    // No composite is left to hold a sense flag, so the piece itself is reversed.
    if (sense[0] == 0 && (st = gdx_ReverseCurve(0, piece))) {
      drop_all();
      return st;
    }
    if (flags & GDX__STORE) {
      std::memcpy(out, &piece, sizeof piece);
      return 0;
    }
    // The piece is a stored entity but the caller wants a bare record, so its record is copied and
    // the stored one deleted. The unlock has to come before that deletion.
    void *rec, *copy = nullptr;
    if ((st = mda_LockEntity(0, piece, &rec))) {
      drop_all();
      return st;
    }
    st = mda_CopyEntity(0, model, nullptr, rec, &copy);
    mda_UnlockEntity(0, piece);
    drop_all();
    if (st) {
      if (copy) gdx_DiscardEntityRecord(0, copy);
      return st;
    }
    std::memcpy(out, &copy, sizeof copy);
    return 0;
  }
  void *rec;
  if ((st = gdx__NewCurveRecord(model, GDX_COMP_CURVE, &rec))) {
    drop_all();
    return st;
  }
  gdx_comp_curve *r = (gdx_comp_curve *)rec;
  r->num_of_curves = pieces;
  st = gdx__RecordBlock(r, sizeof(MDA_PTR) * pieces, &r->curves);
  // The optional arrays are made only where the source has them. A missing sense array means that
  // every member runs forwards, as the test for backwards reads it.
  if (!st && c->sense) st = gdx__RecordBlock(r, (size_t)pieces, &r->sense);
  if (!st && c->trans_code) st = gdx__RecordBlock(r, sizeof(int32_t) * pieces, &r->trans_code);
  if (!st && c->parm_range) st = gdx__RecordBlock(r, sizeof(double) * pieces, &r->parm_range);
  if (st) {
    gdx__FreeRecord(r);
    drop_all();
    return st;
  }
  for (int k = 0; k < pieces; k++) {
    // The new arrays count from 0 while the source's count from its first touched member, so
    // trans_code is read at i and the pieces at k.
    const int i = i0 + k;
    r->curves[k] = made[k];
    if (r->sense) r->sense[k] = sense[k];
    if (r->trans_code) r->trans_code[k] = c->trans_code[i];
    /* Member lengths as the evaluator reads them: the piece's own range
    ** (the part of the source's length it stands for, except for a
    ** polyline piece, which runs over its vertex indices anew). */
    if (r->parm_range) {
      double pr[2];
      if ((st = gdx_GetCurveParmRange(0, made[k], pr))) break;
      r->parm_range[k] = pr[1] - pr[0];
    }
  }
  if (st) {
    gdx__FreeRecord(r);
    drop_all();
    return st;
  }
  // Carried over without a new test, unlike for a polyline: a piece of a non-planar composite
  // stays marked non-planar even if it is flat.
  r->planar = c->planar;
  r->xy_planar = c->xy_planar;
  std::memcpy(r->plane_normal, c->plane_normal, sizeof r->plane_normal);
  gdx_point P0[1], P1[1];
  // Compares the positions at the two ends. If either evaluation fails, closed keeps the value the
  // new record came with, and the extraction still succeeds.
  if (!gdx__EvalCompCurveDerivs(GDX_PARM_NORMALISED, r, 0.0, 0, P0) &&
      !gdx__EvalCompCurveDerivs(GDX_PARM_NORMALISED, r, 1.0, 0, P1))
    r->closed = std::hypot(P0[0][0] - P1[0][0], P0[0][1] - P1[0][1], P0[0][2] - P1[0][2]) <= tol;
  const double joint[3] = {tol, TANGENT_TOL, CURVATURE_TOL};
  int order = -1;
  if (!gdx__CompCurveContinuity(0, r, joint, &order)) r->continuity = (char)order;
  // The closure and continuity tests may fail without failing the extraction, so messages they
  // left pending are dropped.
  msg_DiscardPending();
  // The new record refers to the pieces by MDA_PTR, so on success they must stay stored, even when
  // the composite itself is returned unstored.
  if ((st = gdx__Hand(flags, r, c->hdr.owner, out))) drop_all();
  return st;
}

// Takes a record that is already locked or not stored at all; gdx_ExtractSubCurve is the entry for
// an MDA_PTR.
MSG_ID gdx__ExtractSubCurve(int flags, const void *curve, int model, double t0, double t1, double tol,
                            void *out) {
  switch (((const gdx_header *)curve)->dtf) {
    case GDX_NURB_CURVE: {
      // The other kinds test for finite values in their own range check; for NURB curves it is
      // done here, before the cutter is called.
      if (!std::isfinite(t0) || !std::isfinite(t1)) return gdx__BadSubParms(curve);
      return gdx__ExtractSubNurbCurve(flags, model, (const gdx_nurb_curve *)curve, t0, t1, tol, out);
    }
    case GDX_CONIC: return gdx__ExtractSubConic(flags, (const gdx_conic *)curve, model, t0, t1, out);
    case GDX_ARC: return gdx__ExtractSubArc(flags, (const gdx_arc *)curve, model, t0, t1, out);
    case GDX_SPLINE_CURVE:
      return gdx__ExtractSubSpline(flags, (const gdx_spline_curve *)curve, model, t0, t1, tol, out);
    case GDX_OFFSET_CURVE:
      return gdx__ExtractSubOffset(flags, (const gdx_offset_curve *)curve, model, t0, t1, out);
    case GDX_POLYLINE:
      return gdx__ExtractSubPolyline(flags, (const gdx_polyline *)curve, model, t0, t1, tol, out);
    case GDX_COMP_CURVE:
      return gdx__ExtractSubCompCurve(flags, (const gdx_comp_curve *)curve, model, t0, t1, tol, out);
    case GDX_TRIM_CURVE: return gdx__ExtractSubTrim(flags, (const gdx_trim_curve *)curve, model, t0, t1, out);
    default: return gdx__Error(GDX_INVALIDENTITYTYPE);
  }
}

// The model is checked before anything is locked, and the source stays locked through the whole
// extraction because the piece is built straight from its record.
MSG_ID gdx_ExtractSubCurve(int flags, MDA_PTR curve, int model, double t0, double t1, double tol,
                           void *out) {
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  return gdx__WithLocked(curve, GDX_INVALIDENTITYTYPE, "gdx_ExtractSubCurve", __LINE__, [&](void *rec) {
    return gdx__ExtractSubCurve(flags, rec, model, t0, t1, tol, out);
  });
}

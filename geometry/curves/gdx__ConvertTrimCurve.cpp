/*
** gdx__ConvertTrimCurve.cpp -- the piece of a base curve between t0 and t1,
** taken in the given sense, as a plain curve of the base's kind, also
** across the seam of a closed base.
**
** Each case builds its piece running in the base's direction and says
** whether the piece must run the other way; the common tail then reverses
** it once and stores it when asked.  A trim curve on a trim curve becomes
** a trim curve on the inner base directly.
*/
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/curves/gdx_curves.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"
#include "toolkit/mth/mth.h"

namespace {

// One full turn, the amount gdx__Wrap2Pi adds to an angle.
constexpr double kTwoPi = 2.0 * M_PI;

// Carries one result from the case functions to the common tail. The record belongs to whoever
// holds the struct, so a caller that gives up has to drop it. The sense is only a note for the
// tail, since the record itself keeps ascending parameters either way.
struct gdx__Piece {
  void *rec = nullptr;     /* unstored, in the base's direction */
  int sense = 1;           /* 0: the tail reverses it */
};

// Takes null as well, so failure paths can call it whether or not a record was made yet.
void gdx__DropPiece(void *rec) {
  if (rec) gdx_DiscardEntityRecord(0, rec);
}

/* The 2 pi rule of closed conics and arcs: the piece runs from a0 to a1 in
** the sense given. */
void gdx__Wrap2Pi(int sense, double *a0, double *a1) {
  // Equal angles count as a full turn, not as an empty piece: 1 to 1 with sense 1 becomes 1 to
  // 7.283. Only one turn is added. With sense 1, 5 to 1 becomes 5 to 7.283; with sense 0, 1 to 5
  // becomes 7.283 down to 5.
  if (sense && *a0 >= *a1) *a1 += kTwoPi;
  if (!sense && *a0 <= *a1) *a0 += kTwoPi;
}

// Declared ahead because the two call each other: gdx__PieceOf hands offsets to gdx__OffsetPiece,
// which comes back here for the piece of its own base.
MSG_ID gdx__PieceOf(const void *base, double t0, double t1, int sense, int model, gdx__Piece *out);

MSG_ID gdx__ConicPiece(const gdx_conic *k, double t0, double t1, int sense, int model, gdx__Piece *out) {
  // Only type 2 follows the 2 pi rule. For the other types no angle is added, and descending
  // parameters simply mean a reversed piece, so t0 = 3, t1 = 1 gives the range 1 to 3 with sense 0
  // whatever sense was asked for.
  if (k->crvtyp == 2) {
    gdx__Wrap2Pi(sense, &t0, &t1);
    out->sense = t1 > t0;
  } else {
    out->sense = sense;
    if (t0 > t1) out->sense = 0;
  }
  const double lo = std::fmin(t0, t1), hi = std::fmax(t0, t1);
  if (!(hi > lo)) return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)k->hdr.self);
  MSG_ID st = gdx__ExtractSubConic(0, k, model, lo, hi, &out->rec);
  // Only this status leads to the fallback, which copies the whole conic and sets the wanted range
  // on the copy. Any other failure is returned as it came. The message already raised is discarded
  // first, because the call may still succeed.
  if (st == GDX_BADSUBPARMS) {
    /* A piece past the stored range of an ellipse is still the ellipse. */
    msg_DiscardPending();
    void *rec;
    if ((st = gdx__CopyRecord(model, k, &rec))) return st;
    gdx_conic *c = (gdx_conic *)rec;
    c->t0 = lo;
    c->t1 = hi;
    // The matrix has to be a block of the copy itself, so it is hung anew. The field is cleared
    // first, so that a failed hang does not leave the old address in a record about to be freed.
    if (c->matrix) {
      const double *m = c->matrix;
      c->matrix = nullptr;
      if ((st = gcr__HangMatrix(c, &c->matrix, m))) {
        gdx__FreeRecord(c);
        return st;
      }
    }
    out->rec = c;
  }
  return st;
}

// Builds a new arc record instead of cutting the old one: centre, depth, radius and matrix are
// taken over and only the angles differ. The end angle may exceed 2 pi, as in 5 to 7.283 for a
// piece across the zero angle.
MSG_ID gdx__ArcPiece(const gdx_arc *a, double t0, double t1, int sense, int model, gdx__Piece *out) {
  gdx__Wrap2Pi(sense, &t0, &t1);
  out->sense = t1 > t0;
  const double lo = std::fmin(t0, t1), hi = std::fmax(t0, t1);
  if (!(hi > lo) || !std::isfinite(hi)) return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)a->hdr.self);
  void *rec;
  MSG_ID st = gdx__NewCurveRecord(model, GDX_ARC, &rec);
  if (st) return st;
  gdx_arc *n = (gdx_arc *)rec;
  std::memcpy(n->center, a->center, sizeof n->center);
  n->z_depth = a->z_depth;
  n->radius = a->radius;
  n->start_angle = lo;
  n->end_angle = hi;
  if (a->matrix && (st = gcr__HangMatrix(n, &n->matrix, a->matrix))) {
    gdx__FreeRecord(n);
    return st;
  }
  out->rec = n;
  return 0;
}

/* Whether [t0, t1] in the sense crosses the seam of a closed base. */
bool gdx__Wraps(int closed, int sense, double t0, double t1) {
  // Going forward on a closed base, a start above the end can only be reached through the seam;
  // going backward it is the other way round. Equal parameters do not count as crossing, and an
  // open base never crosses.
  return closed && (sense ? t0 > t1 : t0 < t1);
}

/* A part that does not cross the seam is one cut: t0 and t1 put in
** ascending order, and the sense the piece takes (0 when they were
** exchanged). */
static bool gdx__OneCut(int closed, int sense, double *t0, double *t1, int *piece_sense) {
  // On false nothing has been written, so the caller still has t0 and t1 in their given order for
  // the two-piece path. On true, t0 = 0.8, t1 = 0.2 with sense 0 becomes 0.2 to 0.8 with sense 0.
  // An ascending pair keeps its order and takes the sense given.
  if (gdx__Wraps(closed, sense, *t0, *t1)) return false;
  *piece_sense = sense;
  if (*t0 > *t1) {
    std::swap(*t0, *t1);
    *piece_sense = 0;
  }
  return true;
}

MSG_ID gdx__NurbPiece(const gdx_nurb_curve *c, double t0, double t1, int sense, int closed, int model,
                      gdx__Piece *out) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  const double tol = MODEL_SPACE_PNT_TOL;
  if (gdx__OneCut(closed, sense, &t0, &t1, &out->sense)) {
    return gdx__ExtractSubNurbCurve(0, model, c, t0, t1, tol, &out->rec);
  }
  // Start and end are named in the base's direction, so both senses yield the same two cuts. On a
  // range 0 to 1, sense 1 from 0.8 to 0.2 and sense 0 from 0.2 to 0.8 both give 0.8 to 1 followed
  // by 0 to 0.2; only the sense passed on differs.
  const double start = sense ? t0 : t1, end = sense ? t1 : t0;
  // The valid range lies inside the end knots. With degree 3, order 4 and 8 knots it runs from
  // knots[3] to knots[4].
  const double lo = c->knots[c->degree], hi = c->knots[c->num_of_knots - c->order];
  // A side no longer than KNOT_TOL is left out, so a part that starts or ends on the seam becomes
  // a single cut with nothing to join.
  const bool first = start < hi - KNOT_TOL, second = end > lo + KNOT_TOL;
  gdx_nurb_curve *a = nullptr, *b = nullptr;
  if (first && (st = gdx__ExtractSubNurbCurve(0, model, c, start, hi, tol, &a))) return st;
  if (second && (st = gdx__ExtractSubNurbCurve(0, model, c, lo, end, tol, &b))) {
    gdx__FreeRecord(a);
    return st;
  }
  out->sense = sense;
  if (!a || !b) {
    out->rec = a ? a : b;
    return out->rec ? 0 : msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)c->hdr.self);
  }
  // The order matters: the part before the seam comes first, so the end of a meets the start of b.
  // Joining makes a new record, and both parts are freed whether it succeeds or not.
  const gdx_nurb_curve *both[2] = {a, b};
  st = gdx__JoinNurbCurves(0, model, 2, both, tol, &out->rec);
  gdx__FreeRecord(a);
  gdx__FreeRecord(b);
  return st;
}

MSG_ID gdx__PolyPiece(const gdx_polyline *p, double t0, double t1, int sense, int closed, int model,
                      gdx__Piece *out) {
  const double tol = MODEL_SPACE_PNT_TOL;
  if (gdx__OneCut(closed, sense, &t0, &t1, &out->sense)) {
    return gdx__ExtractSubPolyline(0, p, model, t0, t1, tol, &out->rec);
  }
  // Polyline parameters run from 0 to the number of points less one. With 5 points, sense 1 from
  // 3.5 to 1.25 gives the cuts 3.5 to 4 and 0 to 1.25.
  const double start = sense ? t0 : t1, end = sense ? t1 : t0, last = p->num_of_pnts - 1.0;
  gdx_polyline *a = nullptr, *b = nullptr;
  MSG_ID st = 0;
  if (start < last && (st = gdx__ExtractSubPolyline(0, p, model, start, last, tol, &a))) return st;
  if (end > 0.0 && (st = gdx__ExtractSubPolyline(0, p, model, 0.0, end, tol, &b))) {
    gdx__FreeRecord(a);
    return st;
  }
  out->sense = sense;
  if (!a || !b) {
    out->rec = a ? a : b;
    return out->rec ? 0 : msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)p->hdr.self);
  }
  /* The second piece after the first, without its first point. */
  const int n = a->num_of_pnts + b->num_of_pnts - 1;
  // The points are gathered outside both records because the block of a is released before the
  // larger one is allocated. Both parts contain the seam point, so 3 and 4 points join to 6.
  std::vector<double> joined(3 * (size_t)n);
  std::memcpy(joined.data(), a->points, sizeof(gdx_point) * (size_t)a->num_of_pnts);
  std::memcpy(joined.data() + 3 * (size_t)a->num_of_pnts, b->points + 1,
              sizeof(gdx_point) * (size_t)(b->num_of_pnts - 1));
  /* The block is hung anew on the field that holds it. */
  mda_FreeSubMemory(0, a, a->points);
  // Pointer and count are cleared together, so that the record does not refer to the released
  // block if the next allocation fails.
  a->points = nullptr;
  a->num_of_pnts = 0;
  if ((st = gdx__RecordBlock(a, sizeof(gdx_point) * (size_t)n, &a->points))) {
    gdx__FreeRecord(a);
    gdx__FreeRecord(b);
    return st;
  }
  std::memcpy(a->points, joined.data(), sizeof(gdx_point) * (size_t)n);
  a->num_of_pnts = n;
  gdx_point *pts = a->points;
  gdx__FreeRecord(b);
  // A part of a non-planar polyline can still lie in a plane, so the joined points are tested
  // afresh. When the source is planar, the flags and normal already in the record are kept.
  if (!p->planar && !p->xy_planar) {
    double normal[3] = {0, 0, 0}, off = 0.0;
    const int r = mth_PlaneOfPoints(0, &pts[0][0], n, ZERO_TOL, normal, &off);
    a->planar = r > 0;
    a->xy_planar = r == 2 || r == -2;
    for (int k = 0; k < 3; k++) a->plane_normal[k] = r > 0 ? normal[k] : 0.0;
  }
  const double *f = pts[0], *l = pts[n - 1];
  a->closed = std::hypot(f[0] - l[0], f[1] - l[1], f[2] - l[2]) <= tol;
  out->rec = a;
  return 0;
}

MSG_ID gdx__CompPiece(const gdx_comp_curve *c, double t0, double t1, int sense, int closed, int model,
                      gdx__Piece *out) {
  const double tol = MODEL_SPACE_PNT_TOL;
  if (gdx__OneCut(closed, sense, &t0, &t1, &out->sense)) {
    return gdx__ExtractSubCompCurve(0, c, model, t0, t1, tol, &out->rec);
  }
  double range[2];
  MSG_ID st = gdx__GetCompCurveParmRange(0, c, range);
  if (st) return st;
  const double start = sense ? t0 : t1, end = sense ? t1 : t0;
  /* Both pieces stored; the new composite holds them as its members. */
  MDA_PTR a = MDA_NULL_PTR, b = MDA_NULL_PTR;
  // With GDX__STORE the extraction gives back a stored entity, not a loose record. From here on
  // each failure path must delete a and b as entities, besides freeing the composite's record.
  if (start < range[1] && (st = gdx__ExtractSubCompCurve(GDX__STORE, c, model, start, range[1], tol, &a)))
    return st;
  if (end > range[0] && (st = gdx__ExtractSubCompCurve(GDX__STORE, c, model, range[0], end, tol, &b))) {
    if (a) gdx_DeleteEntity(0, a);
    return st;
  }
  out->sense = sense;
  const int count = (a ? 1 : 0) + (b ? 1 : 0);
  void *rec;
  if ((st = gdx__NewCurveRecord(model, GDX_COMP_CURVE, &rec))) {
    if (a) gdx_DeleteEntity(0, a);
    if (b) gdx_DeleteEntity(0, b);
    return st;
  }
  gdx_comp_curve *r = (gdx_comp_curve *)rec;
  if ((st = gdx__RecordBlock(r, sizeof(MDA_PTR) * (size_t)count, &r->curves))) {
    gdx__FreeRecord(r);
    if (a) gdx_DeleteEntity(0, a);
    if (b) gdx_DeleteEntity(0, b);
    return st;
  }
  int k = 0;
  if (a) r->curves[k++] = a;
  if (b) r->curves[k++] = b;
  r->num_of_curves = count;
  r->continuity = c->continuity;
  /* The piece is a curve of its own: its plane and whether it closes
  ** follow from its members, not from the loop it was cut from. */
  int planar = 0, xy = 0;
  double offset = 0.0, normal[3] = {0, 0, 0};
  gdx_point p0, p1;
  // These calls read the unstored composite directly, so its member list and count must be filled
  // in before them.
  if ((st = gdx__GetCurvePlane(0, r, COPLANAR_TOL, &planar, &xy, &offset, normal)) ||
      (st = gdx__EvalCompCurveDerivs(GDX_PARM_NORMALISED, r, 0.0, 0, &p0)) ||
      (st = gdx__EvalCompCurveDerivs(GDX_PARM_NORMALISED, r, 1.0, 0, &p1))) {
    gdx__FreeRecord(r);
    if (a) gdx_DeleteEntity(0, a);
    if (b) gdx_DeleteEntity(0, b);
    return st;
  }
  r->planar = (char)planar;
  r->xy_planar = (char)xy;
  std::memcpy(r->plane_normal, normal, sizeof r->plane_normal);
  r->closed = mth_Distance(3, p0, p1) <= tol;
  out->rec = r;
  return 0;
}

MSG_ID gdx__OffsetPiece(const gdx_offset_curve *o, double t0, double t1, int sense, int closed, int model,
                        gdx__Piece *out) {
  void *rec = nullptr;
  MSG_ID st;
  if (gdx__OneCut(closed, sense, &t0, &t1, &out->sense)) {
    // Without a seam crossing the offset keeps its base, and only the range on the copy is
    // narrowed.
    if ((st = mda_CopyEntity(0, model, nullptr, (void *)o, &rec))) {
      gdx__DropPiece(rec);
      return st;
    }
    ((gdx_offset_curve *)rec)->t0 = t0;
    ((gdx_offset_curve *)rec)->t1 = t1;
    out->rec = rec;
    return 0;
  }
  /* Across the seam: the base's piece, in the base's direction, becomes
  ** the offset's base; the tail turns the offset (and its base) once. */
  void *base;
  if ((st = gdx__LockEntity(o->curve, GDX_ENTITYNOTCURVE, &base))) return st;
  gdx__Piece bp;
  st = gdx__PieceOf(base, t0, t1, sense, model, &bp);
  MSG_ID un = gdx__UnlockEntity(o->curve, "gdx__ConvertTrimCurve", __LINE__);
  if (!st && un) st = un;
  if (st) {
    gdx__DropPiece(bp.rec);
    return st;
  }
  MDA_PTR bptr = MDA_NULL_PTR;
  double r[2];
  // An offset refers to its base by pointer, so the base's piece becomes an entity first. Once
  // that succeeds, cleanup has to go through gdx_DeleteEntity instead of dropping the record.
  if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, bp.rec, &bptr))) {
    gdx__DropPiece(bp.rec);
    return st;
  }
  if ((st = gdx_GetCurveParmRange(0, bptr, r)) || (st = gdx__NewCurveRecord(model, GDX_OFFSET_CURVE, &rec))) {
    gdx_DeleteEntity(0, bptr);
    return st;
  }
  gdx_offset_curve *n = (gdx_offset_curve *)rec;
  std::memcpy(n->plane_normal, o->plane_normal, sizeof n->plane_normal);
  n->off_distance = o->off_distance;
  // The new base is already cut to size, so the offset spans its whole parameter range; t0 and t1
  // belonged to the old base.
  n->t0 = r[0];
  n->t1 = r[1];
  n->curve = bptr;
  out->sense = bp.sense;
  out->rec = n;
  return 0;
}

MSG_ID gdx__PieceOf(const void *base, double t0, double t1, int sense, int model, gdx__Piece *out) {
  if (!std::isfinite(t0) || !std::isfinite(t1))
    return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)((const gdx_header *)base)->self);
  int closed = 0;
  const MDA_PTR self = ((const gdx_header *)base)->self;
  const DTF kind = ((const gdx_header *)base)->dtf;
  if (kind == GDX_NURB_CURVE || kind == GDX_POLYLINE || kind == GDX_COMP_CURVE || kind == GDX_OFFSET_CURVE ||
      kind == GDX_SPLINE_CURVE) {
    // Conics and arcs are not asked, because their cases handle the wrap by angle.
    MSG_ID st = gdx_IsCurveClosed(0, self, &closed);
    if (st) return st;
  }
  switch (kind) {
    case GDX_CONIC: return gdx__ConicPiece((const gdx_conic *)base, t0, t1, sense, model, out);
    case GDX_ARC: return gdx__ArcPiece((const gdx_arc *)base, t0, t1, sense, model, out);
    case GDX_NURB_CURVE: return gdx__NurbPiece((const gdx_nurb_curve *)base, t0, t1, sense, closed, model, out);
    case GDX_SPLINE_CURVE: {
      const gdx_spline_curve *s = (const gdx_spline_curve *)base;
      MSG_ID st = gdx__CheckSplineCurve(s);
      if (st) return st;
      gdx_nurb_curve *nurb = nullptr;
      // Splines have no cutting code here: the curve goes to NURB form, is cut there, and the
      // piece is converted back. Both NURB records are scratch and are freed on the way.
      if ((st = gdx__ParmSplToNurbCurve(0, model, s, MODEL_SPACE_PNT_TOL, &nurb))) return st;
      /* The scratch NURB reads the spline's own pointer for messages. */
      nurb->hdr.self = s->hdr.self;
      gdx__Piece np;
      st = gdx__NurbPiece(nurb, t0, t1, sense, closed, model, &np);
      gdx__FreeRecord(nurb);
      if (st) return st;
      st = gdx__NurbToSplineCurve(0, model, (gdx_nurb_curve *)np.rec, &out->rec);
      gdx__FreeRecord(np.rec);
      out->sense = np.sense;
      return st;
    }
    case GDX_POLYLINE: return gdx__PolyPiece((const gdx_polyline *)base, t0, t1, sense, closed, model, out);
    case GDX_COMP_CURVE: return gdx__CompPiece((const gdx_comp_curve *)base, t0, t1, sense, closed, model, out);
    case GDX_OFFSET_CURVE:
      return gdx__OffsetPiece((const gdx_offset_curve *)base, t0, t1, sense, closed, model, out);
    default: return gdx__Error(GDX_ENTITYNOTCURVE);
  }
}

/* A trim curve on a trim curve: one trim curve on the inner base. */
MSG_ID gdx__TrimOfTrim(int flags, const gdx_trim_curve *b, double t0, double t1, int sense, int model,
                       void *out) {
  if (!std::isfinite(t0) || !std::isfinite(t1))
    return msg_Issue(0, GDX_BADSUBPARMS, GDX__ERROR, (uint32_t)b->hdr.self);
  double range[2];
  int closed = 0;
  MSG_ID st = gdx_IsCurveClosed(0, b->curve, &closed);
  if (!st) st = gdx_GetCurveParmRange(0, b->curve, range);
  if (st) return st;
  double u0, u1;
  // The given parameters are those of the trim curve b, so they are carried over to its base
  // before they can bound a trim curve on that base.
  gdx__TrimToBaseParm(0, t0, closed, b->sense, b->t0, range, &u0);
  gdx__TrimToBaseParm(0, t1, closed, b->sense, b->t0, range, &u1);
  void *copy = nullptr;
  if ((st = mda_CopyEntity(0, model, nullptr, (void *)b, &copy))) {
    gdx__DropPiece(copy);
    return st;
  }
  gdx_trim_curve *n = (gdx_trim_curve *)copy;
  n->t0 = u0;
  n->t1 = u1;
  // Two reversals cancel out: sense 0 on a trim curve of sense 0 gives 1, while unequal senses
  // give 0.
  n->sense = (b->sense != 0) == (sense != 0);
  if (!(flags & GDX__STORE)) {
    std::memcpy(out, &copy, sizeof copy);
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, copy, &ptr))) {
    gdx__DropPiece(copy);
    return st;
  }
  std::memcpy(out, &ptr, sizeof ptr);
  return 0;
}

}  // namespace

// What out receives depends on flags: an MDA_PTR with GDX__STORE, otherwise the address of an
// unstored record that the caller then owns. A trim curve as base takes the short way through
// gdx__TrimOfTrim and needs no reversal, since the sense is kept in its record.
MSG_ID gdx__ConvertTrimCurve(int flags, MDA_PTR base, double t0, double t1, int sense, int model, void *out) {
  if (MDA_PTR_IS_NULL(base)) return gdx__Error(GDX_ENTITYNOTCURVE);
  MSG_ID st = gdx__CheckGdxModel(model);
  if (st) return st;
  void *rec;
  if ((st = gdx__LockEntity(base, GDX_ENTITYNOTCURVE, &rec))) return st;
  if (!GDX_IS_CURVE(((const gdx_header *)rec)->dtf)) {
    gdx__UnlockEntity(base, "gdx__ConvertTrimCurve", __LINE__);
    return gdx__Error(GDX_ENTITYNOTCURVE);
  }
  if (((const gdx_header *)rec)->dtf == GDX_TRIM_CURVE) {
    st = gdx__TrimOfTrim(flags, (const gdx_trim_curve *)rec, t0, t1, sense, model, out);
    MSG_ID un = gdx__UnlockEntity(base, "gdx__ConvertTrimCurve", __LINE__);
    return st ? st : un;
  }
  gdx__Piece piece;
  st = gdx__PieceOf(rec, t0, t1, sense, model, &piece);
  // The owner is read while the base is still locked, since rec must not be used after the unlock.
  const MDA_PTR owner = ((const gdx_header *)rec)->owner;
  MSG_ID un = gdx__UnlockEntity(base, "gdx__ConvertTrimCurve", __LINE__);
  if (!st && un) st = un;
  // The reversal works on the piece alone, so the base no longer needs its lock.
  if (!st && !piece.sense) st = gdx__ReverseCurveRecord(0, piece.rec);
  if (st) {
    gdx__DropPiece(piece.rec);
    return st;
  }
  if (!(flags & GDX__STORE)) {
    ((gdx_header *)piece.rec)->owner = owner;
    std::memcpy(out, &piece.rec, sizeof piece.rec);
    return 0;
  }
  MDA_PTR ptr = MDA_NULL_PTR;
  if ((st = gcr__Store(MDA_CREATE_BACKPTRS, piece.rec, owner, &ptr, "gdx__ConvertTrimCurve", __LINE__))) return st;
  std::memcpy(out, &ptr, sizeof ptr);
  return 0;
}

/*
** gdx__NurbToComposite.cpp -- a NURB curve with tangent breaks as a
** composite curve: one member per piece between breaks, each piece made
** non-rational or lowered in degree where it can be and converted to its
** own simplest form.
*/
#include <vector>

#include "geometry/convert/gdx_convert.h"
#include "geometry/curves/gdx_curves.h"
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mda/mda.h"

// Splits the curve at its tangent breaks and builds a composite record whose members are stored
// entities. Each stretch between neighbouring ends is extracted as a temporary stored piece,
// simplified in place under a write lock, converted by gdx__NurbToGeneral and then deleted; only
// the converted member goes into cc->curves. A curve without breaks is refused, and
// gdx__NurbRecToGeneral takes that refusal as its cue to hand over the NURB curve itself. Once the
// lambda fail exists, errors leave through it so that finished members do not outlive the record.
MSG_ID gdx__NurbRecToComposite(int flags, int model, const gdx_nurb_curve *c, double tol,
                               void *out) {
  MSG_ID st = gdx__CheckNurbEntry(c);
  if (st) return st;
  double *breaks = nullptr;
  int nb = 0;
  if ((st = gdx__FindNurbTangentBreaks(0, c, tol, &breaks, &nb))) return st;
  if (nb == 0) return gdx__Error(GDX_NURBNOTCOMPOSITE);
  // Bounds 0 and 1 with one break at 0.4 give the ends 0, 0.4, 1 and so two members.
  std::vector<double> ends;
  try {
    ends.push_back(c->bounds[0]);
    ends.insert(ends.end(), breaks, breaks + nb);
    ends.push_back(c->bounds[1]);
  } catch (...) {
    gdx__Free(breaks);
    return gdx__NoMemory();
  }
  gdx__Free(breaks);
  const int count = (int)ends.size() - 1;
  void *rec;
  if ((st = gdx__NewCurveRecord(model, GDX_COMP_CURVE, &rec))) return st;
  gdx_comp_curve *cc = (gdx_comp_curve *)rec;
  if ((st = gdx__RecordBlock(cc, sizeof(MDA_PTR) * (size_t)count, &cc->curves))) {
    gdx__FreeRecord(cc);
    return st;
  }
  // Counts the slots already filled, so that fail deletes finished members and never reads a slot
  // not yet set.
  int made = 0;
  auto fail = [&](MSG_ID s) {
    for (int i = 0; i < made; i++) mda_DeleteEntity(0, cc->curves[i]);
    gdx__FreeRecord(cc);
    return s;
  };
  // Members are stored even when the caller wants a bare record, because the composite refers to
  // them by MDA_PTR.
  const int sub = flags & GDX__FORM_SPLINE ? (GDX__STORE | GDX__FORM_SPLINE) : GDX__STORE;
  for (int i = 0; i < count; i++) {
    MDA_PTR piece = MDA_NULL_PTR;
    if ((st = gdx__ExtractSubNurbCurve(GDX__STORE, model, c, ends[i], ends[i + 1], tol, &piece)))
      return fail(st);
    /* Equal weights are no weights; otherwise a lower degree if it fits. */
    void *prec;
    st = mda_LockEntity(MDA_LOCK_WRITE, piece, &prec);
    if (!st) {
      gdx_nurb_curve *pc = (gdx_nurb_curve *)prec;
      if (pc->rational) {
        const int n = pc->num_of_ctrl_pts;
        const double w = pc->ctrl_pts[3];
        bool one = true;
        for (int k = 1; k < n && one; k++) one = pc->ctrl_pts[4 * (size_t)k + 3] == w;
        if (one) {
          // Coordinates are held multiplied by their weight, so all four values are divided: (4,
          // 2, 0, 2) becomes (2, 1, 0, 1), the same point.
          for (int k = 0; k < n; k++)
            for (int d = 0; d < 4; d++) pc->ctrl_pts[4 * (size_t)k + d] /= w;
          pc->rational = 0;
        } else {
          double dev;
          st = gdx__ReduceNurbDegree(0, pc, pc->degree - 1, tol, &dev);
        }
      }
      // The unlock runs after a failed reduction too, and its status counts only if nothing failed
      // earlier.
      const MSG_ID un = mda_UnlockEntity(MDA_UNLOCK_MODIFIED, piece);
      if (!st) st = un;
    }
    MDA_PTR member = MDA_NULL_PTR;
    if (!st) st = gdx__NurbToGeneral(sub, model, piece, tol, &member);
    // The piece goes before the status is tested, so a failed lock or conversion does not leave it
    // behind.
    mda_DeleteEntity(0, piece);
    if (st) return fail(st);
    cc->curves[made++] = member;
  }
  cc->num_of_curves = count;
  cc->planar = c->planar;
  cc->xy_planar = c->xy_planar;
  cc->closed = c->closed;
  for (int d = 0; d < 3; d++) cc->plane_normal[d] = c->plane_normal[d];
  const double mode[3] = {tol, TANGENT_TOL, CURVATURE_TOL};
  int order = 0;
  if ((st = gdx__NurbCurveContinuity(0, c, mode, &order))) return fail(st);
  cc->continuity = (char)order;
  if (order < 0) cc->closed = 0;
  cc->hdr.owner = c->hdr.owner;
  if (flags & GDX__STORE) {
    MDA_PTR ptr = MDA_NULL_PTR;
    if ((st = mda_CreatePointer(MDA_CREATE_BACKPTRS, cc, &ptr))) return fail(st);
    *(MDA_PTR *)out = ptr;
    return 0;
  }
  *(void **)out = cc;
  return 0;
}

MSG_ID gdx__NurbToComposite(int flags, int model, MDA_PTR nurb, double tol, void *out) {
  return gdx__WithLocked(nurb, GDX_ENTITYNOTCURVE, "gdx__NurbToComposite", __LINE__, [&](void *rec) {
    return gdx__NurbRecToComposite(flags, model, (const gdx_nurb_curve *)rec, tol, out);
  });
}

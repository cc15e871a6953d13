/*
** gdx__CompCurveContinuity.cpp -- continuity of a composite curve: the
** lowest of its members' own orders and of the orders its joints agree to.
**
** A member used backwards (sense 0) is read from its other end, and its
** odd derivatives change sign, so that both sides of a joint are taken in
** the composite's direction: a smooth joint onto a reversed member is as
** smooth as any other.
*/
#include "geometry/curves/gdx_curves.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_mblock.h"

namespace {

/* Derivatives 0 .. n of member i where the composite leaves it (at_end)
** or enters it, in the composite's direction. */
MSG_ID gdx__MemberEnd(const gdx_comp_curve *c, int i, bool at_end, int n, gdx_point *D) {
  const bool backwards = c->sense && c->sense[i] == 0;
  const bool member_end = at_end != backwards;
  const int flags = GDX_PARM_NORMALISED | (member_end ? GDX_PARM_LEFT : 0);
  MSG_ID st = gdx_EvalCurveDerivs(flags, c->curves[i], member_end ? 1.0 : 0.0, n, D);
  if (st) return st;
  if (backwards)
    for (int k = 1; k <= n; k += 2)
      for (int j = 0; j < 3; j++) D[k][j] = -D[k][j];
  return 0;
}

/* The order to which the joint from member a into member b agrees (up to
** top; -1 when the points differ). */
MSG_ID gdx__JointOrder(int flags, const gdx_comp_curve *c, const double *mode, int a, int b, int top,
                       int *order) {
  gdx_point A[3], B[3];
  MSG_ID st = gdx__MemberEnd(c, a, true, top, A);
  if (!st) st = gdx__MemberEnd(c, b, false, top, B);
  if (st) return st;
  int k = 0;
  while (k <= top && gdx__DerivsAgree(flags, mode, k, A, B)) k++;
  *order = k - 1;
  return 0;
}

}  // namespace

MSG_ID gdx__CompCurveContinuity(int flags, gdx_comp_curve *c, const double *mode, int *order) {
  const int n = c->num_of_curves;
  if (!mode || n < 0 || (n > 0 && !c->curves)) return gdx__Error(GDX_BADDATA);
  const bool per_joint = (flags & 0x200) != 0;
  const int eval_flags = flags & ~0x200;
  if (n == 0) {
    *order = -1;
    return 0;
  }
  if (per_joint && !c->trans_code) {
    MSG_ID st = mda_AllocMemory(0, c, sizeof(int32_t) * (size_t)n, &c->trans_code);
    if (st) return st;
  }
  int result = 2;
  for (int i = 0; i < n; i++) {
    int family, member, own = 2;
    MSG_ID st = mda_GetPtrType(c->curves[i], &family, &member);
    if (st) return st;
    switch ((uint32_t)DTF_MAKE(family, member)) {
      case GDX_NURB_CURVE: st = gdx__GetNurbCurveContinuity(eval_flags, c->curves[i], mode, &own); break;
      case GDX_SPLINE_CURVE: st = gdx__GetSplineCurveContinuity(eval_flags, c->curves[i], mode, &own); break;
      case GDX_POLYLINE: st = gdx__GetPolylineContinuity(eval_flags, c->curves[i], mode, &own); break;
      default: break;
    }
    if (st) return st;
    if (own < result) result = own;
  }
  for (int i = 1; i < n && (per_joint || result >= 0); i++) {
    int j;
    MSG_ID st = gdx__JointOrder(eval_flags, c, mode, i - 1, i, per_joint ? 2 : result, &j);
    if (st) return st;
    if (per_joint)
      c->trans_code[i - 1] = j;
    else if (j < result)
      result = j;
  }
  if (per_joint) {
    int j = -1;
    if (c->closed) {
      MSG_ID st = gdx__JointOrder(eval_flags, c, mode, n - 1, 0, 2, &j);
      if (st) return st;
    }
    c->trans_code[n - 1] = j;
    /* The overall order takes every joint's into account. */
    for (int i = 0; i < (c->closed ? n : n - 1); i++)
      if (c->trans_code[i] < result) result = c->trans_code[i];
  } else if (c->closed && result >= 0) {
    int j;
    MSG_ID st = gdx__JointOrder(eval_flags, c, mode, n - 1, 0, result, &j);
    if (st) return st;
    if (j < result) result = j;
  }
  *order = result;
  return 0;
}

/*
** gdx__ApproxCompCurve.cpp -- approximation of a composite curve: its
** members one after another, joined at their common points, with a new
** run where a member starts away from the last point.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"

/* The member's length in the composite's parameter, as the evaluator
** counts it. */
MSG_ID gdx__CompMemberLength(const gdx_comp_curve *c, int i, double *length) {
  if (c->parm_range) {
    *length = c->parm_range[i];
    return 0;
  }
  double r[2];
  MSG_ID st = gdx_GetCurveParmRange(0, c->curves[i], r);
  if (!st) *length = r[1] - r[0];
  return st;
}

/* Points first .. count - 1 (and their parameters and the run ends among
** them) in reverse order. */
void gdx__ReverseApproxPnts(int first) {
  gdx_approx_ws *ws = gdx__approx_top;
  const int last = ws->count - 1;
  for (int i = first, j = last; i < j; i++, j--) {
    for (int k = 0; k < 3; k++) std::swap(ws->points[i][k], ws->points[j][k]);
    if (ws->parms)
      for (int k = 0; k < 2; k++) std::swap(ws->parms[i][k], ws->parms[j][k]);
  }
  /* A run that ended after point e - 1 now ends before the mirror of e. */
  int lo = ws->run_count;
  while (lo > 0 && ws->run_ends[lo - 1] > first && ws->run_ends[lo - 1] < ws->count) lo--;
  for (int r = lo; r < ws->run_count; r++) ws->run_ends[r] = first + ws->count - ws->run_ends[r];
  for (int a = lo, b = ws->run_count - 1; a < b; a++, b--) std::swap(ws->run_ends[a], ws->run_ends[b]);
  ws->merge_at = -1;
}

/* Joined when the member starts at the last point: the member's start
** replaces it.  Apart: the last run ends there. */
MSG_ID gdx__JoinCompMember(const double start[3]) {
  gdx_approx_ws *ws = gdx__approx_top;
  const double *last = ws->points[ws->count - 1];
  double d2 = 0.0;
  for (int k = 0; k < 3; k++) d2 += (start[k] - last[k]) * (start[k] - last[k]);
  if (d2 > ws->tolerance_sq) return gdx__EndApproxRun();
  ws->count--;
  ws->merge_at = -1;
  return 0;
}

/* The member's own approximation, under its lock. */
static MSG_ID gdx__ApproxMember(int flags, MDA_PTR member) {
  return gdx__WithLocked(member, GDX_ENTITYNOTCURVE, "gdx__ApproxCompCurve", __LINE__,
                         [flags](void *rec) { return gdx__ApproxCurve(flags, rec); });
}

MSG_ID gdx__ApproxCompCurve(int flags, const gdx_comp_curve *c) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (c->num_of_curves < 1 || !c->curves) return gdx__Error(GDX_BADDATA);
  const int members = c->num_of_curves;
  const bool parms = ws->point_type == 1 || ws->point_type == 2;

  double total = 0.0;
  if (parms) {
    for (int i = 0; i < members; i++) {
      double len;
      MSG_ID st = gdx__CompMemberLength(c, i, &len);
      if (st) return st;
      total += len;
    }
    if (!std::isfinite(total)) return gdx__Error(GDX_BADDATA);
  }

  gdx__RunStartGuard keep;
  MSG_ID warning = 0;
  double before = 0.0; /* the composite parameter where member i starts */
  for (int i = 0; i < members; i++) {
    const bool reversed = c->sense && c->sense[i] == 0;
    MSG_ID st;
    ws = gdx__approx_top;
    if (i >= 1 && ws->count > ws->run_start) {
      gdx_point start;
      if ((st = gdx_EvalCurveDerivs(GDX_PARM_NORMALISED, c->curves[i], reversed ? 1.0 : 0.0, 0,
                                    &start)) ||
          (st = gdx__JoinCompMember(start)))
        return st;
    }
    ws = gdx__approx_top;
    const int first = ws->count;
    ws->run_start = first;
    st = gdx__ApproxMember(flags, c->curves[i]);
    if (st && !gdx__IsApproxWarning(st)) return st;
    if (st) warning = st;
    if (reversed) gdx__ReverseApproxPnts(first);

    if (parms) {
      double len;
      if ((st = gdx__CompMemberLength(c, i, &len))) return st;
      ws = gdx__approx_top;
      if (ws->parms)
        for (int j = first; j < ws->count; j++) {
          const double s = reversed ? 1.0 - ws->parms[j][0] : ws->parms[j][0];
          ws->parms[j][0] = total > 0.0 ? (before + s * len) / total : 0.0;
        }
      before += len;
    }
  }
  return warning;
}

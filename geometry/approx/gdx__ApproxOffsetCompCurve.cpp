/*
** gdx__ApproxOffsetCompCurve.cpp -- the offset of a composite curve over
** [t0, t1]: the members that part touches, each over its share, offset
** in the composite's direction (a member that runs against it by -d, its
** points then reversed), joined as the plain composite joins them.
*/
#include <cmath>

#include "geometry/approx/gdx_approx.h"
#include "geometry/curves/gdx_curves.h"

/* The first offset point of a member over [m0, m1] (its end m1 when it
** runs against the composite), d already signed for its direction. */
static MSG_ID gdx__MemberOffsetStart(MDA_PTR member, bool reversed, const double N[3], double d,
                                     double m0, double m1, double P[3]) {
  gdx_point D[2];
  MSG_ID st = gdx_EvalCurveDerivs(reversed ? GDX_PARM_LEFT : 0, member, reversed ? m1 : m0, 1, D);
  return st ? st : gdx__MoveSideways(D, N, d, P);
}

MSG_ID gdx__ApproxOffsetCompCurve(int flags, const gdx_comp_curve *c, const double N[3], double d,
                                  double t0, double t1) {
  gdx_approx_ws *ws = gdx__approx_top;
  if (!ws) return msg_Issue(0, GDX_NOAPPROXDATA, GDX__ERROR);
  if (c->num_of_curves < 1 || !c->curves) return gdx__Error(GDX_BADDATA);
  double range[2];
  MSG_ID st = gdx__GetCompCurveParmRange(0, c, range);
  if (st) return st;
  const double lo = std::fmax(t0, range[0]), hi = std::fmin(t1, range[1]);
  if (!std::isfinite(range[1]) || !(lo < hi)) return gdx__Error(GDX_BADDATA);
  const bool parms = ws->point_type == 1 || ws->point_type == 2;

  gdx__RunStartGuard keep;
  MSG_ID warning = 0;
  double before = 0.0; /* the composite parameter where member i starts */
  for (int i = 0; i < c->num_of_curves; i++) {
    double len;
    if ((st = gdx__CompMemberLength(c, i, &len))) return st;
    const double a = before;
    before += len;
    const double c0 = std::fmax(lo, a), c1 = std::fmin(hi, before);
    if (!(c1 > c0)) continue;
    const bool reversed = c->sense && c->sense[i] == 0;
    const MDA_PTR member = c->curves[i];
    double r[2];
    if ((st = gdx_GetCurveParmRange(0, member, r))) return st;
    const double m0 = reversed ? r[1] - (c1 - a) : r[0] + (c0 - a);
    const double m1 = reversed ? r[1] - (c0 - a) : r[0] + (c1 - a);
    const double dm = reversed ? -d : d;

    ws = gdx__approx_top;
    if (ws->count > ws->run_start) {
      double P[3];
      if ((st = gdx__MemberOffsetStart(member, reversed, N, dm, m0, m1, P)) ||
          (st = gdx__JoinCompMember(P)))
        return st;
    }
    ws = gdx__approx_top;
    const int first = ws->count;
    ws->run_start = first;
    st = gdx__WithLocked(member, GDX_ENTITYNOTCURVE, "gdx__ApproxOffsetCompCurve", __LINE__,
                         [&](void *rec) { return gdx__ApproxOffsetCurveRec(flags, rec, N, dm, m0, m1); });
    if (st && !gdx__IsApproxWarning(st)) return st;
    if (st) warning = st;
    if (reversed) gdx__ReverseApproxPnts(first);
    ws = gdx__approx_top;
    if (parms && ws->parms)
      for (int j = first; j < ws->count; j++) {
        const double s = reversed ? 1.0 - ws->parms[j][0] : ws->parms[j][0];
        ws->parms[j][0] = gdx__Normalised(c0 + s * (c1 - c0), lo, hi);
      }
  }
  return warning;
}

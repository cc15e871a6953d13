/*
** gdx__ProjectPointTrimCurve.cpp -- projection onto a trim curve through a
** plain copy of its piece and then its base curve; the base parameter is
** mapped back onto the trim's own.
*/
#include "geometry/projection/gdx_proj.h"

namespace {
/* MODEL_SPACE_PNT_TOL halved while the projection runs, restored on every
** way out. */
struct gdx__HalvedModelTol {
  double saved;
  // The tolerance is shared state, so the halved value also reaches the functions called while the
  // object lives.
  gdx__HalvedModelTol() : saved(MODEL_SPACE_PNT_TOL) { MODEL_SPACE_PNT_TOL = saved / 2; }
  ~gdx__HalvedModelTol() {
    if (gdx_tolerances) MODEL_SPACE_PNT_TOL = saved;
  }
  // A copy would restore the saved value a second time, possibly over a later change.
  gdx__HalvedModelTol(const gdx__HalvedModelTol &) = delete;
  gdx__HalvedModelTol &operator=(const gdx__HalvedModelTol &) = delete;
};
}  // namespace

// Projects P onto a temporary curve made from the trimmed piece, then projects that foot onto the
// base curve to get a base parameter. Once the piece exists, each path runs on to its deletion.
MSG_ID gdx__ProjectPointTrimCurve(int flags, MDA_PTR curve, const double P[3], double,
                                  int max_iters, double foot[3], double *t) {
  gdx_trim_curve tc{};
  MSG_ID st = gdx__WithLocked(curve, GDX_ENTITYNOTCURVE, "gdx__ProjectPointTrimCurve", 165,
                              [&](void *rec) -> MSG_ID {
                                tc = *(const gdx_trim_curve *)rec;
                                return 0;
                              });
  if (st) return st;
  MDA_PTR piece = MDA_NULL_PTR;
  if ((st = gdx_ConvertTrimCurve(1, curve, MDA_PTR_MODEL(curve), &piece))) return st;

  double f1[3], f2[3], s1, tb = 0.0;
  MSG_ID proj;
  {
    gdx__HalvedModelTol halved;
    proj = gdx_ProjectPointCurve(0x40, piece, P, 0.0, max_iters, f1, &s1);
    if (!proj || proj == GDX_NOCONVERGE) {
      // Starting from f1 rather than P keeps the result at the trimmed piece: on a line from 0 to
      // 10 trimmed to 2..4, a P above 8 first lands on 4, where P itself would give 8.
      const MSG_ID second = gdx_ProjectPointCurve(0x40, tc.curve, f1, 0.0, max_iters, f2, &tb);
      // A first GDX_NOCONVERGE survives a successful second projection, and the result is still
      // filled in below.
      if (second) proj = second;
    }
  }
  st = proj;
  int closed = 0;
  double range[2];
  if ((!st || st == GDX_NOCONVERGE)) {
    MSG_ID q = gdx_IsCurveClosed(0, tc.curve, &closed);
    if (!q) q = gdx_GetCurveParmRange(0, tc.curve, range);
    if (q) st = q;
  }
  if (!st || st == GDX_NOCONVERGE) {
    double s, L;
    gdx__BaseToTrimParm(0, tb, closed, tc.sense, tc.t0, range, &s);
    // Mapping tc.t1 the same way gives L, the upper end of the trim's own range, which starts at
    // 0.
    gdx__BaseToTrimParm(0, tc.t1, closed, tc.sense, tc.t0, range, &L);
    if (flags & GDX_PARM_NORMALISED) s = L > 0.0 ? gdx__NormaliseSnap(s, 0.0, L) : 0.0;
    for (int k = 0; k < 3; k++) foot[k] = f2[k];
    *t = s;
  }
  const MSG_ID del = gdx_DeleteEntity(0, piece);
  // A failed deletion is reported only when the projection itself returned 0.
  return st ? st : del;
}

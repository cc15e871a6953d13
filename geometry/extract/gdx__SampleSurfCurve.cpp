/*
** gdx__SampleSurfCurve.cpp -- 60 even samples of a ruled surface's line
** at a fixed parameter, from t0 to exactly t1 (normalised parameters).
** A sample within MODEL_SPACE_PNT_TOL of the last one kept is dropped;
** the last sample is always kept, in place of the last one kept when that
** is not the first.  The points, their parameters, their count and the
** length of the kept chords go back; both arrays are the caller's.
*/
#include <cmath>

#include "geometry/extract/gdx_iso.h"
#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

MSG_ID gdx__SampleSurfCurve(int, const gdx_ruled_surf *s, double fixed, double t0, double t1,
                            double **points, double **parms, int *count, double *length) {
  constexpr int N = 60;
  double *P = (double *)gdx__Malloc(sizeof(double) * 3 * N);
  double *T = P ? (double *)gdx__Malloc(sizeof(double) * N) : nullptr;
  if (!T) {
    gdx__Free(P);
    return gdx__NoMemory();
  }
  const double tol = MODEL_SPACE_PNT_TOL;
  int kept = 0;
  for (int k = 0; k < N; k++) {
    const double t = k == N - 1 ? t1 : t0 + k * (t1 - t0) / (N - 1);
    double q[3];
    MSG_ID st = gdx__EvalRuledSurfPnt(GDX_PARM_NORMALISED, s, t, fixed, q);
    if (st) {
      gdx__Free(P);
      gdx__Free(T);
      return st;
    }
    int at = kept;
    if (kept > 0 && std::sqrt(mth_DistanceSq(3, q, P + 3 * (kept - 1))) <= tol) {
      if (k < N - 1) continue;
      if (kept >= 2) at = kept - 1;
    }
    for (int c = 0; c < 3; c++) P[3 * at + c] = q[c];
    T[at] = t;
    kept = at + 1;
  }
  double L = 0.0;
  for (int k = 1; k < kept; k++) L += std::sqrt(mth_DistanceSq(3, P + 3 * (k - 1), P + 3 * k));
  *points = P;
  *parms = T;
  *count = kept;
  *length = L;
  return 0;
}

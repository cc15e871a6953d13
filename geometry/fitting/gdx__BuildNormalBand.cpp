/*
** gdx__BuildNormalBand.cpp -- the normal equations of a least-squares
** B-spline fit in band form.
**
** Entry (i, k) is the sum, over the points at which both unknowns are
** active, of N_i N_k; an unknown's points come from its range, so the
** work is the number of active pairs.  Half bandwidth q' = min(q, n - 1),
** column q' the diagonal.  Bad counts are BADDATA, returned.
*/
#include <cstring>

#include "geometry/fitting/gdx_fitting.h"
#include "geometry/nurbs/gdx_nurbs.h"

MSG_ID gdx__BuildNormalBand(int np, int n, int q, const double *basis, const int *first,
                            const int *range, double **band) {
  if (np < 0 || n < 1 || q < 0 || q > GDX__MAX_DEGREE || !basis || !first || !range || !band)
    return GDX_BADDATA;
  const int qc = q < n - 1 ? q : n - 1, w = 2 * qc + 1;
  if (!*band) {
    *band = (double *)gdx__Malloc(sizeof(double) * (size_t)n * (size_t)w);
    if (!*band) return gdx__NoMemory();
  }
  double *B = *band;
  std::memset(B, 0, sizeof(double) * (size_t)n * (size_t)w);
  for (int i = 0; i < n; i++) {
    int r0 = range[2 * i], r1 = range[2 * i + 1];
    if (r0 < 0) r0 = 0;
    if (r1 > np - 1) r1 = np - 1;
    for (int r = r0; r <= r1; r++) {
      const int ji = i - first[r];
      if (ji < 0 || ji > q) continue;
      const double *row = basis + (size_t)r * (q + 1);
      int k0 = i - qc > first[r] ? i - qc : first[r];
      int k1 = first[r] + q < i + qc ? first[r] + q : i + qc;
      if (k0 < 0) k0 = 0;
      if (k1 > n - 1) k1 = n - 1;
      for (int k = k0; k <= k1; k++) B[(size_t)i * w + qc + k - i] += row[ji] * row[k - first[r]];
    }
  }
  return 0;
}

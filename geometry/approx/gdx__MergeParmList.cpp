/*
** gdx__MergeParmList.cpp -- one component of a run of (u, v) pairs merged
** into an ascending parameter list, a value within PARM_SPACE_PNT_TOL of
** a list value counted once (as the list value).
*/
#include "geometry/approx/gdx_approx.h"

MSG_ID gdx__MergeParmList(int n, const gdx_pair *pairs, int component, int *count, double **list) {
  const int c = component == 1 ? 0 : 1, m = *count;
  if (n < 0 || m < 0 || (n > 0 && !pairs) || (m > 0 && !*list)) return gdx__Error(GDX_BADDATA);
  double *out = (double *)gdx__Malloc(sizeof(double) * ((size_t)n + (size_t)m + 1));
  if (!out) return gdx__NoMemory();
  const double tol = PARM_SPACE_PNT_TOL;
  const double *old = *list;
  int i = 0, j = 0, k = 0;
  while (i < n && j < m) {
    const double a = pairs[i][c], b = old[j], d = a - b;
    if (d >= -tol) {
      out[k++] = b;
      if (d <= tol) i++;
      j++;
    } else {
      out[k++] = a;
      i++;
    }
  }
  while (i < n) out[k++] = pairs[i++][c];
  while (j < m) out[k++] = old[j++];
  gdx__Free(*list);
  *list = out;
  *count = k;
  return 0;
}

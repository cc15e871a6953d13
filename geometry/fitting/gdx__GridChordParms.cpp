/*
** gdx__GridChordParms.cpp -- averaged chord-length parameters of a grid
** of nu x nv points (u index fastest) in both directions.
**
** For u, each of the nv rows gives its chords normalised by the row's
** length, and parameter k is the mean over the rows of the normalised
** chords before it; v likewise over the nu columns.  A line no longer
** than MODEL_SPACE_PNT_TOL says nothing about the spacing and is left out
** of the mean (sum and count); when every line of a direction is that
** short the result is DEGEN_PARM, returned without a message.  Counts
** below 2 are BADDATA, returned.  The first parameter is exactly 0 and
** the last exactly 1.
*/
#include <cmath>

#include "geometry/fitting/gdx_fitting.h"
#include "toolkit/mth/mth.h"

/* Parameters of `count` points along each of `lines` lines; point k of
** line l is at points + 3 (l * line_step + k * pnt_step). */
static MSG_ID gdx__LineChordParms(const double *points, int lines, int count, size_t line_step,
                                  size_t pnt_step, double *parms) {
  double **chord;
  MSG_ID st = gdx__AllocDoubleMatrix(lines, count - 1, &chord);
  if (st) return st;
  const double tol = MODEL_SPACE_PNT_TOL;
  for (int k = 0; k < count; k++) parms[k] = 0.0;
  int used = 0;
  for (int l = 0; l < lines; l++) {
    const double *P = points + 3 * (l * line_step);
    double L = 0.0;
    for (int k = 0; k + 1 < count; k++) {
      const double *a = P + 3 * (k * pnt_step), *b = P + 3 * ((k + 1) * pnt_step);
      chord[l][k] = std::sqrt(mth_DistanceSq(3, a, b));
      L += chord[l][k];
    }
    if (!(L > tol)) continue;
    used++;
    for (int k = 0; k + 1 < count; k++) parms[k + 1] += chord[l][k] / L;
  }
  gdx__FreeDoubleMatrix(chord);
  if (used == 0) return GDX_DEGEN_PARM;
  /* Running sums of the mean normalised chords. */
  for (int k = 1; k < count; k++) parms[k] = parms[k - 1] + parms[k] / used;
  parms[0] = 0.0;
  parms[count - 1] = 1.0;
  return 0;
}

MSG_ID gdx__GridChordParms(int, const double *points, int nu, int nv, double *u_parms,
                           double *v_parms) {
  if (!points || !u_parms || !v_parms || nu < 2 || nv < 2) return GDX_BADDATA;
  MSG_ID st = gdx__LineChordParms(points, nv, nu, (size_t)nu, 1, u_parms);
  if (!st) st = gdx__LineChordParms(points, nu, nv, 1, (size_t)nu, v_parms);
  return st;
}

/*
** gdx__poly_coefs.cpp -- polynomial segments in power form: evaluation by
** Horner's rule, differentiation of the coefficient rows, and a segment's
** point with its derivatives.
*/
#include "geometry/nurbs/gdx_nurbs.h"
#include "geometry/splines/gdx_splines.h"

void gdx__EvalPolyCoefs(const double (*rows)[3], double u, int degree, double out[3]) {
  double x = rows[degree][0], y = rows[degree][1], z = rows[degree][2];
  for (int i = degree - 1; i >= 0; i--) {
    x = x * u + rows[i][0];
    y = y * u + rows[i][1];
    z = z * u + rows[i][2];
  }
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

/* Row i of the derivative is (i + 1) times row i + 1; the degree drops by
** one.  out may be rows itself. */
void gdx__DiffPolyCoefs(int degree, const double (*rows)[3], double (*out)[3]) {
  for (int i = 0; i < degree; i++)
    for (int c = 0; c < 3; c++) out[i][c] = (i + 1) * rows[i + 1][c];
}

/* Derivatives above the degree are zero; out receives n + 1 vectors. */
MSG_ID gdx__EvalSplineSegDerivs(const double (*rows)[3], int degree, double u, int n,
                                gdx_point *out) {
  double work[GDX__MAX_ORDER][3];
  if (degree < 0 || degree > GDX__MAX_DEGREE || n < 0) return gdx__Error(GDX_BADDATA);
  for (int i = 0; i <= degree; i++)
    for (int c = 0; c < 3; c++) work[i][c] = rows[i][c];
  gdx__EvalPolyCoefs(work, u, degree, out[0]);
  int d = degree;
  for (int k = 1; k <= n; k++) {
    if (d == 0) {
      out[k][0] = out[k][1] = out[k][2] = 0.0;
      continue;
    }
    gdx__DiffPolyCoefs(d, work, work);
    d--;
    gdx__EvalPolyCoefs(work, u, d, out[k]);
  }
  return 0;
}

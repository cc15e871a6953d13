/*
** gdx__CheckGridFit.cpp -- the check of a surface fitted through a grid
** of samples: every sample must have a point of the fit within the
** tolerance.  The samples are taken as a checkerboard, one colour and then
** (when that one passes) the other, so a failing fit is found at half the
** cost while a passing one has had every sample checked.
*/
#include "geometry/fitting/gdx_fitting.h"
#include "geometry/projection/gdx_proj.h"
#include "toolkit/mth/mth.h"

namespace {

/* Whether the fit has a point within tol of Q: the projection's best
** iterate from the sample's own parameters, retried once from where an
** unfinished projection stopped.  A projection that breaks down fails the
** sample unless its best point already lies within tol. */
bool gdx__SamplePasses(const gdx_nurb_surf *r, const double *Q, double u0, double v0, double tol) {
  double u, v, foot[3];
  const int k = gdx__ProjectPntNurbSurf(0, r, Q, u0, v0, 2, PNT_PROJ_TOL, ANGLE_TOL, &u, &v, foot);
  if (mth_DistanceSq(3, Q, foot) <= tol * tol) return true;
  if (k != -1) return false;
  gdx__ProjectPntNurbSurf(0, r, Q, u, v, 10, PNT_PROJ_TOL, ANGLE_TOL, &u, &v, foot);
  return mth_DistanceSq(3, Q, foot) <= tol * tol;
}

}  // namespace

int gdx__CheckGridFit(const gdx_nurb_surf *r, const double *pts, const double *U, int nu, const double *V,
                      int nv, double tol, int *col_fail, int *row_fail) {
  for (int i = 0; i < nu; i++) col_fail[i] = 0;
  for (int j = 0; j < nv; j++) row_fail[j] = 0;
  int failures = 0;
  for (int phase = 0; phase < 2 && !failures; phase++)
    for (int j = 0; j < nv; j++)
      for (int i = (j + phase) % 2; i < nu; i += 2)
        if (!gdx__SamplePasses(r, pts + 3 * ((size_t)j * nu + i), U[i], V[j], tol)) {
          failures++;
          col_fail[i]++;
          row_fail[j]++;
        }
  return failures;
}

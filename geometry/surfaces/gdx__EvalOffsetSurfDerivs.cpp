/*
** gdx__EvalOffsetSurfDerivs.cpp -- point and partial derivatives (up to
** order 2) of an offset surface, S + d m with m the unit normal of the
** base surface S.
*/
#include <cfloat>
#include <cmath>

#include "geometry/surfaces/gdx_surfaces.h"
#include "toolkit/mth/mth.h"

namespace {

inline double Dot(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

/* a x b added to out, times f. */
inline void AddCross(const double *a, const double *b, double f, double *out) {
  double c[3];
  mth_VecCross(a, b, c);
  for (int i = 0; i < 3; i++) out[i] += f * c[i];
}

}  // namespace

/* -1 when t lies in the first half of [lo, hi] (or of [0, 1] with flag
** 1), else +1; an unbounded range counts as the first half. */
int gdx__NearSide(int flags, double t, double lo, double hi) {
  if (flags & GDX_PARM_NORMALISED) return t <= 0.5 ? -1 : 1;
  if (lo == -DBL_MAX || hi == DBL_MAX) return -1;
  return t - lo <= hi - t ? -1 : 1;
}

MSG_ID gdx__EvalOffsetSurfDerivs(int flags, const gdx_offset_surf *s, double u, double v, int n,
                                 gdx_point *out) {
  MSG_ID st = gdx__CheckSurfOrder(n);
  double range[4];
  if (!st) st = gdx_GetSurfaceParmRange(0, s->surface, range);
  if (st) return st;
  const int m = n < 2 ? n : 2;
  const int nb = m + 1 > 2 ? m + 1 : 2;
  gdx_point B[GDX_SD(0, 4)];
  if ((st = gdx_EvalSurfaceDerivs(flags, s->surface, u, v, nb, B))) return st;
  const double d = s->off_distance;
  const int near[2] = {gdx__NearSide(flags, u, range[0], range[1]),
                       gdx__NearSide(flags, v, range[2], range[3])};
  double mu[3];
  int limit;
  if ((st = gdx__SurfUnitNormal(B, near, mu, &limit))) return st;
  /* The normal's derivatives do not exist in the limit: only the point. */
  if (limit && m > 0) return gdx__Error(GDX_DEGEN_PARM);
  gdx_point D[GDX_SD(0, 4)] = {};
  for (int c = 0; c < 3; c++) D[0][c] = B[0][c] + d * mu[c];
  if (m >= 1) {
    const double *Su = B[GDX_SD(1, 0)], *Sv = B[GDX_SD(0, 1)], *Suu = B[GDX_SD(2, 0)],
                 *Suv = B[GDX_SD(1, 1)], *Svv = B[GDX_SD(0, 2)];
    double N[3];
    mth_VecCross(Su, Sv, N);
    const double rho = mth_VecLength(3, N);
    /* N_u, N_v; N_uu, N_uv, N_vv from the third derivatives. */
    double Nx[2][3] = {}, Nxy[3][3] = {};
    AddCross(Suu, Sv, 1, Nx[0]);
    AddCross(Su, Suv, 1, Nx[0]);
    AddCross(Suv, Sv, 1, Nx[1]);
    AddCross(Su, Svv, 1, Nx[1]);
    double mx[2][3], Px[2][3], rx[2];
    for (int x = 0; x < 2; x++) {
      const double mN = Dot(mu, Nx[x]);
      rx[x] = mN;
      for (int c = 0; c < 3; c++) {
        Px[x][c] = Nx[x][c] - mN * mu[c];
        mx[x][c] = Px[x][c] / rho;
      }
    }
    for (int c = 0; c < 3; c++) {
      D[GDX_SD(1, 0)][c] = Su[c] + d * mx[0][c];
      D[GDX_SD(0, 1)][c] = Sv[c] + d * mx[1][c];
    }
    if (m >= 2) {
      const double *Suuu = B[GDX_SD(3, 0)], *Suuv = B[GDX_SD(2, 1)], *Suvv = B[GDX_SD(1, 2)],
                   *Svvv = B[GDX_SD(0, 3)];
      AddCross(Suuu, Sv, 1, Nxy[0]);
      AddCross(Suu, Suv, 2, Nxy[0]);
      AddCross(Su, Suuv, 1, Nxy[0]);
      AddCross(Suuv, Sv, 1, Nxy[1]);
      AddCross(Suu, Svv, 1, Nxy[1]);
      AddCross(Su, Suvv, 1, Nxy[1]);
      AddCross(Suvv, Sv, 1, Nxy[2]);
      AddCross(Suv, Svv, 2, Nxy[2]);
      AddCross(Su, Svvv, 1, Nxy[2]);
      const int xs[3] = {0, 0, 1}, ys[3] = {0, 1, 1};
      const int slot[3] = {GDX_SD(2, 0), GDX_SD(1, 1), GDX_SD(0, 2)};
      const double *S2[3] = {Suu, Suv, Svv};
      for (int q = 0; q < 3; q++) {
        const int x = xs[q], y = ys[q];
        /* P_x = N_x - (m . N_x) m, m_x = P_x / rho, rho_y = m . N_y. */
        const double k = Dot(mx[y], Nx[x]) + Dot(mu, Nxy[q]);
        const double mN = Dot(mu, Nx[x]);
        for (int c = 0; c < 3; c++) {
          const double Pxy = Nxy[q][c] - k * mu[c] - mN * mx[y][c];
          const double mxy = (Pxy * rho - Px[x][c] * rx[y]) / (rho * rho);
          D[slot[q]][c] = S2[q][c] + d * mxy;
        }
      }
    }
  }
  return gdx__PutSurfDerivs(D, m, n, out);
}

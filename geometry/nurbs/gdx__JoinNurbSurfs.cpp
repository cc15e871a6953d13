/*
** gdx__JoinNurbSurfs.cpp -- one NURB surface of two that meet along a
** boundary: the second follows the first in v (in u with GDX__SURF_U),
** the joined direction renumbered over [0, 1] in proportion to the two
** bound lengths, the shared row kept once.
*/
#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/mth/mth.h"

// Builds one surface from two by joining their knot vectors and control rows in one direction,
// while the other direction is taken from the first surface. The dirs helper sorts each surface's
// u and v data into joined and other direction, so the checks and the knot merge are written once.
// Validation and the knot vector come before the new record is allocated, and nothing after that
// can fail, so no cleanup path is needed. The closed flags are measured last, on the finished
// control points.
MSG_ID gdx__JoinNurbSurfs(int flags, const gdx_nurb_surf *a, const gdx_nurb_surf *b, double tol,
                          int model, gdx_nurb_surf **out) {
  *out = nullptr;
  MSG_ID st;
  if ((st = gdx__CheckNurbSurfEntry(a)) || (st = gdx__CheckNurbSurfEntry(b))) return st;
  const bool in_u = (flags & GDX__SURF_U) != 0;
  if (a->u_degree != b->u_degree || a->v_degree != b->v_degree) return GDX_BADDATA;
  /* Joined direction J and other direction O, per surface. */
  struct Dir {
    int p, nk, nc;
    const double *U;
    const double *bnd;
    char periodic;
  };
  auto dirs = [&](const gdx_nurb_surf *s, Dir *J, Dir *O) {
    Dir u{s->u_degree, s->num_of_u_knots, s->num_of_u_ctrl_pts, s->u_knots, s->u_bounds, s->u_periodic};
    Dir v{s->v_degree, s->num_of_v_knots, s->num_of_v_ctrl_pts, s->v_knots, s->v_bounds, s->v_periodic};
    *J = in_u ? u : v;
    *O = in_u ? v : u;
  };
  Dir Ja, Oa, Jb, Ob;
  dirs(a, &Ja, &Oa);
  dirs(b, &Jb, &Ob);
  // The junction must lie at a's last knot and b's first knot. The other direction keeps a single
  // knot vector for both surfaces, so the two must match byte for byte.
  if (Ja.periodic || Jb.periodic || Ja.U[Ja.nk - 1] != Ja.bnd[1] || Jb.U[0] != Jb.bnd[0] ||
      Oa.nk != Ob.nk || std::memcmp(Oa.U, Ob.U, sizeof(double) * (size_t)Oa.nk) != 0)
    return GDX_BADDATA;
  const double L1 = Ja.bnd[1] - Ja.bnd[0], L2 = Jb.bnd[1] - Jb.bnd[0];
  if (!(L1 >= 0.0) || !(L2 >= 0.0) || !(L1 + L2 > 0.0) || !std::isfinite(L1 + L2)) return GDX_BADDATA;
  // Bound lengths 3 and 1 put the junction at 0.75.
  const double f = L1 / (L1 + L2);
  const int p = Ja.p, na = Ja.nc, nb = Jb.nc, nj = na + nb - 1, no = Oa.nc;
  std::vector<double> K;
  try {
    K.assign(p + 1, 0.0);
    /* Interior knots of each, mapped onto its share. */
    const double a0 = Ja.U[p], a1 = Ja.U[na];
    for (int i = p + 1; i < na; i++) K.push_back((Ja.U[i] - a0) / (a1 - a0) * f);
    // Multiplicity p makes the surface pass through the shared row. Two cubics of 4 rows each give
    // 4 + 3 + 4 = 11 knots, which matches 7 rows + 3 + 1 in the check below.
    for (int i = 0; i < p; i++) K.push_back(f);
    const double b0 = Jb.U[p], b1 = Jb.U[nb];
    for (int i = p + 1; i < nb; i++) K.push_back(f + (Jb.U[i] - b0) / (b1 - b0) * (1 - f));
    for (int i = 0; i <= p; i++) K.push_back(1.0);
  } catch (...) {
    return gdx__NoMemory();
  }
  if ((int)K.size() != nj + p + 1) return GDX_BADDATA;
  gdx_nurb_surf *s;
  const int nu = in_u ? nj : no, nv = in_u ? no : nj;
  if ((st = gdx__NewNurbSurf(model, a->u_degree, a->v_degree, nu, nv, &s))) return st;
  double *Jk = in_u ? s->u_knots : s->v_knots, *Ok = in_u ? s->v_knots : s->u_knots;
  std::memcpy(Jk, K.data(), sizeof(double) * K.size());
  std::memcpy(Ok, Oa.U, sizeof(double) * (size_t)Oa.nk);
  s->rational = a->rational || b->rational;
  /* Control point (joined index j, other index o). */
  auto at = [&](const gdx_nurb_surf *src, int j, int o) -> const double * {
    return in_u ? src->ctrl_pts[o] + 4 * (size_t)j : src->ctrl_pts[j] + 4 * (size_t)o;
  };
  for (int j = 0; j < nj; j++)
    for (int o = 0; o < no; o++) {
      const gdx_nurb_surf *src = j < na ? a : b;
      // Row 0 of b is skipped because a's last row stands for it: with na = 4, j = 4 reads row 1
      // of b.
      const double *q = at(src, j < na ? j : j - na + 1, o);
      double *d = in_u ? s->ctrl_pts[o] + 4 * (size_t)j : s->ctrl_pts[j] + 4 * (size_t)o;
      std::memcpy(d, q, 4 * sizeof(double));
      // When only one source is rational the result is rational too, so points of the other need a
      // weight of 1.
      if (!src->rational) d[3] = 1.0;
    }
  s->type = 0;
  s->u_periodic = s->v_periodic = 0;
  double *Jb2 = in_u ? s->u_bounds : s->v_bounds, *Ob2 = in_u ? s->v_bounds : s->u_bounds;
  Jb2[0] = 0.0;
  Jb2[1] = 1.0;
  Ob2[0] = Oa.bnd[0];
  Ob2[1] = Oa.bnd[1];
  /* Closed flags: ends of every row, and first against last row. */
  auto pt = [&](int j, int o, double P[3]) {
    const double *q = in_u ? s->ctrl_pts[o] + 4 * (size_t)j : s->ctrl_pts[j] + 4 * (size_t)o;
    const double w = s->rational ? q[3] : 1.0;
    for (int d = 0; d < 3; d++) P[d] = q[d] / w;
  };
  const double t2 = tol * tol;
  bool across = true, along = true;
  // The other direction is closed only if each joined row ends within tol of where it starts; the
  // first row that does not settles it.
  for (int j = 0; j < nj && across; j++) {
    double A[3], B[3];
    pt(j, 0, A);
    pt(j, no - 1, B);
    across = mth_DistanceSq(3, A, B) <= t2;
  }
  for (int o = 0; o < no && along; o++) {
    double A[3], B[3];
    pt(0, o, A);
    pt(nj - 1, o, B);
    along = mth_DistanceSq(3, A, B) <= t2;
  }
  (in_u ? s->v_closed : s->u_closed) = across;
  (in_u ? s->u_closed : s->v_closed) = along;
  s->hdr.owner = a->hdr.owner;
  *out = s;
  return 0;
}

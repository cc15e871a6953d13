/*
** gdx__LinearApproxSolid.cpp -- linear approximation of a solid, shell by
** shell; a shell that fails ends it and takes back what was made.
*/
#include "geometry/approx/gdx_approx.h"

MSG_ID gdx__LinearApproxSolid(int flags, const gdx_lin_approx_opts *options, MDA_PTR solid,
                              int model, int *count, gdx_lin_result **results) {
  auto shells = [&](void *rec, auto &add) -> MSG_ID {
    const gdx_solid *so = (const gdx_solid *)rec;
    if (so->num_of_shells > 0 && !so->shells) return gdx__Error(GDX_BADDATA);
    for (int i = 0; i < so->num_of_shells; i++) {
      int n = 0;
      gdx_lin_result *some = nullptr;
      MSG_ID st = gdx__LinearApproxShell(flags, options, so->shells[i].shell, model, &n, &some);
      if (st || (st = add(n, some))) return st;
    }
    return 0;
  };
  return gdx__GatherLinApprox(solid, GDX_SOLID, flags & GDX_LINAPPROX_STORE, shells, count, results);
}

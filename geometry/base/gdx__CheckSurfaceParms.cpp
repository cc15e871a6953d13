/*
** gdx__CheckSurfaceParms.cpp -- checks a surface parameter pair against its
** ranges: each within PARM_SPACE_PNT_TOL beyond an end is moved onto it,
** one further out is PARMOUTOFRANGE (the first failure, u before v).
** With GDX_PARM_NORMALISED both are checked against [0, 1].  Both are
** written only when both pass.
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdx__CheckSurfaceParms(int flags, double *u, double *v, const double urange[2],
                              const double vrange[2]) {
  double a = *u, b = *v;
  MSG_ID st = gdx__ClampParm(flags, &a, urange[0], urange[1]);
  if (!st) st = gdx__ClampParm(flags, &b, vrange[0], vrange[1]);
  if (st) return st;
  *u = a;
  *v = b;
  return 0;
}

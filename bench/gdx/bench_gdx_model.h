/*
** bench_gdx_model.h -- the geometry benchmarks' start-up: the toolkit and
** the geometry library started once, and one GDX model made with the
** entity database's flags (0: the default cache; MDA_CREATE_IN_MEMORY).
*/
#ifndef ZV_BENCH_GDX_MODEL_H
#define ZV_BENCH_GDX_MODEL_H

#include <cmath>
#include <cstring>

#include "geometry/nurbs/gdx_nurbs.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/map/map.h"
#include "toolkit/mda/mda.h"

inline int gdx_bench_Model(int flags) {
  static int model = [flags] {
    msg_Init();
    ddf_Init(0);
    map_Init();
    gdx_InitLibrary(0);
    MDA_MODEL_OPTIONS o;
    mda_InitModelOptions(0, &o);
    std::strcpy(o.name, "bench");
    gdx_GetModuleInfo(0, &o);
    int m = 0;
    mda_CreateModel(flags, &o, &m);
    return m;
  }();
  return model;
}

/* A bicubic NURB surface of n x n control points (n - 3 unit spans each
** way, clamped) over the unit grid, heights amp sin(fu i) cos(fv j). */
inline gdx_nurb_surf *gdx_bench_WavySurf(int n, double amp, double fu, double fv) {
  gdx_nurb_surf *r = nullptr;
  gdx__NewNurbSurf(gdx_bench_Model(MDA_CREATE_IN_MEMORY), 3, 3, n, n, &r);
  for (int i = 0; i < n + 4; i++)
    r->u_knots[i] = r->v_knots[i] = i <= 3 ? 0.0 : i >= n ? (double)(n - 3) : (double)(i - 3);
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      double *q = r->ctrl_pts[j] + 4 * i;
      q[0] = i, q[1] = j, q[2] = amp * std::sin(fu * i) * std::cos(fv * j), q[3] = 1.0;
    }
  r->u_bounds[1] = r->v_bounds[1] = n - 3;
  return r;
}

#endif

/*
** bench_gdx_model.h -- the geometry benchmarks' start-up: the toolkit and
** the geometry library started once, and one GDX model made with the
** entity database's flags (0: the default cache; MDA_CREATE_IN_MEMORY).
*/
#ifndef ZV_BENCH_GDX_MODEL_H
#define ZV_BENCH_GDX_MODEL_H

#include <cstring>

#include "geometry/gdx_int.h"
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

#endif

/*
** gdx_ResetModelTolerances.cpp -- resets the tolerance block and records
** the 17 tolerances by name in a model; the model hooks that do it for
** every new GDX model.
*/
#include <cstring>

#include "geometry/base/gdx_int.h"
#include "toolkit/mda/mda.h"

/* The order in which the values are recorded. */
static const int gdx__model_tol_order[GDX_TOL_COUNT] = {
    GDX_ZERO_TOL,       GDX_NORMAL_MAG_TOL,     GDX_ANGLE_TOL,     GDX_MODEL_SPACE_PNT_TOL,
    GDX_PARM_SPACE_PNT_TOL, GDX_INTERSECT_TOL,  GDX_ISO_PARM_TOL,  GDX_KNOT_TOL,
    GDX_PNT_PROJ_TOL,   GDX_CONVERGE_TOL,       GDX_PARALLEL_LINES_TOL, GDX_COLLINEAR_TOL,
    GDX_COPLANAR_TOL,   GDX_SINGULAR_TOL,       GDX_TANGENT_TOL,   GDX_CURVATURE_TOL,
    GDX_DERIVATIVE_TOL};

/* A named value is two 32-bit words: the double's bits, low word first. */
MSG_ID gdx_ResetModelTolerances(int, int model) {
  gdx_DefaultTolerances();
  for (int i : gdx__model_tol_order) {
    double v = gdx_tolerances ? gdx_tolerances->tol[i] : gdx_tolerance_defaults[i];
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (!mda_SetNamedValue(model, gdx_tolerance_names[i], (uint32_t)bits, (uint32_t)(bits >> 32)))
      return msg_LastStatus.id;
  }
  return 0;
}

MSG_ID gdx__NewModelHook(int, int model) { return gdx_ResetModelTolerances(0, model); }

MSG_ID gdx__NullModelHook(int, int) { return 0; }

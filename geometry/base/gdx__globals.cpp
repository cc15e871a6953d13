/*
** gdx__globals.cpp -- the library's process-wide state, its allocation
** wrappers and the names and defaults of the tolerance block.
*/
#include <cstdlib>

#include "geometry/base/gdx_int.h"

int gdx__initialised = 0;
const struct DDF *gdx__model_type = nullptr;
double *gdx__scratch[4] = {nullptr, nullptr, nullptr, nullptr};
gdx_tolerance_block *gdx_tolerances = nullptr;
gdx_approx_ws *gdx__approx_top = nullptr;

const char *const gdx_tolerance_names[GDX_TOL_COUNT] = {
    "ZERO_TOL",       "MODEL_SPACE_PNT_TOL", "PARM_SPACE_PNT_TOL", "ISO_PARM_TOL",
    "CONVERGE_TOL",   "KNOT_TOL",            "INTERSECT_TOL",      "PARALLEL_LINES_TOL",
    "ANGLE_TOL",      "PNT_PROJ_TOL",        "COLLINEAR_TOL",      "COPLANAR_TOL",
    "NORMAL_MAG_TOL", "SINGULAR_TOL",        "TANGENT_TOL",        "CURVATURE_TOL",
    "DERIVATIVE_TOL"};

// Matched to gdx_tolerance_names by position: the second value, 1e-3, belongs to
// MODEL_SPACE_PNT_TOL. Both lists must change together.
const double gdx_tolerance_defaults[GDX_TOL_COUNT] = {
    1e-13, 1e-3,  1e-8, 1e-8, 1e-12, 1e-10, 1e-12, 1e-7, 1e-7,
    1e-10, 1e-7,  1e-8, 1e-6, 1e-10, 1e-4,  1e-4,  1e-3};

// Negative turns the injector off. A value of 3 lets two allocations through and fails the third;
// the count then rests at 0 and later ones go through.
int gdx__fail_countdown = -1;

/* True when the injector says this allocation fails. */
bool gdx__InjectFailure(void) {
  if (gdx__fail_countdown < 0) return false;
  if (gdx__fail_countdown == 0) return false;
  return --gdx__fail_countdown == 0;
}

void *gdx__Malloc(size_t size) {
  if (gdx__InjectFailure()) return nullptr;
  // A request for no bytes becomes one byte, so a null result means failure and not an empty
  // block.
  return std::malloc(size ? size : 1);
}

void *gdx__Calloc(size_t count, size_t size) {
  if (gdx__InjectFailure()) return nullptr;
  return std::calloc(count ? count : 1, size ? size : 1);
}

void *gdx__Realloc(void *block, size_t size) {
  if (gdx__InjectFailure()) return nullptr;
  // On failure the old block is untouched and still belongs to the caller.
  return std::realloc(block, size ? size : 1);
}

void gdx__Free(void *block) { std::free(block); }

MSG_ID gdx__NoMemory(void) {
  return msg_Issue(0, GDX_NOMEMORY, GDX__FATAL);
}

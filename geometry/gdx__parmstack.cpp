/*
** gdx__parmstack.cpp -- the parameter stack each workspace's settings own.
**
** No approximator pushes onto it; it is made at push from the stack
** specification and deleted at pop.
*/
#include "geometry/gdx_int.h"
#include "toolkit/lst/lst.h"

void *gdx__CreateParmStack(const gdx_approx_stack_spec *spec) {
  if (!spec || spec->element_size < 1) return nullptr;
  OLM_STACKSPEC s = {spec->reserved, spec->element_size, 1, spec->first};
  return olm_CreateStack(0, &s);
}

void gdx__DeleteParmStack(void *stack) {
  if (stack) olm_DeleteStack(0, (OLM_LIST *)stack);
}

/*
** gdx__parmstack.cpp -- the parameter stack each workspace's settings own.
**
** No approximator pushes onto it; it is made at push from the stack
** description and deleted at pop.
*/
#include "geometry/workspace/gdx_workspace.h"
#include "toolkit/lst/lst.h"

void *gdx__CreateParmStack(const gdx_approx_stack_desc *desc) {
  if (!desc || desc->element_size < 1) return nullptr;
  OLM_STACKDESC s = {desc->reserved, desc->element_size, 1, desc->first};
  return olm_CreateStack(0, &s);
}

void gdx__DeleteParmStack(void *stack) {
  if (stack) olm_DeleteStack(0, (OLM_LIST *)stack);
}

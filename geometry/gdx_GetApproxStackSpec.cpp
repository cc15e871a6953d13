/*
** gdx_GetApproxStackSpec.cpp -- the specification of the parameter stack
** that every pushed workspace's settings own.
*/
#include "geometry/gdx_int.h"

static void gdx__NoElementAction(void *) {}

static int32_t gdx__stack_first;

MSG_ID gdx_GetApproxStackSpec(int, gdx_approx_stack_spec *spec) {
  spec->reserved = 0;
  spec->element_size = 4;
  spec->callback = gdx__NoElementAction;
  spec->first = &gdx__stack_first;
  return 0;
}

/*
** gdx_GetApproxStackLayout.cpp -- gdx_GetApproxStackSpec: the description of the parameter stack
** that every pushed workspace's settings own.
*/
#include "geometry/base/gdx_int.h"

static void gdx__NoElementAction(void *) {}

static int32_t gdx__stack_first;

MSG_ID gdx_GetApproxStackSpec(int, gdx_approx_stack_desc *desc) {
  desc->reserved = 0;
  desc->element_size = 4;
  desc->callback = gdx__NoElementAction;
  desc->first = &gdx__stack_first;
  return 0;
}

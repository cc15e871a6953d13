/*
** gcc_Init.cpp -- registers the curve continuity and conversion message
** set GCC (22).
*/
#include "geometry/base/gdx_int.h"

MSG_ID gcc_Init(int) {
  msg_RegisterSet(&gdx__gcc_set);
  return 0;
}

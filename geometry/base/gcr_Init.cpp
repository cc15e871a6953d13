/*
** gcr_Init.cpp -- registers the constructors' message set GCR (21).
*/
#include "geometry/base/gdx_int.h"

MSG_ID gcr_Init(int) {
  msg_RegisterSet(&gdx__gcr_set);
  return 0;
}

/*
** gdb_Init.cpp -- registers the geometry database message set GDB (23).
*/
#include "geometry/base/gdx_int.h"

MSG_ID gdb_Init(int) {
  msg_RegisterSet(&gdx__gdb_set);
  return 0;
}

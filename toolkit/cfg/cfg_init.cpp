/*
** cfg_init.cpp -- start-up and clean-up of the configuration reader.
*/
#include "toolkit/cfg/cfg_int.h"

MSG_ID cfg_Init(void) {
  msg_RegisterSet(&cfg__Set);
  return 0;
}

MSG_ID cfg_Cleanup(void) {
  return 0;
}

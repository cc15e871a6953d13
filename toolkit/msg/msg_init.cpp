/*
** msg_init.cpp -- starting and stopping the toolkit and the message
** system proper.
**
** msg_Init runs the module start-ups in the toolkit's fixed order; the
** ones of modules not yet in this build join it as they are built.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/msg/msg_int.h"

static void msg__DropTrees(void) {
  otm_Delete(0, msg__S.handlers);
  otm_Delete(0, msg__S.formatters);
  otm_Delete(0, msg__S.names);
  msg__S.handlers = msg__S.formatters = msg__S.names = nullptr;
}

MSG_ID msg__Startup(void) {
  msg_RegisterSet(&msg__MpmSet);
  msg_ResetCounts();
  setvbuf(stderr, nullptr, _IONBF, 0);
  setvbuf(stdout, nullptr, _IONBF, 0);
  msg__DropTrees();
  msg__Inside++;
  msg__S.handlers = otm_Create(0, sizeof(MsgHandlerEl), otm_CompareInt32, nullptr);
  msg__S.formatters = otm_Create(0, sizeof(MsgFormatterEl), otm_CompareString, nullptr);
  msg__S.names = otm_Create(0, sizeof(MsgNameEl), otm_CompareInt32, nullptr);
  msg__Inside--;
  for (int i = 0; i < 5; i++)
    msg__S.level_limit[i] = -1;
  free(msg__S.line);
  msg__S.line = (char *)malloc(MSG__LINEBUF);
  if (!msg__S.line)
    msg__NoMemory();
  msg__S.running = 1;
  return 0;
}

MSG_ID msg__Cleanup(void) {
  msg_DiscardPending();
  msg__S.running = 0;
  olm_Delete(0, msg__S.pending);
  msg__S.pending = nullptr;
  otm_Delete(0, msg__S.counts);
  msg__S.counts = nullptr;
  msg__DropTrees();
  MSG_ID st = msg_CloseLog();
  free(msg__S.line);
  msg__S.line = nullptr;
  return st;
}

MSG_ID msg_Init(void) {
  time_t wall = time(nullptr);
  clock_t cpu = clock();
  /* A second start without a shutdown must not leak the first one. */
  if (msg__S.running)
    msg__Cleanup();
  msg__ClearSets();
  MsgState fresh = {};
  fresh.start_wall = wall;
  fresh.start_cpu = cpu;
  msg__S = fresh;
  msg__Inside = 0;
  msg_LastStatus = {0, 0};
  msg_RegisterSet(&msg__KtvSet);
  /* Steps of the other modules come here in order as they are built:
  ** settings (four sets), list sets, memory helpers, named settings. */
  olm_Init();
  otm_Init();
  msg__Startup();
  /* Then DDF, MDA, two set-only modules, MTH. */
  msg_InitPlaceholders();
  /* Then CFG, DOF, MAP. */
  return 0;
}

MSG_ID msg_Shutdown(void) {
  /* MAP, CFG, settings and MDA clean-ups come first as they are built. */
  if (msg__S.running)
    msg__Cleanup();
  return 0;
}

/*
** msg_init.cpp -- starting and stopping the toolkit and the message
** system proper.
**
** msg_Init runs the module start-ups in the toolkit's fixed order and
** answers the first failure among them; msg_Shutdown runs the modules'
** clean-ups, the message system's own last.
*/
#include <cstdlib>
#include <cstring>

#include "toolkit/cfg/cfg.h"
#include "toolkit/ddf/ddf.h"
#include "toolkit/dof/dof.h"
#include "toolkit/map/map.h"
#include "toolkit/mda/mda.h"
#include "toolkit/mda/mda_place.h"
#include "toolkit/msg/msg_int.h"
#include "toolkit/mth/mth.h"
#include "toolkit/tk/tk.h"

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
  msg_SetHeading(nullptr);
  free(msg__S.line);
  msg__S.line = nullptr;
  return st;
}

/* Start-ups that take a flags word, called with none. */
static MSG_ID msg__DdfInit(void) { return ddf_Init(0); }
static MSG_ID msg__MdaInit(void) { return mda_Init(0); }

/* The toolkit's start-up steps after KTV, in their fixed order; the
** placeholders of the entity database follow the message system's own. */
MsgStep msg__StartSteps[] = {
  {"settings", tk_Init},              /* TKS */
  {"lists", olm_Init},                /* OLM, LSK */
  {"trees", otm_Init},                /* OTM */
  {"memory helpers", tk_InitMemory},  /* TKM */
  {"named settings", tk_InitNamed},   /* TKN */
  {"messages", msg__Startup},         /* MPM */
  {"data definitions", msg__DdfInit},
  {"entity database", msg__MdaInit},
  {"step 10", tk_InitP},              /* TKP */
  {"step 11", tk_InitQ},              /* TKQ */
  {"math", mth_Init},
  {"placeholders", msg_InitPlaceholders},
  {"entity placeholders", mda_InitPlaceholders},
  {"configuration reader", cfg_Init},
  {"block files", dof_Init},
  {"named parameters", map_Init},
};
const int msg__NStartSteps = (int)(sizeof msg__StartSteps / sizeof msg__StartSteps[0]);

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
  /* Every step runs; the first one that fails is what the caller hears,
  ** so that a driver stops instead of running on a half-started toolkit. */
  MSG_ID first = 0;
  for (int i = 0; i < msg__NStartSteps; i++) {
    MSG_ID st = msg__StartSteps[i].fn();
    if (st && !first)
      first = st;
  }
  return first;
}

MSG_ID msg_Shutdown(void) {
  /* Each clean-up runs whatever the one before it returned; the message
  ** system goes last, so that messages issued on the way are handled. */
  map_Cleanup();
  cfg_Cleanup();
  tk_Cleanup();
  mda_Cleanup();
  if (msg__S.running)
    msg__Cleanup();
  return 0;
}
